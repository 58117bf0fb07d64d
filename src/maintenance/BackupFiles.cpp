/*
 * Locates the live database file and the dated backup copies in the Backup folder under the
 * program folder. It creates that folder with permissions taken from the live file, lists and
 * clears copies, and vets a chosen copy before a restore. openBackupForRestore runs the checks
 * cheapest first: file kind and path, the 100-byte header, an open and read on the given
 * connection, the expected tables, then an integrity check. The first failure returns a sentence
 * saying why and closes the connection; on success it returns empty and leaves the connection open
 * read-only inside a transaction.
 */
#include "maintenance/BackupFiles.h"

#include "data/DataModule1.h"
#include "data/Schema.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TextWidth.h"
#include "platform/os/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace maintenance {

QString liveDatabaseFile()
{
    // Falls back to the file in the program folder when the data module is not built or its
    // database has no file name yet.
    if (DataModule1 && !DataModule1->ABSDatabase->fileName().isEmpty())
        return DataModule1->ABSDatabase->fileName();
    return os::programFolder() + QStringLiteral("Kestrovane43.abs");
}

QString backupFolder() { return os::joinPath(os::programFolder(), QStringLiteral("Backup/")); }

// Two-digit month and day followed by a four-digit year, so every tag is eight digits and sorts
// within a year by month.
QString backupDateTag(const QDate& day) { return day.toString(QStringLiteral("MMddyyyy")); }

QString backupCopyFile(const QString& dateTag)
{
    return backupFolder() + QStringLiteral("Kestrovane43-") + dateTag + QStringLiteral(".abs");
}

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString backupDoneStatus(const QString& folderShown)
{
    static const QString head = QStringLiteral("BACKUP FROM HARD DISK TO ");
    static const QString tail = QStringLiteral(" DONE!");
    static const QString gap = QStringLiteral("...");
    // The folder gets whatever width the fixed head (25 characters) and tail (6) leave. A longer
    // folder is cut from the left behind "...", so the line keeps the folder's own name at its
    // end.
    const int room = kBackupStatusWidth - db::charCount(head) - db::charCount(tail);
    if (db::charCount(folderShown) <= room)
        return head + folderShown + tail;
    // The folder's last characters, counted as characters (never half of a pair).
    const QList<uint> chars = folderShown.toUcs4();
    const qsizetype kept = room - db::charCount(gap);
    const auto* end = reinterpret_cast<const char32_t*>(chars.constData() + chars.size());
    return head + gap + QString::fromUcs4(end - kept, kept) + tail;
}

void makeBackupFolder()
{
    const QString folder = backupFolder();
    if (QFileInfo::exists(folder))
        return;
    const QFileInfo parent(QFileInfo(QDir::cleanPath(folder)).absolutePath());
    QDir().mkpath(parent.absoluteFilePath());
    struct stat live = {};
    const bool known = ::stat(QFile::encodeName(liveDatabaseFile()).constData(), &live) == 0;
    // Read or write for a class of users gives it the search permission too.
    mode_t mode = 0700;
    if (known) {
        // For example, a live file of 0640 keeps 0640; its read bits 0440, shifted right by two,
        // add the search bits 0110, and the owner's rights give 0750.
        mode = live.st_mode & 0666;
        mode |= (mode & 0444) >> 2;
        mode |= 0700;
    }
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    // The folder is created owner-only and widened by chmod only after its group is set, so it is
    // never open to a group other than the live file's. Unlike mkdir's mode, chmod is not reduced
    // by the umask.
    if (::mkdir(path.constData(), 0700) != 0)
        return;
    if (known && ::chown(path.constData(), uid_t(-1), live.st_gid) != 0)
        mode &= 0700; // not a member of the file's group: the folder is the owner's alone
    ::chmod(path.constData(), mode);
}

int removeUnfinishedBackups()
{
    return db::Database::removeUnfinishedCopies(backupFolder(), QStringLiteral("Kestrovane43-"));
}

QStringList restorableBackups()
{
    QStringList names;
    const QDir folder(backupFolder());
    if (!folder.exists())
        return names;
    // Hidden files are listed too, sorted by name; the names of unfinished copies are left out.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (!db::Database::isUnfinishedCopyName(name))
            names << name;
    return names;
}

namespace {

QString checkFile(const QString& file, db::SqliteConnection& source)
{
    const QFileInfo info(file);
    const QString link =
        QStringLiteral("it is a link to another file, and the program restores no file through a link");
    if (info.isSymLink())
        return link;
    if (!info.exists())
        return QStringLiteral("the file is no longer there");
    if (!info.isFile())
        return QStringLiteral("it is not a file");
    // Canonical paths resolve links and relative parts, so the live file is recognised under any
    // spelling of its path.
    if (info.canonicalFilePath() == QFileInfo(liveDatabaseFile()).canonicalFilePath())
        return QStringLiteral("it is the database file in use itself");
    if (info.size() == 0)
        return QStringLiteral("the file is empty");

    // The header: a database file whose changes go through a rollback journal, as the
    // program's files and its copies are (a file of another journal mode would turn the live
    // file into one).
    QFile raw(file);
    if (!raw.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read (%1)").arg(raw.errorString());
    const QByteArray header = raw.read(100);
    raw.close();
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return QStringLiteral("it is not a database file");
    // Bytes 18 and 19 are the write and read format versions; 1 in both marks rollback-journal
    // mode, and WAL files carry 2.
    if (header[18] != 1 || header[19] != 1)
        return QStringLiteral("it is not a copy of this program's database (its journal mode differs)");

    try {
        source.openReadOnly(file);
        // The explicit transaction keeps the shared lock taken by the first read, so all the later
        // checks read one state of the file.
        source.exec(QStringLiteral("BEGIN"));
        source.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const db::DbError& e) {
        // The engine opens the name again, never through a link: one put there since.
        if (QFileInfo(file).isSymLink())
            return link;
        if (e.nativeCode() == db::code::NotADatabase)
            return QStringLiteral("it is not a database file, or it is damaged");
        return QStringLiteral("it is damaged, or it cannot be read (%1)").arg(e.text());
    }
    try {
        schema::checkTables(source);
    } catch (const db::DbError& e) {
        if (e.nativeCode() == db::code::TableNotFound || e.nativeCode() == db::code::FieldNotFound)
            return QStringLiteral("it is not a database of this program (%1)").arg(e.text());
        return QStringLiteral("it is damaged (%1)").arg(e.text());
    }
    try {
        // Only the first reported problem goes into the returned sentence.
        const QString problems = source.integrityProblems();
        if (!problems.isEmpty())
            return QStringLiteral("it is damaged (%1)").arg(problems.section(QLatin1Char('\n'), 0, 0));
    } catch (const db::DbError& e) {
        return QStringLiteral("it is damaged (%1)").arg(e.text());
    }
    return {};
}

} // namespace

QString openBackupForRestore(const QString& file, db::SqliteConnection& source)
{
    const QString why = checkFile(file, source);
    if (!why.isEmpty())
        source.close();
    return why;
}

} // namespace maintenance
