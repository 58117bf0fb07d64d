#pragma once
// Raw SQLite for the benchmarks' other side: a database file and a prepared statement, read
// as a hand-written program would read the same rows.

#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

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

    // Reads every value of the row, as a program that shows it would.
    void consume(unsigned long long& sink) const
    {
        sqlite3_stmt* const row = st();
        const int n = sqlite3_column_count(row);
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(row, c)) {
            case SQLITE_INTEGER: sink += (unsigned long long)sqlite3_column_int64(row, c); break;
            case SQLITE_FLOAT: sink += (unsigned long long)(sqlite3_column_double(row, c) * 100); break;
            case SQLITE_TEXT: {
                const unsigned char* p = sqlite3_column_text(row, c);
                sink += (unsigned long long)sqlite3_column_bytes(row, c) + (p ? p[0] : 0);
                break;
            }
            default: break;
            }
        }
    }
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
    // The first column of every row, as texts.
    std::vector<std::string> texts()
    {
        std::vector<std::string> all;
        while (step())
            all.push_back(text(0));
        reset();
        return all;
    }

private:
    sqlite3_stmt* m_st = nullptr;
    QString m_sql;
};

// Runs statements without results; an error throws std::runtime_error ("<error>: <sql>").
inline void execSql(sqlite3* db, const std::string& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string e = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(e + ": " + sql);
    }
}

// The statements a piece of work runs on a connection, in order, as prepared (their text).
inline std::vector<std::string> statementsOf(sqlite3* db, const std::function<void()>& work)
{
    std::vector<std::string> statements;
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* p, void*) -> int {
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
            static_cast<std::vector<std::string>*>(context)->push_back(sql ? sql : "?");
            return 0;
        },
        &statements);
    try {
        work();
    } catch (...) {
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        throw;
    }
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return statements;
}

// A file opened for reading and writing, with statements prepared on it that live as long
// as the object. Errors throw std::runtime_error.
class RawConnection {
public:
    explicit RawConnection(const QString& fileName) : m_file(fileName, SQLITE_OPEN_READWRITE), m_db(m_file.handle()) {}
    ~RawConnection()
    {
        for (sqlite3_stmt* st : m_statements)
            sqlite3_finalize(st);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    sqlite3* handle() const { return m_db; }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + ": " + sql);
        m_statements.push_back(st);
        return st;
    }
    void exec(const char* sql) { execSql(m_db, sql); }
    // The first column of the first row of a statement without parameters (0 / "" without).
    long long integer(const char* sql)
    {
        sqlite3_stmt* st = prepare(sql);
        long long v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_reset(st);
        return v;
    }
    QString text(const char* sql)
    {
        sqlite3_stmt* st = prepare(sql);
        QString v;
        if (sqlite3_step(st) == SQLITE_ROW)
            v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_reset(st);
        return v;
    }
    // The first column of a bound statement's first row as a floating value (0 without).
    static double real(sqlite3_stmt* st)
    {
        double v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
        sqlite3_reset(st);
        return v;
    }

private:
    RawDb m_file; // closed after the statements are finalized
    sqlite3* m_db;
    std::vector<sqlite3_stmt*> m_statements;
};

// The lines of a benchmark order: 30 part lines and 30 labor lines in groups 1 to 4, inside
// the caller's transaction.
inline void addOrderLines(RawConnection& raw, long long order)
{
    sqlite3_stmt* part = raw.prepare(
        "INSERT INTO Parts_By_Group (COD_GROUP, COD_PART, COD_SERVICE, QTY_PART, DESCRIPTION_PART, SELL_PRICE) "
        "VALUES (?, 'P-BENCH', ?, ?, 'BENCH PART', ?)");
    sqlite3_stmt* labor = raw.prepare(
        "INSERT INTO Labor_By_Group (COD_GROUP, COD_SERVICE, LABOR_DESCRIPTION, QTY_HOURS, HOUR_PRICE) "
        "VALUES (?, ?, 'BENCH LABOR', ?, ?)");
    for (int i = 0; i < 30; ++i) {
        sqlite3_bind_int64(part, 1, 1 + i % 4);
        sqlite3_bind_int64(part, 2, order);
        sqlite3_bind_double(part, 3, 1 + i % 3 + (i % 2 ? 0.5 : 0));
        sqlite3_bind_double(part, 4, 3.99 + i * 7.13);
        sqlite3_step(part);
        sqlite3_reset(part);
        sqlite3_bind_int64(labor, 1, 1 + i % 4);
        sqlite3_bind_int64(labor, 2, order);
        sqlite3_bind_double(labor, 3, 0.25 * (1 + i % 8));
        sqlite3_bind_double(labor, 4, 45 + i % 5 * 5);
        sqlite3_step(labor);
        sqlite3_reset(labor);
    }
}

// The statements that a connection runs on one table while fn runs, each with its query plan
// ("sql  =>  plan lines"). The plans of the program's own statements, not of copies of them.
inline std::vector<std::string> plansOfStatementsRun(sqlite3* db, const char* table, const std::function<void()>& fn)
{
    struct Seen {
        std::string table;
        std::vector<std::string> sql;
    } seen{std::string("FROM \"") + table + "\"", {}};
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, [](unsigned, void* self, void* st, void*) -> int {
        auto* s = static_cast<Seen*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
        if (sql && std::string(sql).find(s->table) != std::string::npos
            && std::find(s->sql.begin(), s->sql.end(), sql) == s->sql.end())
            s->sql.push_back(sql);
        return 0;
    }, &seen);
    try {
        fn();
    } catch (...) {
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        throw;
    }
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    std::vector<std::string> out;
    for (const std::string& sql : seen.sql) {
        std::string line = sql + "  =>  ";
        RawStatement plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromStdString(sql));
        for (bool first = true; plan.step(); first = false)
            line += (first ? "" : " / ") + plan.text(3);
        out.push_back(line);
    }
    return out;
}

} // namespace bench
