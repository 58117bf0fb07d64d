// kv_bench_shell: the main window's search bars and views on a shop database of twenty busy
// years, against the raw SQLite work they need.
//
//   kv_bench_shell [--cache DIR] [--scale F] [--repeat N] [--keys K]
//
// Prints, each as the median of N runs and as a ratio measured in the same run:
//   1. the customer bar's name search (Enter on a typed prefix, 25,000 customers), with the
//      vehicle and service grids following and painted;
//   2. the customer bar's plate search (Enter on a typed plate prefix, 40,000 vehicles);
//   3. each of the four view switches, painted;
//   4. the customer grid's thumb dragged to places over the bar and let go;
// each against its painted baseline: the raw SQLite queries that read the rows the grids show
// (as many as fit in them), those rows painted in plain table views of the grids' sizes and
// columns. A view switch's baseline shows a plain copy of the whole view (its title, the
// panels' captions and the search bar's controls in their places, plain grids in the grids'
// places), made once per view; its plain grids show the grids' own texts (dates, codes,
// amounts and yes-no values formatted; the parts' supplier names joined by the supplier's
// key), and the run fails when they differ from the grids'. The main window runs at its designed size,
// 1280 x 768, on a private copy of the shop file (its first show writes the day's backup
// row), on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "BenchMain.h"
#include "BenchTiming.h"
#include "PlainGrids.h"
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
#include "platform/widgets/DBGrid.h"
#include "shell/ChildSearch1.h"
#include "shell/UnitMain.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringList>

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

using namespace bench;

namespace {

struct Options : BenchOptions {
    int keys = 100;
};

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

// The rowid and every column of the table, each with the table's alias before it when given.
QString columns(const char* table, const char* alias = nullptr)
{
    const QString before = alias ? QString::fromLatin1(alias) + QLatin1Char('.') : QString();
    QStringList out{before + QStringLiteral("rowid")};
    for (const auto& f : schema::table(QString::fromLatin1(table)).fields)
        out << before + db::quoteName(f.name);
    return out.join(QStringLiteral(", "));
}

// The plan of a statement, its steps joined by " / ".
std::string planOf(sqlite3* db, const QString& sql)
{
    RawQuery plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    std::string line;
    for (bool first = true; plan.step(); first = false)
        line += (first ? "" : " / ") + plan.text(3);
    return line;
}

// Past every text that begins with a prefix, for an index range.
const std::string kPastPrefix = "\xF4\x8F\xBF\xBF";

// The details the customers view shows for a customer: its vehicles, and one vehicle's
// orders (the first one's, unless a VIN is given).
struct RawDetails {
    explicit RawDetails(sqlite3* db)
        : vehicles(db, QStringLiteral("SELECT %1 FROM \"Vehicles\" WHERE \"COD_CUST\" = ?1 ORDER BY rowid LIMIT ?2")
                           .arg(columns("Vehicles"))),
          services(db, QStringLiteral("SELECT %1 FROM \"Services\" WHERE \"VEHICLE_VIN\" = ?1 COLLATE NOCASE "
                                      "AND \"VEHICLE_VIN\" = ?1 ORDER BY rowid LIMIT ?2")
                           .arg(columns("Services")))
    {
    }
    void read(long long customer, PlainGrid& vehicleGrid, PlainGrid& serviceGrid, const std::string& vin = {})
    {
        std::string first;
        vehicles.bind(1, customer);
        vehicleGrid.fill(vehicles, 2, [&] { first = vehicles.text(2); });
        services.bind(1, vin.empty() ? first : vin);
        serviceGrid.fill(services, 2);
    }
    RawQuery vehicles, services;
};

// Prefixes of customer names or plates spread over the table, as the bar types them (in
// capitals), of 1 to maxLength characters.
std::vector<std::string> samplePrefixes(sqlite3* db, const char* sql, int count, int minLength, int maxLength)
{
    RawQuery q(db, QString::fromLatin1(sql));
    std::vector<std::string> out = spreadPrefixes(q.texts(), count, 4242, minLength, maxLength);
    for (std::string& p : out)
        for (char& ch : p)
            ch = char(std::toupper((unsigned char)ch));
    return out;
}

// Runs both sides in turns, repeat times, each side doing every key once a run; prints the
// medians per key.
template <typename Keys, typename Ours, typename Base>
void measure(const char* what, int repeat, const Keys& keys, Ours ours, Base base)
{
    std::vector<double> a, b;
    for (int i = 0; i < repeat; ++i) {
        settle();
        a.push_back(timedPerKey(keys, ours));
        settle();
        b.push_back(timedPerKey(keys, base));
    }
    printRuns(what, "window", a, "raw+paint", b);
}

} // namespace

int main(int argc, char** argv)
{
    Options opt;
    ShellResponder responder;
    ui::setResponder(&responder);

    return benchMain(argc, argv, {"kv_bench_shell", /*takesRegenerate=*/false, "  "}, opt,
                     {{"--keys", "K", "searches per run of each search figure", &opt.keys}},
                     [&](const ShopFile& shop) {

        // A program folder of this run, with a copy of the shop file: the first show writes
        // the day's backup row.
        std::optional<PrivateCopy> copy;
        const double copySeconds = timed([&] { copy.emplace(shop, opt.cache, QStringLiteral("shell")); });
        const QString& folder = copy->folder;
        const QString& fileName = copy->fileName;
        std::printf("copied %s (%.0f MB) in %.1f s\nmedian of %d runs each\n", qPrintable(shop.fileName),
                    double(QFile(fileName).size()) / 1e6, copySeconds, opt.repeat);
        std::fflush(stdout);

        // The program as the start-up makes it, without touching the display, the desktop or
        // the user's settings; the window at its designed size.
        os::setProgramFileOverride(folder + QStringLiteral("bench-program"));
        os::setWindowsFolder(folder + QStringLiteral("windows"));
        os::setShellFolders(folder + QStringLiteral("Desktop"), folder + QStringLiteral("applications"));
        os::setDisplayChanger([](int, int) { return int(os::DisplayChangeFailed); });
        FormMain = new TFormMain;
        DataModule1 = new TDataModule1;
        if (!DataModule1->DataModuleCreate())
            throw std::runtime_error("the data module did not open the shop file");
        FormMain->setWindowState(Qt::WindowNoState);
        FormMain->setGeometry(0, 0, 1280, 768);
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
        RawDetails details(raw);

        FormMain->SpeedButton2Click();
        auto* bar = qobject_cast<TFormSearchCust*>(FormMain->activeBar());
        if (!bar)
            throw std::runtime_error("the customers view has no customer bar");
        settle();
        PlainWindow custView(FormMain, {FormMain->DBGrid1, FormMain->DBGrid2, FormMain->DBGrid3});
        std::printf("window %dx%d; rows shown: customers %d, vehicles %d, services %d\n\n", FormMain->width(),
                    FormMain->height(), custView[0].rows(), custView[1].rows(), custView[2].rows());
        std::fflush(stdout);

        // Customers by name from a customer's key on.
        RawQuery custPage(raw, QStringLiteral("SELECT %1 FROM \"Cust\" WHERE \"CUST_NAME\" >= ?1 COLLATE NOCASE AND "
                                              "(\"CUST_NAME\" COLLATE NOCASE, rowid) >= (?1, ?2) "
                                              "ORDER BY \"CUST_NAME\" COLLATE NOCASE, rowid LIMIT ?3")
                                   .arg(columns("Cust")));
        // The customer grid from the customer found on, and its details.
        auto customerAndDetails = [&](long long row, const std::string& name, long long code,
                                      const std::string& vin = {}) {
            custPage.bind(1, name);
            custPage.bind(2, row);
            custView[0].fill(custPage, 3);
            details.read(code, custView[1], custView[2], vin);
        };

        // ---- 1. the name search ----
        {
            const auto prefixes = samplePrefixes(
                raw, "SELECT \"CUST_NAME\" FROM \"Cust\" WHERE \"CUST_NAME\" IS NOT NULL ORDER BY rowid", opt.keys, 1, 5);
            RawQuery locate(raw, QStringLiteral("SELECT rowid, \"COD_CUST\", \"CUST_NAME\" FROM \"Cust\" "
                                                "WHERE \"CUST_NAME\" >= ?1 COLLATE NOCASE "
                                                "AND \"CUST_NAME\" < ?2 COLLATE NOCASE "
                                                "AND substr(\"CUST_NAME\", 1, length(?1)) = ?1 "
                                                "ORDER BY \"CUST_NAME\" COLLATE NOCASE, rowid LIMIT 1"));
            // The customer found (0 when none), its rows and its details in the plain grids,
            // painted.
            auto rawSearch = [&](const std::string& p) -> long long {
                locate.bind(1, p);
                locate.bind(2, p + kPastPrefix);
                long long row = 0, code = 0;
                std::string name;
                if (locate.step()) {
                    row = locate.integer(0);
                    code = locate.integer(1);
                    name = locate.text(2);
                }
                locate.reset();
                if (row)
                    customerAndDetails(row, name, code);
                settle();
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
            measure("customer bar, name + Enter:", opt.repeat, prefixes, ourSearch, rawSearch);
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
            RawQuery owner(raw, QStringLiteral("SELECT rowid, \"CUST_NAME\" FROM \"Cust\" WHERE \"COD_CUST\" = ?1"));
            RawQuery ownersVehicle(raw, QStringLiteral("SELECT rowid, \"VEHICLE_VIN\" FROM \"Vehicles\" "
                                                       "WHERE \"COD_CUST\" = ?1 AND "
                                                       "substr(\"VEHICLE_PLATE\", 1, length(?2)) = ?2 "
                                                       "ORDER BY rowid LIMIT 1"));
            // The owner and the vehicle found ({0, 0} when none), with the grids filled and
            // painted.
            auto rawSearch = [&](const std::string& p) -> std::pair<long long, long long> {
                lastVehicle.bind(1, p);
                lastVehicle.bind(2, p + kPastPrefix);
                const long long code = lastVehicle.step() ? lastVehicle.integer(0) : 0;
                lastVehicle.reset();
                if (!code)
                    return {0, 0};
                // The first row's rowid and second column.
                auto firstRow = [](RawQuery& q) -> std::pair<long long, std::string> {
                    std::pair<long long, std::string> row{0, {}};
                    if (q.step())
                        row = {q.integer(0), q.text(1)};
                    q.reset();
                    return row;
                };
                owner.bind(1, code);
                const auto [cust, name] = firstRow(owner);
                ownersVehicle.bind(1, code);
                ownersVehicle.bind(2, p);
                const auto [vehicle, vin] = firstRow(ownersVehicle);
                customerAndDetails(cust, name, code, vin);
                settle();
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
            measure("customer bar, plate + Enter:", opt.repeat, plates, ourSearch, rawSearch);
            std::printf("  (%zu plate prefixes of 2 to 4 characters)\n", plates.size());
        }

        // ---- 3. the view switches ----
        {
            // The customers view keeps the customer and the vehicle the searches above left
            // current, and its grid holds the customers around that one: the baseline keeps
            // them too, with the customer's place in the grid (taken from the grid after the
            // first switch, as a hand-written program keeps its scroll place), and reads the
            // customers before it (nearest first) and from it on, as many as the grid shows,
            // its vehicles and that vehicle's orders.
            auto fieldOf = [](db::Dataset* ds, const char* name) {
                db::Field* f = ds->findField(QString::fromLatin1(name));
                if (!f || !ds->hasCurrent())
                    throw std::runtime_error(std::string("no current row with a field ") + name);
                return f;
            };
            db::Dataset* const customers = DataModule1->Table25;
            const long long custRow = customers->currentRowId();
            const std::string custName = fieldOf(customers, "CUST_NAME")->asString().toStdString();
            const long long custCode = fieldOf(customers, "COD_CUST")->asInteger();
            const std::string custVin = fieldOf(DataModule1->Table6, "VEHICLE_VIN")->asString().toStdString();
            const QString custVinText = QString::fromStdString(custVin);
            int custVinColumn = -1;
            for (int c = 0; c < FormMain->DBGrid2->columnCount(); ++c)
                if (db::Field* f = FormMain->DBGrid2->columnField(c); f && f->fieldName() == QLatin1String("VEHICLE_VIN"))
                    custVinColumn = c;
            if (custVinColumn < 0)
                throw std::runtime_error("the vehicle grid shows no VIN");
            int custAt = 0;
            const QString custBeforeSql =
                QStringLiteral("SELECT %1 FROM \"Cust\" WHERE \"CUST_NAME\" <= ?1 COLLATE NOCASE "
                               "AND (\"CUST_NAME\" COLLATE NOCASE, rowid) < (?1, ?2) "
                               "ORDER BY \"CUST_NAME\" COLLATE NOCASE DESC, rowid DESC LIMIT ?3")
                    .arg(columns("Cust"));
            const std::string custBeforePlan = planOf(raw, custBeforeSql);
            std::printf("customers before the current one: %s\n", custBeforePlan.c_str());
            if (custBeforePlan.find("TEMP B-TREE") != std::string::npos) {
                std::fprintf(stderr, "kv_bench_shell: the raw customers before the current one are sorted\n");
                return 1;
            }
            RawQuery custBefore(raw, custBeforeSql);
            RawQuery startedPage(raw, QStringLiteral("SELECT %1 FROM \"Services\" WHERE \"STATUS_BILL\" = 'NEW' "
                                                     "ORDER BY rowid LIMIT ?1").arg(columns("Services")));
            RawQuery suppPage(raw, QStringLiteral("SELECT %1 FROM \"Suppliers\" ORDER BY \"SUPPLIER_NAME\" COLLATE "
                                                  "NOCASE, rowid LIMIT ?1").arg(columns("Suppliers")));
            // The parts grid shows each part's supplier by name, in the width of its column's
            // field: the name joined by the supplier's key, in the order of the parts' name
            // index.
            const db::Field* supplierName = DataModule1->Table4->findField(QStringLiteral("SUPPLIER_NAME"));
            if (!supplierName)
                throw std::runtime_error("the parts have no supplier name");
            const QString partPageSql =
                QStringLiteral("SELECT %1, substr(s.\"SUPPLIER_NAME\", 1, %2) AS \"SUPPLIER_NAME\" FROM \"Parts\" p "
                               "LEFT JOIN \"Suppliers\" s ON s.\"COD_SUPPLIER\" = p.\"COD_SUPPLIER\" "
                               "ORDER BY p.\"DESCRIPTION_PART\" COLLATE NOCASE, p.rowid LIMIT ?1")
                    .arg(columns("Parts", "p"))
                    .arg(supplierName->size());
            const std::string partPlan = planOf(raw, partPageSql);
            std::printf("parts page with the supplier's name: %s\n", partPlan.c_str());
            if (partPlan.find("TEMP B-TREE") != std::string::npos || partPlan.find("SEARCH s USING") == std::string::npos) {
                std::fprintf(stderr, "kv_bench_shell: the raw parts page sorts or does not find the supplier by its key\n");
                return 1;
            }
            RawQuery partPage(raw, partPageSql);
            RawQuery partFirst(raw, QStringLiteral("SELECT %1 FROM \"Parts\" ORDER BY rowid LIMIT 1").arg(columns("Parts")));
            unsigned long long sink = 0;
            struct View {
                const char* what;
                void (TFormMain::*open)(QObject*);
                std::vector<DBGrid*> grids; // the view's grids
                std::function<void(PlainWindow&)> raw;
            };
            TFormMain* const m = FormMain;
            const std::vector<View> views = {
                {"view switch, customers/vehicles/services:", &TFormMain::SpeedButton2Click,
                 {FormMain->DBGrid1, FormMain->DBGrid2, FormMain->DBGrid3},
                 [&](PlainWindow& w) {
                     for (RawQuery* q : {&custPage, &custBefore}) {
                         q->bind(1, custName);
                         q->bind(2, custRow);
                     }
                     w.grid(m->DBGrid1).fillAround(custPage, 3, custBefore, 3, custAt);
                     PlainGrid& vehicles = w.grid(m->DBGrid2);
                     details.read(custCode, vehicles, w.grid(m->DBGrid3), custVin);
                     // The vehicle kept current is the current row of its grid too.
                     for (size_t r = 0; r < vehicles.shown().size(); ++r)
                         if (vehicles.shown()[r].value(custVinColumn) == custVinText) {
                             vehicles.setCurrent(int(r));
                             break;
                         }
                 }},
                {"view switch, started services:", &TFormMain::SpeedButton1Click, {FormMain->DBGrid3},
                 [&](PlainWindow& w) { w.grid(m->DBGrid3).fill(startedPage, 1); }},
                {"view switch, suppliers:", &TFormMain::SpeedButton5Click, {FormMain->DBGrid1},
                 [&](PlainWindow& w) { w.grid(m->DBGrid1).fill(suppPage, 1); }},
                {"view switch, parts:", &TFormMain::SpeedButton3Click, {FormMain->DBGrid1},
                 [&](PlainWindow& w) {
                     w.grid(m->DBGrid1).fill(partPage, 1);
                     while (partFirst.step())
                         partFirst.consume(sink);
                     partFirst.reset();
                 }},
            };
            // Each view is a pane of one plain window: plain copies of the controls the view
            // shows in their places (the title, the panels' captions, the search bar's tab with
            // its labels, edits, buttons and boxes) and plain grids in the places of its grids.
            // The baseline's switch shows the view's pane in place of the others, as the window
            // shows and hides panels and bars.
            const std::vector<QWidget*> viewControls = {m->Panel2, m->Panel6, m->Panel4, m->Panel7,
                                                        m->Panel8, m->Panel9, m->Panel10, m->pc};
            QWidget plainHost;
            plainHost.setGeometry(FormMain->geometry());
            plainHost.show();
            std::vector<std::unique_ptr<PlainWindow>> plain(views.size());
            std::vector<std::vector<double>> ours(views.size()), base(views.size());
            for (int i = 0; i < opt.repeat + 1; ++i) {
                for (size_t v = 0; v < views.size(); ++v) {
                    // From another view each time, as the user switches.
                    settle();
                    const double s = timed([&] {
                        (FormMain->*views[v].open)(nullptr);
                        settle();
                    });
                    if (i == 0 && v == 0)
                        custAt = std::max(0, FormMain->DBGrid1->currentRow());
                    // The first round warms up and makes the view's plain pane, copied from the
                    // view just shown (the controls it shows, in their places); its grids show
                    // their rows as the view's grids show them.
                    if (!plain[v]) {
                        plain[v] = std::make_unique<PlainWindow>(viewControls, &plainHost,
                                                                 PlainWindow::MirrorControls{});
                        for (DBGrid* g : views[v].grids)
                            plain[v]->grid(g).showLikeGrid();
                    }
                    settle();
                    const double r = timed([&] {
                        for (auto& other : plain)
                            if (other && other != plain[v])
                                other->setVisible(false);
                        plain[v]->setVisible(true);
                        views[v].raw(*plain[v]);
                        settle();
                    });
                    // Both sides show the same texts, or the ratio means nothing.
                    if (i == 0)
                        for (DBGrid* g : views[v].grids)
                            if (!sameTexts("kv_bench_shell", g, plain[v]->grid(g))) {
                                std::fprintf(stderr, "kv_bench_shell: %s the plain grids do not show the view's "
                                                     "texts\n", views[v].what);
                                return 1;
                            }
                    if (i > 0) {
                        ours[v].push_back(s);
                        base[v].push_back(r);
                    }
                }
            }
            for (size_t v = 0; v < views.size(); ++v)
                printRuns(views[v].what, "window", ours[v], "raw+paint", base[v]);
            std::printf("  (the view's panels, grids and search bar built and painted; the baseline shows a plain "
                        "copy of the view, its captions, search bar and grids, in place of the others' and reads and "
                        "paints the rows its grids show, with the grids' texts: dates, codes, amounts and yes-no "
                        "values formatted, the parts' supplier names joined by key)\n");
            std::printf("(checksum %llu)\n", sink);
        }

        // ---- 4. the customer grid's thumb ----
        {
            FormMain->SpeedButton2Click();
            settle();
            DBGrid* grid = FormMain->DBGrid1;
            db::Dataset* customers = grid->dataSet();
            QScrollBar* thumb = grid->listScrollBar();
            if (!customers || !thumb->isVisible())
                throw std::runtime_error("the customer grid shows no scroll bar");
            // Places spread over the bar, each dragged to and let go, the grids following and
            // painted.
            std::vector<int> positions;
            for (int k = 0; k < opt.keys; ++k)
                positions.push_back(int(std::lround((k + 0.5) / opt.keys * thumb->maximum())));
            auto ourDrag = [&](int position) {
                thumb->setSliderDown(true);
                thumb->setSliderPosition(position);
                thumb->setSliderDown(false);
                settle();
            };
            // The baseline reads the rows from the customer each place reached on, by key, and
            // its details, and paints them.
            struct Reached {
                long long row;
                std::string name;
                long long code;
            };
            std::vector<Reached> reached;
            RawQuery byRow(raw, QStringLiteral("SELECT \"CUST_NAME\", \"COD_CUST\" FROM \"Cust\" WHERE rowid = ?1"));
            for (int position : positions) {
                ourDrag(position);
                const long long row = customers->currentRowId();
                byRow.bind(1, row);
                const bool found = byRow.step();
                if (found)
                    reached.push_back({row, byRow.text(0), byRow.integer(1)});
                byRow.reset();
                // Where the thumb was let go, within a page (a short list's bar measures rows).
                if (!found || std::abs(thumb->value() - position) > thumb->pageStep()) {
                    std::fprintf(stderr, "kv_bench_shell: the thumb let go at %d stands at %d, on customer %lld\n",
                                 position, thumb->value(), row);
                    return 1;
                }
            }
            // After a write the list's map is made again, once, at the next place asked for.
            std::vector<double> afterWrite;
            for (int i = 0; i < opt.repeat; ++i) {
                customers->database()->bumpGeneration();
                settle();
                afterWrite.push_back(timed([&] { ourDrag(positions[size_t(i) % positions.size()]); }));
            }
            std::vector<size_t> places(positions.size());
            for (size_t i = 0; i < places.size(); ++i)
                places[i] = i;
            measure("customer grid, thumb dragged and let go:", opt.repeat, places,
                    [&](size_t i) { ourDrag(positions[i]); },
                    [&](size_t i) {
                        customerAndDetails(reached[i].row, reached[i].name, reached[i].code);
                        settle();
                    });
            std::printf("  (%zu places over the bar; the baseline reads and paints the rows from the customer "
                        "reached on, by key, and its details)\n",
                        places.size());
            std::printf("  the first drag after a write, the list's map made again: median %.2f ms, fastest %.2f ms\n",
                        median(afterWrite) * 1e3, minimum(afterWrite) * 1e3);
        }

        const bool quiet = responder.messages == messagesAtStart;
        delete FormMain;
        delete DataModule1;
        if (!quiet) {
            std::fprintf(stderr, "kv_bench_shell: a message box or window appeared during the figures\n");
            return 1;
        }
        return 0;
    });
}
