// kv_bench_shell: the main window's search bars and views on a shop database of twenty busy
// years, against the raw SQLite work they need.
//
//   kv_bench_shell [--cache DIR] [--scale F] [--repeat N] [--keys K]
//
// Prints, each as the median of N runs and as a ratio measured in the same run:
//   1. the customer bar's name search (Enter on a typed prefix, 25,000 customers), with the
//      vehicle and service grids following and painted, against the raw queries reading the
//      same rows;
//   2. the customer bar's plate search (Enter on a typed plate prefix, 40,000 vehicles);
//   3. each of the four view switches, painted, against the raw queries that fill its grids.
// The main window runs on a private copy of the shop file (its first show writes the day's
// backup row), on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "RawSqlite.h"
#include "ShopGenerator.h"

#include "data/DataModule1.h"
#include "data/Schema.h"
#include "platform/db/Dataset.h"
#include "platform/db/Sqlite.h"
#include "platform/os/Display.h"
#include "platform/os/Paths.h"
#include "platform/os/Program.h"
#include "platform/os/Shortcuts.h"
#include "platform/ui/Dialogs.h"
#include "shell/ChildSearch1.h"
#include "shell/UnitMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

using namespace bench;

namespace {

struct Options : BenchOptions {
    int keys = 100;
};

Options commandLine(const QStringList& args)
{
    Options o;
    parseOptions(args, "kv_bench_shell", o, {{"--keys", "K", "searches per run of each search figure", &o.keys}},
                 /*takesRegenerate=*/false);
    return o;
}

// Message boxes and modal windows never block the benchmark: they are printed and counted.
class ShellResponder : public ui::Responder {
public:
    ui::Answer respond(const ui::Request& request) override
    {
        std::fprintf(stderr, "kv_bench_shell: %s: %s\n", request.kind == ui::Kind::Modal ? "window" : "message",
                     qPrintable(request.kind == ui::Kind::Modal ? request.windowName : request.text));
        ++messages;
        ui::Answer a;
        a.button = request.kind == ui::Kind::Modal ? 0 : int(ui::No);
        return a;
    }
    int messages = 0;
};

// ---- raw SQLite, as a hand-written program would read the same rows ---------------------

class RawQuery : public RawStatement {
public:
    using RawStatement::RawStatement;

    // Reads every value of the row, as a grid that shows it would.
    void consume(unsigned long long& sink) const
    {
        sqlite3_stmt* const row = st();
        const int n = sqlite3_column_count(row);
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(row, c)) {
            case SQLITE_INTEGER: sink += (unsigned long long)sqlite3_column_int64(row, c); break;
            case SQLITE_FLOAT: sink += (unsigned long long)(sqlite3_column_double(row, c) * 100); break;
            case SQLITE_TEXT: sink += (unsigned long long)sqlite3_column_bytes(row, c); break;
            default: break;
            }
        }
    }
    // Reads every row with the key bound as the first parameter; the rowid of the first row
    // (0 when none) and, through onFirst, what the caller needs of it.
    template <typename Key>
    long long readAll(const Key& key, unsigned long long& sink, const std::function<void()>& onFirst = {})
    {
        bind(1, key);
        long long first = 0;
        while (step()) {
            consume(sink);
            if (!first) {
                first = integer(0);
                if (onFirst)
                    onFirst();
            }
        }
        reset();
        return first;
    }
};

QString columns(const char* table)
{
    QStringList out{QStringLiteral("rowid")};
    for (const auto& f : schema::table(QString::fromLatin1(table)).fields)
        out << db::quoteName(f.name);
    return out.join(QStringLiteral(", "));
}

// The rows a grid shows and reads at once.
constexpr int kShownRows = 64;
// Past every text that begins with a prefix, for an index range.
const std::string kPastPrefix = "\xF4\x8F\xBF\xBF";

// The details the customers view shows for a customer: its vehicles, the first one's orders.
struct RawDetails {
    explicit RawDetails(sqlite3* db)
        : vehicles(db, QStringLiteral("SELECT %1 FROM \"Vehicles\" WHERE \"COD_CUST\" = ?1 ORDER BY rowid LIMIT %2")
                           .arg(columns("Vehicles")).arg(kShownRows)),
          services(db, QStringLiteral("SELECT %1 FROM \"Services\" WHERE \"VEHICLE_VIN\" = ?1 COLLATE NOCASE "
                                      "AND \"VEHICLE_VIN\" = ?1 ORDER BY rowid LIMIT %2")
                           .arg(columns("Services")).arg(kShownRows))
    {
    }
    void read(long long customer, unsigned long long& sink)
    {
        std::string vin;
        if (vehicles.readAll(customer, sink, [&] { vin = vehicles.text(2); }))
            services.readAll(vin, sink);
    }
    RawQuery vehicles, services;
};

// Prefixes of customer names or plates spread over the table, as the bar types them (in
// capitals), of 1 to maxLength characters.
std::vector<std::string> samplePrefixes(sqlite3* db, const char* sql, int count, int minLength, int maxLength)
{
    RawQuery q(db, QString::fromLatin1(sql));
    std::vector<std::string> all;
    while (q.step())
        all.push_back(q.text(0));
    q.reset();
    std::vector<std::string> out;
    if (all.empty())
        return out;
    unsigned state = 4242;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        const std::string& s = all[size_t(i) * all.size() / size_t(count)];
        const int span = maxLength - minLength + 1;
        std::string p = s.substr(0, std::min(s.size(), size_t(minLength + int((state >> 16) % unsigned(span)))));
        for (char& ch : p)
            ch = char(std::toupper((unsigned char)ch));
        out.push_back(p);
    }
    return out;
}

void settle() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

} // namespace

int main(int argc, char** argv)
{
    useOffscreenUnlessSet();
    QApplication app(argc, argv);
    const Options opt = commandLine(app.arguments());
    ShellResponder responder;
    ui::setResponder(&responder);

    try {
        const ShopFile shop = prepareShop("kv_bench_shell", opt, "  ");

        // A program folder of this run, with a copy of the shop file: the first show writes
        // the day's backup row.
        QTemporaryDir work(opt.cache + QStringLiteral("/shell-XXXXXX"));
        if (!work.isValid())
            throw std::runtime_error("cannot make a folder under " + opt.cache.toStdString());
        const QString folder = work.path() + QLatin1Char('/');
        const QString fileName = folder + QStringLiteral("Kestrovane43.abs");
        const double copySeconds = timed([&] {
            if (!QFile::copy(shop.fileName, fileName))
                throw std::runtime_error("cannot copy the shop file");
        });
        std::printf("copied %s (%.0f MB) in %.1f s\nmedian of %d runs each\n\n", qPrintable(shop.fileName),
                    double(QFile(fileName).size()) / 1e6, copySeconds, opt.repeat);
        std::fflush(stdout);

        // The program as the start-up makes it, without touching the display, the desktop or
        // the user's settings.
        os::setProgramFileOverride(folder + QStringLiteral("bench-program"));
        os::setWindowsFolder(folder + QStringLiteral("windows"));
        os::setShellFolders(folder + QStringLiteral("Desktop"), folder + QStringLiteral("applications"));
        os::setDisplayChanger([](int, int) { return int(os::DisplayChangeFailed); });
        FormMain = new TFormMain;
        DataModule1 = new TDataModule1;
        if (!DataModule1->DataModuleCreate())
            throw std::runtime_error("the data module did not open the shop file");
        FormMain->resize(1280, 768);
        FormMain->show();
        settle();
        const int messagesAtStart = responder.messages;

        sqlite3* raw = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the shop file");
        struct CloseRaw {
            sqlite3* db;
            ~CloseRaw() { sqlite3_close(db); }
        } closeRaw{raw};
        unsigned long long sink = 0;
        RawDetails details(raw);

        FormMain->SpeedButton2Click();
        auto* bar = qobject_cast<TFormSearchCust*>(FormMain->activeBar());
        if (!bar)
            throw std::runtime_error("the customers view has no customer bar");
        settle();

        // ---- 1. the name search ----
        {
            const auto prefixes = samplePrefixes(
                raw, "SELECT \"CUST_NAME\" FROM \"Cust\" WHERE \"CUST_NAME\" IS NOT NULL ORDER BY rowid", opt.keys, 1, 5);
            RawQuery locate(raw, QStringLiteral("SELECT %1 FROM \"Cust\" WHERE \"CUST_NAME\" >= ?1 COLLATE NOCASE "
                                                "AND \"CUST_NAME\" < ?2 COLLATE NOCASE "
                                                "AND substr(\"CUST_NAME\", 1, length(?1)) = ?1 "
                                                "ORDER BY \"CUST_NAME\" COLLATE NOCASE, rowid LIMIT 1")
                                     .arg(columns("Cust")));
            auto rawSearch = [&](const std::string& p) -> long long {
                locate.bind(1, p);
                locate.bind(2, p + kPastPrefix);
                long long row = 0, code = 0;
                if (locate.step()) {
                    locate.consume(sink);
                    row = locate.integer(0);
                    code = locate.integer(1);
                }
                locate.reset();
                if (row)
                    details.read(code, sink);
                return row;
            };
            auto ourSearch = [&](const std::string& p) {
                bar->Edit1->setText(QString::fromStdString(p));
                QChar enter(13);
                bar->Edit1KeyPress(enter);
                settle();
            };
            // Both sides find the same customer, or the ratio means nothing.
            int found = 0;
            for (const auto& p : prefixes) {
                const long long before = DataModule1->Table25->currentRowId();
                ourSearch(p);
                const long long ours = DataModule1->Table25->currentRowId();
                const long long base = rawSearch(p);
                if ((base && ours != base) || (!base && ours != before)) {
                    std::fprintf(stderr, "kv_bench_shell: searching \"%s\": the bar is on customer %lld, the raw "
                                         "query found %lld\n", p.c_str(), ours, base);
                    return 1;
                }
                found += base != 0;
            }
            std::vector<double> ours, base;
            const double n = double(prefixes.size());
            for (int i = 0; i < opt.repeat; ++i) {
                ours.push_back(timed([&] { for (const auto& p : prefixes) ourSearch(p); }) / n);
                base.push_back(timed([&] { for (const auto& p : prefixes) rawSearch(p); }) / n);
            }
            printFigure("customer bar, name + Enter:", "bar", median(ours), "raw", median(base));
            std::printf("  (%zu prefixes of 1 to 5 characters, %d found; grids following and painted)\n",
                        prefixes.size(), found);
        }

        // ---- 2. the plate search ----
        {
            auto plates = samplePrefixes(
                raw, "SELECT \"VEHICLE_PLATE\" FROM \"Vehicles\" WHERE \"VEHICLE_PLATE\" IS NOT NULL ORDER BY rowid",
                opt.keys, 2, 4);
            // The last vehicle whose plate begins with the text, its owner, and the owner's first
            // such vehicle; then what the grids show.
            RawQuery lastVehicle(raw, QStringLiteral("SELECT \"COD_CUST\" FROM \"Vehicles\" WHERE "
                                                     "\"VEHICLE_PLATE\" >= ?1 COLLATE NOCASE AND "
                                                     "\"VEHICLE_PLATE\" < ?2 COLLATE NOCASE AND "
                                                     "substr(\"VEHICLE_PLATE\", 1, length(?1)) = ?1 "
                                                     "ORDER BY rowid DESC LIMIT 1"));
            RawQuery owner(raw, QStringLiteral("SELECT %1 FROM \"Cust\" WHERE \"COD_CUST\" = ?1").arg(columns("Cust")));
            RawQuery ownersVehicle(raw, QStringLiteral("SELECT rowid FROM \"Vehicles\" WHERE \"COD_CUST\" = ?1 AND "
                                                       "substr(\"VEHICLE_PLATE\", 1, length(?2)) = ?2 "
                                                       "ORDER BY rowid LIMIT 1"));
            auto rawSearch = [&](const std::string& p) -> std::pair<long long, long long> {
                lastVehicle.bind(1, p);
                lastVehicle.bind(2, p + kPastPrefix);
                const long long code = lastVehicle.step() ? lastVehicle.integer(0) : 0;
                lastVehicle.reset();
                if (!code)
                    return {0, 0};
                const long long cust = owner.readAll(code, sink);
                ownersVehicle.bind(1, code);
                ownersVehicle.bind(2, p);
                const long long vehicle = ownersVehicle.step() ? ownersVehicle.integer(0) : 0;
                ownersVehicle.reset();
                details.read(code, sink);
                return {cust, vehicle};
            };
            auto ourSearch = [&](const std::string& p) {
                bar->Edit2->setText(QString::fromStdString(p));
                QChar enter(13);
                bar->Edit2KeyPress(enter);
                settle();
            };
            // Plates that some vehicle begins with (a plate in small letters, typed in
            // capitals, is not found: the bar would say so).
            std::vector<std::string> found;
            for (const auto& p : plates)
                if (rawSearch(p).first)
                    found.push_back(p);
            plates.swap(found);
            if (plates.empty())
                throw std::runtime_error("no plate to search for");
            for (const auto& p : plates) {
                ourSearch(p);
                const std::pair<long long, long long> ours{DataModule1->Table25->currentRowId(),
                                                           DataModule1->Table6->currentRowId()};
                const auto base = rawSearch(p);
                if (ours != base) {
                    std::fprintf(stderr, "kv_bench_shell: plate \"%s\": the bar is on customer %lld, vehicle %lld; "
                                         "the raw queries found %lld, %lld\n", p.c_str(), ours.first, ours.second,
                                 base.first, base.second);
                    return 1;
                }
            }
            std::vector<double> ours, base;
            const double n = double(plates.size());
            for (int i = 0; i < std::max(1, opt.repeat / 3); ++i) {
                ours.push_back(timed([&] { for (const auto& p : plates) ourSearch(p); }) / n);
                base.push_back(timed([&] { for (const auto& p : plates) rawSearch(p); }) / n);
            }
            printFigure("customer bar, plate + Enter:", "bar", median(ours), "raw", median(base));
            std::printf("  (%zu plate prefixes of 2 to 4 characters; every vehicle is looked at)\n", plates.size());
        }

        // ---- 3. the view switches ----
        {
            RawQuery custCount(raw, QStringLiteral("SELECT COUNT(*) FROM \"Cust\""));
            RawQuery custPage(raw, QStringLiteral("SELECT %1 FROM \"Cust\" ORDER BY \"CUST_NAME\" COLLATE NOCASE, rowid "
                                                  "LIMIT %2").arg(columns("Cust")).arg(kShownRows));
            RawQuery startedCount(raw, QStringLiteral("SELECT COUNT(*) FROM \"Services\" WHERE \"STATUS_BILL\" = 'NEW'"));
            RawQuery startedPage(raw, QStringLiteral("SELECT %1 FROM \"Services\" WHERE \"STATUS_BILL\" = 'NEW' "
                                                     "ORDER BY rowid LIMIT %2").arg(columns("Services")).arg(kShownRows));
            RawQuery suppCount(raw, QStringLiteral("SELECT COUNT(*) FROM \"Suppliers\""));
            RawQuery suppPage(raw, QStringLiteral("SELECT %1 FROM \"Suppliers\" ORDER BY \"SUPPLIER_NAME\" COLLATE "
                                                  "NOCASE, rowid LIMIT %2").arg(columns("Suppliers")).arg(kShownRows));
            RawQuery partCount(raw, QStringLiteral("SELECT COUNT(*) FROM \"Parts\""));
            RawQuery partPage(raw, QStringLiteral("SELECT %1 FROM \"Parts\" ORDER BY \"DESCRIPTION_PART\" COLLATE "
                                                  "NOCASE, rowid LIMIT %2").arg(columns("Parts")).arg(kShownRows));
            RawQuery partFirst(raw, QStringLiteral("SELECT %1 FROM \"Parts\" ORDER BY rowid LIMIT 1").arg(columns("Parts")));
            auto page = [&](RawQuery& q) {
                long long code = 0;
                bool first = true;
                while (q.step()) {
                    q.consume(sink);
                    if (first)
                        code = q.integer(1);
                    first = false;
                }
                q.reset();
                return code;
            };
            struct View {
                const char* what;
                void (TFormMain::*open)(QObject*);
                std::function<void()> raw;
            };
            const std::vector<View> views = {
                {"view switch, customers/vehicles/services:", &TFormMain::SpeedButton2Click,
                 [&] {
                     sink += (unsigned long long)custCount.scalar();
                     details.read(page(custPage), sink);
                 }},
                {"view switch, started services:", &TFormMain::SpeedButton1Click,
                 [&] {
                     sink += (unsigned long long)startedCount.scalar();
                     page(startedPage);
                 }},
                {"view switch, suppliers:", &TFormMain::SpeedButton5Click,
                 [&] {
                     sink += (unsigned long long)suppCount.scalar();
                     page(suppPage);
                 }},
                {"view switch, parts:", &TFormMain::SpeedButton3Click,
                 [&] {
                     sink += (unsigned long long)partCount.scalar();
                     page(partPage);
                     page(partFirst);
                 }},
            };
            std::vector<std::vector<double>> ours(views.size()), base(views.size());
            for (int i = 0; i < opt.repeat + 1; ++i) {
                for (size_t v = 0; v < views.size(); ++v) {
                    // From another view each time, as the user switches.
                    const double s = timed([&] {
                        (FormMain->*views[v].open)(nullptr);
                        settle();
                    });
                    const double r = timed(views[v].raw);
                    if (i > 0) { // the first round warms up
                        ours[v].push_back(s);
                        base[v].push_back(r);
                    }
                }
            }
            for (size_t v = 0; v < views.size(); ++v)
                printFigure(views[v].what, "window", median(ours[v]), "raw", median(base[v]));
            std::printf("  (the view's panels, grids and search bar built and painted, against the count and the "
                        "first %d rows of each grid it shows)\n", kShownRows);
        }

        std::printf("(checksum %llu)\n", sink);
        const bool quiet = responder.messages == messagesAtStart;
        delete FormMain;
        delete DataModule1;
        if (!quiet) {
            std::fprintf(stderr, "kv_bench_shell: a message box or window appeared during the figures\n");
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kv_bench_shell: %s\n", e.what());
        return 1;
    }
}
