#pragma once
// The message the user reads when the shop's database file cannot be opened, at the start-up
// and in the updater's database step (both check the file with db::Database::checkDatabaseFile
// before anything opens it).

#include <QString>

namespace db {
class DbError;
}

namespace data {

// The start-up's message for a database file that cannot be opened (waitMs: how long a
// file busy with another copy was waited for). Only a missing file advises a reinstall; the
// others name their cause.
QString openFailureText(const db::DbError& e, const QString& file, int waitMs);

} // namespace data
