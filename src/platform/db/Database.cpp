#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/FileOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

QString nativeName(const QString& path) { return QDir::toNativeSeparators(path); }

QString reason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// The error that names what is wrong with the database file or its folder.
DbError fileError(int errorCode, const QString& path, int err)
{
    const QString file = nativeName(path);
    switch (errorCode) {
    case code::FileMissing:
        return DbError(code::FileMissing, QStringLiteral("Database file '%1' not found").arg(file));
    case code::FileUnreadable:
        return DbError(code::FileUnreadable,
                       QStringLiteral("The database file %1 cannot be read (%2). Give the users of the "
                                      "program read and write access to it.")
                           .arg(file, reason(err)));
    case code::FileReadOnly:
        return DbError(code::FileReadOnly,
                       QStringLiteral("The database file %1 is read-only (%2): the program cannot save "
                                      "any change. Give the users of the program write access to it.")
                           .arg(file, reason(err)));
    case code::FolderReadOnly:
        return DbError(code::FolderReadOnly,
                       QStringLiteral("The folder %1 of the database file is read-only (%2): the program "
                                      "cannot save any change, as each change is journalled in that "
                                      "folder. Give the users of the program write access to the folder.")
                           .arg(file, reason(err)));
    case code::LockFileUnusable:
        return DbError(code::LockFileUnusable,
                       QStringLiteral("The record lock file %1 cannot be opened for writing (%2): without "
                                      "it two users could change the same record at once. Give the users "
                                      "of the program write access to it.")
                           .arg(file, reason(err)));
    default:
        return DbError(errorCode, file + QStringLiteral(": ") + reason(err));
    }
}

// What may stand in the place of the record lock file instead of a file: the copies refuse to
// start while it is there, and only its removal helps.
struct InTheWay {
    mode_t type;
    const char* what;
    const char* name;
};
constexpr InTheWay kLockFileInTheWay[] = {
    {S_IFLNK, "a link to another file", "link"},
    {S_IFIFO, "a pipe, not a file", "pipe"},
    {S_IFDIR, "a folder, not a file", "folder"},
    {S_IFSOCK, "a socket, not a file", "socket"},
    {S_IFCHR, "a device, not a file", "device"},
    {S_IFBLK, "a device, not a file", "device"},
};

// The error of a record lock file that cannot be used (err: why its open or check failed):
// what stands in its place when that is no file, otherwise the cause.
DbError lockFileError(const QString& path, int err)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
        for (const InTheWay& w : kLockFileInTheWay)
            if ((st.st_mode & S_IFMT) == w.type)
                return DbError(code::LockFileUnusable,
                               QStringLiteral("The record lock file %1 is %2: the program locks records only in a "
                                              "file of its own, which it makes itself when it starts. Delete the "
                                              "%3, and start the program again.")
                                   .arg(nativeName(path), QLatin1String(w.what), QLatin1String(w.name)));
    }
    return fileError(code::LockFileUnusable, path, err);
}

DbError fileIsALink(const QString& path)
{
    return DbError(code::FileUnreadable,
                   QStringLiteral("The database file %1 is a link to another file: the program works only "
                                  "on the file itself, and writes nothing through a link. Put the database "
                                  "file itself in its place.")
                       .arg(nativeName(path)));
}

DbError notADatabase(const QString& path)
{
    return DbError(code::NotADatabase, QStringLiteral("The file %1 is not a database, or it is damaged. "
                                                      "Restore the shop's data from a backup copy.")
                                           .arg(nativeName(path)));
}

// The byte of the database file that every copy holds a shared lock on while it has the file
// open (far above anything the engine locks or stores): a copy that opens the record lock
// file sees by it whether other copies are at work, and so whether theirs must be this one.
constexpr qint64 kInUseByte = qint64(1) << 60;

bool writable(const QByteArray& path, int mode) { return ::faccessat(AT_FDCWD, path.constData(), mode, AT_EACCESS) == 0; }

// Sets (F_WRLCK) or clears (F_UNLCK) the lock of the one byte at offset of the lock file;
// without waiting, or waiting (wait) until the byte is free.
bool setByteLock(int fd, short type, qint64 offset, bool wait = false)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    fl.l_pid = 0;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool heldElsewhere(int err) { return err == EAGAIN || err == EACCES; }

// The records that the databases of this process hold, by lock file and byte: the lock
// file's byte locks belong to one open file, so two datasets of one copy would both get the
// same record's lock from it.
struct HeldRecord {
    dev_t dev;
    ino_t ino;
    qint64 offset;
    bool operator<(const HeldRecord& o) const
    {
        return std::tie(dev, ino, offset) < std::tie(o.dev, o.ino, o.offset);
    }
};
std::mutex g_heldMutex;
std::set<HeldRecord> g_held;

// The writers' queue lives in the lock file, far above the record bytes (table hash and row
// id take the low 56 bits): the next ticket as 8 bytes at the start of the file, one byte
// whose lock guards it, and one byte per ticket that its holder keeps locked until its write
// ends. A copy waits for the byte of the ticket before its own.
constexpr qint64 kTicketGuard = qint64(1) << 58;
// The byte of the lock file that each copy locking its records there holds shared (above the
// record bytes, below the queue's).
constexpr qint64 kMemberByte = qint64(1) << 57;
constexpr qint64 kTicketBytes = qint64(1) << 59;
qint64 ticketByte(quint64 ticket) { return kTicketBytes + qint64(ticket & ((quint64(1) << 58) - 1)); }

// Copies the whole database of source into target, in steps of that many pages. The target's
// write transaction lasts from the first step to the last: the target changes in one commit or
// not at all. The progress callback runs between two steps, while the copy can still be
// undone.
void copyPages(SqliteConnection& source, SqliteConnection& target, const Database::CopyProgress& progress,
               int pagesPerStep)
{
    // A wait for a lock during the copy ends with it.
    struct EndOfCopy {
        SqliteConnection& source;
        SqliteConnection& target;
        ~EndOfCopy()
        {
            source.endOfCall();
            target.endOfCall();
        }
    } endOfCopy{source, target};
    sqlite3_backup* copy = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (!copy)
        target.throwLastError(sqlite3_errcode(target.handle()));
    int rc = SQLITE_OK;
    try {
        do {
            rc = sqlite3_backup_step(copy, pagesPerStep);
            if (rc == SQLITE_OK && progress) {
                const int total = sqlite3_backup_pagecount(copy);
                progress(total - sqlite3_backup_remaining(copy), total);
            }
        } while (rc == SQLITE_OK);
    } catch (...) {
        sqlite3_backup_finish(copy); // rolls the target's transaction back
        throw;
    }
    const int finished = sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE)
        target.throwLastError(rc);
    if (finished != SQLITE_OK)
        target.throwLastError(finished);
}

// Makes a rename in the folder durable.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the name at path still leads to the file open as fd.
bool namesFile(const QByteArray& path, int fd)
{
    struct stat held = {}, named = {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && sameFile(held, named);
}

// ---- The files of a backup copy ----

// The byte of a temporary copy that the process making it holds locked, far above anything
// written in it: the same byte-range locks of the open file as the records', which network
// shares grant to a descriptor open for writing, and which the server's own copies and its
// clients' see alike.
constexpr qint64 kCopyByte = qint64(1) << 60;

int openUnnamedFile(const char* folder, mode_t mode) { return ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, mode); }

int lockCopyFile(int fd) { return setByteLock(fd, F_WRLCK, kCopyByte) ? 0 : -1; }

Database::CopyFileCalls g_copyCalls{&openUnnamedFile, &lockCopyFile};

bool diskFull(int err) { return err == ENOSPC || err == EDQUOT; }

// What a thing that is no file is called in the messages.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("something that is not a file");
}

// The failures of a backup copy: each names the file and the cause.
DbError copyNotMade(int errorCode, const QString& copy, const QString& why)
{
    return DbError(errorCode, QStringLiteral("The backup copy %1 was not made: %2").arg(nativeName(copy), why));
}

DbError copyDiskFull(const QString& copy)
{
    return copyNotMade(code::DiskFull, copy,
                       QStringLiteral("the disk that holds it is full. Make room on that disk, then start the "
                                      "backup again."));
}

DbError copyInTheWay(const QString& copy, const QString& at, mode_t mode)
{
    return copyNotMade(code::General, copy,
                       QStringLiteral("%1 is in the way at %2. Remove it, then start the backup again.")
                           .arg(kindOf(mode), nativeName(at)));
}

DbError copyUnlockable(const QString& copy, const QString& file, int err)
{
    return copyNotMade(code::General, copy,
                       QStringLiteral("the file %1 cannot be locked (%2), and without its lock two computers "
                                      "could write the same copy at once. Keep the backup folder on a disk or "
                                      "share that grants file locks.")
                           .arg(nativeName(file), reason(err)));
}

// What stood at a temporary copy's name, and what became of it.
struct LeftCopy {
    enum State {
        Cleared,     // nothing, or a leftover now removed: the name may be taken again
        Held,        // a copy that another process is writing
        InTheWay,    // something that is not a file (mode says what): it stays
        Unopenable,  // a file that cannot be opened for writing (err)
        Unlockable,  // a file whose lock the file system refuses (err)
        Unremovable, // a leftover that cannot be removed (err)
    };
    State state = Cleared;
    int err = 0;
    mode_t mode = 0;
};

// Removes what a backup that ended midway left at a temporary copy's name: the file and its
// journal. A copy another process holds locked stays. The name is removed only while this
// process holds the lock of the file it names, so that no other process's new copy is ever
// taken for the leftover. A link under the name is no copy: the link goes, what it points to
// stays. Anything else that stands there stays, and the answer says what.
LeftCopy clearLeftCopy(const QByteArray& path, bool* removed = nullptr)
{
    struct stat named = {};
    if (::lstat(path.constData(), &named) != 0)
        return errno == ENOENT ? LeftCopy{} : LeftCopy{LeftCopy::Unopenable, errno};
    if (S_ISLNK(named.st_mode)) {
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            return {LeftCopy::Unremovable, errno};
        if (removed)
            *removed = true;
        return {};
    }
    if (!S_ISREG(named.st_mode))
        return {LeftCopy::InTheWay, 0, named.st_mode};
    // Open for writing, as a share grants an exclusive lock to no other descriptor; never
    // through a link, nor waiting on what took the file's place.
    const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP ? LeftCopy{} : LeftCopy{LeftCopy::Unopenable, errno};
    LeftCopy left;
    struct stat held = {};
    if (::fstat(fd, &held) != 0) {
        left = {LeftCopy::Unopenable, errno};
    } else if (!S_ISREG(held.st_mode)) {
        left = {LeftCopy::InTheWay, 0, held.st_mode};
    } else if (g_copyCalls.lockExclusive(fd) != 0) {
        left = heldElsewhere(errno) ? LeftCopy{LeftCopy::Held} : LeftCopy{LeftCopy::Unlockable, errno};
    } else if (::lstat(path.constData(), &named) == 0 && sameFile(held, named)) {
        ::unlink((path + "-journal").constData());
        if (::unlink(path.constData()) == 0) {
            if (removed)
                *removed = true;
        } else if (errno != ENOENT) {
            left = {LeftCopy::Unremovable, errno};
        }
    }
    ::close(fd);
    return left;
}

// The failure that a temporary copy's name that cannot be cleared means for the copy.
DbError leftCopyError(const LeftCopy& left, const QString& work, const QString& copy)
{
    switch (left.state) {
    case LeftCopy::InTheWay:
        return copyInTheWay(copy, work, left.mode);
    case LeftCopy::Unlockable:
        return copyUnlockable(copy, work, left.err);
    case LeftCopy::Unremovable:
        return copyNotMade(code::General, copy,
                           QStringLiteral("the unfinished copy %1, left by a backup that ended midway, cannot "
                                          "be removed (%2). Delete it, then start the backup again.")
                               .arg(nativeName(work), reason(left.err)));
    default:
        return copyNotMade(code::General, copy,
                           QStringLiteral("the file %1 cannot be opened for writing (%2), so the program cannot "
                                          "tell whether another computer is still making that copy. When no "
                                          "backup is under way, delete it, then start the backup again.")
                               .arg(nativeName(work), reason(left.err)));
    }
}

// Makes the temporary copy at path new, with that mode and group, and holds its lock: an
// unnamed file, locked and then linked under the name, where the file system allows it;
// otherwise an exclusive create, locked at once. Returns the descriptor; -1 when the name is
// taken, also by this very file's removal (then what stands there is looked at). Throws the
// error that names any other failure.
int createLockedFile(const QByteArray& path, mode_t mode, gid_t group, const QString& copy)
{
    const auto setOwnership = [mode, group](int fd) {
        if (::fchown(fd, uid_t(-1), group) != 0) {
            // Not a member of the file's group: the copy keeps the user's, and no more than
            // the owner's own permissions.
            ::fchmod(fd, mode & 0600);
        } else {
            ::fchmod(fd, mode); // past the umask
        }
    };
    const QString work = QFile::decodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(work).absolutePath());
    int fd = g_copyCalls.openUnnamed(folder.constData(), mode & 0600);
    if (fd >= 0) {
        // No other process can reach the file yet: only the file system can refuse the lock.
        if (g_copyCalls.lockExclusive(fd) != 0) {
            const int err = errno;
            ::close(fd);
            throw copyUnlockable(copy, work, err);
        }
        setOwnership(fd);
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0)
            return fd;
        const int err = errno;
        ::close(fd);
        if (err == EEXIST)
            return -1;
        if (diskFull(err))
            throw copyDiskFull(copy);
        // No /proc, or a file system that cannot link an unnamed file: the exclusive create.
    }
    fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0600);
    if (fd < 0) {
        const int err = errno;
        if (err == EEXIST)
            return -1;
        if (diskFull(err))
            throw copyDiskFull(copy);
        throw copyNotMade(code::General, copy,
                          QStringLiteral("the file %1 cannot be made (%2).").arg(nativeName(work), reason(err)));
    }
    if (g_copyCalls.lockExclusive(fd) != 0) {
        const int err = errno;
        if (heldElsewhere(err)) {
            // Another copy's clean-up holds it for the moment it takes to look: this one
            // looks again.
            ::close(fd);
            return -1;
        }
        if (namesFile(path, fd))
            ::unlink(path.constData());
        ::close(fd);
        throw copyUnlockable(copy, work, err);
    }
    // Between the create and the lock, another copy's clean-up may have taken the new file
    // for a leftover and removed it (and another copy made its own under the name): a copy
    // written into this file would have no name. The name is looked at again.
    if (!namesFile(path, fd)) {
        ::close(fd);
        return -1;
    }
    setOwnership(fd);
    return fd;
}

// Whether the engine's error says that the file it read is damaged.
bool damageError(const DbError& e) { return e.engineCode() == SQLITE_CORRUPT || e.engineCode() == SQLITE_NOTADB; }

} // namespace

Database::Database(QObject* parent) : QObject(parent) {}

Database::~Database()
{
    endWait();
    dropPrepared();
    for (Dataset* ds : m_datasets) {
        ds->dropStatements();
        ds->m_db = nullptr;
    }
    m_conn.close();
    closeLockFile();
}

void Database::setBusyTimeout(int ms)
{
    // Read by the engine's wait (busyWait) and the writers' queue.
    m_busyTimeout = ms;
}

void Database::open()
{
    if (m_conn.isOpen())
        return;
    openDatabaseFile(m_conn, m_fileName);
    try {
        m_conn.setBusyHandler(&Database::busyWait, this, &Database::engineWaitOver);
        // A file that is not a database, or whose list of tables is damaged, fails here.
        try {
            m_conn.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } catch (const DbError& e) {
            if (!damageError(e))
                throw;
            throw notADatabase(m_fileName);
        }
        // Shared over the network by several computers: a rollback journal, never WAL.
        m_conn.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        m_conn.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        m_conn.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        // The file the engine opened, not what a link put at its name since leads to.
        struct stat st = {};
        if (::lstat(QFile::encodeName(m_fileName).constData(), &st) != 0)
            throw fileError(code::FileMissing, m_fileName, errno);
        if (S_ISLNK(st.st_mode))
            throw fileIsALink(m_fileName);
        m_fileDev = st.st_dev;
        m_fileIno = st.st_ino;
        openLockFile();
    } catch (...) {
        closeLockFile();
        m_conn.close();
        throw;
    }
    ++m_openCount;
}

void Database::close()
{
    for (Dataset* ds : m_datasets)
        if (ds->active())
            ds->close();
    // The datasets keep their prepared statements while they are closed; none may outlive
    // the connection.
    for (Dataset* ds : m_datasets)
        ds->dropStatements();
    dropPrepared();
    if (m_txDepth > 0) {
        try { m_conn.exec(QStringLiteral("ROLLBACK")); } catch (...) {}
        m_txDepth = 0;
    }
    m_conn.close();
    m_checked.clear();
    closeLockFile();
    ++m_generation;
}

Statement& Database::preparedStatement(const QString& sql)
{
    if (!m_conn.isOpen())
        throw DbError(code::DatasetState, QStringLiteral("The database is not open"));
    if (m_preparedOpen != m_openCount) {
        dropPrepared();
        m_preparedOpen = m_openCount;
    }
    auto it = m_prepared.find(sql);
    if (it != m_prepared.end())
        return *it->second;
    auto st = std::make_unique<Statement>(m_conn, sql);
    return *m_prepared.emplace(sql, std::move(st)).first->second;
}

void Database::dropPrepared() { m_prepared.clear(); }

void Database::startTransaction()
{
    if (m_txDepth == 0) {
        checkFileForWrite();
        // The wait for the turn and the engine's wait for its lock are one wait to the user.
        const WaitEnd waitEnd(this);
        waitForWriteTurn();
        try {
            m_conn.exec(QStringLiteral("BEGIN IMMEDIATE"));
        } catch (...) {
            endWriteTurn();
            throw;
        }
    }
    ++m_txDepth;
}

void Database::commit()
{
    if (m_txDepth <= 0)
        return;
    if (m_txDepth == 1) {
        m_conn.exec(QStringLiteral("COMMIT"));
        ++m_generation;
        endWriteTurn();
    }
    --m_txDepth;
}

void Database::rollback()
{
    if (m_txDepth <= 0)
        return;
    m_txDepth = 0;
    ++m_generation;
    try {
        m_conn.exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
        endWriteTurn();
        throw;
    }
    endWriteTurn();
}

Database::CopyFileCalls Database::copyFileCalls() { return g_copyCalls; }

void Database::setCopyFileCalls(const CopyFileCalls& calls) { g_copyCalls = calls; }

void Database::backupTo(const QString& fileName, const CopyProgress& progress)
{
    if (!m_conn.isOpen())
        throw DbError(code::DatasetState, QStringLiteral("The database is not open: no copy can be made"));
    if (m_txDepth > 0)
        throw DbError(code::DatasetState, QStringLiteral("No copy can be made while a change is being written"));
    struct stat st = {};
    if (::lstat(QFile::encodeName(fileName).constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            throw DbError(code::General,
                          QStringLiteral("Cannot create file \"%1\". It is a link to another file, and the program "
                                         "writes no file through a link: nothing was written. Delete the link.")
                              .arg(nativeName(fileName)));
        if (!S_ISREG(st.st_mode))
            throw copyInTheWay(fileName, fileName, st.st_mode);
    }
    const QString work = fileName + QStringLiteral(".tmp");
    const int workFd = makeTemporaryCopy(work, fileName);
    // From here on the file is this copy's, through workFd alone: its name is removed or
    // renamed only while it still leads to that file.
    try {
        copyAndCheck(workFd, work, fileName, progress);
        publishCopy(workFd, work, fileName);
    } catch (...) {
        const QByteArray workPath = QFile::encodeName(work);
        if (namesFile(workPath, workFd))
            ::unlink(workPath.constData());
        ::close(workFd);
        throw;
    }
    ::close(workFd);
}

int Database::makeTemporaryCopy(const QString& work, const QString& fileName)
{
    // The copy holds what the database file holds: it gets the file's permissions and group.
    struct stat live = {};
    if (::stat(QFile::encodeName(m_fileName).constData(), &live) != 0)
        throw fileError(code::FileMissing, m_fileName, errno);
    // A copy that another process is writing is waited for; one left by a process that ended
    // goes.
    const QByteArray workPath = QFile::encodeName(work);
    const auto since = std::chrono::steady_clock::now();
    int reported = 0;
    for (;;) {
        const int fd = createLockedFile(workPath, live.st_mode & 0666, live.st_gid, fileName);
        if (fd >= 0)
            return fd;
        const LeftCopy left = clearLeftCopy(workPath);
        if (left.state == LeftCopy::Cleared)
            continue;
        if (left.state != LeftCopy::Held)
            throw leftCopyError(left, work, fileName);
        const int waited = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - since)
                                   .count());
        if (waited >= m_busyTimeout)
            throw DbError(code::CopyInProgress,
                          QStringLiteral("The backup copy %1 is being made by another copy of the program, "
                                         "which has not finished it yet: this copy was not made, and the "
                                         "other one goes on. Try again when it is finished.")
                              .arg(nativeName(fileName)));
        if (onWaiting && waited - reported >= 100) {
            reported = waited;
            onWaiting(waited);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void Database::copyAndCheck(int workFd, const QString& work, const QString& fileName, const CopyProgress& progress)
{
    // What the caller's progress callback throws leaves the call as it is.
    bool stopped = false;
    CopyProgress relay;
    if (progress)
        relay = [&](int copied, int total) {
            try {
                progress(copied, total);
            } catch (...) {
                stopped = true;
                throw;
            }
        };
    QString problems;
    try {
        {
            SqliteConnection target;
            target.openOnDescriptor(workFd, work);
            // One read transaction on the open file for the whole copy: the pages copied are
            // the file as committed when it began. Taking it waits, as every read does, while
            // another copy commits.
            m_conn.exec(QStringLiteral("BEGIN"));
            try {
                m_conn.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
                copyPages(m_conn, target, relay, m_copyStep);
                m_conn.exec(QStringLiteral("COMMIT"));
            } catch (...) {
                try { m_conn.exec(QStringLiteral("ROLLBACK")); } catch (...) {}
                throw;
            }
        }
        // The quick check: every page of the copy is read back from the file (a new
        // connection on the same descriptor, not the pages the copy kept) and its structure
        // checked. A restore runs the full check (indexes against rows) before it copies
        // anything.
        SqliteConnection check;
        check.openOnDescriptor(workFd, work);
        problems = check.quickCheckProblems();
    } catch (const DbError& e) {
        if (stopped)
            throw;
        if (!damageError(e)) {
            // Another copy of the program writing the file kept the copy from its end: the
            // caller says so in its own words.
            if (e.nativeCode() == code::TableLocked)
                throw;
            if (e.nativeCode() == code::DiskFull)
                throw copyDiskFull(fileName);
            throw copyNotMade(code::General, fileName,
                              QStringLiteral("copying the database into %1 failed (%2).").arg(nativeName(work), e.text()));
        }
        problems = e.text();
    }
    if (problems.isEmpty())
        return;
    // A damaged copy of a damaged file: the database file itself needs the restore.
    if (openFileDamaged())
        throw notADatabase(m_fileName);
    throw DbError(code::General, QStringLiteral("The copy %1 failed the integrity check: %2").arg(nativeName(work), problems));
}

void Database::publishCopy(int workFd, const QString& work, const QString& fileName)
{
    const QByteArray workPath = QFile::encodeName(work);
    if (::fsync(workFd) != 0) {
        const int err = errno;
        if (diskFull(err))
            throw copyDiskFull(fileName);
        throw copyNotMade(code::General, fileName,
                          QStringLiteral("%1 could not be written to the disk (%2).").arg(nativeName(work), reason(err)));
    }
    if (!namesFile(workPath, workFd))
        throw DbError(code::General,
                      QStringLiteral("The temporary copy %1 was removed or replaced by another program while "
                                     "it was written: the backup copy %2 was not made.")
                          .arg(nativeName(work), nativeName(fileName)));
    if (::rename(workPath.constData(), QFile::encodeName(fileName).constData()) != 0) {
        const int err = errno;
        struct stat st = {};
        if (::lstat(QFile::encodeName(fileName).constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            throw copyInTheWay(fileName, fileName, st.st_mode);
        throw copyNotMade(code::General, fileName,
                          QStringLiteral("the finished copy %1 cannot be given that name (%2).")
                              .arg(nativeName(work), reason(err)));
    }
    syncFolder(QFileInfo(fileName).absolutePath());
}

namespace {

// Whether the engine's quick check finds the file open on conn damaged.
bool quickCheckFindsDamage(SqliteConnection& conn)
{
    try {
        return !conn.quickCheckProblems().isEmpty();
    } catch (const DbError& e) {
        return damageError(e);
    }
}

} // namespace

bool Database::openFileDamaged() { return quickCheckFindsDamage(m_conn); }

void refuseDamagedFile(SqliteConnection& conn, const QString& fileName)
{
    if (quickCheckFindsDamage(conn))
        throw notADatabase(fileName);
}

bool Database::isUnfinishedCopyName(const QString& fileName)
{
    return fileName.endsWith(QStringLiteral(".tmp")) || fileName.endsWith(QStringLiteral(".tmp-journal"));
}

int Database::removeUnfinishedCopies(const QString& folder, const QString& prefix)
{
    int removed = 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList({prefix + QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // What cannot be cleared stays; the day's backup names it if it is in its way.
        bool gone = false;
        clearLeftCopy(QFile::encodeName(dir.filePath(name)), &gone);
        removed += gone ? 1 : 0;
    }
    return removed;
}

void Database::restoreFrom(SqliteConnection& source, const CopyProgress& progress)
{
    if (!m_conn.isOpen())
        throw DbError(code::DatasetState, QStringLiteral("The database is not open: nothing can be restored into it"));
    if (m_txDepth > 0)
        throw DbError(code::DatasetState, QStringLiteral("Nothing can be restored while a change is being written"));
    for (Dataset* ds : m_datasets)
        if (ds->active())
            throw DbError(code::DatasetState,
                          QStringLiteral("%1 is open: close every dataset before a restore").arg(ds->objectName()));
    // No statement of this connection may stay prepared on the tables that are replaced.
    for (Dataset* ds : m_datasets)
        ds->dropStatements();
    dropPrepared();
    checkFileForWrite();
    const WaitEnd waitEnd(this);
    waitForWriteTurn();
    try {
        copyPages(source, m_conn, progress, m_copyStep);
    } catch (...) {
        endWriteTurn();
        ++m_generation;
        throw;
    }
    endWriteTurn();
    // As after a new open: tables are checked again, statements prepared anew.
    m_checked.clear();
    ++m_openCount;
    ++m_generation;
}

qint64 Database::lockOffset(const QString& table, qint64 rowid) const
{
    // 20 bits of the table name's hash above 36 bits of row id: distinct bytes per record.
    quint32 h = 2166136261u;
    for (QChar c : table.toLower()) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return (qint64(h & 0xFFFFF) << 36) | (rowid & ((qint64(1) << 36) - 1));
}

void Database::registerDataset(Dataset* ds)
{
    if (std::find(m_datasets.begin(), m_datasets.end(), ds) == m_datasets.end())
        m_datasets.push_back(ds);
}

void Database::unregisterDataset(Dataset* ds)
{
    m_datasets.erase(std::remove(m_datasets.begin(), m_datasets.end(), ds), m_datasets.end());
}

// ---- The file, the lock file and the waits ----

void Database::checkDatabaseFile(const QString& fileName)
{
    checkFileForOpen(fileName);
    // Only the file itself, without waiting (a pipe or a device in its place is no database),
    // and only its first bytes: the engine would take an empty file for a new database and
    // write one into it.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw fileError(errno == ENOENT ? code::FileMissing : code::FileUnreadable, fileName, errno);
    struct stat st = {};
    char head[16] = {};
    const bool database = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0
        && ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head)
        && std::memcmp(head, "SQLite format 3", sizeof head) == 0;
    ::close(fd);
    if (!database)
        throw notADatabase(fileName);
}

namespace {
std::function<void(const QString&)>& afterFileCheck()
{
    static std::function<void(const QString&)> hook;
    return hook;
}
} // namespace

void setAfterFileCheck(std::function<void(const QString&)> hook) { afterFileCheck() = std::move(hook); }

void openDatabaseFile(SqliteConnection& conn, const QString& fileName)
{
    Database::checkDatabaseFile(fileName);
    if (afterFileCheck())
        afterFileCheck()(fileName);
    // The engine opens the name again: never through a link, so that one put there since the
    // check is refused here, and named as the check names it.
    try {
        conn.open(fileName, false);
    } catch (const DbError&) {
        Database::checkDatabaseFile(fileName);
        throw;
    }
}

void Database::checkFileForOpen(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st = {};
    // A link in place of the file would have the program write to the file it points to.
    if (!fileName.isEmpty() && ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        throw fileIsALink(fileName);
    if (fileName.isEmpty() || ::stat(path.constData(), &st) != 0) {
        if (fileName.isEmpty() || errno == ENOENT || errno == ENOTDIR)
            throw fileError(code::FileMissing, fileName, ENOENT);
        throw fileError(code::FileUnreadable, fileName, errno);
    }
    if (S_ISDIR(st.st_mode))
        throw fileError(code::FileUnreadable, fileName, EISDIR);
    if (!writable(path, R_OK))
        throw fileError(code::FileUnreadable, fileName, errno);
    if (!writable(path, W_OK))
        throw fileError(code::FileReadOnly, fileName, errno);
    // The engine writes its journal beside the file.
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!writable(QFile::encodeName(folder), W_OK | X_OK))
        throw fileError(code::FolderReadOnly, folder, errno);
    refuseJournalLink(fileName);
}

void Database::checkFileForWrite() const
{
    if (!m_conn.isOpen())
        return;
    const QString file = nativeName(m_fileName);
    struct stat st = {};
    if (::stat(QFile::encodeName(m_fileName).constData(), &st) != 0)
        throw DbError(code::FileReplaced,
                      QStringLiteral("The database file %1 was deleted while the program was running: "
                                     "nothing was saved. Close the program, and start it again once the "
                                     "file is back in its place.")
                          .arg(file));
    if (st.st_dev != m_fileDev || st.st_ino != m_fileIno)
        throw DbError(code::FileReplaced,
                      QStringLiteral("The database file %1 was replaced by another file while the program "
                                     "was running: nothing was saved. Close the program and start it "
                                     "again to work on the new file.")
                          .arg(file));
    checkFileForOpen(m_fileName);
}

namespace {

// Whether another open file description holds a lock on that byte of the file: 1 yes, 0 no,
// -1 when the file system cannot say.
int byteHeldElsewhere(int fd, qint64 offset)
{
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = offset;
    probe.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0)
        return -1;
    return probe.l_type != F_UNLCK ? 1 : 0;
}

} // namespace

void Database::openLockFile()
{
    const QString lockName = m_fileName + QStringLiteral(".lck");
    const QByteArray lockPath = QFile::encodeName(lockName);
    // A new lock file gets the database file's own permissions and group, so that every user
    // who may write the database may lock its records.
    struct stat dbStat = {};
    ::stat(QFile::encodeName(m_fileName).constData(), &dbStat);
    const mode_t mode = dbStat.st_mode & 0666;
    m_lockFileSplit = false;
    m_presenceFd = ::open(QFile::encodeName(m_fileName).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // Never through a link: the lock file is written (the writers' queue lives in it).
    int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
        ::fchmod(fd, mode); // past the umask
        if (::fchown(fd, uid_t(-1), dbStat.st_gid) != 0) {
            // Not a member of the file's group: the lock file keeps the user's.
        }
    } else if (errno == EEXIST) {
        fd = ::open(lockPath.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        throw lockFileError(lockName, errno);
    struct stat st = {};
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    else if (byteHeldElsewhere(fd, kTicketGuard) < 0)
        err = errno; // a file system without byte-range locks would let two users edit one record
    if (err != 0) {
        ::close(fd);
        throw lockFileError(lockName, err);
    }
    m_lockFd = fd;
    m_lockDev = st.st_dev;
    m_lockIno = st.st_ino;

    // Whether this lock file is the one the copies at work lock their records in. Each copy
    // that locks records in a lock file holds its member byte from before it marks the
    // database file in use until after it unmarks it; so when copies are at work and none
    // holds the member byte of this file, they lock in another one (this file was made anew,
    // or renamed over theirs), and records locked here would not be locked for them. The
    // byte is asked of the file itself, through the same byte-range locks as the records:
    // over NFS or SMB the server answers for every computer, where a device and inode
    // number kept by the copies would differ from one computer's mount to another's. A copy
    // that cannot tell counts as one that was told no, and a copy told no never takes the
    // member byte, so that copies started after it are refused as well until every copy has
    // been started again.
    int member = byteHeldElsewhere(fd, kMemberByte);
    int others = m_presenceFd >= 0 ? byteHeldElsewhere(m_presenceFd, kInUseByte) : -1;
    if (member == 0 && others == 1)
        member = byteHeldElsewhere(fd, kMemberByte); // a copy on this file may have started between
    m_lockFileSplit = member < 0 || others < 0 || (member == 0 && others == 1);
    if (!m_lockFileSplit && !setByteLock(fd, F_RDLCK, kMemberByte))
        m_lockFileSplit = true;
    if (m_presenceFd >= 0)
        setByteLock(m_presenceFd, F_RDLCK, kInUseByte);
}

void Database::checkLockFile() const
{
    struct stat st = {};
    const QString lockName = m_fileName + QStringLiteral(".lck");
    const bool same = ::lstat(QFile::encodeName(lockName).constData(), &st) == 0 && st.st_dev == m_lockDev
        && st.st_ino == m_lockIno;
    if (same && !m_lockFileSplit)
        return;
    throw DbError(code::LockFileReplaced,
                  QStringLiteral("The record lock file %1 was deleted or replaced while copies of the program "
                                 "were running: no record can be locked now, or two users could change the "
                                 "same record at once. Close the program on every computer, then start it "
                                 "again.")
                      .arg(nativeName(lockName)));
}

void Database::closeLockFile()
{
    if (!m_heldRecords.isEmpty()) {
        std::lock_guard<std::mutex> guard(g_heldMutex);
        for (qint64 offset : std::as_const(m_heldRecords))
            g_held.erase({m_lockDev, m_lockIno, offset});
        m_heldRecords.clear();
    }
    m_turnSlot = -1;
    // The database file is unmarked first: a copy that sees the mark sees the member byte.
    if (m_presenceFd >= 0) {
        ::close(m_presenceFd);
        m_presenceFd = -1;
    }
    if (m_lockFd >= 0) {
        ::close(m_lockFd); // releases every byte this database held
        m_lockFd = -1;
    }
    m_lockFileSplit = false;
}

bool Database::lockRecord(const QString& table, qint64 rowid)
{
    if (m_lockFd < 0)
        throw DbError(code::LockFileUnusable, QStringLiteral("The database is not open: no record can be locked"));
    checkLockFile();
    const qint64 offset = lockOffset(table, rowid);
    std::lock_guard<std::mutex> guard(g_heldMutex);
    const HeldRecord key{m_lockDev, m_lockIno, offset};
    if (g_held.count(key))
        return false; // another dataset of this copy edits it
    if (!setByteLock(m_lockFd, F_WRLCK, offset)) {
        const int err = errno;
        if (heldElsewhere(err))
            return false;
        throw fileError(code::LockFileUnusable, m_fileName + QStringLiteral(".lck"), err);
    }
    g_held.insert(key);
    m_heldRecords.insert(offset);
    return true;
}

void Database::unlockRecord(const QString& table, qint64 rowid)
{
    const qint64 offset = lockOffset(table, rowid);
    if (!m_heldRecords.remove(offset))
        return; // never ours: another dataset's lock stays
    std::lock_guard<std::mutex> guard(g_heldMutex);
    g_held.erase({m_lockDev, m_lockIno, offset});
    if (m_lockFd >= 0)
        setByteLock(m_lockFd, F_UNLCK, offset);
}

int Database::busyWait(void* self, int count)
{
    using namespace std::chrono;
    auto* db = static_cast<Database*>(self);
    const auto now = steady_clock::now();
    if (count == 0) {
        db->m_busySince = now;
        db->m_lastWaitReport = 0;
    }
    const int elapsed = int(duration_cast<milliseconds>(now - db->m_busySince).count());
    if (elapsed >= db->m_busyTimeout)
        return 0;
    if (elapsed - db->m_lastWaitReport >= 100) {
        db->m_lastWaitReport = elapsed;
        db->reportWait(elapsed);
    }
    // Short sleeps, so that a lock freed for a moment between two writes of another copy is
    // caught (the engine's own wait sleeps up to a tenth of a second).
    const int sleepUs = std::min({250 << std::min(count, 4), 4000, (db->m_busyTimeout - elapsed) * 1000});
    std::this_thread::sleep_for(microseconds(sleepUs));
    return 1;
}

void Database::waitForWriteTurn()
{
    using namespace std::chrono;
    if (m_lockFd < 0 || m_turnSlot >= 0)
        return;
    // The ticket: read and advance the counter, and lock the ticket's byte, under the guard.
    if (!setByteLock(m_lockFd, F_WRLCK, kTicketGuard, true))
        return; // no queue: the engine's wait alone decides
    quint64 stored = 0;
    const ssize_t got = ::pread(m_lockFd, &stored, sizeof stored, 0);
    const quint64 ticket = got == ssize_t(sizeof stored) ? qFromLittleEndian(stored) : 0;
    const bool own = setByteLock(m_lockFd, F_WRLCK, ticketByte(ticket));
    const quint64 next = qToLittleEndian(ticket + 1);
    const bool advanced = ::pwrite(m_lockFd, &next, sizeof next, 0) == ssize_t(sizeof next);
    setByteLock(m_lockFd, F_UNLCK, kTicketGuard);
    if (own)
        m_turnSlot = ticketByte(ticket);
    if (!own || !advanced || ticket == 0)
        return;

    // Wait until the copy before has ended its write (or given up, or died: the system frees
    // its byte), then go: the engine's own lock still decides who writes.
    const qint64 before = ticketByte(ticket - 1);
    const auto start = steady_clock::now();
    const auto deadline = start + milliseconds(m_busyTimeout);
    int sleepUs = 50;
    int lastReport = 0;
    while (!setByteLock(m_lockFd, F_WRLCK, before)) {
        if (!heldElsewhere(errno) || steady_clock::now() >= deadline)
            return;
        // The wait in the queue is a wait for another copy's lock too.
        const int elapsed = int(duration_cast<milliseconds>(steady_clock::now() - start).count());
        if (elapsed - lastReport >= 100) {
            lastReport = elapsed;
            reportWait(elapsed);
        }
        std::this_thread::sleep_for(microseconds(sleepUs));
        sleepUs = std::min(sleepUs * 2, 500);
    }
    setByteLock(m_lockFd, F_UNLCK, before);
}

void Database::reportWait(int elapsedMs)
{
    // Nothing may cross the engine's C code, nor end the wait: it goes on whatever the hooks do.
    if (!m_waitShown && onWaitingChanged) {
        m_waitShown = true;
        try {
            onWaitingChanged(true);
        } catch (...) {
        }
    }
    if (onWaiting) {
        try {
            onWaiting(elapsedMs);
        } catch (...) {
        }
    }
}

void Database::endWait()
{
    if (!m_waitShown)
        return;
    m_waitShown = false;
    if (onWaitingChanged) {
        try {
            onWaitingChanged(false);
        } catch (...) {
        }
    }
}

void Database::engineWaitOver(void* self)
{
    auto* db = static_cast<Database*>(self);
    // Within a write's start, its own end closes the wait (the queue and the engine wait in turn).
    if (db->m_waitScopes == 0)
        db->endWait();
}

void Database::endWriteTurn()
{
    if (m_turnSlot < 0)
        return;
    if (m_lockFd >= 0)
        setByteLock(m_lockFd, F_UNLCK, m_turnSlot);
    m_turnSlot = -1;
}

} // namespace db
