#include "platform/db/Dataset.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Filter.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TextWidth.h"

#include <algorithm>

namespace db {

namespace {

constexpr int kBatch = 64;       // rows read ahead by a move
constexpr int kPageSize = 64;    // rows of one grid page
constexpr int kMaxPages = 64;
constexpr size_t kMaxBehind = 64;
constexpr size_t kMaxStatements = 48;
// A locate condition's prefix range compared exactly, for an index of the exact texts
// (beside the public locate options).
constexpr int kExactRange = 0x100;

QString andJoin(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return '(' + a + QStringLiteral(") AND (") + b + ')';
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn;
    return a == b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// definition

Dataset::Dataset(QObject* parent) : QObject(parent) {}

Dataset::~Dataset()
{
    for (auto& c : m_masterConn)
        disconnect(c);
    for (DataSource* s : m_sources)
        s->m_dataset = nullptr;
    dropStatements();
    if (m_locked && m_db)
        m_db->unlockRecord(tableName(), m_lockedRowid);
    if (m_db)
        m_db->unregisterDataset(this);
}

void Dataset::setDatabase(Database* database)
{
    if (m_db == database)
        return;
    if (m_db)
        m_db->unregisterDataset(this);
    m_db = database;
    if (m_db)
        m_db->registerDataset(this);
}

void Dataset::setTableDef(const TableDef* def)
{
    if (active())
        throw DbError(code::DatasetState, QStringLiteral("Cannot change the table of an open dataset"));
    m_def = def;
    m_fields.clear();
    m_filterExpr.reset();
    m_matchSql.clear();
    m_selectSql.clear();
}

QString Dataset::tableName() const { return m_def ? m_def->name : QString(); }

void Dataset::setFieldSpecs(const std::vector<FieldSpec>& specs)
{
    if (active())
        throw DbError(code::DatasetState, QStringLiteral("Cannot change the fields of an open dataset"));
    m_specs = specs;
    m_specsSet = true;
    m_fields.clear();
    m_selectSql.clear();
}

void Dataset::buildFields()
{
    if (!m_fields.empty() || !m_def)
        return;
    std::vector<FieldSpec> specs = m_specs;
    if (!m_specsSet) {
        for (const auto& f : m_def->fields) {
            FieldSpec s;
            s.name = f.name;
            specs.push_back(s);
        }
    }
    m_dataColumns.clear();
    m_calcCount = 0;
    for (size_t i = 0; i < specs.size(); ++i) {
        const FieldDef* def = nullptr;
        if (specs[i].kind == FieldKind::Data) {
            def = m_def->field(specs[i].name);
            if (!def)
                throw DbError(code::FieldNotFound, QStringLiteral("Field '%1' not found in table '%2'")
                                                       .arg(specs[i].name, m_def->name));
            m_dataColumns.push_back(int(i));
        } else {
            ++m_calcCount;
        }
        m_fields.push_back(std::make_unique<Field>(this, int(i), specs[i], def));
    }
    m_current = emptyRecord();
    m_active = &m_current;
}

Record Dataset::emptyRecord() const
{
    Record r;
    r.m_values.resize(m_fields.size());
    return r;
}

Field* Dataset::findField(const QString& name) const
{
    for (const auto& f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field* Dataset::fieldByName(const QString& name) const
{
    if (m_fields.empty())
        const_cast<Dataset*>(this)->buildFields();
    Field* f = findField(name);
    if (!f)
        throw DbError(code::FieldNotFound, QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
    return f;
}

// ---------------------------------------------------------------------------------------------
// order, filter, master link

QStringList Dataset::orderFields() const
{
    QStringList out;
    for (const auto& c : m_order)
        out << c.field;
    return out;
}

void Dataset::setIndexName(const QString& name)
{
    m_indexName = name;
    m_indexFieldNames.clear();
    if (active())
        reorder();
}

void Dataset::setIndexFieldNames(const QString& fields)
{
    m_indexFieldNames = fields;
    m_indexName.clear();
    if (active())
        reorder();
}

void Dataset::reorder()
{
    checkBrowseMode();
    ensureRead();
    const bool had = m_hasCurrent;
    const qint64 rowid = m_current.rowid;
    buildQuery();
    invalidate();
    Record rec;
    if (had && fetchCurrentByRowid(rowid, rec)) {
        setCurrent(rec);
        m_bof = m_eof = false;
        notifyDataChanged();
    } else {
        first();
        notifyDataChanged();
    }
}

void Dataset::setFilter(const QString& filter)
{
    if (filter == m_filterText && m_filterExpr)
        return;
    m_filterText = filter;
    m_filterExpr.reset();
    if (active() && m_filtered)
        applyFilter();
}

void Dataset::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    m_filtered = on;
    if (active())
        applyFilter();
}

void Dataset::applyFilter()
{
    checkBrowseMode();
    buildQuery();
    invalidate();
    // Switching or changing a filter moves to the first row.
    first();
    notifyDataChanged();
}

void Dataset::setMasterSource(DataSource* source)
{
    for (auto& c : m_masterConn)
        disconnect(c);
    m_master = source;
    if (source) {
        m_masterConn[0] = connect(source, &DataSource::dataChanged, this, [this] { masterChanged(); });
        m_masterConn[1] = connect(source, &DataSource::activeChanged, this, [this] { masterChanged(); });
        m_masterConn[2] = connect(source, &DataSource::fieldChanged, this, [this](Field* f) {
            if (f && m_masterFields.contains(f->fieldName(), Qt::CaseInsensitive))
                masterChanged();
        });
        m_masterConn[3] = connect(source, &DataSource::dataSetReplaced, this, [this] { masterChanged(); });
    }
    if (active())
        masterChanged();
}

void Dataset::setMasterFields(const QString& masterFields, const QString& detailFields)
{
    m_masterFields = masterFields.split(';', Qt::SkipEmptyParts);
    m_detailFields = detailFields.isEmpty() ? m_masterFields : detailFields.split(';', Qt::SkipEmptyParts);
    for (auto& f : m_masterFields)
        f = f.trimmed();
    for (auto& f : m_detailFields)
        f = f.trimmed();
    if (active())
        masterChanged();
}

QVariantList Dataset::masterValues(bool* ok) const
{
    QVariantList out;
    *ok = false;
    if (!m_master)
        return out;
    Dataset* m = m_master->dataSet();
    if (!m || !m->active())
        return out;
    if (!m->isEditing() && !m->hasCurrent())
        return out;
    // The master's current row (or the row it is editing), whatever record its fields are
    // looking at just now.
    const Record& row = m->isEditing() ? m->m_editBuffer : m->m_current;
    for (const auto& name : m_masterFields) {
        Field* f = m->findField(name);
        if (!f)
            throw DbError(code::FieldNotFound, QStringLiteral("%1: master field '%2' not found").arg(objectName(), name));
        out << row.value(f->index());
    }
    *ok = true;
    return out;
}

void Dataset::masterChanged()
{
    if (!active() || m_inMasterChange)
        return;
    m_inMasterChange = true;
    try {
        checkBrowseMode();
        // The rows of the master's new row are read when someone looks at them.
        m_linkStale = m_master != nullptr;
        invalidate();
        clearCurrent();
        m_unread = true;
        notifyDataChanged();
        if (afterScroll)
            afterScroll(*this);
    } catch (...) {
        m_inMasterChange = false;
        throw;
    }
    m_inMasterChange = false;
}

QString Dataset::columnSql(const QString& field, bool nocase) const
{
    return nocase ? quoteName(field) + QStringLiteral(" COLLATE NOCASE") : quoteName(field);
}

bool Dataset::hasNocaseIndex(const QString& field) const
{
    const FieldDef* f = m_def->field(field);
    if (!f || f->type != FieldType::String)
        return false;
    for (const auto& ix : m_def->indexes)
        if (ix.caseInsensitive && ix.field.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString Dataset::equalsSql(const QString& field, bool caseInsensitive) const
{
    if (caseInsensitive)
        return quoteName(field) + QStringLiteral(" = ? COLLATE NOCASE");
    // An exact comparison; on a field with a case-insensitive index the same comparison
    // without case lets the index find the candidates.
    if (hasNocaseIndex(field))
        return QStringLiteral("(%1 = ? COLLATE NOCASE AND %1 = ?)").arg(quoteName(field));
    return quoteName(field) + QStringLiteral(" = ?");
}

void Dataset::bindEquals(const QString& field, bool caseInsensitive, const QVariant& v, QVariantList& binds) const
{
    binds << v;
    if (!caseInsensitive && hasNocaseIndex(field))
        binds << v;
}

void Dataset::buildQuery()
{
    if (!m_def)
        throw DbError(code::DatasetState, QStringLiteral("%1: no table").arg(objectName()));
    // The order and the select list change only with the order settings and the fields.
    const QString shape = m_indexName + QChar(1) + m_indexFieldNames;
    if (shape != m_shape || m_selectSql.isEmpty())
        buildShape();
    m_shape = shape;

    // where: the filter now, the master link's values when rows are read
    m_filterSql.clear();
    m_filterBinds.clear();
    if (m_filtered && !m_filterText.trimmed().isEmpty()) {
        if (!m_filterExpr)
            m_filterExpr = parseFilter(m_filterText, *m_def);
        if (m_filterExpr)
            m_filterExpr->toSql(m_filterSql, m_filterBinds);
    }
    for (const QString& name : m_master ? m_detailFields : QStringList())
        if (!m_def->field(name))
            throw DbError(code::FieldNotFound, QStringLiteral("Field '%1' not found in table '%2'").arg(name, m_def->name));
    m_linkStale = true;
    m_linkTextStale = true;
    if (!m_master)
        buildLink();
}

void Dataset::buildShape()
{
    m_order.clear();
    if (!m_indexName.isEmpty()) {
        const IndexDef* ix = m_def->index(m_indexName);
        if (!ix)
            throw DbError(code::General, QStringLiteral("Index '%1' not found in table '%2'").arg(m_indexName, m_def->name));
        const FieldDef* f = m_def->field(ix->field);
        m_order.push_back({f->name, ix->caseInsensitive && f->type == FieldType::String});
        for (const QString& then : ix->thenFields)
            if (const FieldDef* tf = m_def->field(then))
                m_order.push_back({tf->name, false});
    } else if (!m_indexFieldNames.isEmpty()) {
        for (QString name : m_indexFieldNames.split(';', Qt::SkipEmptyParts)) {
            name = name.trimmed();
            const FieldDef* f = m_def->field(name);
            if (!f)
                throw DbError(code::FieldNotFound, QStringLiteral("Field '%1' not found in table '%2'").arg(name, m_def->name));
            m_order.push_back({f->name, hasNocaseIndex(f->name)});
        }
    }
    QStringList asc, desc;
    for (const auto& c : m_order) {
        asc << columnSql(c.field, c.nocase);
        desc << columnSql(c.field, c.nocase) + QStringLiteral(" DESC");
    }
    asc << QStringLiteral("rowid");
    desc << QStringLiteral("rowid DESC");
    const QString orderSql = asc.join(QStringLiteral(", "));
    const QString orderSqlDesc = desc.join(QStringLiteral(", "));

    // The keyset conditions of a single order field: a row-value comparison, so that the
    // index on the order field walks from the current row; the plain range beside it lets the
    // planner start the index walk at the row.
    if (m_order.size() == 1) {
        const QString col = columnSql(m_order[0].field, m_order[0].nocase);
        for (int after = 0; after < 2; ++after) {
            const QString rv = QStringLiteral("%1 %2 ? AND (%1, rowid) %3 (?, ?)")
                                   .arg(col, after ? ">=" : "<=", after ? ">" : "<");
            m_keysetSql[after][0] = rv;
            m_keysetSql[after][1] = after ? rv : QStringLiteral("((%1) OR %2 IS NULL)").arg(rv, quoteName(m_order[0].field));
        }
    }

    // select list: the data fields
    QStringList cols{QStringLiteral("rowid")};
    for (int fi : m_dataColumns)
        cols << quoteName(m_fields[fi]->fieldName());
    const QString selectSql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), quoteName(m_def->name));
    if (selectSql != m_selectSql || orderSql != m_orderSql) {
        m_selects.clear();
        m_matchSql.clear();
    }
    m_selectSql = selectSql;
    m_orderSql = orderSql;
    m_orderSqlDesc = orderSqlDesc;
}

void Dataset::buildLink()
{
    // The link's text depends only on which master values are empty ('-': no master row):
    // it is built again only when that changes. The values are bound.
    m_whereBinds = m_filterBinds;
    QString key;
    QVariantList values;
    if (m_master) {
        bool ok = false;
        values = masterValues(&ok);
        if (!ok)
            key = QStringLiteral("-");
        for (int i = 0; ok && i < m_detailFields.size() && i < values.size(); ++i) {
            const FieldDef* f = m_def->field(m_detailFields[i]);
            values[i] = toStorageValue(f->type, values[i]);
            key += values[i].isNull() ? QLatin1Char('0') : QLatin1Char('1');
            if (!values[i].isNull())
                bindEquals(f->name, false, values[i], m_whereBinds);
        }
    }
    if (m_linkTextStale || key != m_linkKey) {
        QString where = m_filterSql;
        if (key == QLatin1String("-")) {
            where = andJoin(where, QStringLiteral("0"));
        } else if (m_master) {
            QString link;
            for (int i = 0; i < key.size(); ++i)
                link = andJoin(link, key[i] == QLatin1Char('0') ? QStringLiteral("0")
                                                                : equalsSql(m_def->field(m_detailFields[i])->name, false));
            where = andJoin(where, link);
        }
        if (where != m_where) {
            m_where = where;
            m_selects.clear();
        }
        m_linkKey = key;
        m_linkTextStale = false;
    }
    m_linkStale = false;
}

void Dataset::ensureQuery()
{
    if (m_linkStale)
        buildLink();
}

// ---------------------------------------------------------------------------------------------
// reading

Statement& Dataset::statement(const QString& sql)
{
    if (m_statementsOpen != m_db->openCount()) {
        dropStatements();
        m_statementsOpen = m_db->openCount();
    }
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return *it->second;
    if (m_statements.size() >= kMaxStatements)
        dropStatements();
    auto st = std::make_unique<Statement>(m_db->connection(), sql);
    return *m_statements.emplace(sql, std::move(st)).first->second;
}

void Dataset::dropStatements()
{
    m_selects.clear();
    m_statements.clear();
}

Statement& Dataset::selectStatement(const QString& extraWhere, bool descending)
{
    if (m_statementsOpen == m_db->openCount()) {
        const auto it = m_selects.constFind(descending ? extraWhere + QChar(1) : extraWhere);
        if (it != m_selects.cend())
            return **it;
    }
    QString where = andJoin(m_where, extraWhere);
    QString sql = m_selectSql;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + (descending ? m_orderSqlDesc : m_orderSql);
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    Statement& st = statement(sql);
    m_selects.insert(descending ? extraWhere + QChar(1) : extraWhere, &st);
    return st;
}

void Record::decode(int index) const
{
    const auto [offset, length] = m_text->spans[size_t(index)];
    m_values[size_t(index)] = QVariant(QString::fromUtf8(m_text->bytes.constData() + offset, length));
}

QVariant& Record::at(int index)
{
    if (m_text && m_text->spans[size_t(index)].first >= 0) {
        for (int i = 0; i < size(); ++i)
            value(i);
        m_text.reset();
    }
    return m_values[size_t(index)];
}

QVariant Dataset::columnValue(Statement& st, int column, const Field& field) const
{
    // Booleans and integers come back as integers; money always as a floating value.
    const bool money = field.dataType() == FieldType::Currency;
    switch (st.columnType(column)) {
    case Statement::Integer:
        return money ? QVariant(double(st.columnInt64(column))) : QVariant(st.columnInt64(column));
    case Statement::Float: return QVariant(st.columnDouble(column));
    case Statement::Text: {
        int length = 0;
        const char* p = st.columnText(column, &length);
        QVariant v(QString::fromUtf8(p, length));
        return money ? QVariant(v.toDouble()) : v;
    }
    case Statement::Blob: return st.column(column);
    case Statement::Null: break;
    }
    return QVariant();
}

Record Dataset::readRow(Statement& st)
{
    Record r = emptyRecord();
    r.rowid = st.columnInt64(0);
    // Texts are copied as they are, all into one buffer; they become QStrings when read.
    std::shared_ptr<RecordText> text;
    for (size_t i = 0; i < m_dataColumns.size(); ++i) {
        const int column = int(i) + 1;
        const int fi = m_dataColumns[i];
        const Field& field = *m_fields[size_t(fi)];
        if (st.columnType(column) != Statement::Text || field.dataType() == FieldType::Currency) {
            r.m_values[size_t(fi)] = columnValue(st, column, field);
            continue;
        }
        int length = 0;
        const char* p = st.columnText(column, &length);
        if (!text) {
            text = std::make_shared<RecordText>();
            text->spans.assign(m_fields.size(), {-1, 0});
            text->bytes.reserve(m_textSizeHint);
        }
        text->spans[size_t(fi)] = {int(text->bytes.size()), length};
        text->bytes.append(p, length);
    }
    if (text && text->bytes.size() > m_textSizeHint)
        m_textSizeHint = int(text->bytes.size()) + 64;
    r.m_text = std::move(text);
    return r;
}

Currency Dataset::sumOfProducts(const QString& a, const QString& b)
{
    requireActive();
    if (!m_db || !m_db->isOpen())
        throw DbError(code::DatasetState, QStringLiteral("%1: the database is closed").arg(objectName()));
    ensureQuery();
    const Field* fa = fieldByName(a);
    const Field* fb = fieldByName(b);
    for (const Field* f : {fa, fb})
        if (!f->isData() || !f->isNumeric())
            throw DbError(code::General, QStringLiteral("%1: '%2' is not a numeric data field").arg(objectName(), f->fieldName()));
    const QString key = QChar(2) + fa->fieldName() + QChar(1) + fb->fieldName();
    Statement* st = m_statementsOpen == m_db->openCount() ? m_selects.value(key) : nullptr;
    if (!st) {
        // The rows come to the sum in the dataset's order: each step rounds.
        QString rows = QStringLiteral("SELECT %1 AS a, %2 AS b FROM %3")
                           .arg(quoteName(fa->fieldName()), quoteName(fb->fieldName()), quoteName(m_def->name));
        if (!m_where.isEmpty())
            rows += QStringLiteral(" WHERE ") + m_where;
        rows += QStringLiteral(" ORDER BY ") + m_orderSql;
        st = &statement(QStringLiteral("SELECT kv_money_sum(a, b) FROM (%1)").arg(rows));
        m_selects.insert(key, st);
    }
    int n = 1;
    for (const auto& v : m_whereBinds)
        st->bind(n++, v);
    qint64 units = 0;
    try {
        if (st->step())
            units = st->columnInt64(0);
    } catch (...) {
        st->reset();
        throw;
    }
    st->reset();
    return Currency::fromUnits(units);
}

std::vector<Record> Dataset::fetch(const QString& extraWhere, const QVariantList& extraBinds,
                                   bool descending, int limit, int offset)
{
    if (!m_db || !m_db->isOpen())
        throw DbError(code::DatasetState, QStringLiteral("%1: the database is closed").arg(objectName()));
    ensureQuery();
    Statement& st = selectStatement(extraWhere, descending);
    int n = 1;
    for (const auto& v : m_whereBinds)
        st.bind(n++, v);
    for (const auto& v : extraBinds)
        st.bind(n++, v);
    st.bind(n++, qint64(limit));
    st.bind(n++, qint64(offset));
    std::vector<Record> rows;
    try {
        while (st.step())
            rows.push_back(readRow(st));
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
    return rows;
}

qint64 Dataset::count(const QString& extraWhere, const QVariantList& extraBinds)
{
    ensureQuery();
    QString where = andJoin(m_where, extraWhere);
    QString sql = QStringLiteral("SELECT count(*) FROM ") + quoteName(m_def->name);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    Statement& st = statement(sql);
    int n = 1;
    for (const auto& v : m_whereBinds)
        st.bind(n++, v);
    for (const auto& v : extraBinds)
        st.bind(n++, v);
    qint64 c = 0;
    try {
        if (st.step())
            c = st.columnInt64(0);
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
    return c;
}

bool Dataset::fetchCurrentByRowid(qint64 rowid, Record& out)
{
    auto rows = fetch(QStringLiteral("rowid = ?"), {rowid}, false, 1);
    if (rows.empty())
        return false;
    out = rows.front();
    return true;
}

std::optional<Record> Dataset::readStored(qint64 rowid)
{
    // The row as the file holds it now, whatever the filter and the master link say.
    Statement& st = statement(m_selectSql + QStringLiteral(" WHERE rowid = ?"));
    st.bind(1, rowid);
    std::optional<Record> r;
    try {
        if (st.step())
            r = readRow(st);
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
    return r;
}

std::pair<QString, QVariantList> Dataset::keysetWhere(const Record& rec, bool after, bool withNulls) const
{
    QVariantList binds;
    if (m_order.empty()) {
        binds << rec.rowid;
        return {after ? QStringLiteral("rowid > ?") : QStringLiteral("rowid < ?"), binds};
    }
    std::vector<QVariant> vals;
    for (const auto& c : m_order)
        vals.push_back(rec.value(m_fields[fieldIndexOf(c.field)]->index()));
    if (m_order.size() == 1 && !vals[0].isNull()) {
        binds << vals[0] << vals[0] << rec.rowid;
        return {m_keysetSql[after][withNulls], binds};
    }
    // The general form, exact for empty values (which sort first).
    std::function<QString(size_t)> build = [&](size_t i) -> QString {
        if (i == m_order.size()) {
            binds << rec.rowid;
            return after ? QStringLiteral("rowid > ?") : QStringLiteral("rowid < ?");
        }
        const auto& c = m_order[i];
        QString col = columnSql(c.field, c.nocase);
        QString name = quoteName(c.field);
        if (vals[i].isNull()) {
            QString inner = build(i + 1);
            if (after)
                return QStringLiteral("((%1 IS NULL AND %2) OR %1 IS NOT NULL)").arg(name, inner);
            return QStringLiteral("(%1 IS NULL AND %2)").arg(name, inner);
        }
        binds << vals[i];
        QString inner = build(i + 1);
        binds << vals[i];
        if (after)
            return QStringLiteral("((%1 = ? AND %2) OR %1 > ?)").arg(col, inner);
        return QStringLiteral("((%1 = ? AND %2) OR %1 < ? OR %3 IS NULL)").arg(col, inner, name);
    };
    QString sql = build(0);
    return {sql, binds};
}

int Dataset::fieldIndexOf(const QString& name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    throw DbError(code::FieldNotFound, QStringLiteral("%1: the order field '%2' has no field component")
                                           .arg(objectName(), name));
}

void Dataset::calculate(Record& rec)
{
    rec.m_calculated = true;
    if (m_calcCount == 0)
        return;
    Record* saved = m_active;
    m_active = &rec;
    m_inCalc = true;
    try {
        for (auto& f : m_fields) {
            if (f->kind() == FieldKind::Data)
                continue;
            rec.at(f->index()) = QVariant();
            if (f->kind() == FieldKind::Lookup)
                rec.at(f->index()) = lookupValue(*f, rec);
        }
        if (onCalcFields)
            onCalcFields(*this);
    } catch (...) {
        m_inCalc = false;
        m_active = saved;
        throw;
    }
    m_inCalc = false;
    m_active = saved;
}

QVariant Dataset::lookupValue(const Field& f, const Record& rec)
{
    const FieldSpec& s = f.spec();
    Dataset* other = s.lookupDataSet;
    if (!other || !other->m_def)
        return QVariant();
    Field* key = findField(s.keyFields);
    if (!key)
        return QVariant();
    QVariant k = rec.value(key->index());
    if (k.isNull())
        return QVariant();
    if (!other->active())
        return QVariant(); // nothing to look in yet; not remembered
    if (m_lookupGen != m_db->generation()) {
        m_lookupCache.clear();
        m_lookupGen = m_db->generation();
    }
    QString cacheKey = f.fieldName() + QChar(1) + k.toString();
    auto it = m_lookupCache.find(cacheKey);
    if (it != m_lookupCache.end())
        return it->second;
    QVariant v = other->lookupRaw(s.lookupKeyFields, {k}, s.lookupResultField);
    v = f.convert(v.isNull() ? QVariant() : QVariant(other->fieldByName(s.lookupResultField)->formatValue(v, false)));
    if (m_lookupCache.size() > 4096)
        m_lookupCache.clear();
    m_lookupCache.emplace(cacheKey, v);
    return v;
}

bool Dataset::usesLookupSource(const Dataset* source) const
{
    for (const auto& f : m_fields)
        if (f->kind() == FieldKind::Lookup && f->spec().lookupDataSet == source)
            return true;
    return false;
}

void Dataset::recalculateRows()
{
    m_lookupCache.clear();
    m_pages.clear();
    m_ahead.clear();
    m_aheadToEnd = false;
    m_behind.clear();
    if (m_hasCurrent && !m_unread)
        calculate(m_current);
    if (isEditing())
        calculate(m_editBuffer);
    m_active = isEditing() ? &m_editBuffer : &m_current;
    notifyDataChanged();
}

void Dataset::invalidate()
{
    m_freshFirst = false;
    m_aheadToEnd = false;
    m_ahead.clear();
    m_behind.clear();
    m_pages.clear();
    m_count = -1;
    m_recNo = -1;
    m_cacheGen = m_db ? m_db->generation() : 0;
}

void Dataset::syncCache()
{
    if (m_db && m_cacheGen != m_db->generation()) {
        const int recNo = m_recNo;
        invalidate();
        (void)recNo;
    }
}

void Dataset::setCurrent(Record rec)
{
    m_freshFirst = false;
    m_unread = false;
    m_current = std::move(rec);
    m_hasCurrent = true;
    m_active = &m_current;
    // Calculated fields are filled when a row is first shown.
    if (!m_current.m_calculated)
        calculate(m_current);
}

void Dataset::clearCurrent()
{
    m_unread = false;
    m_current = emptyRecord();
    m_hasCurrent = false;
    m_active = &m_current;
}

void Dataset::readFirstNow()
{
    if (!m_unread)
        return;
    m_unread = false;
    try {
        loadFirst();
    } catch (...) {
        clearCurrent();
        m_unread = true;
        throw;
    }
}

void Dataset::loadFirst()
{
    invalidate();
    auto rows = fetch({}, {}, false, kBatch);
    if (rows.empty()) {
        clearCurrent();
        m_bof = m_eof = true;
        m_recNo = -1;
        m_count = 0;
        return;
    }
    setCurrent(std::move(rows.front()));
    for (size_t i = 1; i < rows.size(); ++i)
        m_ahead.push_back(std::move(rows[i]));
    if (int(rows.size()) < kBatch) {
        m_count = int(rows.size());
        m_aheadToEnd = true;
    }
    m_recNo = 0;
    m_bof = true;
    m_eof = false;
    m_freshFirst = true;
}

// ---------------------------------------------------------------------------------------------
// open and close

void Dataset::open()
{
    if (active())
        return;
    if (!m_db || !m_db->isOpen())
        throw DbError(code::DatasetState, QStringLiteral("%1: the database is not open").arg(objectName()));
    if (!m_def)
        throw DbError(code::DatasetState, QStringLiteral("%1: no table").arg(objectName()));
    if (beforeOpen)
        beforeOpen(*this);
    if (!m_db->tableChecked(m_def->name)) {
        checkTable(m_db->connection(), *m_def);
        m_db->markTableChecked(m_def->name);
    }
    buildFields();
    buildQuery();
    m_state = DataSetState::Browse;
    // On the first row, read when first needed.
    invalidate();
    clearCurrent();
    m_unread = true;
    emit activeChanged();
    for (DataSource* s : sources())
        emit s->activeChanged();
    notifyDataChanged();
    // Datasets that look values up in this one can now find them.
    for (Dataset* d : m_db->dataSets())
        if (d != this && d->m_calcCount > 0 && d->active() && d->usesLookupSource(this))
            d->recalculateRows();
    if (afterOpen)
        afterOpen(*this);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::close()
{
    if (!active())
        return;
    if (beforeClose)
        beforeClose(*this);
    if (isEditing()) {
        m_state = DataSetState::Browse;
        m_modified = false;
    }
    unlockCurrent();
    m_state = DataSetState::Inactive;
    clearCurrent();
    m_bof = m_eof = true;
    invalidate();
    m_lookupCache.clear();
    emit activeChanged();
    emit stateChanged();
    for (DataSource* s : sources()) {
        emit s->activeChanged();
        emit s->stateChanged();
        emit s->dataChanged();
    }
    if (afterClose)
        afterClose(*this);
}

void Dataset::requireActive() const
{
    if (!active())
        throw DbError(code::DatasetState, QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
}

// ---------------------------------------------------------------------------------------------
// navigation

void Dataset::afterMove()
{
    notifyScroll();
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::first()
{
    requireActive();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    // Already on the first row just read (right after an open, say): no need to read again.
    syncCache();
    ensureRead();
    if (!(m_freshFirst && m_recNo == 0 && m_hasCurrent))
        loadFirst();
    m_freshFirst = false;
    afterMove();
}

void Dataset::last()
{
    requireActive();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    invalidate();
    // The last row alone: the rows before it are read when someone moves back.
    auto rows = fetch({}, {}, true, 1);
    if (rows.empty()) {
        clearCurrent();
        m_bof = m_eof = true;
        m_count = 0;
    } else {
        setCurrent(std::move(rows.front()));
        m_aheadToEnd = true; // nothing follows the last row
        m_eof = true;
        m_bof = false;
    }
    afterMove();
}

// The start of a step to the next or the prior row: false, with the edge it steps towards
// (m_eof or m_bof) reached, when there is no row to step from.
bool Dataset::stepStart(bool& edge)
{
    requireActive();
    checkBrowseMode();
    ensureRead();
    if (!m_hasCurrent) {
        edge = true;
        return false;
    }
    syncCache();
    return true;
}

void Dataset::next()
{
    if (!stepStart(m_eof))
        return;
    if (m_ahead.empty() && !m_aheadToEnd) {
        auto [w, b] = keysetWhere(m_current, true, true);
        auto rows = fetch(w, b, false, kBatch);
        m_aheadToEnd = int(rows.size()) < kBatch;
        for (auto& r : rows)
            m_ahead.push_back(std::move(r));
    }
    if (m_ahead.empty()) {
        m_eof = true;
        return;
    }
    if (beforeScroll)
        beforeScroll(*this);
    m_behind.push_front(std::move(m_current));
    if (m_behind.size() > kMaxBehind)
        m_behind.pop_back();
    setCurrent(std::move(m_ahead.front()));
    m_ahead.pop_front();
    if (m_recNo >= 0)
        ++m_recNo;
    m_bof = m_eof = false;
    afterMove();
}

void Dataset::prior()
{
    if (!stepStart(m_bof))
        return;
    if (m_behind.empty()) {
        for (auto& r : rowsBeside(m_current, false, kBatch))
            m_behind.push_back(std::move(r));
    }
    if (m_behind.empty()) {
        m_bof = true;
        return;
    }
    if (beforeScroll)
        beforeScroll(*this);
    m_ahead.push_front(std::move(m_current));
    if (m_ahead.size() > kMaxBehind) {
        m_ahead.pop_back();
        m_aheadToEnd = false;
    }
    setCurrent(std::move(m_behind.front()));
    m_behind.pop_front();
    if (m_recNo > 0)
        --m_recNo;
    m_bof = m_eof = false;
    afterMove();
}

int Dataset::moveBy(int distance)
{
    ensureRead();
    int moved = 0;
    while (distance > 0 && !m_eof) {
        qint64 before = m_current.rowid;
        next();
        if (m_eof && m_current.rowid == before)
            break;
        ++moved;
        --distance;
    }
    while (distance < 0 && !m_bof) {
        qint64 before = m_current.rowid;
        prior();
        if (m_bof && m_current.rowid == before)
            break;
        --moved;
        ++distance;
    }
    return moved;
}

bool Dataset::isEmpty()
{
    requireActive();
    if (m_state == DataSetState::Insert)
        return false;
    ensureRead();
    return !m_hasCurrent;
}

int Dataset::recordCount()
{
    requireActive();
    syncCache();
    if (m_count < 0)
        m_count = int(count({}, {}));
    return m_count;
}

int Dataset::recNo()
{
    requireActive();
    ensureRead();
    if (!m_hasCurrent)
        return -1;
    syncCache();
    if (m_recNo < 0) {
        // Rows before the current one; those with an empty order value come first of all.
        const bool split = m_order.size() == 1
            && !m_current.value(fieldIndexOf(m_order[0].field)).isNull();
        auto [w, b] = keysetWhere(m_current, false, !split);
        qint64 n = count(w, b);
        if (split)
            n += count(quoteName(m_order[0].field) + QStringLiteral(" IS NULL"), {});
        m_recNo = int(n);
    }
    return m_recNo;
}

void Dataset::setRecNo(int position)
{
    requireActive();
    checkBrowseMode();
    ensureRead();
    const Record* r = rowAt(position);
    if (!r)
        return;
    if (m_hasCurrent && r->rowid == m_current.rowid)
        return;
    if (beforeScroll)
        beforeScroll(*this);
    Record rec = *r;
    m_ahead.clear();
    m_aheadToEnd = false;
    m_behind.clear();
    setCurrent(rec);
    m_recNo = position;
    m_bof = m_eof = false;
    afterMove();
}

const Record* Dataset::rowAt(int position)
{
    if (!active() || position < 0)
        return nullptr;
    syncCache();
    const int page = position / kPageSize;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        if (int(m_pages.size()) >= kMaxPages)
            m_pages.clear();
        it = m_pages.emplace(page, fetch({}, {}, false, kPageSize, page * kPageSize)).first;
    }
    const int i = position % kPageSize;
    if (i >= int(it->second.size()))
        return nullptr;
    Record& rec = it->second[size_t(i)];
    if (!rec.m_calculated)
        calculate(rec);
    return &rec;
}

std::vector<Record> Dataset::rowsAfter(const Record* after, int limit)
{
    requireActive();
    if (!after)
        return fetch({}, {}, false, limit);
    auto [w, b] = keysetWhere(*after, true, true);
    return fetch(w, b, false, limit);
}

void Dataset::withRecord(const Record& record, const std::function<void()>& fn)
{
    Record* saved = m_active;
    m_active = const_cast<Record*>(&record);
    try {
        fn();
    } catch (...) {
        m_active = saved;
        throw;
    }
    m_active = saved;
}

std::pair<QString, QVariantList> Dataset::matchWhere(const QStringList& fields, const QVariantList& values,
                                                     int options) const
{
    if (fields.size() != values.size())
        throw DbError(code::General, QStringLiteral("%1: %2 fields and %3 values").arg(objectName()).arg(fields.size()).arg(values.size()));
    // The condition's text depends on the fields, the options and which values are empty; it
    // is built once for each and the values are bound.
    std::vector<std::pair<const FieldDef*, QVariant>> converted;
    QString key = fields.join(';') + QChar(1) + QString::number(options & (CaseInsensitive | PartialKey | kExactRange)) + QChar(1);
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef* f = m_def->field(fields[i]);
        if (!f)
            throw DbError(code::FieldNotFound, QStringLiteral("Field '%1' not found in table '%2'").arg(fields[i], m_def->name));
        converted.emplace_back(f, toStorageValue(f->type, values[i]));
        key += converted.back().second.isNull() ? QLatin1Char('0') : QLatin1Char('1');
    }
    auto cached = m_matchSql.constFind(key);
    const bool build = cached == m_matchSql.cend();
    QString where;
    QVariantList binds;
    for (const auto& [f, v] : converted) {
        const QString name = quoteName(f->name);
        if (v.isNull()) {
            if (build)
                where = andJoin(where, name + QStringLiteral(" IS NULL"));
            continue;
        }
        const bool text = f->type == FieldType::String;
        const bool ci = text && (options & CaseInsensitive);
        if (text && (options & PartialKey)) {
            // A prefix, compared literally: never LIKE, whose % and _ are wildcards. The range
            // lets an index on the field find the candidates.
            const QString prefix = v.toString();
            binds << prefix << prefix + QChar(0xDBFF) + QChar(0xDFFF);
            binds << qint64(charCount(prefix)) << prefix; // substr counts characters
            if (!build)
                continue;
            const bool nocase = ci || (!(options & kExactRange) && hasNocaseIndex(f->name));
            const QString coll = nocase ? QStringLiteral(" COLLATE NOCASE") : QString();
            QString cond = QStringLiteral("%1 >= ?%2 AND %1 < ?%2").arg(name, coll);
            if (ci) {
                cond += QStringLiteral(" AND substr(%1, 1, ?) = ? COLLATE NOCASE").arg(name);
            } else {
                cond += QStringLiteral(" AND substr(%1, 1, ?) = ?").arg(name);
            }
            where = andJoin(where, cond);
            continue;
        }
        if (build)
            where = andJoin(where, equalsSql(f->name, ci));
        bindEquals(f->name, ci, v, binds);
    }
    if (!build)
        return {*cached, binds};
    m_matchSql.insert(key, where);
    return {where, binds};
}

bool Dataset::fileHasExactIndex(const QString& field)
{
    if (m_exactIndexOpen != m_db->openCount()) {
        m_exactIndexInFile.clear();
        m_exactIndexOpen = m_db->openCount();
    }
    const QString key = field.toUpper();
    const auto known = m_exactIndexInFile.constFind(key);
    if (known != m_exactIndexInFile.cend())
        return *known;
    bool found = false;
    for (const auto& ix : m_def->indexes) {
        if (ix.caseInsensitive || ix.field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        // A file made elsewhere may lack the index; the test would then read the whole table.
        Statement& st = statement(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1 COLLATE NOCASE"));
        st.bind(1, m_def->indexSqlName(ix));
        try {
            found = st.step();
        } catch (...) {
            st.reset();
            throw;
        }
        st.reset();
        if (found)
            break;
    }
    m_exactIndexInFile.insert(key, found);
    return found;
}

bool Dataset::prefixSurelyMissing(const QStringList& fields, const QVariantList& values, int options)
{
    // A case-sensitive prefix on a field ordered without case: the rows that match without
    // case may be many ("smi" against every SMITH), and a locate that finds none of them
    // would read them all. An index of the field's exact texts answers first, in one search,
    // whether any row begins with the prefix as typed.
    if (!(options & PartialKey) || (options & CaseInsensitive))
        return false;
    bool helps = false;
    for (const QString& name : fields)
        helps = helps || (hasNocaseIndex(name) && fileHasExactIndex(name));
    if (!helps)
        return false;
    auto [w, b] = matchWhere(fields, values, options | kExactRange);
    ensureQuery();
    const QString where = andJoin(m_where, w);
    Statement& st = statement(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(quoteName(m_def->name), where));
    int n = 1;
    for (const auto& v : m_whereBinds)
        st.bind(n++, v);
    for (const auto& v : b)
        st.bind(n++, v);
    bool any = false;
    try {
        any = st.step();
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
    return !any;
}

bool Dataset::locate(const QString& fields, const QVariantList& values, int options)
{
    requireActive();
    checkBrowseMode();
    QStringList names = fields.split(';', Qt::SkipEmptyParts);
    for (auto& n : names)
        n = n.trimmed();
    if (prefixSurelyMissing(names, values, options))
        return false;
    auto [w, b] = matchWhere(names, values, options);
    if (options & FromCurrent) {
        ensureRead();
        if (!m_hasCurrent)
            return false;
        auto [after, afterBinds] = keysetWhere(m_current, true, true);
        w = andJoin(w, QStringLiteral("rowid = ? OR (%1)").arg(after));
        b << m_current.rowid << afterBinds;
    }
    auto rows = fetch(w, b, (options & FromEnd) != 0, 1);
    if (rows.empty())
        return false;
    jumpTo(std::move(rows.front()));
    return true;
}

bool Dataset::findKey(const QVariantList& values)
{
    requireActive();
    QStringList names;
    bool ci = false;
    for (size_t i = 0; i < m_order.size() && int(i) < values.size(); ++i) {
        names << m_order[i].field;
        ci = ci || m_order[i].nocase;
    }
    if (names.isEmpty())
        throw DbError(code::General, QStringLiteral("%1: no index for a key lookup").arg(objectName()));
    return locate(names.join(';'), values.mid(0, names.size()), ci ? CaseInsensitive : 0);
}

QVariant Dataset::lookupRaw(const QString& keyFields, const QVariantList& keyValues, const QString& resultField)
{
    if (!active())
        return QVariant();
    QStringList names = keyFields.split(';', Qt::SkipEmptyParts);
    auto [w, b] = matchWhere(names, keyValues, 0);
    auto rows = fetch(w, b, false, 1);
    if (rows.empty())
        return QVariant();
    Field* f = fieldByName(resultField);
    return rows.front().value(f->index());
}

QVariant Dataset::lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField,
                         int options)
{
    requireActive();
    QStringList names = keyFields.split(';', Qt::SkipEmptyParts);
    auto [w, b] = matchWhere(names, keyValues, options & (CaseInsensitive | PartialKey));
    auto rows = fetch(w, b, false, 1);
    if (rows.empty())
        return QVariant();
    Field* f = fieldByName(resultField);
    if (!f->isData())
        calculate(rows.front());
    QVariant out;
    withRecord(rows.front(), [&] { out = f->value(); });
    return out;
}

void Dataset::refresh()
{
    requireActive();
    checkBrowseMode();
    ensureRead();
    const bool had = m_hasCurrent;
    const Record old = m_current;
    buildQuery();
    invalidate();
    m_lookupCache.clear();
    Record rec;
    if (had && fetchCurrentByRowid(old.rowid, rec)) {
        setCurrent(rec);
    } else if (had) {
        // The row is gone: the next one in order, else the last.
        auto [w, b] = keysetWhere(old, true, true);
        auto rows = fetch(w, b, false, 1);
        if (rows.empty())
            rows = fetch({}, {}, true, 1);
        if (rows.empty()) {
            clearCurrent();
            m_bof = m_eof = true;
        } else {
            setCurrent(std::move(rows.front()));
            m_bof = m_eof = false;
        }
    } else {
        loadFirst();
    }
    notifyDataChanged();
    if (afterRefresh)
        afterRefresh(*this);
}

// ---------------------------------------------------------------------------------------------
// rows around a record, by key

std::vector<Record> Dataset::rowsBeside(const Record& record, bool after, int count)
{
    std::vector<Record> rows;
    if (!active() || count <= 0)
        return rows;
    syncCache();
    const std::deque<Record>& near = after ? m_ahead : m_behind;
    // The rows read behind the current one reach back to the first row when as many of them
    // are held as the current row's position (the first row just read holds none).
    const bool nearToEdge = after ? m_aheadToEnd : m_recNo >= 0 && int(near.size()) >= m_recNo;
    if (m_hasCurrent && !m_unread && record.rowid == m_current.rowid
        && (int(near.size()) >= count || nearToEdge)) {
        // The current row's read-ahead holds them.
        rows.assign(near.begin(), near.begin() + std::ptrdiff_t(std::min(near.size(), size_t(count))));
    } else if (after) {
        rows = rowsAfter(&record, count);
    } else {
        auto [w, b] = keysetWhere(record, false, false);
        rows = fetch(w, b, true, count);
        // Rows with an empty order value come first of all; read them when the rest ran out.
        if (int(rows.size()) < count && m_order.size() == 1
            && !record.value(fieldIndexOf(m_order[0].field)).isNull()) {
            auto more = fetch(quoteName(m_order[0].field) + QStringLiteral(" IS NULL"), {}, true,
                              count - int(rows.size()));
            for (auto& r : more)
                rows.push_back(std::move(r));
        }
    }
    for (Record& r : rows)
        if (!r.m_calculated)
            calculate(r);
    return rows;
}

bool Dataset::sameOrderValues(const Record& a, const Record& b) const
{
    if (m_order.empty())
        return a.rowid == b.rowid; // the natural order is the rowid's
    for (const OrderCol& c : m_order) {
        const int i = fieldIndexOf(c.field);
        if (i < 0 || i >= a.size() || i >= b.size() || !sameValue(a.value(i), b.value(i)))
            return false;
    }
    return true;
}

bool Dataset::moveToRow(qint64 rowid)
{
    requireActive();
    checkBrowseMode();
    if (hasCurrent() && currentRowId() == rowid)
        return true;
    Record rec;
    if (!fetchCurrentByRowid(rowid, rec))
        return false;
    jumpTo(std::move(rec));
    return true;
}

void Dataset::jumpTo(Record rec)
{
    // A row found by key: what was read around the old one no longer applies.
    if (beforeScroll)
        beforeScroll(*this);
    syncCache();
    m_ahead.clear();
    m_aheadToEnd = false;
    m_behind.clear();
    setCurrent(std::move(rec));
    m_recNo = -1;
    m_bof = m_eof = false;
    afterMove();
}

// ---------------------------------------------------------------------------------------------
// editing

void Dataset::checkBrowseMode()
{
    if (!isEditing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::setState(DataSetState s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
    for (DataSource* src : sources())
        emit src->stateChanged();
}

void Dataset::insert() { startInsert(false); }
void Dataset::append() { startInsert(true); }

void Dataset::startInsert(bool append)
{
    Q_UNUSED(append);
    requireActive();
    checkBrowseMode();
    ensureRead();
    if (beforeInsert)
        beforeInsert(*this);
    if (beforeScroll)
        beforeScroll(*this);
    m_savedBeforeInsert = m_current;
    m_hadCurrentBeforeInsert = m_hasCurrent;
    m_editBuffer = emptyRecord();
    m_active = &m_editBuffer;
    // A new row of a detail belongs to the master's current row: its link fields start
    // with the master's values. The row still counts as unmodified.
    if (m_master) {
        bool ok = false;
        const QVariantList values = masterValues(&ok);
        for (int i = 0; ok && i < m_detailFields.size() && i < values.size(); ++i)
            if (Field* f = findField(m_detailFields[i]); f && f->isData())
                m_editBuffer.at(f->index()) = f->convert(values[i]);
    }
    m_modified = false;
    calculate(m_editBuffer);
    m_active = &m_editBuffer;
    setState(DataSetState::Insert);
    notifyDataChanged(RowsChange::None);
    if (afterInsert)
        afterInsert(*this);
    if (afterScroll)
        afterScroll(*this);
}

bool Dataset::handleError(const ErrorEvent& handler, const DbError& e)
{
    DataAction action = DataAction::Fail;
    if (handler)
        handler(*this, e, action);
    if (action == DataAction::Retry)
        return true;
    if (action == DataAction::Abort)
        throw AbortException();
    throw e;
}

void Dataset::lockCurrent()
{
    if (m_locked && m_lockedRowid == m_current.rowid)
        return;
    unlockCurrent(); // one record at a time: a lock left on another row is released
    if (!m_db->lockRecord(m_def->name, m_current.rowid))
        throw DbError(code::RecordLocked, QStringLiteral("Record is locked by another user"));
    m_locked = true;
    m_lockedRowid = m_current.rowid;
}

void Dataset::unlockCurrent()
{
    if (!m_locked)
        return;
    if (m_db)
        m_db->unlockRecord(m_def->name, m_lockedRowid);
    m_locked = false;
    m_lockedRowid = 0;
}

void Dataset::verifyUnchanged(const Record& as, int goneCode, int changedCode)
{
    auto stored = readStored(as.rowid);
    if (!stored)
        throw DbError(goneCode, QStringLiteral("Record was deleted by another user"));
    for (int fi : m_dataColumns)
        if (!sameValue(stored->value(fi), as.value(fi)))
            throw DbError(changedCode, QStringLiteral("Record was modified by another user"));
}

void Dataset::edit()
{
    requireActive();
    if (isEditing())
        return;
    ensureRead();
    if (!m_hasCurrent) {
        insert();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    for (;;) {
        try {
            lockCurrent();
            verifyUnchanged(m_current, code::UpdateDeleted, code::UpdateModified);
            break;
        } catch (const DbError& e) {
            unlockCurrent();
            handleError(onEditError, e);
            if (!m_hasCurrent)
                throw AbortException();
        }
    }
    m_original = m_current;
    m_editBuffer = m_current;
    m_active = &m_editBuffer;
    m_modified = false;
    setState(DataSetState::Edit);
    if (afterEdit)
        afterEdit(*this);
}

void Dataset::setFieldValue(Field* field, const QVariant& value)
{
    requireActive();
    if (field->kind() != FieldKind::Data) {
        // Calculated and lookup values are written while a row is calculated.
        if (m_active)
            m_active->at(field->index()) = field->convert(value);
        return;
    }
    if (!isEditing())
        throw DbError(code::DatasetState, QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    QVariant v = field->convert(value);
    if (field->dataType() == FieldType::Integer || field->dataType() == FieldType::AutoInc) {
        if (!v.isNull() && (v.toLongLong() < INT32_MIN || v.toLongLong() > INT32_MAX))
            throw DbError(code::FieldError, QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
    }
    m_editBuffer.at(field->index()) = v;
    m_modified = true;
    calculate(m_editBuffer);
    m_active = &m_editBuffer;
    emit fieldChanged(field);
    for (DataSource* s : sources())
        emit s->fieldChanged(field);
}

QVariant Dataset::activeValue(int index) const
{
    if (m_active == &m_current)
        ensureRead();
    if (!m_active || index < 0 || index >= m_active->size())
        return QVariant();
    return m_active->value(index);
}

void Dataset::post()
{
    requireActive();
    if (!isEditing())
        return;
    if (beforePost)
        beforePost(*this);
    // An edited row is read again by itself; a new one takes a place among the others.
    const RowsChange posted = m_state == DataSetState::Edit ? RowsChange::Current : RowsChange::All;
    for (;;) {
        try {
            doPost();
            break;
        } catch (const DbError& e) {
            handleError(onPostError, e);
        }
    }
    endEditing(posted);
    if (afterPost)
        afterPost(*this);
}

// The end of Post and Cancel: the row's lock released, the current row shown again, and
// the dataset back in browse.
void Dataset::endEditing(RowsChange change)
{
    unlockCurrent();
    m_modified = false;
    m_active = &m_current;
    setState(DataSetState::Browse);
    notifyDataChanged(change);
}

void Dataset::doPost()
{
    for (const auto& f : m_fields) {
        if (f->isData() && f->def() && f->def()->required && f->def()->type != FieldType::AutoInc
            && m_editBuffer.value(f->index()).isNull())
            throw DbError(code::Constraint, QStringLiteral("Field '%1' must have a value").arg(f->fieldName()));
    }
    m_soleWriteFrom = 0;
    const quint64 generationBefore = m_db->generation();
    const bool outermost = !m_db->inTransaction();
    Transaction tx(*m_db);
    qint64 rowid = 0;
    if (m_state == DataSetState::Edit)
        verifyUnchanged(m_original, code::UpdateDeleted, code::UpdateModified);
    if (beforePostWrite) {
        m_active = &m_editBuffer;
        beforePostWrite(*this);
    }
    if (m_state == DataSetState::Insert) {
        QStringList cols, marks;
        QVariantList binds;
        for (int fi : m_dataColumns) {
            const QVariant& v = m_editBuffer.value(fi);
            if (v.isNull())
                continue;
            cols << quoteName(m_fields[fi]->fieldName());
            marks << QStringLiteral("?");
            binds << v;
        }
        QString sql = cols.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(m_def->name))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteName(m_def->name), cols.join(", "), marks.join(", "));
        Statement& st = statement(sql);
        st.bindAll(binds);
        try {
            st.exec();
        } catch (...) {
            st.reset();
            throw;
        }
        rowid = m_db->connection().lastInsertRowId();
    } else {
        QStringList sets;
        QVariantList binds;
        for (int fi : m_dataColumns) {
            if (sameValue(m_editBuffer.value(fi), m_original.value(fi)))
                continue;
            sets << quoteName(m_fields[fi]->fieldName()) + QStringLiteral(" = ?");
            binds << m_editBuffer.value(fi);
        }
        rowid = m_original.rowid;
        if (!sets.isEmpty()) {
            binds << rowid;
            Statement& st = statement(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                          .arg(quoteName(m_def->name), sets.join(", ")));
            st.bindAll(binds);
            try {
                st.exec();
            } catch (...) {
                st.reset();
                throw;
            }
        }
    }
    if (afterPostWrite)
        runAfterPostWrite(rowid);
    tx.commit();
    m_db->bumpGeneration();
    // The commit of a transaction of its own and the bump above: nobody else wrote.
    if (m_db->generation() == generationBefore + (outermost ? 2 : 1))
        m_soleWriteFrom = generationBefore;
    invalidate();
    // The cursor stays on the posted row.
    auto stored = readStored(rowid);
    if (stored) {
        calculate(*stored);
        setCurrent(*stored);
        m_bof = m_eof = false;
    } else {
        clearCurrent();
    }
}

void Dataset::runAfterPostWrite(qint64 rowid)
{
    std::optional<Record> stored = readStored(rowid);
    if (!stored)
        throw DbError(code::General, QStringLiteral("%1: the posted row cannot be read").arg(objectName()));
    calculate(*stored);
    withRecord(*stored, [&] { afterPostWrite(*this); });
}

void Dataset::cancel()
{
    requireActive();
    if (!isEditing())
        return;
    if (beforeCancel)
        beforeCancel(*this);
    if (m_state == DataSetState::Insert) {
        m_current = m_savedBeforeInsert;
        m_hasCurrent = m_hadCurrentBeforeInsert;
    }
    endEditing(RowsChange::None);
    if (afterCancel)
        afterCancel(*this);
}

void Dataset::deleteRecord()
{
    requireActive();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    checkBrowseMode();
    ensureRead();
    if (!m_hasCurrent)
        throw DbError(code::DatasetState, QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (beforeDelete)
        beforeDelete(*this);
    for (;;) {
        try {
            doDelete();
            break;
        } catch (const DbError& e) {
            unlockCurrent();
            handleError(onDeleteError, e);
            if (!m_hasCurrent)
                throw AbortException();
        }
    }
    notifyDataChanged();
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::doDelete()
{
    lockCurrent();
    verifyUnchanged(m_current, code::DeleteDeleted, code::DeleteModified);
    {
        Transaction tx(*m_db);
        if (beforeDeleteWrite) {
            try {
                beforeDeleteWrite(*this);
            } catch (...) {
                unlockCurrent();
                throw;
            }
        }
        Statement& st = statement(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteName(m_def->name)));
        st.bind(1, m_current.rowid);
        try {
            st.exec();
        } catch (...) {
            st.reset();
            throw;
        }
        tx.commit();
    }
    unlockCurrent();
    m_db->bumpGeneration();
    const Record old = m_current;
    invalidate();
    // The next row takes the deleted one's place; at the end, the new last row.
    auto [w, b] = keysetWhere(old, true, true);
    auto rows = fetch(w, b, false, 1);
    if (!rows.empty()) {
        setCurrent(std::move(rows.front()));
        m_bof = m_eof = false;
        return;
    }
    rows = fetch({}, {}, true, 1);
    if (rows.empty()) {
        clearCurrent();
        m_bof = m_eof = true;
    } else {
        setCurrent(std::move(rows.front()));
        m_bof = false;
        m_eof = true;
    }
}

// ---------------------------------------------------------------------------------------------
// data sources

std::vector<DataSource*> Dataset::sources() const { return m_sources; }

void Dataset::attachSource(DataSource* source)
{
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void Dataset::detachSource(DataSource* source)
{
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void Dataset::notifyScroll()
{
    emit scrolled();
    for (DataSource* s : sources())
        if (s->enabled())
            emit s->dataChanged();
}

void Dataset::notifyDataChanged(RowsChange change)
{
    // Told only to this notice's own receivers: a notice sent while they answer it (a refresh,
    // say) leaves All for the receivers still to come, which then read every row again.
    m_rowsChange = change;
    struct Reset {
        RowsChange& change;
        ~Reset() { change = RowsChange::All; }
    } reset{m_rowsChange};
    emit dataSetChanged();
    m_rowsChange = RowsChange::All;
    for (DataSource* s : sources())
        if (s->enabled())
            emit s->dataChanged();
}

} // namespace db
