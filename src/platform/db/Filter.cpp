#include "platform/db/Filter.h"
#include "platform/db/DbError.h"
#include "platform/db/Format.h"
#include "platform/db/Money.h"
#include "platform/db/Sqlite.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <vector>

namespace db {

namespace {

[[noreturn]] void filterError(const QString& text, const QString& why)
{
    throw DbError(code::FilterError, QStringLiteral("Filter expression '%1': %2").arg(text, why));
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

class CompareExpr : public FilterExpr {
public:
    CompareExpr(QString field, QString op, QVariant value) : m_field(std::move(field)), m_op(std::move(op)), m_value(std::move(value)) {}
    void toSql(QString& sql, QVariantList& binds) const override
    {
        if (m_value.isNull()) {
            // Comparing with an empty value: "=" finds the empty fields, anything else none.
            sql += m_op == QLatin1String("=") ? quoteName(m_field) + QStringLiteral(" IS NULL")
                 : m_op == QLatin1String("<>") ? quoteName(m_field) + QStringLiteral(" IS NOT NULL")
                 : QStringLiteral("0");
            return;
        }
        binds << m_value;
        sql += QStringLiteral("%1 %2 ?").arg(quoteName(m_field), m_op);
    }
private:
    QString m_field, m_op;
    QVariant m_value;
};

class NullExpr : public FilterExpr {
public:
    NullExpr(QString field, bool negated) : m_field(std::move(field)), m_negated(negated) {}
    void toSql(QString& sql, QVariantList&) const override
    {
        sql += quoteName(m_field) + (m_negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    }
private:
    QString m_field;
    bool m_negated;
};

class BinaryExpr : public FilterExpr {
public:
    BinaryExpr(QString op, std::shared_ptr<FilterExpr> a, std::shared_ptr<FilterExpr> b)
        : m_op(std::move(op)), m_a(std::move(a)), m_b(std::move(b)) {}
    void toSql(QString& sql, QVariantList& binds) const override
    {
        sql += '(';
        m_a->toSql(sql, binds);
        sql += ") " + m_op + " (";
        m_b->toSql(sql, binds);
        sql += ')';
    }
private:
    QString m_op;
    std::shared_ptr<FilterExpr> m_a, m_b;
};

class NotExpr : public FilterExpr {
public:
    explicit NotExpr(std::shared_ptr<FilterExpr> a) : m_a(std::move(a)) {}
    void toSql(QString& sql, QVariantList& binds) const override
    {
        sql += QStringLiteral("NOT (");
        m_a->toSql(sql, binds);
        sql += ')';
    }
private:
    std::shared_ptr<FilterExpr> m_a;
};

class Parser {
public:
    Parser(const QString& text, const TableDef& table) : m_text(text), m_table(table), m_toks(tokenize(text)) {}

    std::shared_ptr<FilterExpr> parse()
    {
        auto e = parseOr();
        if (peek().kind != Tok::End)
            filterError(m_text, QStringLiteral("unexpected '%1'").arg(peek().text));
        return e;
    }

private:
    const Token& peek() const { return m_toks[m_pos]; }
    Token take() { return m_toks[m_pos++]; }
    bool isKeyword(const char* kw) const
    {
        return peek().kind == Tok::Ident && peek().text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    std::shared_ptr<FilterExpr> parseOr()
    {
        auto a = parseAnd();
        while (isKeyword("or")) {
            take();
            a = std::make_shared<BinaryExpr>(QStringLiteral("OR"), a, parseAnd());
        }
        return a;
    }

    std::shared_ptr<FilterExpr> parseAnd()
    {
        auto a = parseNot();
        while (isKeyword("and")) {
            take();
            a = std::make_shared<BinaryExpr>(QStringLiteral("AND"), a, parseNot());
        }
        return a;
    }

    std::shared_ptr<FilterExpr> parseNot()
    {
        if (isKeyword("not")) {
            take();
            return std::make_shared<NotExpr>(parseNot());
        }
        return parsePrimary();
    }

    std::shared_ptr<FilterExpr> parsePrimary()
    {
        if (peek().kind == Tok::LParen) {
            take();
            auto e = parseOr();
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
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Integer: {
        // A whole number of the 32-bit range; texts are read as the money module reads
        // numbers ("," only between groups of three digits).
        double d = 0;
        if (id == QMetaType::QString) {
            const QString t = v.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            auto n = parseNumber(t);
            if (!n)
                return bad();
            d = *n;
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
            const QString t = v.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            auto n = parseNumber(t);
            if (!n)
                return bad();
            d = *n;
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
