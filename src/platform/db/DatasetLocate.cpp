// Locate, FindKey and Lookup: the conditions built for a search, and the index checks that
// spare a search that cannot find anything.

#include "platform/db/Dataset.h"
#include "platform/db/DatasetInternal.h"
#include "platform/db/Database.h"
#include "platform/db/Filter.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TextWidth.h"

namespace db {

using namespace datasetimpl;

// ---------------------------------------------------------------------------------------------
// locate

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

} // namespace db
