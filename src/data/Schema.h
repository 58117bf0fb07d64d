#pragma once
// The twenty tables of the shop's database file, declared once as data. From this one
// declaration come the SQL that makes an empty file, the check that an opened file holds
// every table and field, and the stored field definitions of the data module's datasets.

#include "platform/db/TableDef.h"

#include <QString>
#include <vector>

namespace db {
class SqliteConnection;
}

namespace schema {

// Every table, in a fixed order.
const std::vector<db::TableDef>& tables();

// The table of that name (matched without regard to case); throws db::DbError when absent.
const db::TableDef& table(const QString& name);
// The table of that name, or nullptr.
const db::TableDef* findTable(const QString& name);

// Makes every table and index in an open connection to an empty file, in one transaction.
void createTables(db::SqliteConnection& conn);
// The same for a given list of tables.
void createTables(db::SqliteConnection& conn, const std::vector<db::TableDef>& tableList);

// Throws db::DbError naming the first table or field of the schema that the file lacks.
void checkTables(db::SqliteConnection& conn);

// Makes a new database file holding the empty tables. An existing file is left alone and
// reported as an error unless overwrite is set. The file appears only once it is complete.
// Returns an empty text on success, otherwise what went wrong.
QString makeDatabaseFile(const QString& fileName, bool overwrite);
// The same with a given list of tables (the previous version's file, see OldSchema.h).
QString makeDatabaseFile(const QString& fileName, bool overwrite, const std::vector<db::TableDef>& tableList);

} // namespace schema
