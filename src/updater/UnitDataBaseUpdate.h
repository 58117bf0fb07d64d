#pragma once
// The database step of an update: brings an existing database file up to the tables the
// new program needs.

#include <QString>

namespace updater {

// Checks the database file as the start-up does (a missing, empty or linked file, or one that
// is no database, is refused with the start-up's message and nothing is written), opens it
// (never through a link), and in one transaction runs the engine's quick check (a damaged
// file is refused with the start-up's message for it, and nothing is written) and creates
// GroupAutoFill with its fields and index when the file lacks it (a file that has it is not
// changed); then closes the file. Throws db::DbError on any failure; a failed creation leaves
// the file as it was.
void DataBaseUpdate(const QString& databaseFile);

} // namespace updater
