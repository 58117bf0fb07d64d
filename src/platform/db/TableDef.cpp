/*
 * Looks up fields and indexes in a table definition by case-insensitive name, and turns the
 * definition into SQLite statements or checks an open file against it. createTableSql emits one
 * CREATE TABLE, then one CREATE INDEX for each index except a primary index on the AutoInc field,
 * which the column's own key declaration covers. checkTable throws DbError for a missing table
 * before it looks at the columns, and otherwise for the first defined field the file lacks.
 */
#include "platform/db/TableDef.h"
#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"

namespace db {

const FieldDef* TableDef::field(const QString& n) const
{
    for (const auto& f : fields)
        if (f.name.compare(n, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

int TableDef::fieldIndex(const QString& n) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const IndexDef* TableDef::index(const QString& n) const
{
    for (const auto& ix : indexes)
        if (ix.name.compare(n, Qt::CaseInsensitive) == 0)
            return &ix;
    return nullptr;
}

const IndexDef* TableDef::indexOnField(const QString& f) const
{
    // A primary index on the field wins wherever it stands; otherwise the first matching index is
    // kept. With indexes [A on X, B primary on X], the loop passes A, then returns B.
    const IndexDef* found = nullptr;
    for (const auto& ix : indexes) {
        if (ix.field.compare(f, Qt::CaseInsensitive) != 0)
            continue;
        if (ix.primary)
            return &ix;
        if (!found)
            found = &ix;
    }
    return found;
}

const FieldDef* TableDef::autoIncField() const
{
    for (const auto& f : fields)
        if (f.type == FieldType::AutoInc)
            return &f;
    return nullptr;
}

QString TableDef::indexSqlName(const IndexDef& ix) const
{
    // With table "Orders" and an index "ByDate" whose sqlName is empty, the result is
    // "Orders_ByDate".
    return ix.sqlName.isEmpty() ? name + '_' + ix.name : ix.sqlName;
}

QString sqlType(FieldType type)
{
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Integer:
    case FieldType::Boolean: return QStringLiteral("INTEGER");
    case FieldType::Currency: return QStringLiteral("REAL");
    case FieldType::String:
    case FieldType::Date:
    case FieldType::Time: return QStringLiteral("TEXT");
    }
    // A value outside the listed types also maps to TEXT.
    return QStringLiteral("TEXT");
}

QStringList createTableSql(const TableDef& t)
{
    QStringList cols;
    for (const auto& f : t.fields) {
        QString c = quoteName(f.name) + ' ';
        // NOT NULL is left off the AutoInc column, which carries the INTEGER PRIMARY KEY
        // AUTOINCREMENT declaration instead.
        if (f.type == FieldType::AutoInc)
            c += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        else
            c += sqlType(f.type);
        if (f.required && f.type != FieldType::AutoInc)
            c += QStringLiteral(" NOT NULL");
        cols << c;
    }
    QStringList out;
    // Fields Id (AutoInc) and Name (String, required) give columns "Id INTEGER PRIMARY KEY
    // AUTOINCREMENT, Name TEXT NOT NULL", with names as quoteName gives them.
    out << QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(t.name), cols.join(QStringLiteral(", ")));
    for (const auto& ix : t.indexes) {
        const FieldDef* f = t.field(ix.field);
        // An index on a field the definition does not list counts as non-text, so it gets no
        // NOCASE collation.
        const bool text = f && f->type == FieldType::String;
        // A primary index on the AutoInc field is the table's own key.
        if (ix.primary && f && f->type == FieldType::AutoInc)
            continue;
        QString columns = quoteName(ix.field);
        // Only the first column takes the NOCASE collation; the later fields compare plainly.
        if (ix.caseInsensitive && text)
            columns += QStringLiteral(" COLLATE NOCASE");
        for (const QString& then : ix.thenFields)
            columns += QStringLiteral(", ") + quoteName(then);
        // A primary index becomes a UNIQUE index.
        out << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(ix.primary ? QStringLiteral("UNIQUE ") : QString(),
                        quoteName(t.indexSqlName(ix)), quoteName(t.name), columns);
    }
    return out;
}

bool tableExists(SqliteConnection& conn, const QString& table)
{
    // The name is bound as a parameter and compared with NOCASE, matching the case-insensitive
    // lookups of TableDef.
    QVariant v = conn.scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name = ?1 COLLATE NOCASE"),
                             {table});
    // A result that is invalid or null means no row named the table.
    return v.isValid() && !v.isNull();
}

void checkTable(SqliteConnection& conn, const TableDef& t)
{
    if (!tableExists(conn, t.name))
        throw DbError(code::TableNotFound, QStringLiteral("Table '%1' not found").arg(t.name));
    // Column 1 of each table_info row is the column name.
    Statement st(conn, QStringLiteral("PRAGMA table_info(%1)").arg(quoteName(t.name)));
    QStringList present;
    while (st.step())
        present << st.column(1).toString();
    st.reset();
    // Columns in the file that the definition lacks are accepted; only defined fields that are
    // absent throw.
    for (const auto& f : t.fields) {
        if (!present.contains(f.name, Qt::CaseInsensitive))
            throw DbError(code::FieldNotFound,
                          QStringLiteral("Field '%1' not found in table '%2'").arg(f.name, t.name));
    }
}

} // namespace db
