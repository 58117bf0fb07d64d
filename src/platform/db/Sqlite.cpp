#include "platform/db/Sqlite.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>

namespace db {

namespace {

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
    auto* units = static_cast<qint64*>(sqlite3_aggregate_context(ctx, sizeof(qint64)));
    if (!units) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const double product = floatingValue(argv[0]) * floatingValue(argv[1]);
    *units = Currency::fromDecimal(Currency::fromUnits(*units).toDecimal() + Decimal::fromDouble(product)).units();
}

void moneySumFinal(sqlite3_context* ctx)
{
    auto* units = static_cast<qint64*>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_result_int64(ctx, units ? *units : 0);
}

// Ends each call into the engine: tells the connection's owner when the call waited.
class CallEnd {
public:
    explicit CallEnd(SqliteConnection* conn) : m_conn(conn) {}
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

Statement::Statement(Statement&& other) noexcept
    : m_stmt(other.m_stmt), m_conn(other.m_conn)
{
    other.m_stmt = nullptr;
}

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
            rc = sqlite3_bind_text(m_stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        m_conn->throwLastError(rc);
}

void Statement::bindAll(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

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

void Statement::exec()
{
    while (step()) {
    }
    reset();
}

void Statement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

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

Statement::ColumnType Statement::columnType(int i) const
{
    static_assert(SQLITE_INTEGER == Integer && SQLITE_FLOAT == Float && SQLITE_TEXT == Text
                  && SQLITE_BLOB == Blob && SQLITE_NULL == Null);
    return ColumnType(sqlite3_column_type(m_stmt, i));
}

const char* Statement::columnText(int i, int* length) const
{
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    *length = sqlite3_column_bytes(m_stmt, i);
    return p;
}
bool Statement::columnIsNull(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_NULL; }

// ---- SqliteConnection ----

SqliteConnection::~SqliteConnection() { close(); }

void SqliteConnection::open(const QString& fileName, bool create)
{
    // A connection belongs to the thread that opened it (the program's one GUI thread): no
    // lock around every call, which reading a row's columns would pay once a column.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    openWithFlags(fileName, flags);
}

void SqliteConnection::openReadOnly(const QString& fileName)
{
    openWithFlags(fileName, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
}

void SqliteConnection::openWithFlags(const QString& fileName, int flags)
{
    close();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        if (db)
            sqlite3_close_v2(db);
        throw DbError(nativeCodeFor(rc), text + QStringLiteral(": ") + fileName);
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 0);
    sqlite3_create_function_v2(m_db, "kv_money_sum", 2, SQLITE_UTF8, nullptr, nullptr, moneySumStep,
                               moneySumFinal, nullptr);
}

void SqliteConnection::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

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
    Statement st(*this, sql);
    st.bindAll(binds);
    st.exec();
}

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
void SqliteConnection::setBusyTimeout(int ms) { sqlite3_busy_timeout(m_db, ms); }
void SqliteConnection::setBusyHandler(int (*handler)(void*, int), void* arg, void (*waitOver)(void*))
{
    m_busyHandler = handler;
    m_busyArg = arg;
    m_waitOver = waitOver;
    m_waited = false;
    sqlite3_busy_handler(m_db, handler ? &SqliteConnection::busy : nullptr, handler ? this : nullptr);
}

int SqliteConnection::busy(void* self, int count)
{
    auto* conn = static_cast<SqliteConnection*>(self);
    conn->m_waited = true;
    return conn->m_busyHandler(conn->m_busyArg, count);
}

void SqliteConnection::waitEnded()
{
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
                          .arg(QDir::toNativeSeparators(QString::fromUtf8(file ? file : ""))));
    }
    // The engine cannot open its journal when a link stands in its place: the message names it.
    if (m_db && ((rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_IOERR)) {
        const char* file = sqlite3_db_filename(m_db, "main");
        if (file && *file)
            refuseJournalLink(QString::fromUtf8(file));
    }
    throw DbError(nativeCodeFor(rc), textFor(rc, m_db));
}

} // namespace db
