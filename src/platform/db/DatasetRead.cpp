// Reading rows: the prepared statements, a row out of a statement, the batches and pages of
// rows kept around the current one, calculated and lookup fields.

#include "platform/db/Dataset.h"
#include "platform/db/DatasetInternal.h"
#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"

namespace db {

using namespace datasetimpl;

// ---------------------------------------------------------------------------------------------
// reading

Statement& Dataset::statement(const QString& sql)
{
    // Statements prepared under an earlier open count of the database are all discarded before any
    // is reused. The count is then recorded, so this check passes until the database reports a
    // different count.
    if (m_statementsOpen != m_db->openCount()) {
        dropStatements();
        m_statementsOpen = m_db->openCount();
    }
    // The SQL text is the cache key, so two callers that build the same text share one prepared
    // statement, along with its bindings and step state.
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return *it->second;
    // A full cache is emptied as a whole rather than losing one entry. A reference returned by an
    // earlier call must therefore not be held across another call to statement().
    if (m_statements.size() >= kMaxStatements)
        dropStatements();
    auto st = std::make_unique<Statement>(m_db->connection(), sql);
    return *m_statements.emplace(sql, std::move(st)).first->second;
}

void Dataset::dropStatements()
{
    // m_selects holds raw pointers into m_statements, so both are cleared together.
    m_selects.clear();
    m_statements.clear();
}

Statement& Dataset::selectStatement(const QString& extraWhere, bool descending)
{
    // The shortcut is taken only while the open count still matches. Otherwise statement() below
    // drops both caches, and the entry is made again.
    if (m_statementsOpen == m_db->openCount()) {
        // Descending reads are keyed with QChar(1) appended, so each extra condition has separate
        // entries for its two directions.
        const auto it = m_selects.constFind(descending ? extraWhere + QChar(1) : extraWhere);
        if (it != m_selects.cend())
            return **it;
    }
    QString where = andJoin(m_where, extraWhere);
    QString sql = m_selectSql;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + (descending ? m_orderSqlDesc : m_orderSql);
    // LIMIT and OFFSET are the last two placeholders. fetch binds them after the filter's and the
    // extra condition's values.
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    Statement& st = statement(sql);
    m_selects.insert(descending ? extraWhere + QChar(1) : extraWhere, &st);
    return st;
}

void Record::decode(int index) const
{
    // spans holds an offset and a byte length into the shared buffer. The bytes become a QString
    // only when the field is asked for.
    const auto [offset, length] = m_text->spans[size_t(index)];
    m_values[size_t(index)] = QVariant(QString::fromUtf8(m_text->bytes.constData() + offset, length));
}

QVariant& Record::at(int index)
{
    // Before a writable reference is handed out for a field still held as raw text, every field is
    // read through value() and this record lets go of the buffer shared with its copies.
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
    // Currency fields read as double whether stored as an integer or as text. For example, a
    // stored text "12.50" gives 12.5. Other integers stay qint64, and NULL gives an invalid
    // QVariant.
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
    // Column 0 of m_selectSql is the rowid. The data fields follow from column 1, in m_dataColumns
    // order.
    r.rowid = st.columnInt64(0);
    // Texts are copied as they are, all into one buffer; they become QStrings when read.
    std::shared_ptr<RecordText> text;
    for (size_t i = 0; i < m_dataColumns.size(); ++i) {
        const int column = int(i) + 1;
        const int fi = m_dataColumns[i];
        const Field& field = *m_fields[size_t(fi)];
        // Only text columns of non-currency fields go into the buffer. Everything else is
        // converted at once by columnValue.
        if (st.columnType(column) != Statement::Text || field.dataType() == FieldType::Currency) {
            r.m_values[size_t(fi)] = columnValue(st, column, field);
            continue;
        }
        int length = 0;
        const char* p = st.columnText(column, &length);
        if (!text) {
            text = std::make_shared<RecordText>();
            // Every span starts as {-1, 0}, meaning the field is not in the buffer. Record::at
            // relies on this.
            text->spans.assign(m_fields.size(), {-1, 0});
            text->bytes.reserve(m_textSizeHint);
        }
        text->spans[size_t(fi)] = {int(text->bytes.size()), length};
        text->bytes.append(p, length);
    }
    // The hint only grows, to the largest buffer seen plus 64. For example, 300 bytes against a
    // hint of 200 sets it to 364, so later rows reserve enough in one step.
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
    // Both fields must be numeric data fields. A calculated or text field throws DbError(General)
    // before any SQL is built.
    for (const Field* f : {fa, fb})
        if (!f->isData() || !f->isNumeric())
            throw DbError(code::General, QStringLiteral("%1: '%2' is not a numeric data field").arg(objectName(), f->fieldName()));
    // The key begins with QChar(2), which keeps it apart from the where-clause keys that
    // selectStatement stores in m_selects.
    const QString key = QChar(2) + fa->fieldName() + QChar(1) + fb->fieldName();
    Statement* st = m_statementsOpen == m_db->openCount() ? m_selects.value(key) : nullptr;
    if (!st) {
        // The rows come to the sum in the dataset's order: each step rounds.
        QString rows = QStringLiteral("SELECT %1 AS a, %2 AS b FROM %3")
                           .arg(quoteName(fa->fieldName()), quoteName(fb->fieldName()), quoteName(m_def->name));
        if (!m_where.isEmpty())
            rows += QStringLiteral(" WHERE ") + m_where;
        rows += QStringLiteral(" ORDER BY ") + m_orderSql;
        // kv_money_sum yields a whole count of units, which Currency::fromUnits turns back into
        // money. A query that returns no row leaves units at 0.
        st = &statement(QStringLiteral("SELECT kv_money_sum(a, b) FROM (%1)").arg(rows));
        m_selects.insert(key, st);
    }
    // Only the filter's values are bound, because the inner query adds no placeholders of its own.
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
    // Binding order matches the text from selectStatement: filter values, extra values, limit,
    // offset. For example, fetch({}, {}, true, 1) reads the last row of the list.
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
    // The statement is reset on success and on failure alike, so the cached statement can be
    // stepped again by the next caller.
    st.reset();
    return rows;
}

qint64 Dataset::count(const QString& extraWhere, const QVariantList& extraBinds)
{
    return countRows(QStringLiteral("SELECT count(*) FROM "), extraWhere, extraBinds, {}, {});
}

qint64 Dataset::countRows(const QString& head, const QString& extraWhere, const QVariantList& extraBinds,
                          const QString& tail, const QVariantList& tailBinds)
{
    ensureQuery();
    // The text is head, table, the filter joined with the extra condition, then tail. countUpTo
    // uses head and tail to wrap a LIMIT-ed subquery around it.
    QString where = andJoin(m_where, extraWhere);
    QString sql = head + quoteName(m_def->name);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += tail;
    Statement& st = statement(sql);
    int n = 1;
    // Values are bound in the order their placeholders appear: filter, extra condition, tail.
    for (const QVariantList* binds : std::initializer_list<const QVariantList*>{&m_whereBinds, &extraBinds, &tailBinds})
        for (const auto& v : *binds)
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
    // This goes through fetch, so a row outside the filter or master link counts as absent and
    // returns false. readStored does not apply them.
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
    // With no order columns, the position is the rowid alone.
    if (m_order.empty()) {
        binds << rec.rowid;
        return {after ? QStringLiteral("rowid > ?") : QStringLiteral("rowid < ?"), binds};
    }
    std::vector<QVariant> vals;
    for (const auto& c : m_order)
        vals.push_back(rec.value(m_fields[fieldIndexOf(c.field)]->index()));
    // A single non-empty order value uses the prebuilt text in m_keysetSql, chosen by direction
    // and by withNulls. Its three placeholders take the value twice and then the rowid. withNulls
    // has an effect only in this case.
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
        // Empty values sort first. Going forward, an empty value is followed by the later empty
        // rows and by every non-empty one. Going back, only earlier empty rows qualify.
        if (vals[i].isNull()) {
            QString inner = build(i + 1);
            if (after)
                return QStringLiteral("((%1 IS NULL AND %2) OR %1 IS NOT NULL)").arg(name, inner);
            return QStringLiteral("(%1 IS NULL AND %2)").arg(name, inner);
        }
        // The value is pushed once before the inner binds and once after, matching the order of
        // its two placeholders. For example, name "Bo" at rowid 7, going forward, gives ((name = ?
        // AND rowid > ?) OR name > ?) with binds "Bo", 7, "Bo".
        binds << vals[i];
        QString inner = build(i + 1);
        binds << vals[i];
        if (after)
            return QStringLiteral("((%1 = ? AND %2) OR %1 > ?)").arg(col, inner);
        // Going back, an empty value comes before any non-empty one, so IS NULL on the plain name
        // admits such rows.
        return QStringLiteral("((%1 = ? AND %2) OR %1 < ? OR %3 IS NULL)").arg(col, inner, name);
    };
    QString sql = build(0);
    return {sql, binds};
}

int Dataset::fieldIndexOf(const QString& name) const
{
    // An exact name wins over a case-blind match. Only when neither matches does the lookup throw
    // FieldNotFound.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->fieldName() == name)
            return int(i);
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    throw DbError(code::FieldNotFound, QStringLiteral("%1: the order field '%2' has no field component")
                                           .arg(objectName(), name));
}

void Dataset::calculate(Record& rec)
{
    // The record is marked before the early return, so a dataset without calculated fields never
    // tries it again.
    rec.m_calculated = true;
    if (m_calcCount == 0)
        return;
    Record* saved = m_active;
    // While onCalcFields runs, field access goes to this record. m_active is restored on both exit
    // paths, so the current row or edit buffer is active again afterwards.
    m_active = &rec;
    m_inCalc = true;
    try {
        for (auto& f : m_fields) {
            if (f->kind() == FieldKind::Data)
                continue;
            // Each calculated or lookup field is emptied first, so a value from an earlier
            // calculation never survives. Lookup fields are then filled before onCalcFields sees
            // them.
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
    // An inactive source yields an empty value without touching the cache, so the lookup is tried
    // again once the source opens.
    if (!other->active())
        return QVariant(); // nothing to look in yet; not remembered
    // Cached results are dropped whenever the database generation changes, and again once more
    // than 4096 entries build up.
    if (m_lookupGen != m_db->generation()) {
        m_lookupCache.clear();
        m_lookupGen = m_db->generation();
    }
    QString cacheKey = f.fieldName() + QChar(1) + k.toString();
    auto it = m_lookupCache.find(cacheKey);
    if (it != m_lookupCache.end())
        return it->second;
    QVariant v = other->lookupRaw(s.lookupKeyFields, {k}, s.lookupResultField);
    // The raw result is formatted by the source field and then converted to this field's type.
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
    // Cached rows carry calculated values that may be stale, so they are dropped and read again.
    // Only the current row and the edit buffer are recalculated here.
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
    // The count and record number become unknown (-1). Storing the generation keeps syncCache from
    // invalidating again until it changes.
    m_count = -1;
    m_recNo = -1;
    m_cacheGen = m_db ? m_db->generation() : 0;
}

void Dataset::syncCache()
{
    // Rows cached under an older database generation are discarded.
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
    // clearCurrent resets m_unread, so the flag is set back to true after it. A failed first read
    // is then tried again on the next call.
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
    // The first batch fills the current row and the read-ahead list. For example, with three rows
    // (kBatch larger than 3), row 0 becomes current, two rows wait ahead, and the count is 3.
    auto rows = fetch({}, {}, false, kBatch);
    if (rows.empty()) {
        clearCurrent();
        // An empty list is at both ends at once, with a known count of 0.
        m_bof = m_eof = true;
        m_recNo = -1;
        m_count = 0;
        return;
    }
    setCurrent(std::move(rows.front()));
    for (size_t i = 1; i < rows.size(); ++i)
        m_ahead.push_back(std::move(rows[i]));
    // A short batch means the whole list has been read, so the count is exact and no further
    // read-ahead is needed.
    if (int(rows.size()) < kBatch) {
        m_count = int(rows.size());
        m_aheadToEnd = true;
    }
    m_recNo = 0;
    m_bof = true;
    m_eof = false;
    m_freshFirst = true;
}

} // namespace db
