#pragma once
// The shop's database file as the start-up finds it: the checks it passes before anything
// opens it, and the message the user reads when it cannot be opened. The start-up and the
// updater's database step use both.

#include <QString>

namespace db {
class DbError;
}

namespace data {

// The start-up's message for a database file that cannot be opened (waitMs: how long a
// file busy with another copy was waited for). Only a missing file advises a reinstall; the
// others name their cause.
QString openFailureText(const db::DbError& e, const QString& file, int waitMs);

// The start-up's checks of the database file before anything opens it (it exists, is the
// file itself and not a link, can be read and written, is not empty and is a database): ""
// when it passes them, otherwise the start-up's message. Writes nothing.
QString databaseFileProblem(const QString& file);

} // namespace data
