/*
 * Wraps the SQLite C API in prepared statements and a connection whose failures all become DbError
 * through throwLastError. That function maps result codes, and it gives a full disk or a linked
 * journal a message that names the file. Every call into the engine that can wait for a lock holds
 * a CallEnd guard, which calls endOfCall on the connection so that a set busy handler's waitOver
 * runs after the call, whether it returned or threw. A private engine file system serves databases
 * opened on a descriptor the caller already holds. openOnDescriptor puts the name and its
 * descriptor in a shared map for the length of the open, vfsOpen looks the name up there, and the
 * file methods then use pread and pwrite on that descriptor. Each opened connection gets the
 * kv_money_sum aggregate.
 */
#include "platform/db/Sqlite.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// The mask keeps only the primary result code, so an extended code such as SQLITE_BUSY_SNAPSHOT
// lands in the same case as its primary code.
int nativeCodeFor(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return code::TableLocked;
    case SQLITE_CONSTRAINT: return code::Constraint;
    case SQLITE_NOTADB: return code::NotADatabase;
    default: return code::General;
    }
}

// Busy, locked and not-a-database get fixed texts. Any other code takes the connection's own last
// message when there is a connection, else the engine's generic text for the code.
QString textFor(int rc, sqlite3* db)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("Table is locked by another user");
    case SQLITE_NOTADB: return QStringLiteral("File is not a database");
    default: break;
    }
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

// A stored value as a floating value: empty 0, a text as the number it reads as (0 when none).
double floatingValue(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v))
            .toDouble();
    default: return 0.0;
    }
}

// kv_money_sum(a, b): the sum of a × b over the rows in the order they come, each product
// taken in floating point and each step of the sum rounded into the currency type; the result
// in units of the currency type.
void moneySumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The engine zeroes the context when it first allocates it, so the running sum starts at 0
    // units. A null return means that allocation failed.
    auto* units = static_cast<qint64*>(sqlite3_aggregate_context(ctx, sizeof(qint64)));
    if (!units) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    // The product's shortest decimal is added exactly to the running sum, which is then rounded
    // once back into units. For example, 0.1 × 3 is the double 0.30000000000000004, and the sum
    // grows by 3000 units.
    const double product = floatingValue(argv[0]) * floatingValue(argv[1]);
    *units = Currency::fromDecimal(Currency::fromUnits(*units).toDecimal() + Decimal::fromDouble(product)).units();
}

void moneySumFinal(sqlite3_context* ctx)
{
    // Size 0 fetches the context without allocating one, so with no rows it is null and the result
    // is 0 rather than NULL.
    auto* units = static_cast<qint64*>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_result_int64(ctx, units ? *units : 0);
}

// Ends each call into the engine: tells the connection's owner when the call waited.
class CallEnd {
public:
    // A null connection makes the guard do nothing.
    explicit CallEnd(SqliteConnection* conn) : m_conn(conn) {}
    // The destructor runs on a normal return and during a throw alike, so the wait is reported
    // even when the call failed.
    ~CallEnd()
    {
        if (m_conn)
            m_conn->endOfCall();
    }
    CallEnd(const CallEnd&) = delete;
    CallEnd& operator=(const CallEnd&) = delete;
private:
    SqliteConnection* m_conn;
};

} // namespace

// lstat examines the journal's own name without following it. A failed lstat, as when there is no
// journal, and any non-link both return quietly.
void refuseJournalLink(const QString& databaseFile)
{
    const QString journal = databaseFile + QStringLiteral("-journal");
    struct stat st = {};
    if (::lstat(QFile::encodeName(journal).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return;
    throw DbError(code::JournalLink,
                  QStringLiteral("The journal file %1 of the database is a link to another file: the program "
                                 "writes nothing through a link, so no change can be saved. Delete the link; "
                                 "the program makes the journal itself while it saves.")
                      .arg(QDir::toNativeSeparators(journal)));
}

// Each embedded quote is doubled before the name is wrapped, so a"b becomes "a""b".
QString quoteName(const QString& name)
{
    QString q = name;
    q.replace('"', QStringLiteral("\"\""));
    return '"' + q + '"';
}

// ---- Statement ----

Statement::Statement(SqliteConnection& conn, const QString& sql) : m_conn(&conn)
{
    QByteArray utf8 = sql.toUtf8();
    // The guard is built before the prepare, so its destructor also runs when throwLastError
    // throws.
    const CallEnd end(&conn); // reading the schema may wait for a lock
    int rc = sqlite3_prepare_v2(conn.handle(), utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        m_stmt = nullptr;
        conn.throwLastError(rc, sql);
    }
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

// The moved-from object keeps a null handle, so only one destructor finalizes the statement.
Statement::Statement(Statement&& other) noexcept
    : m_stmt(other.m_stmt), m_conn(other.m_conn)
{
    other.m_stmt = nullptr;
}

// The statement already held is finalized before the other's handle is taken. Self-assignment
// changes nothing.
Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = other.m_stmt;
        m_conn = other.m_conn;
        other.m_stmt = nullptr;
    }
    return *this;
}

// An invalid or null QVariant binds SQL NULL, and a bool binds 0 or 1. The integer kinds bind
// through toLongLong and the floating kinds as double. Every other type binds as its toString
// text.
void Statement::bind(int index, const QVariant& v)
{
    int rc;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (v.metaType().id()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
            break;
        default: {
            QByteArray t = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes the engine copy the bytes, which is needed because t is
            // destroyed at the end of this case.
            rc = sqlite3_bind_text(m_stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        m_conn->throwLastError(rc);
}

// Parameters are 1-based, so values[0] binds ?1.
void Statement::bindAll(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

// Any result other than a row or done resets the statement first, so a failed statement keeps no
// read open, and then throws. No return follows the throw because throwLastError never returns.
bool Statement::step()
{
    const CallEnd end(m_conn);
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    m_conn->throwLastError(rc);
}

// Steps through and discards any rows, then resets and clears the bindings so the statement can
// run again.
void Statement::exec()
{
    while (step()) {
    }
    reset();
}

// Both calls are skipped for an invalid statement. The cleared bindings mean a reused statement
// starts with every parameter NULL.
void Statement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

// Each storage class maps to its own QVariant type: qint64, double, a QString decoded from UTF-8
// with its explicit byte count, QByteArray for a blob, and an invalid QVariant for NULL.
QVariant Statement::column(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                          sqlite3_column_bytes(m_stmt, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)),
                                   sqlite3_column_bytes(m_stmt, i)));
    default: return QVariant();
    }
}

qint64 Statement::columnInt64(int i) const { return sqlite3_column_int64(m_stmt, i); }
double Statement::columnDouble(int i) const { return sqlite3_column_double(m_stmt, i); }

// The static_assert pins the enum's values to SQLite's constants, so the code converts by a plain
// cast.
Statement::ColumnType Statement::columnType(int i) const
{
    static_assert(SQLITE_INTEGER == Integer && SQLITE_FLOAT == Float && SQLITE_TEXT == Text
                  && SQLITE_BLOB == Blob && SQLITE_NULL == Null);
    return ColumnType(sqlite3_column_type(m_stmt, i));
}

// The text pointer is fetched before the byte count, the order SQLite needs so that the count
// matches the converted text.
const char* Statement::columnText(int i, int* length) const
{
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    *length = sqlite3_column_bytes(m_stmt, i);
    return p;
}
bool Statement::columnIsNull(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_NULL; }

// ---- Files opened through a descriptor ----

namespace {

// The engine's file system for a database whose file the caller opened: the main database
// file is the descriptor registered under its name, read and written with pread and pwrite;
// no other file is opened by name (a connection on it runs without a journal), and the
// engine's unnamed temporary files are the system's own.
struct DescriptorFile {
    // base must be the first member so that the engine's sqlite3_file pointer can be cast to
    // DescriptorFile.
    sqlite3_file base;
    int fd;
};

// Guards g_descriptors, which any thread opening a descriptor database may touch.
std::mutex g_descriptorsMutex;
// std::less<> allows lookup by string_view, so vfsOpen finds a name without building a
// std::string.
std::map<std::string, int, std::less<>> g_descriptors; // names being opened, and their descriptors
// The errno of this thread's last failed file call, which vfsGetLastError hands to the engine.
thread_local int t_lastErrno = 0;

int descriptorOf(sqlite3_file* f) { return reinterpret_cast<DescriptorFile*>(f)->fd; }

// Closing leaves the descriptor open.
int fileClose(sqlite3_file*) { return SQLITE_OK; } // the descriptor stays the caller's

// Loops over partial reads and retries EINTR. A read of 0 bytes means end of file and stops the
// loop.
int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    char* p = static_cast<char*>(buffer);
    int got = 0;
    while (got < amount) {
        const ssize_t n = ::pread(descriptorOf(f), p + got, size_t(amount - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            t_lastErrno = errno;
            return SQLITE_IOERR_READ;
        }
        if (n == 0)
            break;
        got += int(n);
    }
    // A short read must zero the rest of the buffer and report SQLITE_IOERR_SHORT_READ. For
    // example, the first read of a new empty file gets 0 bytes and the whole buffer is zeroed.
    if (got < amount) {
        std::memset(p + got, 0, size_t(amount - got));
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

// Loops over partial writes and retries EINTR. A write of 0 bytes is treated as no space left.
int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    const char* p = static_cast<const char*>(buffer);
    int put = 0;
    while (put < amount) {
        const ssize_t n = ::pwrite(descriptorOf(f), p + put, size_t(amount - put), off_t(offset + put));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            t_lastErrno = n < 0 ? errno : ENOSPC;
            // ENOSPC and EDQUOT become SQLITE_FULL, which throwLastError reports as a full disk.
            return t_lastErrno == ENOSPC || t_lastErrno == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        }
        put += int(n);
    }
    return SQLITE_OK;
}

int fileTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (::ftruncate(descriptorOf(f), off_t(size)) == 0)
        return SQLITE_OK;
    t_lastErrno = errno;
    return SQLITE_IOERR_TRUNCATE;
}

// The sync flags are ignored, and every sync is a full fsync.
int fileSync(sqlite3_file* f, int)
{
    if (::fsync(descriptorOf(f)) == 0)
        return SQLITE_OK;
    t_lastErrno = errno;
    return SQLITE_IOERR_FSYNC;
}

int fileSize(sqlite3_file* f, sqlite3_int64* size)
{
    struct stat st = {};
    if (::fstat(descriptorOf(f), &st) != 0) {
        t_lastErrno = errno;
        return SQLITE_IOERR_FSTAT;
    }
    *size = st.st_size;
    return SQLITE_OK;
}

// One connection on a private file: nothing to lock against.
int fileLock(sqlite3_file*, int) { return SQLITE_OK; }
// Nothing else holds the file, so no reserved lock is ever reported.
int fileCheckReservedLock(sqlite3_file*, int* reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}
// SQLITE_NOTFOUND marks every file control as unhandled, so the engine uses its defaults.
int fileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int fileSectorSize(sqlite3_file*) { return 4096; }
int fileDeviceCharacteristics(sqlite3_file*) { return 0; }

// Both tables stay zeroed until registerDescriptorVfs fills them once.
sqlite3_io_methods g_descriptorMethods;
sqlite3_vfs g_descriptorVfs;
constexpr const char* kDescriptorVfs = "kestrovane-descriptor";

// pAppData holds the system's default file system, which serves everything this one does not
// replace.
sqlite3_vfs* systemVfs(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// A null name is an engine temporary file, handed to the system. A named file opens only when it
// is the main database and its name is registered. Anything else, such as a journal, fails with
// SQLITE_CANTOPEN, and pMethods is set to null so the engine calls no close on it.
int vfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    if (!name)
        return systemVfs(vfs)->xOpen(systemVfs(vfs), name, file, flags, outFlags);
    int fd = -1;
    if (flags & SQLITE_OPEN_MAIN_DB) {
        std::lock_guard<std::mutex> guard(g_descriptorsMutex);
        if (const auto it = g_descriptors.find(std::string_view(name)); it != g_descriptors.end())
            fd = it->second;
    }
    if (fd < 0) {
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    auto* f = reinterpret_cast<DescriptorFile*>(file);
    f->fd = fd;
    f->base.pMethods = &g_descriptorMethods;
    if (outFlags)
        *outFlags = flags;
    return SQLITE_OK;
}

// Deleting reports success without touching any file.
int vfsDelete(sqlite3_vfs*, const char*, int) { return SQLITE_OK; }
// Access always reports that no file exists, so the engine never finds a journal to roll back.
int vfsAccess(sqlite3_vfs*, const char*, int, int* result)
{
    *result = 0; // no journal, no other file beside it
    return SQLITE_OK;
}
// The name is used as its own full path, and sqlite3_snprintf cuts it to size.
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    sqlite3_snprintf(size, out, "%s", name);
    return SQLITE_OK;
}
void* vfsDlOpen(sqlite3_vfs* vfs, const char* name) { return systemVfs(vfs)->xDlOpen(systemVfs(vfs), name); }
void vfsDlError(sqlite3_vfs* vfs, int size, char* out) { systemVfs(vfs)->xDlError(systemVfs(vfs), size, out); }
void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void)
{
    return systemVfs(vfs)->xDlSym(systemVfs(vfs), handle, symbol);
}
void vfsDlClose(sqlite3_vfs* vfs, void* handle) { systemVfs(vfs)->xDlClose(systemVfs(vfs), handle); }
int vfsRandomness(sqlite3_vfs* vfs, int size, char* out) { return systemVfs(vfs)->xRandomness(systemVfs(vfs), size, out); }
int vfsSleep(sqlite3_vfs* vfs, int us) { return systemVfs(vfs)->xSleep(systemVfs(vfs), us); }
int vfsCurrentTime(sqlite3_vfs* vfs, double* now) { return systemVfs(vfs)->xCurrentTime(systemVfs(vfs), now); }
int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now)
{
    return systemVfs(vfs)->xCurrentTimeInt64(systemVfs(vfs), now);
}
// Returns the errno saved by the file methods and ignores the message buffer.
int vfsGetLastError(sqlite3_vfs*, int, char*) { return t_lastErrno; }

// call_once fills and registers the tables once, even when threads race on the first open.
void registerDescriptorVfs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Zeroing leaves every unset method null. Version 1 has no shared-memory or memory-mapping
        // methods.
        std::memset(&g_descriptorMethods, 0, sizeof g_descriptorMethods);
        g_descriptorMethods.iVersion = 1;
        g_descriptorMethods.xClose = fileClose;
        g_descriptorMethods.xRead = fileRead;
        g_descriptorMethods.xWrite = fileWrite;
        g_descriptorMethods.xTruncate = fileTruncate;
        g_descriptorMethods.xSync = fileSync;
        g_descriptorMethods.xFileSize = fileSize;
        g_descriptorMethods.xLock = fileLock;
        g_descriptorMethods.xUnlock = fileLock;
        g_descriptorMethods.xCheckReservedLock = fileCheckReservedLock;
        g_descriptorMethods.xFileControl = fileControl;
        g_descriptorMethods.xSectorSize = fileSectorSize;
        g_descriptorMethods.xDeviceCharacteristics = fileDeviceCharacteristics;

        sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
        std::memset(&g_descriptorVfs, 0, sizeof g_descriptorVfs);
        g_descriptorVfs.iVersion = 2;
        // Temporary files go through the system's xOpen into a buffer of this size, so the buffer
        // must be at least as large as the system needs.
        g_descriptorVfs.szOsFile = std::max(int(sizeof(DescriptorFile)), system->szOsFile);
        g_descriptorVfs.mxPathname = system->mxPathname;
        g_descriptorVfs.zName = kDescriptorVfs;
        g_descriptorVfs.pAppData = system;
        g_descriptorVfs.xOpen = vfsOpen;
        g_descriptorVfs.xDelete = vfsDelete;
        g_descriptorVfs.xAccess = vfsAccess;
        g_descriptorVfs.xFullPathname = vfsFullPathname;
        g_descriptorVfs.xDlOpen = vfsDlOpen;
        g_descriptorVfs.xDlError = vfsDlError;
        g_descriptorVfs.xDlSym = vfsDlSym;
        g_descriptorVfs.xDlClose = vfsDlClose;
        g_descriptorVfs.xRandomness = vfsRandomness;
        g_descriptorVfs.xSleep = vfsSleep;
        g_descriptorVfs.xCurrentTime = vfsCurrentTime;
        g_descriptorVfs.xGetLastError = vfsGetLastError;
        g_descriptorVfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        // Registered without making it the default, so only connections that name it use it.
        sqlite3_vfs_register(&g_descriptorVfs, 0);
    });
}

} // namespace

// ---- SqliteConnection ----

SqliteConnection::~SqliteConnection() { close(); }

void SqliteConnection::open(const QString& fileName, bool create)
{
    // A connection belongs to the thread that opened it (the program's one GUI thread): no
    // lock around every call, which reading a row's columns would pay once a column.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    openWithFlags(fileName, flags);
}

void SqliteConnection::openReadOnly(const QString& fileName)
{
    openWithFlags(fileName, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW);
}

void SqliteConnection::openOnDescriptor(int fd, const QString& fileName)
{
    // An existing connection is closed before the name is registered.
    close();
    registerDescriptorVfs();
    const std::string name = fileName.toUtf8().toStdString();
    {
        std::lock_guard<std::mutex> guard(g_descriptorsMutex);
        // Names are unique while an open is under way, so a second open of the same name throws
        // before it touches anything.
        if (!g_descriptors.emplace(name, fd).second)
            throw DbError(code::General, QStringLiteral("The file %1 is being opened already").arg(fileName));
    }
    // The engine opens the main file while the connection opens, and never again.
    struct Unregister {
        const std::string& name;
        ~Unregister()
        {
            std::lock_guard<std::mutex> guard(g_descriptorsMutex);
            g_descriptors.erase(name);
        }
    } unregister{name};
    // There is no SQLITE_OPEN_NOFOLLOW here because vfsOpen never opens the file by its name.
    openWithFlags(fileName, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, kDescriptorVfs);
    try {
        exec(QStringLiteral("PRAGMA journal_mode=OFF"));
        exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
    } catch (...) {
        close();
        throw;
    }
}

void SqliteConnection::openWithFlags(const QString& fileName, int flags, const char* vfs)
{
    // Any existing connection is closed before the open.
    close();
    // The folder is taken by its real path (a program folder may be a link that the set-up
    // made); the name in it is never followed when it is a link.
    QString path = fileName;
    // Only names on the default file system are resolved. ":memory:" and an empty name pass
    // unchanged. When the folder cannot be resolved, canonicalFilePath is empty and the name is
    // kept as given. For example, data/x.db inside a linked program folder becomes the real
    // folder's path followed by x.db.
    if (!vfs && !fileName.isEmpty() && fileName != QLatin1String(":memory:")) {
        const QFileInfo info(fileName);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (!folder.isEmpty())
            path = QDir(folder).filePath(info.fileName());
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, vfs);
    if (rc != SQLITE_OK) {
        // The extended code is read before the handle is closed. SQLITE_CANTOPEN_SYMLINK is the
        // refusal caused by SQLITE_OPEN_NOFOLLOW.
        const bool throughLink = db && sqlite3_extended_errcode(db) == SQLITE_CANTOPEN_SYMLINK;
        QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        if (db)
            sqlite3_close_v2(db);
        if (throughLink)
            throw DbError(code::FileUnreadable,
                          QStringLiteral("The file %1 is a link to another file (or a folder on its path became "
                                         "one while it was opened): the program opens no database through a "
                                         "link, and nothing was read or written through it.")
                              .arg(QDir::toNativeSeparators(fileName)));
        throw DbError(nativeCodeFor(rc), text + QStringLiteral(": ") + fileName, rc);
    }
    m_db = db;
    // With extended codes off, the rc values this connection returns carry primary codes. The
    // masks elsewhere also cover extended ones.
    sqlite3_extended_result_codes(m_db, 0);
    // The aggregate is registered on each connection, takes 2 arguments and has no user data.
    sqlite3_create_function_v2(m_db, "kv_money_sum", 2, SQLITE_UTF8, nullptr, nullptr, moneySumStep,
                               moneySumFinal, nullptr);
}

// sqlite3_close_v2 lets statements still open keep the handle alive until they are finalized.
void SqliteConnection::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// Runs every statement in the text. The engine's error text is freed unused because throwLastError
// reads the message from the connection.
void SqliteConnection::exec(const QString& sql)
{
    char* err = nullptr;
    const CallEnd end(this);
    int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (err)
        sqlite3_free(err);
    if (rc != SQLITE_OK)
        throwLastError(rc, sql);
}

void SqliteConnection::exec(const QString& sql, const QVariantList& binds)
{
    // sqlite3_prepare_v2 compiles only the first statement of sql, and the rest of the text is
    // ignored.
    Statement st(*this, sql);
    st.bindAll(binds);
    st.exec();
}

// Returns the first column of the first row, or an invalid QVariant when there is no row or the
// value is NULL. The reset keeps no read open.
QVariant SqliteConnection::scalar(const QString& sql, const QVariantList& binds)
{
    Statement st(*this, sql);
    st.bindAll(binds);
    QVariant v;
    if (st.step())
        v = st.column(0);
    st.reset();
    return v;
}

qint64 SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }
int SqliteConnection::changes() const { return sqlite3_changes(m_db); }
// A busy timeout and a busy handler share one slot in the engine, so setting one replaces the
// other.
void SqliteConnection::setBusyTimeout(int ms) { sqlite3_busy_timeout(m_db, ms); }
void SqliteConnection::setBusyHandler(int (*handler)(void*, int), void* arg, void (*waitOver)(void*))
{
    m_busyHandler = handler;
    m_busyArg = arg;
    m_waitOver = waitOver;
    m_waited = false;
    // The engine calls the static busy function with this connection. A null handler removes any
    // handler.
    sqlite3_busy_handler(m_db, handler ? &SqliteConnection::busy : nullptr, handler ? this : nullptr);
}

// Records that a wait happened during this call, so that endOfCall reports it once the call ends.
int SqliteConnection::busy(void* self, int count)
{
    auto* conn = static_cast<SqliteConnection*>(self);
    conn->m_waited = true;
    return conn->m_busyHandler(conn->m_busyArg, count);
}

void SqliteConnection::waitEnded()
{
    // The flag is cleared before the callback, so the next call starts unmarked.
    m_waited = false;
    if (m_waitOver)
        m_waitOver(m_busyArg);
}

namespace {

QString checkProblems(SqliteConnection& conn, const QString& pragma)
{
    Statement st(conn, pragma);
    QStringList lines;
    while (st.step())
        lines << st.column(0).toString();
    st.reset();
    if (lines == QStringList{QStringLiteral("ok")})
        return {};
    return lines.isEmpty() ? QStringLiteral("the integrity check gave no answer") : lines.join(QLatin1Char('\n'));
}

} // namespace

// The argument 20 caps the report at 20 problems.
QString SqliteConnection::integrityProblems() { return checkProblems(*this, QStringLiteral("PRAGMA integrity_check(20)")); }

QString SqliteConnection::quickCheckProblems() { return checkProblems(*this, QStringLiteral("PRAGMA quick_check(20)")); }

void SqliteConnection::throwLastError(int rc, const QString& context) const
{
    Q_UNUSED(context);
    // A full disk in the engine's words ("database or disk is full", "disk I/O error") says
    // nothing of where: the message names the file and the cure.
    const int err = m_db ? sqlite3_system_errno(m_db) : 0;
    if ((rc & 0xff) == SQLITE_FULL
        || ((rc & 0xff) == SQLITE_IOERR && (err == ENOSPC || err == EDQUOT || err == EFBIG))) {
        const char* file = m_db ? sqlite3_db_filename(m_db, "main") : nullptr;
        throw DbError(code::DiskFull,
                      QStringLiteral("The disk that holds the database file %1 is full: nothing was saved. "
                                     "Make room on that disk, then save again.")
                          .arg(QDir::toNativeSeparators(QString::fromUtf8(file ? file : ""))),
                      rc);
    }
    // The engine cannot open its journal when a link stands in its place: the message names it.
    if (m_db && ((rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_IOERR)) {
        const char* file = sqlite3_db_filename(m_db, "main");
        if (file && *file)
            refuseJournalLink(QString::fromUtf8(file));
    }
    throw DbError(nativeCodeFor(rc), textFor(rc, m_db), rc);
}

} // namespace db
