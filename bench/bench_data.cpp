// kv_bench_data: the data module on a shop database of twenty busy years, against raw SQLite.
//
//   kv_bench_data [--cache DIR] [--scale F] [--repeat N] [--moves M] [--prefixes P] [--regenerate]
//
// Prints, each as the median of N runs and as a ratio measured in the same run:
//   1. opening the data module on the shop file against opening it on an empty file;
//   2. one move of the customer cursor (vehicles, orders, groups and lines following) against
//      the raw SQLite queries that fetch the same rows;
//   3. a case-sensitive prefix locate on customer names against the raw indexed query.
// Then where the time goes: the slowest datasets to open and the statements that cost most,
// with their query plans.

#include "BenchMain.h"
#include "BenchTiming.h"
#include "RawSqlite.h"
#include "ShopGenerator.h"

#include "data/BackupCheck.h"
#include "data/DataModule1.h"
#include "data/Schema.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QDate>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

using namespace bench;

namespace {

struct Options : BenchOptions {
    int moves = 1000;
    int prefixes = 400;
};

// ---- raw SQLite, as a hand-written program would read the same rows ---------------------

using RawQuery = RawStatement;

// "rowid, every stored field" of a table of the schema, optionally with a table alias.
QString columns(const char* table, const QString& alias = {})
{
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    QStringList out{prefix + QStringLiteral("rowid")};
    for (const auto& f : schema::table(QString::fromLatin1(table)).fields)
        out << prefix + db::quoteName(f.name);
    return out.join(QStringLiteral(", "));
}

// The rows a grid shows at once: each detail query of the raw side reads this many, as the
// datasets read one batch when their master moves.
constexpr int kShownRows = 64;

// The current rows of the customer chain, as rowids (0 where the level is empty).
struct ChainRows {
    long long cust = 0, vehicle = 0, service = 0, group = 0, partLine = 0, laborLine = 0;
    bool operator==(const ChainRows&) const = default;
};

// The customer cursor by hand: customers by name; for the current one, its vehicles; for the
// first vehicle, its orders; for the first order, its groups with their names; for the first
// group, its part and labor lines. Like the datasets, it ends every read when its statement
// is done: customers are read 64 at a time from the last one read, never by a statement kept
// open between moves (that would hold the file's read lock and keep every other copy of the
// program from writing).
class RawChain {
public:
    explicit RawChain(sqlite3* db)
        : firstCustomers(db, QStringLiteral("SELECT %1 FROM \"Cust\" ORDER BY \"CUST_NAME\" COLLATE NOCASE, rowid "
                                            "LIMIT %2").arg(columns("Cust")).arg(kShownRows)),
          customers(db, QStringLiteral("SELECT %1 FROM \"Cust\" WHERE \"CUST_NAME\" COLLATE NOCASE >= ?1 AND "
                                       "(\"CUST_NAME\" COLLATE NOCASE, rowid) > (?1, ?2) "
                                       "ORDER BY \"CUST_NAME\" COLLATE NOCASE, rowid LIMIT %3")
                            .arg(columns("Cust")).arg(kShownRows)),
          vehicles(db, QStringLiteral("SELECT %1 FROM \"Vehicles\" WHERE \"COD_CUST\" = ?1 ORDER BY rowid LIMIT %2")
                           .arg(columns("Vehicles")).arg(kShownRows)),
          services(db, QStringLiteral("SELECT %1 FROM \"Services\" WHERE \"VEHICLE_VIN\" = ?1 COLLATE NOCASE "
                                      "AND \"VEHICLE_VIN\" = ?1 ORDER BY rowid LIMIT %2")
                           .arg(columns("Services")).arg(kShownRows)),
          groups(db, QStringLiteral("SELECT %1, g.\"GROUP_NAME\" FROM \"Service_Group\" sg LEFT JOIN \"Group\" g "
                                    "ON g.\"COD_GROUP\" = sg.\"COD_GROUP\" WHERE sg.\"COD_SERVICE\" = ?1 "
                                    "ORDER BY sg.rowid LIMIT %2")
                         .arg(columns("Service_Group", QStringLiteral("sg"))).arg(kShownRows)),
          partLines(db, QStringLiteral("SELECT %1 FROM \"Parts_By_Group\" WHERE \"COD_GROUP\" = ?1 ORDER BY rowid LIMIT %2")
                            .arg(columns("Parts_By_Group")).arg(kShownRows)),
          laborLines(db, QStringLiteral("SELECT %1 FROM \"Labor_By_Group\" WHERE \"COD_GROUP\" = ?1 ORDER BY rowid LIMIT %2")
                             .arg(columns("Labor_By_Group")).arg(kShownRows))
    {
    }

    std::vector<const RawQuery*> queries() const
    {
        return {&firstCustomers, &customers, &vehicles, &services, &groups, &partLines, &laborLines};
    }

    void first()
    {
        batch.clear();
        readCustomers(firstCustomers);
        next();
    }

    // Moves to the next customer and reads the rows that follow it; false past the last.
    bool next()
    {
        rows = {};
        if (batch.empty() && !lastName.empty()) {
            customers.bind(1, lastName);
            customers.bind(2, lastRowid);
            readCustomers(customers);
        }
        if (batch.empty())
            return false;
        rows.cust = batch.front().first;
        const long long cust = batch.front().second; // COD_CUST
        batch.pop_front();

        std::string vin;
        readAll(vehicles, cust, rows.vehicle, [&] { vin = vehicles.text(2); }); // VEHICLE_VIN
        if (rows.vehicle == 0)
            return true;
        long long service = 0;
        readAll(services, vin, rows.service, [&] { service = services.integer(1); }); // COD_SERVICE
        if (rows.service == 0)
            return true;
        long long group = 0;
        readAll(groups, service, rows.group, [&] { group = groups.integer(3); }); // COD_GROUP
        if (rows.group == 0)
            return true;
        readAll(partLines, group, rows.partLine, [] {});
        readAll(laborLines, group, rows.laborLine, [] {});
        return true;
    }

    ChainRows rows;
    unsigned long long sink = 0;

private:
    // The next customers, each read whole; the last one's name and rowid start the next batch.
    void readCustomers(RawQuery& q)
    {
        lastName.clear();
        while (q.step()) {
            q.consume(sink);
            batch.emplace_back(q.integer(0), q.integer(1));
            lastName = q.text(2);
            lastRowid = q.integer(0);
        }
        q.reset();
    }

    template <typename Key, typename OnFirst>
    void readAll(RawQuery& q, const Key& key, long long& firstRowid, OnFirst onFirst)
    {
        q.bind(1, key);
        bool first = true;
        while (q.step()) {
            q.consume(sink);
            if (first) {
                firstRowid = q.integer(0);
                onFirst();
                first = false;
            }
        }
        q.reset();
    }

    RawQuery firstCustomers, customers, vehicles, services, groups, partLines, laborLines;
    std::deque<std::pair<long long, long long>> batch; // rowid, COD_CUST
    std::string lastName;
    long long lastRowid = 0;
};

ChainRows moduleChain(TDataModule1& dm)
{
    ChainRows r;
    r.cust = dm.Table25->currentRowId();
    r.vehicle = dm.Table6->currentRowId();
    r.service = dm.Table15->currentRowId();
    r.group = dm.Table16->currentRowId();
    r.partLine = dm.Table19->currentRowId();
    r.laborLine = dm.Table18->currentRowId();
    return r;
}

QString describe(const ChainRows& r)
{
    return QStringLiteral("customer %1, vehicle %2, order %3, group %4, part line %5, labor line %6")
        .arg(r.cust).arg(r.vehicle).arg(r.service).arg(r.group).arg(r.partLine).arg(r.laborLine);
}

// ---- where the time goes: every statement the data module runs, with its time ------------

struct StatementCost {
    double seconds = 0;
    long long runs = 0;
};
// Times each statement with our own clock, from its first step to its reset (SQLite's own
// profile times are in whole milliseconds).
struct Profile {
    std::map<std::string, StatementCost> costs;
    std::map<sqlite3_stmt*, Clock::time_point> started;
};

int profileCallback(unsigned type, void* context, void* p, void*)
{
    auto* profile = static_cast<Profile*>(context);
    auto* st = static_cast<sqlite3_stmt*>(p);
    if (type == SQLITE_TRACE_STMT) {
        profile->started.emplace(st, Clock::now());
        return 0;
    }
    if (type != SQLITE_TRACE_PROFILE)
        return 0;
    const auto it = profile->started.find(st);
    if (it == profile->started.end())
        return 0;
    const char* sql = sqlite3_sql(st);
    auto& c = profile->costs[sql ? sql : "?"];
    c.seconds += secondsSince(it->second);
    ++c.runs;
    profile->started.erase(it);
    return 0;
}

void startProfile(TDataModule1& dm, Profile& profile)
{
    sqlite3_trace_v2(dm.ABSDatabase->connection().handle(), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE,
                     profileCallback, &profile);
}

void stopProfile(TDataModule1& dm)
{
    sqlite3_trace_v2(dm.ABSDatabase->connection().handle(), 0, nullptr, nullptr);
}

QStringList queryPlan(sqlite3* db, const std::string& sql)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    const std::string text = "EXPLAIN QUERY PLAN " + sql;
    if (sqlite3_prepare_v2(db, text.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        out << QStringLiteral("(no plan: %1)").arg(QString::fromUtf8(sqlite3_errmsg(db)));
        return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return out;
}

void printCosts(const char* title, const Profile& profile, sqlite3* planDb, int top)
{
    std::vector<std::pair<std::string, StatementCost>> sorted(profile.costs.begin(), profile.costs.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.second.seconds > b.second.seconds; });
    double total = 0;
    for (const auto& s : sorted)
        total += s.second.seconds;
    char buf[32];
    std::printf("  %s: %s in %zu statements\n", title, formatDuration(total, buf, sizeof buf), sorted.size());
    for (int i = 0; i < top && i < int(sorted.size()); ++i) {
        const auto& [sql, c] = sorted[size_t(i)];
        std::printf("    %s in %lld runs: %s\n", formatDuration(c.seconds, buf, sizeof buf), c.runs, sql.c_str());
        for (const QString& line : queryPlan(planDb, sql))
            std::printf("      plan: %s\n", qPrintable(line));
    }
}

// ---- the data module -----------------------------------------------------------------------

// Creates the data module and runs its creation handler on the file of that program folder.
std::unique_ptr<TDataModule1> openModule(const QString& folder)
{
    os::setProgramFolder(folder);
    auto dm = std::make_unique<TDataModule1>();
    DataModule1 = dm.get();
    if (!dm->DataModuleCreate())
        throw std::runtime_error("the data module did not open " + folder.toStdString());
    return dm;
}

// What the main window's first show reads once the data module is open (the company row, the
// customers, the daily backup check on a file with customers), and the current rows of the
// customer, vehicle and order grids that the window then shows.
void firstShowReads(TDataModule1& dm)
{
    unsigned long long sink = 0;
    sink += dm.Table8->isEmpty();
    sink += dm.Table25->isEmpty();
    sink += dm.Table8->fieldByName(QStringLiteral("COMPANY_NAME"))->asString().size();
    if (!dm.Table25->isEmpty())
        sink += BackupRowForToday(*dm.Table22, QDate::currentDate());
    for (db::Dataset* ds : {dm.Table25, dm.Table6, dm.Table15})
        sink += ds->currentRowId();
    static volatile unsigned long long keep;
    keep = sink;
    (void)keep;
}

// The program's start on the file of that program folder: the data module's creation, then the
// first show's reads.
double timeOpen(const QString& folder)
{
    std::unique_ptr<TDataModule1> dm;
    const double s = timed([&] {
        dm = openModule(folder);
        firstShowReads(*dm);
    });
    dm.reset();
    return s;
}

// The creation handler's steps one by one, timing each dataset's open.
std::map<QString, double> timeDatasetOpens(const ShopFile& file, Profile* profile)
{
    os::setProgramFolder(file.folder);
    TDataModule1 dm;
    DataModule1 = &dm;
    dm.ABSDatabase->setFileName(file.fileName);
    dm.ABSDatabase->open();
    if (profile)
        startProfile(dm, *profile);
    std::map<QString, double> out;
    for (const QString& name : TDataModule1::openingOrder())
        out[name] = timed([&] { dm.dataSet(name)->open(); });
    out[QStringLiteral("(first show's reads)")] = timed([&] { firstShowReads(dm); });
    if (profile)
        stopProfile(dm);
    return out;
}

std::vector<std::string> samplePrefixes(sqlite3* db, int count)
{
    RawQuery names(db, QStringLiteral("SELECT \"CUST_NAME\" FROM \"Cust\" WHERE \"CUST_NAME\" IS NOT NULL ORDER BY rowid"));
    std::vector<std::string> out = spreadPrefixes(names.texts(), count, 12345, 1, 5);
    // One in ten in small letters: found without regard to case only, so the case-sensitive
    // locate must look through the whole range and find nothing.
    for (size_t i = 9; i < out.size(); i += 10)
        for (char& ch : out[i])
            ch = char(std::tolower((unsigned char)ch));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    Options opt;
    PrintingResponder responder("kv_bench_data");
    ui::setResponder(&responder);

    return benchMain(argc, argv, {"kv_bench_data"}, opt,
                     {{"--moves", "M", "customer cursor moves per run", &opt.moves},
                      {"--prefixes", "P", "prefix locates per run", &opt.prefixes}},
                     [&](const ShopFile& shop) {
        // ---- the files ----
        const ShopFile empty = emptyDatabase(opt.cache);
        struct RemoveAtEnd {
            const ShopFile& file;
            ~RemoveAtEnd() { removeProgramFolder(file); }
        } removeEmpty{empty};
        if (shop.generated)
            std::printf("generated %s in %.1f s\n", qPrintable(shop.fileName), shop.seconds);
        else
            std::printf("using the cached %s\n", qPrintable(shop.fileName));
        std::printf("file size %.0f MB;", double(QFile(shop.fileName).size()) / 1e6);
        for (const auto& [table, rows] : tableRowCounts(shop.fileName))
            std::printf(" %s %lld", qPrintable(table), rows);
        std::printf("\nmedian of %d runs each\n\n", opt.repeat);
        std::fflush(stdout);

        RawDb raw(shop.fileName);

        // ---- 1. opening the data module ----
        {
            timeOpen(empty.folder); // warm-up, both files
            timeOpen(shop.folder);
            std::vector<double> onShop, onEmpty;
            for (int i = 0; i < opt.repeat; ++i) {
                onEmpty.push_back(timeOpen(empty.folder));
                onShop.push_back(timeOpen(shop.folder));
            }
            printRuns("open the data module and first show (shop vs empty):", "shop", onShop, "empty", onEmpty);
        }

        // ---- 2. moving the customer cursor ----
        auto dm = openModule(shop.folder);
        RawChain chain(raw.handle());
        {
            // Both sides must read the same rows, or the ratio means nothing.
            const int check = std::min(opt.moves, 300);
            dm->Table25->first();
            chain.first();
            for (int i = 0; i < check; ++i) {
                const ChainRows ours = moduleChain(*dm);
                if (!(ours == chain.rows)) {
                    std::fprintf(stderr, "kv_bench_data: after %d moves the data module shows\n  %s\nbut the raw "
                                         "queries read\n  %s\n", i, qPrintable(describe(ours)),
                                 qPrintable(describe(chain.rows)));
                    return 1;
                }
                dm->Table25->next();
                chain.next();
            }

            std::vector<double> ours, base;
            int moves = 0;
            unsigned long long shown = 0;
            // Each move is followed by reading the current row of every level, as the controls
            // showing them do: details are read only when someone looks at them.
            auto walkModule = [&] {
                dm->Table25->first();
                moves = 0;
                const double s = timed([&] {
                    for (int i = 0; i < opt.moves && !dm->Table25->eof(); ++i) {
                        dm->Table25->next();
                        shown += moduleChain(*dm).partLine;
                        ++moves;
                    }
                });
                return s / std::max(1, moves);
            };
            auto walkRaw = [&] {
                chain.first();
                int n = 0;
                const double s = timed([&] {
                    for (int i = 0; i < opt.moves && chain.next(); ++i)
                        ++n;
                });
                return s / std::max(1, n);
            };
            walkModule(); // warm-up
            walkRaw();
            for (int i = 0; i < opt.repeat; ++i) {
                ours.push_back(walkModule());
                base.push_back(walkRaw());
            }
            printRuns("move the customer cursor, details following:", "module", ours, "raw", base);
        }

        // ---- 3. prefix locate on customer names ----
        const std::vector<std::string> prefixes = samplePrefixes(raw.handle(), opt.prefixes);
        db::Dataset* names = dm->Table43; // customers by name, with no details following
        {
            // The raw side as a careful hand writes it: one search of the exact names (the
            // file's own index of them) tells whether any name begins with the prefix as
            // typed; only then the walk of the names in their case-blind order finds the first.
            RawQuery exists(raw.handle(), QStringLiteral("SELECT 1 FROM \"Cust\" WHERE \"CUST_NAME\" >= ?1 "
                                                         "AND \"CUST_NAME\" < ?2 LIMIT 1"));
            RawQuery query(raw.handle(),
                           QStringLiteral("SELECT %1 FROM \"Cust\" WHERE \"CUST_NAME\" >= ?1 COLLATE NOCASE "
                                          "AND \"CUST_NAME\" < ?2 COLLATE NOCASE "
                                          "AND substr(\"CUST_NAME\", 1, length(?1)) = ?1 "
                                          "ORDER BY \"CUST_NAME\" COLLATE NOCASE, rowid LIMIT 1")
                               .arg(columns("Cust")));
            unsigned long long sink = 0;
            auto rawLocate = [&](const std::string& p) -> long long {
                const std::string past = p + "\xF4\x8F\xBF\xBF"; // past every text that starts with p
                exists.bind(1, p);
                exists.bind(2, past);
                const bool any = exists.step();
                exists.reset();
                if (!any)
                    return 0;
                query.bind(1, p);
                query.bind(2, past);
                long long found = 0;
                if (query.step()) {
                    query.consume(sink);
                    found = query.integer(0);
                }
                query.reset();
                return found;
            };
            auto ourLocate = [&](const std::string& p) -> long long {
                return names->locate(QStringLiteral("CUST_NAME"), QString::fromStdString(p), db::PartialKey)
                    ? names->currentRowId() : 0;
            };
            int found = 0;
            std::vector<std::string> misses;
            for (const auto& p : prefixes) {
                const long long a = ourLocate(p), b = rawLocate(p);
                if (a != b) {
                    std::fprintf(stderr, "kv_bench_data: locating \"%s\": the data module found row %lld, the raw "
                                         "query row %lld\n", p.c_str(), a, b);
                    return 1;
                }
                found += a != 0;
                if (a == 0)
                    misses.push_back(p);
            }
            std::vector<double> ours, base, oursMiss, baseMiss;
            for (int i = 0; i < opt.repeat; ++i) {
                ours.push_back(timedPerKey(prefixes, ourLocate));
                base.push_back(timedPerKey(prefixes, rawLocate));
                oursMiss.push_back(timedPerKey(misses, ourLocate));
                baseMiss.push_back(timedPerKey(misses, rawLocate));
            }
            printRuns("prefix locate on customer names:", "module", ours, "raw", base);
            std::printf("  (%zu prefixes of 1 to 5 characters, %d found)\n", prefixes.size(), found);
            printRuns("  of which the misses (small letters):", "module", oursMiss, "raw", baseMiss);
            std::printf("  the exact test: %s\n", queryPlan(raw.handle(), exists.sql().toStdString()).join(" / ").toUtf8().constData());
        }

        // ---- where the time goes ----
        std::printf("\nwhere the time goes\n");
        {
            std::map<QString, std::vector<double>> perDataset;
            Profile profile;
            for (int i = 0; i < std::max(3, opt.repeat / 3); ++i)
                for (const auto& [name, s] : timeDatasetOpens(shop, i == 0 ? &profile : nullptr))
                    perDataset[name].push_back(s);
            std::vector<std::pair<double, QString>> slowest;
            for (const auto& [name, v] : perDataset)
                slowest.emplace_back(median(v), name);
            std::sort(slowest.rbegin(), slowest.rend());
            char buf[32];
            std::printf("  slowest datasets to open (and the first show's reads) on the shop file:");
            for (size_t i = 0; i < 5 && i < slowest.size(); ++i)
                std::printf("%s %s %s", i ? "," : "", qPrintable(slowest[i].second),
                            formatDuration(slowest[i].first, buf, sizeof buf));
            std::printf("\n");
            printCosts("statements of one open on the shop file", profile, raw.handle(), 3);
        }
        {
            Profile profile;
            dm->Table25->first();
            startProfile(*dm, profile);
            for (int i = 0; i < opt.moves && !dm->Table25->eof(); ++i) {
                dm->Table25->next();
                moduleChain(*dm);
            }
            stopProfile(*dm);
            printCosts("statements of one cursor walk", profile, raw.handle(), 6);
            for (const RawQuery* q : chain.queries())
                for (const QString& line : queryPlan(raw.handle(), q->sql().toStdString()))
                    std::printf("  raw plan: %s\n", qPrintable(line));
        }
        {
            Profile profile;
            startProfile(*dm, profile);
            for (const auto& p : prefixes)
                names->locate(QStringLiteral("CUST_NAME"), QString::fromStdString(p), db::PartialKey);
            stopProfile(*dm);
            printCosts("statements of one pass of prefix locates", profile, raw.handle(), 2);
        }
        {
            // Not one of the figures, but the same layer: the service-order totals re-read the
            // lines of one order through Table27 and Table28, filtered on its number.
            std::vector<long long> orders;
            {
                RawQuery q(raw.handle(), QStringLiteral("SELECT \"COD_SERVICE\" FROM \"Services\" ORDER BY rowid"));
                std::vector<long long> all;
                while (q.step())
                    all.push_back(q.integer(0));
                q.reset();
                for (size_t i = 1; i <= 5 && !all.empty(); ++i)
                    orders.push_back(all[i * (all.size() - 1) / 5]);
            }
            int lines = 0;
            auto totalsWalk = [&](long long order) {
                for (db::Dataset* ds : {dm->Table27, dm->Table28}) {
                    ds->close();
                    ds->setFiltered(false);
                    ds->setFilter(QStringLiteral("COD_SERVICE = %1").arg(order, 6, 10, QLatin1Char('0')));
                    ds->setFiltered(true);
                    ds->open();
                    for (ds->first(); !ds->eof(); ds->next())
                        ++lines;
                }
            };
            Profile profile;
            startProfile(*dm, profile);
            std::vector<double> times;
            for (long long order : orders)
                times.push_back(timed([&] { totalsWalk(order); }));
            stopProfile(*dm);
            char buf[32];
            std::printf("  service-order totals, the lines of one order through Table27 and Table28: %s per order "
                        "(%d lines in %zu orders)\n",
                        formatDuration(median(times), buf, sizeof buf), lines, orders.size());
            printCosts("statements of those totals", profile, raw.handle(), 2);
        }
        dm.reset();
        return responder.messages ? 1 : 0;
    });
}
