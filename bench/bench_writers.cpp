// Several copies of the program posting at once on one database file.
//
//   kv_bench_writers [--copies N] [--seconds S] [--timeout MS] [--raw-too]
//
// Starts N copies of itself (separate processes, as N computers of a shop would run the
// program) on a new database file made from the program's schema. Each copy posts new rows of
// the to-do list through the data module's components in a loop for S seconds, as fast as it
// can, and every twentieth turn starts afresh (a new database component opened and a dataset
// read), as a copy starting up meanwhile would. Every post and start is timed; one that fails
// with "table is locked" counts as refused. The copies use the busy time-out MS (the program's
// own by default).
//
// With --raw-too the same load runs a second time on raw SQLite connections that wait with the
// engine's busy time-out alone (BEGIN IMMEDIATE, INSERT, COMMIT), as the program did before its
// writers queued, for comparison.
//
// Prints, for each run: posts made (and the fewest that one copy made), the worst and median
// post wait, the worst start, and the refusals.

#include "BenchTiming.h"

#include "data/Schema.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <thread>
#include <vector>

using namespace bench;

namespace {

struct Settings {
    int copies = 6;
    int seconds = 10;
    int timeoutMs = db::Database().busyTimeout();
    bool rawToo = false;
};

// What one copy did.
struct Tally {
    int posts = 0, refusedPosts = 0, starts = 0, refusedStarts = 0;
    std::vector<double> waits;
    double worstStart = 0;
};

void printTally(const Tally& t)
{
    double worst = 0;
    for (double w : t.waits)
        worst = std::max(worst, w);
    std::printf("%d %d %d %d %.6f %.6f %.6f\n", t.posts, t.refusedPosts, t.starts, t.refusedStarts, worst,
                median(t.waits), t.worstStart);
    std::fflush(stdout);
}

// Opens the file and the to-do list on it, as a copy starting.
void openToDoList(db::Database& database, db::Dataset& todo, const QString& file, int timeoutMs)
{
    database.setFileName(file);
    database.setBusyTimeout(timeoutMs);
    database.open();
    todo.setDatabase(&database);
    todo.setTableDef(&schema::table(QStringLiteral("To_Do_List")));
    todo.open();
}

// One copy through the program's components.
Tally postThroughComponents(const QString& file, const Settings& s, int copy)
{
    Tally t;
    db::Database database;
    db::Dataset todo;
    openToDoList(database, todo, file, s.timeoutMs);
    const auto end = Clock::now() + std::chrono::seconds(s.seconds);
    for (int turn = 0; Clock::now() < end; ++turn) {
        if (turn % 20 == 19) {
            const auto start = Clock::now();
            try {
                db::Database other;
                db::Dataset reader;
                openToDoList(other, reader, file, s.timeoutMs);
                reader.last();
                ++t.starts;
            } catch (const db::DbError& e) {
                if (e.nativeCode() != db::code::TableLocked)
                    throw;
                ++t.refusedStarts;
            }
            t.worstStart = std::max(t.worstStart, secondsSince(start));
            continue;
        }
        const auto start = Clock::now();
        try {
            todo.append();
            todo.fieldByName(QStringLiteral("DESCRIPTION"))->setAsString(QStringLiteral("copy %1 turn %2").arg(copy).arg(turn));
            todo.post();
            ++t.posts;
        } catch (const db::DbError& e) {
            if (e.nativeCode() != db::code::TableLocked)
                throw;
            todo.cancel();
            ++t.refusedPosts;
        }
        t.waits.push_back(secondsSince(start));
    }
    return t;
}

// One copy on a raw connection that waits with the engine's busy time-out alone.
Tally postRaw(const QString& file, const Settings& s, int copy)
{
    Tally t;
    sqlite3* conn = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &conn, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the file");
    sqlite3_busy_timeout(conn, s.timeoutMs);
    sqlite3_exec(conn, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    const auto end = Clock::now() + std::chrono::seconds(s.seconds);
    for (int turn = 0; Clock::now() < end; ++turn) {
        const auto start = Clock::now();
        if (turn % 20 == 19) {
            sqlite3* other = nullptr;
            sqlite3_open_v2(QFile::encodeName(file).constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(other, s.timeoutMs);
            const int rc = sqlite3_exec(other, "SELECT max(COD_TRANSACTION) FROM To_Do_List", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            (rc == SQLITE_OK ? t.starts : t.refusedStarts) += 1;
            t.worstStart = std::max(t.worstStart, secondsSince(start));
            continue;
        }
        // (Preparing reads the schema, which may be busy too.)
        int rc = insert ? SQLITE_OK
                        : sqlite3_prepare_v2(conn, "INSERT INTO To_Do_List (DESCRIPTION) VALUES (?)", -1, &insert, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            const std::string text = "copy " + std::to_string(copy) + " turn " + std::to_string(turn);
            sqlite3_bind_text(insert, 1, text.data(), int(text.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(insert);
            sqlite3_reset(insert);
            if (rc == SQLITE_DONE)
                rc = sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if ((rc & 0xff) != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY)
            throw std::runtime_error(sqlite3_errstr(rc));
        (rc == SQLITE_OK ? t.posts : t.refusedPosts) += 1;
        t.waits.push_back(secondsSince(start));
    }
    sqlite3_finalize(insert);
    sqlite3_close(conn);
    return t;
}

// Runs the copies and prints the line of the run.
bool runCopies(const QString& program, const QString& file, const Settings& s, bool raw, const char* label)
{
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < s.copies; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, {QStringLiteral("--child"), file, QString::number(i), QString::number(s.seconds),
                           QString::number(s.timeoutMs), raw ? QStringLiteral("raw") : QStringLiteral("components")});
        copies.push_back(std::move(p));
    }
    int posts = 0, fewest = -1, refused = 0, starts = 0, refusedStarts = 0;
    double worst = 0, worstStart = 0;
    std::vector<double> medians;
    bool ok = true;
    for (auto& p : copies) {
        if (!p->waitForFinished((s.seconds + 120) * 1000) || p->exitCode() != 0) {
            std::fprintf(stderr, "kv_bench_writers: a copy failed\n");
            ok = false;
            continue;
        }
        const QStringList f = QString::fromUtf8(p->readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
        if (f.size() != 7) {
            ok = false;
            continue;
        }
        posts += f[0].toInt();
        fewest = fewest < 0 ? f[0].toInt() : std::min(fewest, f[0].toInt());
        refused += f[1].toInt();
        starts += f[2].toInt();
        refusedStarts += f[3].toInt();
        worst = std::max(worst, f[4].toDouble());
        medians.push_back(f[5].toDouble());
        worstStart = std::max(worstStart, f[6].trimmed().toDouble());
    }
    char a[32], b[32], c[32];
    std::printf("%-34s posts %d (fewest by one copy %d), worst wait %s, median %s; starts %d, worst %s; refused %d "
                "posts, %d starts\n",
                label, posts, fewest, formatDuration(worst, a, sizeof a), formatDuration(median(medians), b, sizeof b), starts,
                formatDuration(worstStart, c, sizeof c), refused, refusedStarts);
    std::fflush(stdout);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();

    if (args.size() == 7 && args[1] == QLatin1String("--child")) {
        Settings s;
        s.seconds = args[4].toInt();
        s.timeoutMs = args[5].toInt();
        try {
            printTally(args[6] == QLatin1String("raw") ? postRaw(args[2], s, args[3].toInt())
                                                       : postThroughComponents(args[2], s, args[3].toInt()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kv_bench_writers copy %s: %s\n", qPrintable(args[3]), e.what());
            return 1;
        }
        return 0;
    }

    Settings s;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--copies") && hasValue)
            s.copies = std::max(1, args[++i].toInt());
        else if (a == QLatin1String("--seconds") && hasValue)
            s.seconds = std::max(1, args[++i].toInt());
        else if (a == QLatin1String("--timeout") && hasValue)
            s.timeoutMs = std::max(1, args[++i].toInt());
        else if (a == QLatin1String("--raw-too"))
            s.rawToo = true;
        else {
            std::fprintf(stderr, "usage: kv_bench_writers [--copies N] [--seconds S] [--timeout MS] [--raw-too]\n");
            return 2;
        }
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Kestrovane43.abs"));
    const QString error = schema::makeDatabaseFile(file, false);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "kv_bench_writers: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("kv_bench_writers: %d copies posting for %d s each, busy time-out %d ms\n", s.copies, s.seconds,
                s.timeoutMs);
    bool ok = runCopies(app.applicationFilePath(), file, s, false, "queued writers (the program)");
    if (s.rawToo)
        ok = runCopies(app.applicationFilePath(), file, s, true, "raw SQLite, busy time-out alone") && ok;
    return ok ? 0 : 1;
}
