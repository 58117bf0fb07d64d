#pragma once
// A thin RAII layer over the SQLite C API: one connection, prepared statements that are
// always reset after use (an open read would keep other copies of the program from writing).

#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class SqliteConnection;

class Statement {
public:
    Statement() = default;
    Statement(SqliteConnection& conn, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    void bind(int index, const QVariant& value); // 1-based
    void bindAll(const QVariantList& values);
    // Steps once; true while a row is available. Errors throw DbError.
    bool step();
    // Runs to completion (for statements that return no rows).
    void exec();
    void reset();

    int columnCount() const;
    QVariant column(int index) const; // raw SQLite value: qint64, double, QString, or null
    // The storage class of a column of the current row, and its value without conversion.
    enum ColumnType { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };
    ColumnType columnType(int index) const;
    double columnDouble(int index) const;
    // The UTF-8 bytes of a text column (valid until the next step or reset).
    const char* columnText(int index, int* length) const;
    qint64 columnInt64(int index) const;
    bool columnIsNull(int index) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
    SqliteConnection* m_conn = nullptr;
};

class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Opens an existing file (never creates one unless create is set).
    void open(const QString& fileName, bool create = false);
    // Opens an existing file for reading only; never through a link in the file's place (its
    // folders may be reached through links).
    void openReadOnly(const QString& fileName);
    // Opens a database on a file this process has open already, through that descriptor: the
    // file is never opened again by its name, and the descriptor stays the caller's (the
    // connection's close leaves it open). fileName only names the file in messages. Without a
    // journal: for a new private file (a copy being made) that the caller removes when the
    // work on it fails.
    void openOnDescriptor(int fd, const QString& fileName);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }

    void exec(const QString& sql);          // one or more statements, no parameters
    void exec(const QString& sql, const QVariantList& binds);
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    qint64 lastInsertRowId() const;
    int changes() const;
    void setBusyTimeout(int ms);
    // The engine calls handler(arg, count) while a lock is busy; nonzero tries again. Once a
    // call into the engine during which the handler was called has returned, with the lock or
    // without it, waitOver(arg) is called; it must not throw.
    void setBusyHandler(int (*handler)(void*, int), void* arg, void (*waitOver)(void*) = nullptr);
    // Tells of the end of a call made straight through the engine's C API (the online copy):
    // waitOver is called when the handler was called during it.
    void endOfCall()
    {
        if (m_waited)
            waitEnded();
    }

    // The problems that the engine's full integrity check finds in the file: empty when it
    // finds none. Reads the whole file.
    QString integrityProblems();
    // The same from the engine's quick check: every page of every table and index read and
    // its structure checked (pages, cells, records, the free list), without comparing each
    // index with its table's rows. Reads the file once; about a fifth of the full check.
    QString quickCheckProblems();

    // Throws the DbError that matches SQLite's last error on this connection.
    [[noreturn]] void throwLastError(int rc, const QString& context = {}) const;

private:
    void openWithFlags(const QString& fileName, int flags, const char* vfs = nullptr);
    static int busy(void* self, int count);
    void waitEnded();
    sqlite3* m_db = nullptr;
    int (*m_busyHandler)(void*, int) = nullptr;
    void (*m_waitOver)(void*) = nullptr;
    void* m_busyArg = nullptr;
    bool m_waited = false; // the handler was called during the current call into the engine
};

// Throws DbError(code::JournalLink), naming the file, when a link stands where the engine
// writes the journal of the database file databaseFile: the engine never writes through it,
// so no change could be saved.
void refuseJournalLink(const QString& databaseFile);

// Quotes an identifier for SQL ("Group" -> "\"Group\"").
QString quoteName(const QString& name);

} // namespace db
