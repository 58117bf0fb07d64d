#pragma once
// The files of the daily backup: the live database file that the data module opened, the
// program folder's backup folder, the day's copy, and the check of a file chosen for a
// restore.

#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class Database;
class SqliteConnection;
} // namespace db

namespace maintenance {

// The database file that the data module opened (the program folder's Kestrovane43.abs).
QString liveDatabaseFile();
// The program folder's backup folder, with a trailing "/".
QString backupFolder();
// The date as the copy's name carries it: month, day and four-digit year ("12312026").
QString backupDateTag(const QDate& day);
// The day's copy in the backup folder: "Kestrovane43-" + the tag + ".abs".
QString backupCopyFile(const QString& dateTag);

// Makes the backup folder when it is missing, with its parents: as narrow as the database
// file (its read and write permissions, with the matching search permission) and in its
// group, so that the folder opens no copy to more users than the database file itself.
void makeBackupFolder();

// Removes the temporary copies that a backup ended midway left in the backup folder;
// returns how many.
int removeUnfinishedBackups();

// The names of the backup folder that the restore list offers: every file but the
// temporary copies of a backup that is not finished, sorted by name.
QStringList restorableBackups();

// A path as the messages show it.
QString shown(const QString& path);

// The most characters a Backup row's status holds.
constexpr int kBackupStatusWidth = 70;
// The status of a finished backup into the folder (as shown): "BACKUP FROM HARD DISK TO ",
// the folder and " DONE!". When that is longer than the status holds, the folder's start
// gives way to "..." so that its end and " DONE!" are always kept.
QString backupDoneStatus(const QString& folderShown);

// Opens the file chosen for a restore for reading and checks it, inside a read transaction
// that stays open on the connection (so that what was checked is what is copied): it is a
// regular file other than the live database, not a link (nor opened through one put there
// meanwhile), not empty, an SQLite database in rollback-journal mode, with every table and
// field of the program's schema, and it passes the engine's integrity check. Returns "" when
// it may be restored; otherwise why not (and the connection is closed).
QString openBackupForRestore(const QString& file, db::SqliteConnection& source);

} // namespace maintenance
