#pragma once
// The database component: one file shared by several copies of the program, opened
// multi-user. Writes run in IMMEDIATE transactions, which the copies take in turn (a queue of
// byte-range locks, so that a copy that writes all the time cannot starve the others);
// records being edited are locked by byte-range locks on a file beside the database, which
// the system releases if the copy that holds them dies. Within one copy, a table of the
// records held keeps two datasets from editing the same row.

#include "platform/db/Sqlite.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <sys/types.h>

namespace db {

class Dataset;

class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    void setDatabaseName(const QString& name) { m_name = name; }
    QString databaseName() const { return m_name; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }
    void setBusyTimeout(int ms);
    int busyTimeout() const { return m_busyTimeout; }
    void setMaxConnections(int n) { m_maxConnections = n; }
    void setMultiUser(bool on) { m_multiUser = on; }
    void setExclusive(bool on) { m_exclusive = on; }

    // Opens the existing file. Throws DbError naming the cause when it is missing
    // (code::FileMissing), unreadable, read-only, in a read-only folder, not a database, busy
    // past the busy time-out (code::TableLocked), when its record lock file cannot be opened
    // for writing, or when a link stands in the place of its journal (code::JournalLink).
    void open();
    // The checks that open() makes before the engine sees the file, for whoever else opens a
    // database file: it must exist, be the file itself (not a link), be readable and writable
    // in a writable folder, be a regular file, not empty, and begin as a database does.
    // Throws the DbError that names the cause (code::FileMissing, code::FileUnreadable,
    // code::FileReadOnly, code::FolderReadOnly, code::NotADatabase); reads only the file's
    // first bytes and writes nothing.
    static void checkDatabaseFile(const QString& fileName);
    // Closes every dataset of this database, then the file.
    void close();
    bool isOpen() const { return m_conn.isOpen(); }
    SqliteConnection& connection() { return m_conn; }
    // Counts the opens of the file: statements prepared on an earlier connection are stale.
    quint64 openCount() const { return m_openCount; }

    // Transactions: nested calls join the outer one. The copies queue for the write lock and
    // get it in turn; a failure to get it within the busy time-out throws DbError(-13). A file
    // that was deleted or replaced since it was opened, or that can no longer be written,
    // throws a DbError naming the cause before anything is written.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_txDepth > 0; }

    // Counts the writes made through this connection; datasets re-read when it moved.
    quint64 generation() const { return m_generation; }
    void bumpGeneration() { ++m_generation; }

    // Record locks, one byte each in the lock file; false when another copy, or another
    // dataset of this copy, holds it. A lock file that refuses the lock for another reason
    // throws DbError(code::LockFileUnusable). Before each lock the lock file at its path must
    // still be the one opened (device and inode), and when the file was opened while other
    // copies were at work, it must have been the one they lock their records in (not one made
    // after theirs was deleted, nor one renamed over theirs): otherwise two copies would lock
    // the same record in two files, and the lock is refused with DbError(code::LockFileReplaced).
    // Every copy must then be started again.
    bool lockRecord(const QString& table, qint64 rowid);
    void unlockRecord(const QString& table, qint64 rowid);

    // Throws the DbError that names why nothing may be written to the open file now: it was
    // deleted or replaced (device and inode differ from the file opened), or it or its folder
    // is no longer writable.
    void checkFileForWrite() const;

    // Progress of a whole-file copy: the pages copied so far and the pages of the file. A
    // callback that throws stops the copy, and the exception leaves the call.
    using CopyProgress = std::function<void(int copied, int total)>;
    // The pages copied between two calls of the progress callback.
    void setCopyStep(int pages) { m_copyStep = std::max(1, pages); }

    // Writes a copy of the open file to fileName through the engine's online backup: the
    // file as it stood committed when the copy began (other copies of the program may go on
    // writing; their commits wait for the copy's end, up to their busy time-out). The copy is
    // written to fileName + ".tmp", passes the engine's quick check (every page read and its
    // structure checked), and is then renamed over fileName. A failure throws DbError and
    // leaves no new file behind (a file already named fileName stays as it was). Not inside a
    // transaction.
    //
    // The temporary file is made new and locked (a byte-range lock of a descriptor open for
    // writing, which network shares grant too) before any other process can take it for a
    // leftover, and is written, checked and renamed through that one descriptor: no other
    // process's file is ever written, checked or renamed in its place. A temporary file of
    // that name that another process holds (its copy of the same day is under way) is never
    // removed: the copy waits for it, calling onWaiting, up to the busy time-out, and then
    // throws DbError(code::CopyInProgress); one left by a process that ended is removed.
    //
    // Only a copy that could not finish because another copy of the program was writing the
    // file throws code::TableLocked. Every other failure's text names the file and the cause:
    // a full disk (code::DiskFull), something else in the way at either name, a leftover that
    // cannot be removed or a file that cannot be locked, the temporary copy removed or
    // replaced by another program. When the copy fails because the open file itself is damaged
    // (the same check, run on it, finds the damage), the DbError is code::NotADatabase and
    // says so, as open() does.
    //
    // The copy is made with the database file's permissions and group, never wider, and a
    // fileName that is a symbolic link is refused.
    void backupTo(const QString& fileName, const CopyProgress& progress = {});

    // Removes the temporary files that backupTo left in folder when the process making them
    // ended before the copy was done (those it is still writing stay): the files whose names
    // start with prefix and end in ".tmp", and their journals. Returns how many were removed;
    // one that cannot be removed stays (backupTo names it when it is in its way).
    static int removeUnfinishedCopies(const QString& folder, const QString& prefix);

    // The calls that make and lock backupTo's temporary files. A test puts a network share's
    // behaviour in their place (no unnamed files; no exclusive lock on a descriptor open only
    // for reading); the program never changes them.
    struct CopyFileCalls {
        // Opens a new unnamed file in the folder for reading and writing (O_TMPFILE); -1 with
        // errno set when the file system cannot.
        int (*openUnnamed)(const char* folder, mode_t mode);
        // Takes the file's exclusive lock without waiting; 0, or -1 with errno set (EAGAIN or
        // EACCES: another process holds it).
        int (*lockExclusive)(int fd);
    };
    static CopyFileCalls copyFileCalls();
    static void setCopyFileCalls(const CopyFileCalls& calls);
    // Whether a name in a backup folder is one of backupTo's temporary files.
    static bool isUnfinishedCopyName(const QString& fileName);

    // Replaces everything in the open file with the database of the source connection, in one
    // write transaction of the engine: other copies that have the file open read the former
    // contents until it commits and the new ones after it; a failure, or a progress callback
    // that throws, rolls it back and leaves the file as it was. The file itself is never
    // replaced. A caller that checked the source first holds a read transaction on it, so that
    // what it checked is what is copied. Every dataset must be closed; their statements are
    // prepared anew and their tables checked again when they next open. Throws DbError.
    void restoreFrom(SqliteConnection& source, const CopyProgress& progress = {});

    // Called about every tenth of a second, with the milliseconds waited so far, while a
    // statement waits for a lock that another copy holds, or a write waits for its turn
    // behind another copy's (the start-up and the restore show it).
    std::function<void(int elapsedMs)> onWaiting;
    // Called with true once such a wait has lasted a tenth of a second, and with false when
    // it is over, whether the lock was got or not (an error included): the program shows the
    // wait cursor meanwhile. A write's wait for its turn and for the engine's lock is one wait.
    std::function<void(bool waiting)> onWaitingChanged;

    const std::vector<Dataset*>& dataSets() const { return m_datasets; }

    // A statement of this connection prepared once and kept for questions that are asked
    // again and again (the erase guards, the VIN test); the caller binds, steps and resets
    // it. Throws DbError when the file is not open or the text does not prepare. Such
    // statements go with the connection's close, a restore, and the database.
    Statement& preparedStatement(const QString& sql);

    // Tables whose fields were checked since the file was opened.
    bool tableChecked(const QString& table) const { return m_checked.contains(table.toLower()); }
    void markTableChecked(const QString& table) { m_checked.insert(table.toLower()); }

private:
    friend class Dataset;
    void registerDataset(Dataset* ds);
    void unregisterDataset(Dataset* ds);
    qint64 lockOffset(const QString& table, qint64 rowid) const;

    // The checks of the file and its folder before the engine opens it, and the lock file.
    static void checkFileForOpen(const QString& fileName);
    // Whether the engine's quick check finds the open file damaged.
    bool openFileDamaged();
    // The three steps of backupTo: the temporary copy made new and locked (its descriptor);
    // the database copied into it and checked; the checked copy given its name.
    int makeTemporaryCopy(const QString& work, const QString& fileName);
    void copyAndCheck(int workFd, const QString& work, const QString& fileName, const CopyProgress& progress);
    static void publishCopy(int workFd, const QString& work, const QString& fileName);
    void openLockFile();
    void closeLockFile();
    void checkLockFile() const;
    // The engine's wait for a lock: short sleeps up to the busy time-out.
    static int busyWait(void* self, int count);
    // The writers' queue: takes a ticket, waits for the copy before it to finish its write
    // (at most the busy time-out), and passes the turn on.
    void waitForWriteTurn();
    void endWriteTurn();
    // The reports of a wait (onWaiting, and onWaitingChanged at its start) and its end.
    void reportWait(int elapsedMs);
    void endWait();
    static void engineWaitOver(void* self);
    // Ends the wait of the scope it stands in, on any way out.
    class WaitEnd {
    public:
        explicit WaitEnd(Database* db) : m_db(db) { ++m_db->m_waitScopes; }
        ~WaitEnd()
        {
            if (--m_db->m_waitScopes == 0)
                m_db->endWait();
        }
        WaitEnd(const WaitEnd&) = delete;
        WaitEnd& operator=(const WaitEnd&) = delete;
    private:
        Database* m_db;
    };

    void dropPrepared();

    QString m_name, m_fileName;
    std::map<QString, std::unique_ptr<Statement>> m_prepared;
    quint64 m_preparedOpen = 0;      // the open count that m_prepared was prepared in
    int m_busyTimeout = 10000;
    int m_copyStep = 4096;
    int m_maxConnections = 500;
    bool m_multiUser = true, m_exclusive = false;
    SqliteConnection m_conn;
    int m_txDepth = 0;
    quint64 m_generation = 1;
    quint64 m_openCount = 0;
    int m_lockFd = -1;
    int m_presenceFd = -1;           // the database file, open for its "in use" byte
    bool m_lockFileSplit = false;    // the copies at work lock in another file than this copy's
    dev_t m_fileDev = 0, m_lockDev = 0;
    ino_t m_fileIno = 0, m_lockIno = 0;
    QSet<qint64> m_heldRecords;      // record lock offsets this database holds
    qint64 m_turnSlot = -1;          // the queue byte held while this copy writes
    std::chrono::steady_clock::time_point m_busySince;
    int m_lastWaitReport = 0;
    bool m_waitShown = false;        // onWaitingChanged was told true, and not yet false
    int m_waitScopes = 0;            // WaitEnd scopes open
    std::vector<Dataset*> m_datasets;
    QSet<QString> m_checked;
};

// RAII transaction: commits when commit() is called, rolls back otherwise.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.startTransaction(); }
    ~Transaction() { if (!m_done) { try { m_db.rollback(); } catch (...) {} } }
    void commit() { m_db.commit(); m_done = true; }
private:
    Database& m_db;
    bool m_done = false;
};

} // namespace db
