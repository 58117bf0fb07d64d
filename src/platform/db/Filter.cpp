#include "platform/db/Filter.h"
#include "platform/db/DbError.h"
#include "platform/db/Format.h"
#include "platform/db/Money.h"
#include "platform/db/Sqlite.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <vector>

namespace db {

namespace {

// How deeply parentheses and "not" may nest in a filter text.
constexpr int kMaxNesting = 64;
// What the engine's parser and planner take in one statement, with room left for the
// conditions the dataset adds around the filter: parser stack entries, expression depth and
// bound values.
constexpr int kMaxSqlStack = 72;
constexpr int kMaxSqlDepth = 800;
constexpr int kMaxValues = 30000;
// A long AND/OR chain is written in groups of this many terms, so that its depth in the
// engine's expression tree stays small.
constexpr int kChainGroup = 32;

// The filter as quoted in a message: a hostile text can be very long.
QString quotedText(const QString& text)
{
    return text.size() > 80 ? text.left(77) + QStringLiteral("...") : text;
}

[[noreturn]] void filterError(const QString& text, const QString& why)
{
    throw DbError(code::FilterError, QStringLiteral("Filter expression '%1': %2").arg(quotedText(text), why));
}

enum class Tok { End, Ident, Number, String, LParen, RParen, Op };

struct Token {
    Tok kind = Tok::End;
    QString text;
};

std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        if (c == '(') { t.kind = Tok::LParen; t.text = c; ++i; }
        else if (c == ')') { t.kind = Tok::RParen; t.text = c; ++i; }
        else if (c == '\'') {
            t.kind = Tok::String;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == '\'') {
                    if (i + 1 < n && s[i + 1] == '\'') {
                        t.text += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                t.text += s[i++];
            }
            if (!closed)
                filterError(s, QStringLiteral("unterminated text"));
        } else if (c == '=' || c == '<' || c == '>') {
            t.kind = Tok::Op;
            t.text = c;
            ++i;
            if (i < n && (s[i] == '=' || (c == '<' && s[i] == '>'))) {
                t.text += s[i];
                ++i;
            }
        } else if (c.isDigit() || ((c == '-' || c == '+' || c == '.') && i + 1 < n && (s[i + 1].isDigit() || s[i + 1] == '.'))) {
            t.kind = Tok::Number;
            t.text += c;
            ++i;
            while (i < n && (s[i].isDigit() || s[i] == '.'))
                t.text += s[i++];
        } else if (c.isLetter() || c == '_') {
            t.kind = Tok::Ident;
            while (i < n && (s[i].isLetterOrNumber() || s[i] == '_'))
                t.text += s[i++];
        } else {
            filterError(s, QStringLiteral("unexpected character '%1'").arg(c));
        }
        out.push_back(t);
    }
    out.push_back(Token{});
    return out;
}

struct Literal {
    enum Kind { Number, Text, Bool } kind;
    QString text;
    bool boolValue = false;
};

// Writing the SQL of a filter, and measuring as it goes how much of the engine's parser stack
// and expression depth the text needs.
struct SqlWriter {
    QString& sql;
    QVariantList& binds;
    int stack = 0;      // parser stack entries in use where the writer stands
    int depth = 0;      // expression depth where the writer stands
    int maxStack = 0;
    int maxDepth = 0;

    void leaf(int leafDepth)
    {
        maxStack = std::max(maxStack, stack + 3);
        maxDepth = std::max(maxDepth, depth + leafDepth);
    }
};

class Node : public FilterExpr {
public:
    void toSql(QString& sql, QVariantList& binds) const override
    {
        SqlWriter w{sql, binds};
        write(w);
    }
    virtual void write(SqlWriter& w) const = 0;
    // An AND/OR chain or a NOT: written in parentheses inside another expression.
    virtual bool compound() const { return false; }
};

using NodePtr = std::shared_ptr<Node>;

class CompareExpr : public Node {
public:
    CompareExpr(QString field, QString op, QVariant value) : m_field(std::move(field)), m_op(std::move(op)), m_value(std::move(value)) {}
    void write(SqlWriter& w) const override
    {
        w.leaf(2);
        if (m_value.isNull()) {
            // Comparing with an empty value: "=" finds the empty fields, anything else none.
            w.sql += m_op == QLatin1String("=") ? quoteName(m_field) + QStringLiteral(" IS NULL")
                   : m_op == QLatin1String("<>") ? quoteName(m_field) + QStringLiteral(" IS NOT NULL")
                   : QStringLiteral("0");
            return;
        }
        w.binds << m_value;
        w.sql += QStringLiteral("%1 %2 ?").arg(quoteName(m_field), m_op);
    }
private:
    QString m_field, m_op;
    QVariant m_value;
};

class NullExpr : public Node {
public:
    NullExpr(QString field, bool negated) : m_field(std::move(field)), m_negated(negated) {}
    void write(SqlWriter& w) const override
    {
        w.leaf(2);
        w.sql += quoteName(m_field) + (m_negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    }
private:
    QString m_field;
    bool m_negated;
};

// a AND b AND c ..., or a OR b OR c ...: one node however long the chain, written flat (in
// groups when long), so neither the parser here nor the engine's nests per term.
class ChainExpr : public Node {
public:
    ChainExpr(QString op, std::vector<NodePtr> terms) : m_op(std::move(op)), m_terms(std::move(terms))
    {
        // The nested terms first: the first term of a chain costs the engine's parser the
        // least stack. AND and OR give the same rows in any order.
        std::stable_partition(m_terms.begin(), m_terms.end(), [](const NodePtr& t) { return t->compound(); });
    }
    bool compound() const override { return true; }
    const QString& op() const { return m_op; }
    const std::vector<NodePtr>& terms() const { return m_terms; }

    void write(SqlWriter& w) const override { writeRange(w, 0, int(m_terms.size())); }

private:
    // Terms [from, to) as "t1 OP t2 OP ...", or as parenthesised groups of at most
    // kChainGroup terms each.
    void writeRange(SqlWriter& w, int from, int to) const
    {
        const int n = to - from;
        const int groupSize = n <= kChainGroup ? 1 : (n + kChainGroup - 1) / kChainGroup;
        const int parts = (n + groupSize - 1) / groupSize;
        const int stack = w.stack, depth = w.depth;
        for (int i = 0; i < parts; ++i) {
            const int a = from + i * groupSize, b = std::min(to, a + groupSize);
            if (i > 0)
                w.sql += ' ' + m_op + ' ';
            // Left-associative: the first part lies deepest in the engine's tree.
            w.depth = depth + (i == 0 ? parts - 1 : parts - i);
            const bool parens = b - a > 1 || m_terms[a]->compound();
            // The chain so far and the operator wait on the stack; a parenthesis adds one.
            w.stack = stack + (i > 0 ? 2 : 0) + (parens ? 1 : 0);
            if (parens)
                w.sql += '(';
            if (b - a > 1)
                writeRange(w, a, b);
            else
                m_terms[a]->write(w);
            if (parens)
                w.sql += ')';
        }
        w.stack = stack;
        w.depth = depth;
    }

    QString m_op;
    std::vector<NodePtr> m_terms;
};

class NotExpr : public Node {
public:
    explicit NotExpr(NodePtr a) : m_a(std::move(a)) {}
    bool compound() const override { return true; }
    const NodePtr& operand() const { return m_a; }
    void write(SqlWriter& w) const override
    {
        w.sql += QStringLiteral("NOT (");
        w.stack += 2;
        w.depth += 1;
        m_a->write(w);
        w.stack -= 2;
        w.depth -= 1;
        w.sql += ')';
    }
private:
    NodePtr m_a;
};

// not e; "not not x" is x, in the engine's three-valued logic too.
NodePtr negated(NodePtr e)
{
    if (auto* n = dynamic_cast<NotExpr*>(e.get()))
        return n->operand();
    return std::make_shared<NotExpr>(std::move(e));
}

class Parser {
public:
    Parser(const QString& text, const TableDef& table) : m_text(text), m_table(table), m_toks(tokenize(text)) {}

    NodePtr parse()
    {
        NodePtr e = parseOr();
        if (peek().kind != Tok::End)
            filterError(m_text, QStringLiteral("unexpected '%1'").arg(peek().text));
        // The SQL must fit what the engine takes in one statement.
        QString sql;
        QVariantList binds;
        SqlWriter w{sql, binds};
        e->write(w);
        if (w.maxStack > kMaxSqlStack || w.maxDepth > kMaxSqlDepth)
            filterError(m_text, QStringLiteral("the expression is nested too deeply"));
        if (binds.size() > kMaxValues)
            filterError(m_text, QStringLiteral("more than %1 values").arg(kMaxValues));
        return e;
    }

private:
    const Token& peek() const { return m_toks[m_pos]; }
    Token take() { return m_toks[m_pos++]; }
    bool isKeyword(const char* kw) const
    {
        return peek().kind == Tok::Ident && peek().text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    // Levels deeper into parentheses or "not"; past the limit, an error rather than a stack
    // that runs out.
    struct Nest {
        Nest(Parser& p, int levels) : parser(p), levels(levels)
        {
            parser.m_nesting += levels;
            if (parser.m_nesting > kMaxNesting) {
                parser.m_nesting -= levels;
                filterError(parser.m_text, QStringLiteral("parentheses and 'not' nested more than %1 levels deep")
                                               .arg(kMaxNesting));
            }
        }
        ~Nest() { parser.m_nesting -= levels; }
        Parser& parser;
        int levels;
    };

    // a OP b OP c ... as one chain; a term that is itself an OP chain (in parentheses) joins it.
    NodePtr chain(const char* keyword, const QString& op, NodePtr (Parser::*term)())
    {
        NodePtr first = (this->*term)();
        if (!isKeyword(keyword))
            return first;
        std::vector<NodePtr> terms;
        auto add = [&](NodePtr t) {
            auto* c = dynamic_cast<ChainExpr*>(t.get());
            if (c && c->op() == op)
                terms.insert(terms.end(), c->terms().begin(), c->terms().end());
            else
                terms.push_back(std::move(t));
        };
        add(std::move(first));
        while (isKeyword(keyword)) {
            take();
            add((this->*term)());
        }
        return std::make_shared<ChainExpr>(op, std::move(terms));
    }

    NodePtr parseOr() { return chain("or", QStringLiteral("OR"), &Parser::parseAnd); }
    NodePtr parseAnd() { return chain("and", QStringLiteral("AND"), &Parser::parseNot); }

    NodePtr parseNot()
    {
        int count = 0;
        while (isKeyword("not")) {
            take();
            ++count;
        }
        if (count == 0)
            return parsePrimary();
        Nest nest(*this, count);
        NodePtr e = parsePrimary();
        return count % 2 ? negated(std::move(e)) : e;
    }

    NodePtr parsePrimary()
    {
        if (peek().kind == Tok::LParen) {
            take();
            Nest nest(*this, 1);
            NodePtr e = parseOr();
            if (peek().kind != Tok::RParen)
                filterError(m_text, QStringLiteral("missing ')'"));
            take();
            return e;
        }
        if (peek().kind != Tok::Ident)
            filterError(m_text, QStringLiteral("a field name was expected"));
        Token name = take();
        const FieldDef* f = m_table.field(name.text);
        if (!f)
            filterError(m_text, QStringLiteral("field '%1' not found").arg(name.text));
        if (isKeyword("is")) {
            take();
            bool negated = false;
            if (isKeyword("not")) {
                take();
                negated = true;
            }
            if (!isKeyword("null"))
                filterError(m_text, QStringLiteral("'null' was expected"));
            take();
            return std::make_shared<NullExpr>(f->name, negated);
        }
        if (peek().kind != Tok::Op)
            filterError(m_text, QStringLiteral("an operator was expected after '%1'").arg(name.text));
        QString op = take().text;
        Literal lit = parseLiteral();
        return std::make_shared<CompareExpr>(f->name, op, literalValue(*f, lit));
    }

    Literal parseLiteral()
    {
        const Token& t = peek();
        if (t.kind == Tok::Number) {
            take();
            return Literal{Literal::Number, t.text};
        }
        if (t.kind == Tok::String) {
            Token s = take();
            return Literal{Literal::Text, s.text};
        }
        if (isKeyword("true") || isKeyword("false")) {
            Literal l{Literal::Bool, take().text};
            l.boolValue = l.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            return l;
        }
        if (isKeyword("null")) {
            take();
            return Literal{Literal::Text, QString()};
        }
        filterError(m_text, QStringLiteral("a value was expected"));
    }

    QVariant literalValue(const FieldDef& f, const Literal& lit)
    {
        try {
            if (lit.kind == Literal::Bool) {
                if (f.type != FieldType::Boolean)
                    filterError(m_text, QStringLiteral("field '%1' is not a boolean").arg(f.name));
                return QVariant(lit.boolValue ? 1 : 0);
            }
            if (lit.kind == Literal::Text && lit.text.isNull())
                return QVariant();
            return toStorageValue(f.type, QVariant(lit.text));
        } catch (const DbError& e) {
            if (e.nativeCode() == code::FilterError)
                throw;
            filterError(m_text, e.text());
        }
    }

    QString m_text;
    const TableDef& m_table;
    std::vector<Token> m_toks;
    int m_pos = 0;
    int m_nesting = 0;
};

} // namespace

std::shared_ptr<FilterExpr> parseFilter(const QString& text, const TableDef& table)
{
    if (text.trimmed().isEmpty())
        return nullptr;
    return Parser(text, table).parse();
}

QVariant toStorageValue(FieldType type, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    const int id = v.metaType().id();
    // The field's conversion message; nothing is stored.
    auto bad = [&]() -> QVariant {
        QString what = QStringLiteral("'%1' is not a valid value");
        if (type == FieldType::AutoInc || type == FieldType::Integer)
            what = QStringLiteral("'%1' is not a valid integer value");
        else if (type == FieldType::Currency)
            what = QStringLiteral("'%1' is not a valid floating point value");
        else if (type == FieldType::Date)
            what = QStringLiteral("'%1' is not a valid date");
        throw DbError(code::FieldError, what.arg(v.toString()));
    };
    // A text as a number, read as the money module reads numbers ("," only between groups of
    // three digits); a text that is not a number is bad, an empty one no value (below).
    auto textNumber = [&]() -> double {
        const auto n = parseNumber(v.toString().trimmed());
        if (!n)
            bad();
        return n.value_or(0);
    };
    const bool number = type == FieldType::AutoInc || type == FieldType::Integer || type == FieldType::Currency;
    if (number && id == QMetaType::QString && v.toString().trimmed().isEmpty())
        return QVariant();
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Integer: {
        // A whole number of the 32-bit range.
        double d = 0;
        if (id == QMetaType::QString) {
            d = textNumber();
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            d = v.toDouble();
        } else if (id == QMetaType::Bool) {
            d = v.toBool() ? 1 : 0;
        } else {
            bool ok = false;
            const qint64 n = v.toLongLong(&ok);
            if (!ok || n < INT32_MIN || n > INT32_MAX)
                return bad();
            return QVariant(n);
        }
        if (!std::isfinite(d) || std::floor(d) != d || d < INT32_MIN || d > INT32_MAX)
            return bad();
        return QVariant(qint64(d));
    }
    case FieldType::Currency: {
        // A number the money type holds: no NaN, no infinity, nothing beyond its range.
        double d = 0;
        if (id == QMetaType::QString) {
            d = textNumber();
        } else {
            bool ok = false;
            d = v.toDouble(&ok);
            if (!ok)
                return bad();
        }
        if (!Currency::holds(d))
            return bad();
        return QVariant(d);
    }
    case FieldType::Boolean: {
        if (id == QMetaType::QString) {
            QString t = v.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return QVariant(qint64(1));
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return QVariant(qint64(0));
            auto n = parseInteger(t);
            if (!n)
                return bad();
            return QVariant(qint64(*n != 0));
        }
        return QVariant(qint64(v.toBool() ? 1 : 0));
    }
    case FieldType::Date: {
        // Years 1 to 9999 only: anything else is no date (and has no stored text).
        QDate date;
        if (id == QMetaType::QDate || id == QMetaType::QDateTime) {
            date = id == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
            if (!date.isValid())
                return QVariant(); // Qt's "no date"
        } else {
            const QString t = v.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            const QDate iso = QDate::fromString(t, Qt::ISODate);
            if (iso.isValid() && t.size() == 10 && t[4] == '-')
                date = iso;
            else if (auto d = parseDate(t))
                date = *d;
        }
        if (!isStorableDate(date))
            return bad();
        return QVariant(date.toString(Qt::ISODate));
    }
    case FieldType::Time: {
        if (id == QMetaType::QTime)
            return QVariant(v.toTime().toString(QStringLiteral("HH:mm:ss")));
        if (id == QMetaType::QDateTime)
            return QVariant(v.toDateTime().time().toString(QStringLiteral("HH:mm:ss")));
        QString t = v.toString().trimmed();
        if (t.isEmpty())
            return QVariant();
        QTime tm = QTime::fromString(t, QStringLiteral("H:mm:ss"));
        if (!tm.isValid())
            tm = QTime::fromString(t, QStringLiteral("H:mm"));
        if (!tm.isValid())
            return bad();
        return QVariant(tm.toString(QStringLiteral("HH:mm:ss")));
    }
    case FieldType::String:
        if (id == QMetaType::Double)
            return QVariant(floatToText(v.toDouble()));
        if (id == QMetaType::QDate)
            return QVariant(formatDate(v.toDate()));
        if (id == QMetaType::Bool)
            return QVariant(v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        return QVariant(v.toString());
    }
    return v;
}

} // namespace db
