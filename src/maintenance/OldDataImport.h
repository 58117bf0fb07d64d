#pragma once
// The import of the previous version's data: its file is attached to the open database's
// own connection and its tables copied in, keys kept, in one write transaction. Either every
// target table holds the previous version's rows afterwards, or (on any error) the database
// is exactly as before.

#include <QString>
#include <QStringList>
#include <exception>

namespace db {
class Database;
class SqliteConnection;
}

namespace maintenance {

// The previous version's file at its place under the drive root ("Kestrovane 4.2" and
// "Kestrovane42.Abs", both names compared without regard to letter case); empty when there
// is none.
QString findOldDatabaseFile();

// Opens the file on its own connection and checks that it is a database of the previous
// version's schema that holds no text in a number field. Throws db::DbError naming the
// problem (not a database, locked by another program, a table or field missing, the first
// table, field and row with text where a number belongs).
void checkOldDatabase(const QString& fileName);

// The statements that fill the target tables from the attached schema "old", in the import's
// order: one INSERT ... SELECT with explicit column lists per table.
QStringList importStatements();

// Whether the Cust table holds at least one row.
bool databaseHoldsCustomers(db::Database& database);
// The refusal of an import into a database that holds customers.
QString notCleanMessage();

// Thrown when the database to import into holds customers.
class DatabaseNotClean : public std::exception {
public:
    const char* what() const noexcept override { return "the database holds customers"; }
};

// The whole import into the open database: the file check, then, in one write transaction,
// the refusal of a database that holds customers (DatabaseNotClean), the emptying of the
// sixteen target tables and their filling. Return and the tables the import leaves out are
// not touched. Throws db::DbError or DatabaseNotClean with the database unchanged. The
// datasets are not re-read here.
void importOldDatabase(db::Database& target, const QString& oldFile);

} // namespace maintenance
