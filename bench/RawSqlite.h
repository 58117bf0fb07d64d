#pragma once
// Raw SQLite for the benchmarks' other side: a database file and a prepared statement, read
// as a hand-written program would read the same rows.

#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace bench {

// A database file opened on its own connection; closed with the object.
class RawDb {
public:
    explicit RawDb(const QString& fileName, int flags = SQLITE_OPEN_READONLY)
    {
        const QByteArray path = QFile::encodeName(fileName);
        if (sqlite3_open_v2(path.constData(), &m_db, flags, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.toStdString());
    }
    ~RawDb() { sqlite3_close(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// A prepared statement; finalized with the object.
class RawStatement {
public:
    RawStatement(sqlite3* db, const QString& sql) : m_sql(sql)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &m_st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db)) + ": " + text.toStdString());
    }
    ~RawStatement() { sqlite3_finalize(m_st); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    sqlite3_stmt* st() const { return m_st; }
    const QString& sql() const { return m_sql; }
    void bind(int i, long long v) { sqlite3_bind_int64(m_st, i, v); }
    void bind(int i, const std::string& v) { sqlite3_bind_text(m_st, i, v.data(), int(v.size()), SQLITE_TRANSIENT); }
    // The next row; false past the last. A failed step throws std::runtime_error.
    bool step()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("step: ") + sqlite3_errstr(rc));
        return false;
    }
    void reset() { sqlite3_reset(m_st); }
    long long integer(int col) const { return sqlite3_column_int64(m_st, col); }
    std::string text(int col) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, col));
        return p ? std::string(p, size_t(sqlite3_column_bytes(m_st, col))) : std::string();
    }
    // The first column of the first row (0 when there is none).
    long long scalar()
    {
        long long v = step() ? integer(0) : 0;
        reset();
        return v;
    }

private:
    sqlite3_stmt* m_st = nullptr;
    QString m_sql;
};

} // namespace bench
