#pragma once
// The open of a shop database file by name on a plain connection (the updater's step), with
// the checks that Database::open makes, and the engine's check of a file for damage.
//
// A connection opens a file by name never through a link (SqliteConnection::open and
// openReadOnly): a link at the name, also one put there a moment ago, is refused with
// DbError(code::FileUnreadable). The file's folder is taken by its real path.

#include <QString>
#include <functional>

namespace db {

class SqliteConnection;

// Checks the file as Database::checkDatabaseFile does and opens it on conn: a link put at the
// name after the check is refused by the open itself, and named as the check names it. Throws
// the DbError that names the cause. Database::open opens its file through it.
void openDatabaseFile(SqliteConnection& conn, const QString& fileName);

// Runs the engine's quick check on the file open on conn (every page of every table and index
// read and its structure checked) and throws the DbError of a damaged file (code::NotADatabase,
// as Database::open gives a file that is no database) when it finds damage.
void refuseDamagedFile(SqliteConnection& conn, const QString& fileName);

// Test hook: called with the file's name between openDatabaseFile's check and its open.
void setAfterFileCheck(std::function<void(const QString&)> hook);

} // namespace db
