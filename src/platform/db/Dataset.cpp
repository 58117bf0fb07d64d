/*
 * Binds a table definition and a database to a dataset of fields, and turns its order settings,
 * filter text and master link into the SQL text and bound values it reads rows with. The SQL is
 * built in layers: buildShape makes the order and select list, rebuilt only when the order
 * settings or fields change; buildQuery adds the filter; buildLink adds the master's current
 * values, deferred through m_linkStale until ensureQuery runs before a read. open() checks the
 * table once per opened file, builds fields, then the query, and enters Browse without reading a
 * row. Changes to order, filter or master while active rebuild the query and notify the attached
 * data sources.
 */
#include "platform/db/Dataset.h"
#include "platform/db/DatasetInternal.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Filter.h"
#include "platform/db/Sqlite.h"

namespace db {

using namespace datasetimpl;

// ---------------------------------------------------------------------------------------------
// definition

Dataset::Dataset(QObject* parent) : QObject(parent) {}

Dataset::~Dataset()
{
    // The master's signals are cut first, so no master change reaches this dataset while it is
    // being torn down.
    for (auto& c : m_masterConn)
        disconnect(c);
    // Sources keep a back-pointer to their dataset; it is nulled so they do not point at a
    // destroyed object.
    for (DataSource* s : m_sources)
        s->m_dataset = nullptr;
    dropStatements();
    // A record still locked for editing is released under the table name and rowid it was locked
    // with, before the dataset leaves the database's list.
    if (m_locked && m_db)
        m_db->unlockRecord(tableName(), m_lockedRowid);
    if (m_db)
        m_db->unregisterDataset(this);
}

void Dataset::setDatabase(Database* database)
{
    // Setting the same database again returns early, so the dataset is never registered twice;
    // otherwise it leaves the old list before joining the new one.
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
    // Only a closed dataset may change table; the fields, parsed filter and cached SQL built for
    // the old table are dropped, and the empty m_selectSql makes the next buildQuery rebuild the
    // shape.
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
    // m_specsSet stays true even for an empty list, which then gives a dataset with no fields
    // instead of the table's defaults.
    m_specsSet = true;
    m_fields.clear();
    m_selectSql.clear();
}

void Dataset::buildFields()
{
    // Fields are built once; setTableDef and setFieldSpecs clear them to force a rebuild.
    if (!m_fields.empty() || !m_def)
        return;
    std::vector<FieldSpec> specs = m_specs;
    // Without explicit specs, each field of the table gets a spec naming it, the spec's other
    // members at their defaults.
    if (!m_specsSet) {
        for (const auto& f : m_def->fields) {
            FieldSpec s;
            s.name = f.name;
            specs.push_back(s);
        }
    }
    m_dataColumns.clear();
    m_calcCount = 0;
    // Data fields must exist in the table and have their positions kept in m_dataColumns for the
    // select list; other kinds are only counted. Example: Name (data), Total (calculated), Id
    // (data) give m_dataColumns {0, 2}, m_calcCount 1.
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
    // The current record gets one value slot per field, and the active record points at it.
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
    // Names are nearly always written as declared: that quick test first.
    for (const auto& f : m_fields)
        if (f->fieldName() == name)
            return f.get();
    // The first field whose name matches without regard to case is returned; null when none does.
    for (const auto& f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field* Dataset::fieldByName(const QString& name) const
{
    // Fields are built on demand, so a closed dataset with a table can still hand out its fields.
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
    // The position is kept by rowid: when the current row, say rowid 42, is found again under the
    // new order, it stays current; otherwise the dataset moves to the first row.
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
    // The same text returns early only once it was parsed: an empty filter is never parsed, so
    // setting it again always reapplies.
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
    // Old connections are cut before new ones are made, so a former master no longer triggers a
    // refresh.
    for (auto& c : m_masterConn)
        disconnect(c);
    m_master = source;
    if (source) {
        m_masterConn[0] = connect(source, &DataSource::dataChanged, this, [this] { masterChanged(); });
        m_masterConn[1] = connect(source, &DataSource::activeChanged, this, [this] { masterChanged(); });
        m_masterConn[2] = connect(source, &DataSource::fieldChanged, this, [this](Field* f) {
            // A field change refreshes the detail only when the field is one of the link's master
            // fields, compared without case.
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
    // An empty detail list means the detail fields carry the master fields' names; entries are
    // split on ';' and trimmed, so "Id; Kind" gives Id and Kind.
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
    // A master change that arrives while one is handled is ignored; the flag is cleared on both
    // the normal and the throwing way out.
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
    // Only string fields count, and only when an index marked case-insensitive has this field as
    // its field.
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
    // Must follow the same condition as equalsSql, so the number of bound values matches the
    // placeholders.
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
    // Detail fields are checked only when a master is set, and before the link is built.
    for (const QString& name : m_master ? m_detailFields : QStringList())
        if (!m_def->field(name))
            throw DbError(code::FieldNotFound, QStringLiteral("Field '%1' not found in table '%2'").arg(name, m_def->name));
    // The filter SQL may have changed, so the link's text is marked for rebuilding; with a master,
    // the values are read only when rows are, through ensureQuery.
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
        // The first order column compares without case only when the index does and the field is a
        // string; following fields of the index that the table lacks are skipped.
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
    // rowid ends both orders, so rows equal in every order field still have one fixed order and
    // each row one place in it.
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
            // With after 1 this gives "col >= ? AND (col, rowid) > (?, ?)", with after 0 the
            // mirrored "<=" and "<"; the second variant before the row adds "OR col IS NULL",
            // since SQLite sorts NULLs first and a row-value comparison with NULL is never true.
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
    // The cached statements and match text embed the select list and order, so they are dropped
    // when either changes.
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
            // Example: master values 7 and null give key "10" and only 7 bound; the text becomes
            // the filter AND the equality on the first detail field AND 0, so a null master value
            // matches no row.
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
        // Cached statements are dropped only when the text changed; with the same text they are
        // reused with new bound values.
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
    // Cheap when the link is current: only a stale link re-reads the master's values.
    if (m_linkStale)
        buildLink();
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
    // Each table is checked once per opened file, whichever dataset opens it first.
    if (!m_db->tableChecked(m_def->name)) {
        checkTable(m_db->connection(), *m_def);
        m_db->markTableChecked(m_def->name);
    }
    // Fields come before the query: the select list is built from m_dataColumns.
    buildFields();
    buildQuery();
    m_state = DataSetState::Browse;
    // On the first row, read when first needed.
    invalidate();
    // The dataset opens on no row; m_unread leaves the first read to the first use.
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
    // An edit in progress is dropped without being written: the state goes back to Browse and the
    // modified flag is cleared.
    if (isEditing()) {
        m_state = DataSetState::Browse;
        m_modified = false;
    }
    // The record lock is released before the state becomes Inactive.
    unlockCurrent();
    m_state = DataSetState::Inactive;
    clearCurrent();
    m_bof = m_eof = true;
    invalidate();
    m_lookupCache.clear();
    emit activeChanged();
    emit stateChanged();
    // Each source gets the active, state and data signals, so attached views see the closed, empty
    // dataset.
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
    // Throws DbError(code::DatasetState) naming the dataset when it is closed.
    if (!active())
        throw DbError(code::DatasetState, QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
}

} // namespace db
