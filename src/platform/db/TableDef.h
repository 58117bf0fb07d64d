#pragma once
// Stored field and index definitions of a table, as data. From one definition come the SQL
// that makes the table, the check that a file holds it, and the fields of the datasets.

#include <QString>
#include <QStringList>
#include <vector>

namespace db {

class SqliteConnection;

enum class FieldType { AutoInc, Integer, String, Currency, Date, Time, Boolean };

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;          // String n: the most characters
    bool required = false;
};

struct IndexDef {
    QString name;          // the name the program uses (matched without regard to case)
    QString field;         // the first field; most indexes have only this one
    bool primary = false;
    bool caseInsensitive = false;
    QString sqlName;       // the name in the file; empty = "<table>_<name>"
    QStringList thenFields{}; // fields after the first, in order (plain comparison)
};

struct TableDef {
    QString name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;

    const FieldDef* field(const QString& name) const;   // case-insensitive
    int fieldIndex(const QString& name) const;          // -1 when absent
    const IndexDef* index(const QString& name) const;   // case-insensitive
    // The index on a field, if the table has one (the primary one first).
    const IndexDef* indexOnField(const QString& field) const;
    // The AutoInc field, or nullptr.
    const FieldDef* autoIncField() const;
    QString indexSqlName(const IndexDef& index) const;
};

// The SQL type text of a field type.
QString sqlType(FieldType type);

// CREATE TABLE and CREATE INDEX statements for a definition.
QStringList createTableSql(const TableDef& table);

// Whether the file holds the table; throws DbError naming the missing table or field.
void checkTable(SqliteConnection& conn, const TableDef& table);
bool tableExists(SqliteConnection& conn, const QString& table);

} // namespace db
