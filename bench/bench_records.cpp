// kv_bench_records: the customer and vehicle windows on a shop database of twenty busy years,
// against the raw SQLite queries that the same steps need.
//
//   kv_bench_records [--cache DIR] [--scale F] [--repeat N] [--keys K]
//
// Prints, each as the median of N runs and as a ratio measured in the same run, per record:
//   1. the customer window's Erase on a customer who owns vehicles (refused), one who owns
//      only ledger rows (refused), one who owns nothing (the question, answered No);
//   2. the vehicle window's Erase on a vehicle with orders (refused) and one without (the
//      question, answered No);
//   3. Save of a new vehicle whose VIN is stored already (refused, the record kept open), and
//      the VIN test alone;
//   4. the vehicle window shown with its owner list opened (25,000 customers), against a plain
//      window of the same controls showing the same rows read raw, its plain list opened;
// then the query plans of the bound queries, and the ledger guard once more on the same file
// without the program's own index of the ledger by customer.
// The windows run on a private copy of the shop file, on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include "BenchMain.h"
#include "BenchTiming.h"
#include "RawSqlite.h"
#include "ShopGenerator.h"

#include "data/CustVehicleQueries.h"
#include "data/DataModule1.h"
#include "platform/db/Dataset.h"
#include "platform/os/Display.h"
#include "platform/os/Paths.h"
#include "platform/os/Program.h"
#include "platform/os/Shortcuts.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "platform/widgets/DBNavigator.h"
#include "shell/UnitMain.h"
#include "shopwork/UnitCust.h"
#include "shopwork/UnitVehicles.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

using namespace bench;

namespace {

// Questions are answered No, messages OK; each kind is counted, nothing is printed.
class CountingResponder : public ui::Responder {
public:
    ui::Answer respond(const ui::Request& request) override
    {
        ui::Answer a;
        if (request.kind == ui::Kind::Modal) {
            ++windows;
            a.button = 0;
            return a;
        }
        last = request.text;
        if (request.buttons & ui::No) {
            ++questions;
            a.button = ui::No;
        } else {
            ++messages;
            a.button = ui::Ok;
        }
        return a;
    }
    int questions = 0, messages = 0, windows = 0;
    QString last;
};

void settle() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

QStringList queryPlan(sqlite3* db, const char* sql)
{
    QStringList out;
    RawStatement st(db, QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(sql));
    while (st.step())
        out << QString::fromStdString(st.text(3));
    st.reset();
    return out;
}

void printPlan(sqlite3* db, const char* what, const char* sql)
{
    std::printf("  %s: %s\n", what, sql);
    for (const QString& line : queryPlan(db, sql))
        std::printf("      plan: %s\n", qPrintable(line));
}

// Keys of a table picked evenly over it by a query that returns one value a row.
std::vector<std::string> sample(sqlite3* db, const QString& sql, int count)
{
    RawStatement q(db, sql);
    std::vector<std::string> all;
    while (q.step())
        all.push_back(q.text(0));
    q.reset();
    std::vector<std::string> out;
    for (int i = 0; i < count && !all.empty(); ++i)
        out.push_back(all[size_t(i) * all.size() / size_t(count)]);
    return out;
}

// One figure: the window's step and the raw queries, over the same records, repeated; the
// record is made current (not timed) before each step.
struct Figure {
    const char* what;
    std::vector<std::string> keys;
    std::function<void(const std::string&)> position;  // not timed
    std::function<void(const std::string&)> ours;
    std::function<void(const std::string&)> raw;
};

void run(const Figure& f, int repeat)
{
    if (f.keys.empty())
        throw std::runtime_error(std::string("no record for: ") + f.what);
    std::vector<double> ours, base;
    const double n = double(f.keys.size());
    for (int i = 0; i < repeat; ++i) {
        double o = 0;
        for (const auto& k : f.keys) {
            f.position(k);
            o += timed([&] { f.ours(k); });
        }
        ours.push_back(o / n);
        base.push_back(timedPerKey(f.keys, f.raw));
    }
    printRuns(f.what, "window", ours, "raw", base);
}

// A plain window in the place of a record window: plain Qt controls at the places and sizes of
// the window's labels, edit boxes, lists and buttons, with their font, filled from outside.
// The owner list becomes a plain list box.
struct PlainMirror {
    PlainMirror(QWidget* form, QComboBox* ownerList)
    {
        window.resize(form->size());
        window.setFont(form->font());
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(form))
                continue;
            const QRect place(w->mapTo(form, QPoint(0, 0)), w->size());
            QWidget* copy = nullptr;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                copy = new QLabel(label->text(), &window);
            } else if (auto* box = qobject_cast<QComboBox*>(w)) {
                auto* c = new QComboBox(&window);
                if (box == ownerList) {
                    list = c;
                    c->setModel(&names);
                    c->setMaxVisibleItems(box->maxVisibleItems());
                } else {
                    lists.push_back(c);
                }
                copy = c;
            } else if (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget())) {
                auto* e = new QLineEdit(&window);
                edits.push_back(e);
                copy = e;
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                copy = new QPushButton(button->text(), &window);
            }
            if (copy) {
                copy->setGeometry(place);
                copy->setFont(w->font());
            }
        }
        if (!list)
            throw std::runtime_error("the window has no owner list");
    }
    // The record's texts into the boxes and lists in turn, the names into the owner list.
    void fill(const QStringList& texts, const QString& owner, const QStringList& ownerNames)
    {
        int i = 0;
        for (QLineEdit* e : edits)
            e->setText(i < texts.size() ? texts[i++] : QString());
        for (QComboBox* c : lists) {
            c->clear();
            c->addItem(i < texts.size() ? texts[i++] : QString());
        }
        names.setStringList(QStringList{owner} + ownerNames);
        list->setCurrentIndex(0);
    }
    QStringListModel names; // outlives the window's lists
    QWidget window;
    QComboBox* list = nullptr;
    std::vector<QLineEdit*> edits;
    std::vector<QComboBox*> lists;
};

// The rows of an open list that lie in its view, wholly or in part.
int rowsInView(QComboBox* list)
{
    QAbstractItemView* view = list->view();
    const QRect shown = view->viewport()->rect();
    int rows = 0;
    for (int r = 0; r < list->count(); ++r)
        if (view->visualRect(list->model()->index(r, list->modelColumn())).intersects(shown))
            ++rows;
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    BenchOptions opt;
    int keys = 100;
    CountingResponder responder;
    ui::setResponder(&responder);

    return benchMain(argc, argv, {"kv_bench_records", /*takesRegenerate=*/false, "  "}, opt,
                     {{"--keys", "K", "records per run of each figure", &keys}},
                     [&](const ShopFile& shop) {
        const PrivateCopy copy(shop, opt.cache, QStringLiteral("records"));
        const QString& folder = copy.folder;
        const QString& fileName = copy.fileName;
        std::printf("median of %d runs, %d records each\n\n", opt.repeat, keys);

        // Every customer of the shop owns a vehicle, and almost every vehicle has orders: the
        // records that own less are added to this copy (customers who own nothing, customers
        // with a ledger row only, and vehicles without orders of one more customer).
        {
            RawDb rw(fileName, SQLITE_OPEN_READWRITE);
            std::string statements = "BEGIN; INSERT INTO Cust (CUST_NAME, CUST_CITY) VALUES ('BENCH OWNER', 'TOWN');";
            for (int i = 0; i < keys; ++i) {
                const std::string n = std::to_string(100000 + i);
                statements += "INSERT INTO Cust (CUST_NAME, CUST_CITY) VALUES ('BENCH NOTHING " + n + "', 'TOWN');"
                              "INSERT INTO Cust (CUST_NAME, CUST_CITY) VALUES ('BENCH LEDGER " + n + "', 'TOWN');"
                              "INSERT INTO Account_Cust (COD_SERVICE, COD_CUST, INVOICE_PAYM, CASH_CHECK_CARD, "
                              "TOTAL_VALUE) VALUES (0, last_insert_rowid(), 0, 'CASH', 10);"
                              "INSERT INTO Vehicles (VEHICLE_VIN, VEHICLE_PLATE, COD_CUST) VALUES ('BENCH-FREE-VIN-" + n +
                              "', 'FREE', (SELECT COD_CUST FROM Cust WHERE CUST_NAME = 'BENCH OWNER'));";
            }
            statements += "COMMIT;";
            char* err = nullptr;
            if (sqlite3_exec(rw.handle(), statements.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
                throw std::runtime_error(std::string("cannot add the bench records: ") + (err ? err : ""));
        }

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
        shopwork::createFormCust();
        shopwork::createFormVehicles();
        FormMain->resize(1280, 768);
        FormMain->show();
        FormMain->SpeedButton2Click();
        settle();
        responder.questions = responder.messages = responder.windows = 0;

        RawDb rawDb(fileName);
        sqlite3* raw = rawDb.handle();
        RawStatement custVehicles(raw, QString::fromLatin1(records::kCustomerVehiclesSql));
        RawStatement custLedger(raw, QString::fromLatin1(records::kCustomerLedgerSql));
        RawStatement vinServices(raw, QString::fromLatin1(records::kVinServicesSql));
        RawStatement vinVehicle(raw, QString::fromLatin1(records::kVehicleWithVinSql));
        unsigned long long sink = 0;
        auto rawExists = [&](RawStatement& st, const std::string& key, bool text) {
            if (text)
                st.bind(1, key);
            else
                st.bind(1, std::stoll(key));
            const long long v = st.scalar();
            sink += (unsigned long long)v;
            return v != 0;
        };
        db::Dataset* customers = DataModule1->Table25;
        db::Dataset* vehicles = DataModule1->Table6;
        auto toCustomer = [&](const std::string& key) {
            if (!customers->locate(QStringLiteral("COD_CUST"), QString::fromStdString(key).toLongLong()))
                throw std::runtime_error("customer " + key + " not found");
        };
        auto toVehicle = [&](const std::string& vin) {
            const QVariant owner = DataModule1->Table5->lookup(QStringLiteral("VEHICLE_VIN"), {QString::fromStdString(vin)},
                                                               QStringLiteral("COD_CUST"));
            if (owner.isNull())
                throw std::runtime_error("vehicle " + vin + " not found");
            toCustomer(owner.toString().toStdString());
            if (!vehicles->locate(QStringLiteral("VEHICLE_VIN"), QString::fromStdString(vin)))
                throw std::runtime_error("vehicle " + vin + " not among its owner's");
        };
        auto rawVehicleOfVin = [&](const std::string& vin) {
            vinVehicle.bind(1, vin);
            if (vinVehicle.step())
                sink += vinVehicle.text(0).size();
            vinVehicle.reset();
        };
        auto custErase = [&](const std::string&) { FormCust->DBNavigator1->btnClick(nbDelete); };
        auto vehicleErase = [&](const std::string&) { FormVehicles->DBNavigator1->btnClick(nbDelete); };

        const auto withVehicles = sample(raw, "SELECT COD_CUST FROM Cust WHERE CUST_NAME NOT LIKE 'BENCH %' ORDER BY rowid", keys);
        const auto ledgerOnly = sample(raw, "SELECT COD_CUST FROM Cust WHERE CUST_NAME LIKE 'BENCH LEDGER %' ORDER BY rowid", keys);
        const auto nothing = sample(raw, "SELECT COD_CUST FROM Cust WHERE CUST_NAME LIKE 'BENCH NOTHING %' ORDER BY rowid", keys);
        const auto withOrders = sample(raw, "SELECT VEHICLE_VIN FROM Vehicles v WHERE VEHICLE_VIN NOT LIKE 'BENCH-%' AND EXISTS (SELECT 1 FROM Services s "
            "WHERE s.VEHICLE_VIN = v.VEHICLE_VIN COLLATE NOCASE AND s.VEHICLE_VIN = v.VEHICLE_VIN) ORDER BY rowid", keys);
        const auto noOrders = sample(raw, "SELECT VEHICLE_VIN FROM Vehicles WHERE VEHICLE_VIN LIKE 'BENCH-FREE-%' ORDER BY rowid", keys);

        // Both sides must give the same answers, or the ratios mean nothing.
        for (const auto& k : withVehicles)
            if (!rawExists(custVehicles, k, false))
                throw std::runtime_error("customer " + k + " owns no vehicle");
        for (const auto& k : ledgerOnly)
            if (rawExists(custVehicles, k, false) || !rawExists(custLedger, k, false))
                throw std::runtime_error("customer " + k + " is not a ledger-only one");
        for (const auto& k : withOrders)
            if (!rawExists(vinServices, k, true))
                throw std::runtime_error("vehicle " + k + " has no order");
        for (const auto& k : noOrders)
            if (rawExists(vinServices, k, true))
                throw std::runtime_error("vehicle " + k + " has orders");

        const int askedBefore = responder.questions, toldBefore = responder.messages;
        std::printf("Erase guards (the bar's Erase, the guard's message or the question answered No):\n");
        run({"customer Erase, owns vehicles:", withVehicles, toCustomer, custErase,
             [&](const std::string& k) { rawExists(custVehicles, k, false); }},
            opt.repeat);
        run({"customer Erase, owns ledger rows only:", ledgerOnly, toCustomer, custErase,
             [&](const std::string& k) {
                 if (!rawExists(custVehicles, k, false))
                     rawExists(custLedger, k, false);
             }},
            opt.repeat);
        run({"customer Erase, owns nothing:", nothing, toCustomer, custErase,
             [&](const std::string& k) {
                 if (!rawExists(custVehicles, k, false))
                     rawExists(custLedger, k, false);
             }},
            opt.repeat);
        run({"vehicle Erase, has orders:", withOrders, toVehicle, vehicleErase,
             [&](const std::string& k) { rawExists(vinServices, k, true); }},
            opt.repeat);
        run({"vehicle Erase, no orders:", noOrders, toVehicle, vehicleErase,
             [&](const std::string& k) { rawExists(vinServices, k, true); }},
            opt.repeat);
        const int runs = opt.repeat * keys;
        if (responder.questions - askedBefore != 2 * runs || responder.messages - toldBefore != 3 * runs)
            throw std::runtime_error("the guards did not answer as the raw queries: " + std::to_string(responder.questions - askedBefore)
                                     + " questions, " + std::to_string(responder.messages - toldBefore) + " refusals");
        if (DataModule1->Table25->recordCount() < 25 || responder.windows)
            throw std::runtime_error("a record went or a window opened");

        // ---- the duplicate VIN ----
        std::printf("\nNew vehicle with a stored VIN (Add, the VIN typed, Save refused with the record kept open):\n");
        FormVehicles->show();
        settle();
        const int refusedBefore = responder.messages;
        // The refused record stays open: Cancel ends it before the next Add (not timed).
        auto cancelRefused = [&](const std::string&) {
            if (vehicles->isEditing())
                FormVehicles->DBNavigator2->btnClick(nbCancel);
        };
        run({"Save of a duplicate VIN:", withOrders, cancelRefused,
             [&](const std::string& vin) {
                 FormVehicles->DBNavigator1->btnClick(nbInsert);
                 FormVehicles->EditVEHICLE_VIN->setText(QString::fromStdString(vin));
                 emit FormVehicles->EditVEHICLE_VIN->textEdited(QString::fromStdString(vin));
                 FormVehicles->DBNavigator2->btnClick(nbPost);
             },
             rawVehicleOfVin},
            opt.repeat);
        if (responder.messages - refusedBefore != runs || !vehicles->isEditing())
            throw std::runtime_error("a duplicate VIN was not refused: " + responder.last.toStdString());
        cancelRefused({});
        run({"the VIN test alone:", withOrders, [&](const std::string&) {},
             [&](const std::string& vin) {
                 if (!records::vehicleWithVin(*DataModule1->ABSDatabase, QString::fromStdString(vin)))
                     throw std::runtime_error("VIN " + vin + " not found");
             },
             rawVehicleOfVin},
            opt.repeat);
        FormVehicles->setNewRecordMode(false);
        FormVehicles->hide();
        settle();

        // ---- the vehicle window with its owner list ----
        std::printf("\nThe vehicle window shown, its owner list opened and closed:\n");
        {
            const long long customerCount = [&] {
                RawStatement c(raw, QStringLiteral("SELECT COUNT(*) FROM Cust"));
                return c.scalar();
            }();
            RawStatement ownerName(raw, QStringLiteral("SELECT CUST_NAME FROM Cust WHERE COD_CUST = ?1"));
            RawStatement firstNames(raw, QStringLiteral("SELECT COD_CUST, CUST_NAME FROM Cust ORDER BY COD_CUST LIMIT ?1"));
            RawStatement vehicleRow(raw, QStringLiteral("SELECT * FROM Vehicles WHERE COD_CUST = ?1 ORDER BY rowid LIMIT 1"));
            // The baseline: a plain window of the vehicle window's size, with plain labels,
            // boxes, lists and buttons at the places of the window's, and a plain list box in
            // the place of the owner list; the same rows read by the raw queries are put into
            // it, and it is shown, its list opened and closed, and hidden, as the window is.
            FormVehicles->show();
            settle();
            PlainMirror plain(FormVehicles, FormVehicles->EditCUST_NAME);
            FormVehicles->hide();
            settle();
            // Both lists hold as many rows (the owner and the first names by key in the plain
            // one) and show as many open.
            int windowRows = 0, plainRows = 0, listRows = 0;
            {
                toCustomer(withVehicles.front());
                FormVehicles->show();
                settle();
                FormVehicles->EditCUST_NAME->showPopup();
                settle();
                windowRows = rowsInView(FormVehicles->EditCUST_NAME);
                listRows = FormVehicles->EditCUST_NAME->count();
                firstNames.bind(1, (long long)std::max(1, listRows - 1));
                FormVehicles->EditCUST_NAME->hidePopup();
                FormVehicles->hide();
                settle();
                QStringList names;
                while (firstNames.step())
                    names << QString::fromStdString(firstNames.text(1));
                firstNames.reset();
                plain.fill({}, QStringLiteral("OWNER"), names);
                plain.window.show();
                settle();
                plain.list->showPopup();
                settle();
                plainRows = rowsInView(plain.list);
                plain.list->hidePopup();
                plain.window.hide();
                settle();
                if (windowRows != plainRows || windowRows == 0)
                    throw std::runtime_error("the open lists show " + std::to_string(windowRows) + " and "
                                             + std::to_string(plainRows) + " rows");
            }
            // The main window paints the customer made current before the step is timed: that
            // painting belongs to the move, not to the vehicle window.
            run({"show with the owner list:", withVehicles,
                 [&](const std::string& k) {
                     toCustomer(k);
                     settle();
                 },
                 [&](const std::string&) {
                     FormVehicles->show();
                     settle();
                     FormVehicles->EditCUST_NAME->showPopup();
                     settle();
                     FormVehicles->EditCUST_NAME->hidePopup();
                     FormVehicles->hide();
                     settle();
                 },
                 [&](const std::string& k) {
                     QStringList texts;
                     vehicleRow.bind(1, std::stoll(k));
                     if (vehicleRow.step())
                         for (int c = 0; c < sqlite3_column_count(vehicleRow.st()); ++c)
                             texts << QString::fromStdString(vehicleRow.text(c));
                     vehicleRow.reset();
                     ownerName.bind(1, std::stoll(k));
                     QString owner;
                     if (ownerName.step())
                         owner = QString::fromStdString(ownerName.text(0));
                     ownerName.reset();
                     QStringList names;
                     while (firstNames.step())
                         names << QString::fromStdString(firstNames.text(1));
                     firstNames.reset();
                     plain.fill(texts, owner, names);
                     plain.window.show();
                     settle();
                     plain.list->showPopup();
                     settle();
                     plain.list->hidePopup();
                     plain.window.hide();
                     settle();
                 }},
                std::max(1, opt.repeat / 3));
            std::printf("  (%lld customers in the list, %d rows read and %d shown open; plain: the vehicle row, the owner's "
                        "name and the first %d names by key read raw, painted in a plain window of the same controls)\n",
                        customerCount, listRows, windowRows, std::max(1, listRows - 1));
        }

        // ---- plans ----
        std::printf("\nQuery plans of the bound queries:\n");
        printPlan(raw, "customer's vehicles", records::kCustomerVehiclesSql);
        printPlan(raw, "customer's ledger rows", records::kCustomerLedgerSql);
        printPlan(raw, "orders of a VIN", records::kVinServicesSql);
        printPlan(raw, "vehicle of a VIN", records::kVehicleWithVinSql);

        // ---- a file without the program's own ledger index ----
        {
            RawDb rw(fileName, SQLITE_OPEN_READWRITE);
            if (sqlite3_exec(rw.handle(), "DROP INDEX Account_Cust_BYCUST", nullptr, nullptr, nullptr) != SQLITE_OK)
                throw std::runtime_error("cannot drop the ledger index");
        }
        std::printf("\nThe same file without the program's own index of the ledger by customer:\n");
        RawDb noIndexDb(fileName);
        RawStatement custLedgerScan(noIndexDb.handle(), QString::fromLatin1(records::kCustomerLedgerSql));
        const int before = responder.messages;
        run({"customer Erase, owns ledger rows only:", ledgerOnly, toCustomer, custErase,
             [&](const std::string& k) { rawExists(custLedgerScan, k, false); }},
            std::max(1, opt.repeat / 3));
        if (responder.messages == before)
            throw std::runtime_error("without the index the guard refused nothing");
        printPlan(noIndexDb.handle(), "customer's ledger rows", records::kCustomerLedgerSql);

        std::printf("(checksum %llu)\n", sink);
        delete FormVehicles;
        delete FormCust;
        delete FormMain;
        delete DataModule1;
        return 0;
    });
}
