// The data module: its components as declared, the opening of the file, and the links
// between its datasets on a small shop.

#include "data/DataModule1.h"
#include "data/ShopFile.h"
#include "platform/db/DbError.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "support/FileHolder.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The values of one field over every row of a dataset, first to last.
QStringList column(db::Dataset* ds, const QString& field)
{
    // The loop leaves the cursor past the last row, so a caller that needs a particular current
    // row afterwards moves there again, as the chain test does with first() and locate() after
    // each call.
    QStringList out;
    for (ds->first(); !ds->eof(); ds->next())
        out << ds->fieldByName(field)->asString();
    return out;
}

// The engine row ids of every row a dataset shows, kept as a set so that order and duplicates do
// not count; used to compare which stored rows two filtered views show. Like column, it leaves the
// cursor at the end.
QSet<qint64> rowids(db::Dataset* ds)
{
    QSet<qint64> out;
    for (ds->first(); !ds->eof(); ds->next())
        out.insert(ds->currentRowId());
    return out;
}

// Each test starts with no recorded dialog requests and with the program folder pointed at a fresh
// temporary folder, so the shop file the module looks for sits inside it and nothing carries over
// between tests.
class DataModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Earlier tests may have recorded dialog requests, and several tests here assert that
        // exactly one message, or none, was asked for.
        ui::script()->clear();
        os::setProgramFolder(dir.path());
        // The path is joined without a separator. It relies on programFolder() ending in one,
        // which the empty-file test confirms by comparing the opened file name with dir.path()
        // plus "/" and the name.
        file = os::programFolder() + "Kestrovane43.abs";
    }
    void TearDown() override
    {
        // The module is destroyed here, before the temporary folder member is removed, so no file
        // is still open in it. The requests are cleared again so that none are left for the next
        // test.
        module.reset();
        ui::script()->clear();
    }
    // Makes the module over the file and opens it.
    bool create()
    {
        // Makes a fresh module on each call, replacing any earlier one. DataModuleCreate reports
        // false when the file cannot be used, and the tests below expect one message in that case.
        module = std::make_unique<TDataModule1>();
        return module->DataModuleCreate();
    }
    // Finds a dataset by its component name, such as "Table7"; the table-driven tests below use
    // it.
    db::Dataset* ds(const char* name) { return module->dataSet(name); }

    testsupport::TempDir dir;
    QString file;
    std::unique_ptr<TDataModule1> module;
};

} // namespace

TEST_F(DataModuleTest, HasEveryComponentAndDataSourceByName)
{
    // No file exists here: constructing the module alone is enough to declare its components and
    // data sources.
    module = std::make_unique<TDataModule1>();
    // The numbers 3, 23, 24, 30 and 35 are absent. Together with the size check below, this means
    // there are exactly these 44 datasets and no others.
    const int numbers[] = {1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 25,
                           26, 27, 28, 29, 31, 32, 33, 34, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
    for (int n : numbers)
        EXPECT_NE(module->dataSet(QStringLiteral("Table%1").arg(n)), nullptr) << n;
    // Comparing the count with the same array catches an extra dataset, which the lookups by name
    // would not notice.
    EXPECT_EQ(module->dataSets().size(), std::size(numbers));
    // The named member and the lookup by name must give the same object, so code may use either
    // one.
    EXPECT_EQ(module->Table25, module->dataSet("Table25"));
    EXPECT_EQ(module->ABSDatabase->databaseName(), "KestrovaneDataBase");

    // The data sources that windows bind to, and the dataset each shows.
    const std::pair<const char*, db::Dataset*> sources[] = {
        {"AccountCust2", module->Table1},      {"Suppliers", module->Table2},
        {"PartsByNam", module->Table4},        {"VehiclesByCust", module->Table6},
        {"StartedServices", module->Table7},   {"MyCompany", module->Table8},
        {"AccountMyCompany2", module->Table9}, {"DeletedServices", module->Table10},
        {"AccountCust1", module->Table11},     {"ToDoList", module->Table12},
        {"Parts", module->Table14},            {"Services", module->Table15},
        {"GroupByService", module->Table16},   {"LastService", module->Table17},
        {"LaborByGroup", module->Table18},     {"PartsByGroup", module->Table19},
        {"GroupByName", module->Table20},      {"SupplierByName", module->Table21},
        {"Backup", module->Table22},           {"CustByName", module->Table25},
        {"AccountSupplier1", module->Table31}, {"Cust", module->Table32},
        {"AccountSupplier2", module->Table34}, {"AccountMyCompany1", module->Table36},
        {"Employee", module->Table37},         {"Returns", module->Table38},
        {"EmployeeByName", module->Table39},   {"GroupAutFill", module->Table40},
        {"GroupAutFillPart", module->Table41}, {"GroupAutFillLab", module->Table42},
        {"CustbyNames", module->Table43},
    };
    // Windows bind to data sources by name, so a source that is renamed or points at another
    // dataset fails here.
    for (const auto& [name, dataset] : sources) {
        db::DataSource* src = module->dataSource(name);
        ASSERT_NE(src, nullptr) << name;
        EXPECT_EQ(src->dataSet(), dataset) << name;
    }
    EXPECT_EQ(module->CustByName, module->dataSource("CustByName"));
}

TEST_F(DataModuleTest, OpensEveryDatasetOfAnEmptyFileInOrder)
{
    // An empty file has every table but no rows, so every dataset can open without any master row.
    shopfile::makeEmpty(file);
    ASSERT_TRUE(create());
    // Opening a usable file is silent: no dialog of any kind is requested.
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    EXPECT_EQ(module->ABSDatabase->fileName(), dir.path() + "/Kestrovane43.abs");
    for (db::Dataset* d : module->dataSets())
        EXPECT_TRUE(d->active()) << d->objectName().toStdString();
    // openingOrder is static, so it can be checked without the module. Its size matching
    // dataSets() and the set check below together mean that each dataset appears exactly once.
    const QStringList order = TDataModule1::openingOrder();
    EXPECT_EQ(order.size(), qsizetype(module->dataSets().size()));
    // Building a set of the names drops any duplicate, so equal sizes mean no name is repeated.
    EXPECT_EQ(QSet<QString>(order.begin(), order.end()).size(), order.size());
    // A detail opens before its master.
    EXPECT_LT(order.indexOf("Table6"), order.indexOf("Table25"));
    // The full order. Any change to the opening order shows up here; the detail-before-master rule
    // above is why Table6 comes ahead of Table25.
    const QStringList expected = {
        "Table8",  "Table9",  "Table2",  "Table1",  "Table4",  "Table5",  "Table13", "Table6",
        "Table25", "Table15", "Table7",  "Table10", "Table11", "Table12", "Table14", "Table16",
        "Table17", "Table18", "Table19", "Table20", "Table21", "Table22", "Table26", "Table27",
        "Table28", "Table29", "Table31", "Table32", "Table33", "Table34", "Table36", "Table37",
        "Table38", "Table39", "Table40", "Table41", "Table42", "Table43", "Table44", "Table45",
        "Table46", "Table47", "Table48", "Table49"};
    EXPECT_EQ(order, expected);
}

TEST_F(DataModuleTest, DetailsFollowTheCurrentRowsFromTheStart)
{
    // Nothing has moved any dataset: the vehicles opened before their customers, and still
    // show only the first customer's, and the orders only those of the first vehicle.
    shopfile::makeSmallShop(file);
    // ADAMS comes first in name order (see the chain test), so the customers' current row right
    // after opening is their first row.
    ASSERT_TRUE(create());
    auto* m = module.get();
    ASSERT_EQ(m->Table25->fieldByName("CUST_NAME")->asString(), "ADAMS");
    // ADAMS (code 2) has two vehicles, the first being VIN-A1. This shows the vehicles follow the
    // master's current row even though they opened before it.
    ASSERT_EQ(m->Table6->recordCount(), 2);
    EXPECT_EQ(m->Table6->fieldByName("COD_CUST")->asInteger(), 2);
    EXPECT_EQ(m->Table6->fieldByName("VEHICLE_VIN")->asString(), "VIN-A1");
    // The two orders of VIN-A1. Table16 then holds the single group of the current order, matched
    // by COD_SERVICE.
    ASSERT_EQ(m->Table15->recordCount(), 2);
    EXPECT_EQ(m->Table15->fieldByName("VEHICLE_VIN")->asString(), "VIN-A1");
    EXPECT_EQ(m->Table16->recordCount(), 1);
    EXPECT_EQ(m->Table16->fieldByName("COD_SERVICE")->asInteger(),
              m->Table15->fieldByName("COD_SERVICE")->asInteger());
    // The part template lines of Table41 follow the current group of Table20 by COD_GROUP.
    EXPECT_EQ(m->Table41->fieldByName("COD_GROUP")->asInteger(),
              m->Table20->fieldByName("COD_GROUP")->asInteger());
}

TEST_F(DataModuleTest, MissingFileShowsOnePlainMessageAndOpensNothing)
{
    // Nothing was made in the fresh folder, so the module finds no file at all.
    EXPECT_FALSE(create());
    const auto& r = ui::script()->requests();
    // Exactly one message is expected: a missing file must not also bring up an engine error
    // dialog.
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].kind, ui::Kind::ShowMessage);
    EXPECT_EQ(r[0].text, "DataBase not Found, Reinstall the program.");
    EXPECT_EQ(r[0].caption, ui::applicationTitle());
    // Neither the database nor any dataset is left open after the failure.
    EXPECT_FALSE(module->ABSDatabase->isOpen());
    for (db::Dataset* d : module->dataSets())
        EXPECT_FALSE(d->active());
    EXPECT_FALSE(QFile::exists(file)); // never made by the program
}

TEST_F(DataModuleTest, FilesThatCannotBeUsedNameTheirCauseAndNeverAdviseAReinstall)
{
    // (The permissions that root ignores are the program process tests'.)
    struct Case {
        const char* what;
        std::function<void(const QString& file)> prepare;
        const char* named; // in the message
    };
    // Each case prepares the shop file in its own folder, so one case's leftovers cannot affect
    // the next. The expected text is a part of the message, not all of it.
    const Case cases[] = {
        {"not a database",
         [](const QString& f) {
             QFile out(f);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             // The bytes do not begin with the SQLite file header, so the engine refuses the file
             // as a database.
             out.write(QByteArray(4096, 'x'));
         },
         "is not a database"},
        {"the list of tables damaged, the header whole",
         [](const QString& f) {
             shopfile::makeEmpty(f);
             // Only the page holding the schema table is damaged. The header still reads as a
             // database, and the failure comes when the tables are read.
             shopfile::damagePage(f, "sqlite_master");
         },
         "is not a database, or it is damaged. Restore the shop's data from a backup copy."},
        {"a folder in the file's place", [](const QString& f) { ASSERT_TRUE(QDir().mkdir(f)); }, "cannot be read"},
        {"a folder in the record lock file's place",
         [](const QString& f) {
             shopfile::makeEmpty(f);
             // A folder takes the name of the record lock file beside an otherwise usable shop
             // file.
             ASSERT_TRUE(QDir().mkdir(f + ".lck"));
         },
         "Kestrovane43.abs.lck is a folder, not a file"},
        {"a link in the journal's place",
         [](const QString& f) {
             shopfile::makeEmpty(f);
             // The journal's name is a symbolic link to a path that does not exist, and the
             // message must call it a link.
             ASSERT_TRUE(QFile::link(f + ".elsewhere", f + "-journal"));
         },
         "Kestrovane43.abs-journal of the database is a link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, which is removed at the end of the loop body.
        testsupport::TempDir caseDir;
        // Points the module at this case's folder; the fixture's folder is not used in this test.
        os::setProgramFolder(caseDir.path());
        c.prepare(caseDir.file("Kestrovane43.abs"));
        // Cleared after prepare, so only the message of this create() is counted.
        ui::script()->clear();
        EXPECT_FALSE(create());
        const auto& r = ui::script()->requests();
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0].kind, ui::Kind::ShowMessage);
        EXPECT_TRUE(r[0].text.contains(c.named)) << r[0].text.toStdString();
        // Reinstalling cannot cure any of these causes, so the missing-file advice must not
        // appear.
        EXPECT_FALSE(r[0].text.contains("Reinstall")) << r[0].text.toStdString();
        EXPECT_FALSE(module->ABSDatabase->isOpen());
        // The module is dropped before caseDir goes out of scope, so its folder is removed with
        // nothing open in it.
        module.reset();
    }
}

TEST_F(DataModuleTest, BusyFileIsWaitedForWhileTheStartUpSaysSo)
{
    shopfile::makeSmallShop(file);
    // The elapsed times passed to the start-up wait callback, in the order of the calls.
    QList<int> waited;
    module = std::make_unique<TDataModule1>();
    // Called while the module waits for the busy file, with the time spent so far and the limit.
    // The limit must equal the module's own startWaitMs.
    module->onStartWait = [&](int elapsed, int limit) {
        EXPECT_EQ(limit, module->startWaitMs);
        waited << elapsed;
    };
    {
        // Held past the three seconds after which the start used to give up.
        testsupport::FileHolder other(file, 3500);
        // The holder keeps the file busy for 3500 ms, and its scope ends only after create
        // returns. Success therefore means the start kept waiting until the holder let go.
        EXPECT_TRUE(module->DataModuleCreate());
    }
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    EXPECT_TRUE(module->ABSDatabase->isOpen());
    EXPECT_EQ(module->Table25->fieldByName("CUST_NAME")->asString(), "ADAMS");
    // At least ten calls, non-decreasing, the last at or after 3000 ms: the wait reports its
    // progress repeatedly, not just once.
    ASSERT_GE(waited.size(), 10);
    EXPECT_GE(waited.last(), 3000);
    EXPECT_TRUE(std::is_sorted(waited.begin(), waited.end()));
    // Once started, the copy's own waits are as before.
    EXPECT_EQ(module->ABSDatabase->busyTimeout(), db::Database().busyTimeout());
}

TEST_F(DataModuleTest, FileBusyPastTheWaitNamesTheOtherCopy)
{
    shopfile::makeSmallShop(file);
    module = std::make_unique<TDataModule1>();
    // A short limit keeps the test quick. The holder below keeps the file busy until it is
    // destroyed at the end of the test, well past the limit.
    module->startWaitMs = 300;
    testsupport::FileHolder other(file, testsupport::FileHolder::kUntilReleased);
    EXPECT_FALSE(module->DataModuleCreate());
    const auto& r = ui::script()->requests();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].kind, ui::Kind::ShowMessage);
    EXPECT_TRUE(r[0].text.contains("in use by another copy")) << r[0].text.toStdString();
    EXPECT_FALSE(r[0].text.contains("Reinstall"));
    // After the limit has run out, the database must be left closed.
    EXPECT_FALSE(module->ABSDatabase->isOpen());
}

TEST_F(DataModuleTest, FileLackingAFieldShowsTheEngineErrorNamingIt)
{
    shopfile::makeEmpty(file);
    // Removes one column from the Services table of an empty file, so a dataset that declares this
    // field cannot open.
    shopfile::dropField(file, "Services", "INVOICE_TITLE");
    EXPECT_FALSE(create());
    const auto& r = ui::script()->requests();
    ASSERT_EQ(r.size(), 1);
    // Unlike the plain message for a missing file, this is an error dialog with an error icon. Its
    // text carries the engine's error, naming the field and the table.
    EXPECT_EQ(r[0].kind, ui::Kind::MessageDlg);
    EXPECT_EQ(r[0].icon, ui::Icon::Error);
    EXPECT_TRUE(r[0].text.contains("INVOICE_TITLE")) << r[0].text.toStdString();
    EXPECT_TRUE(r[0].text.contains("Services")) << r[0].text.toStdString();
    EXPECT_FALSE(module->ABSDatabase->isOpen());
}

TEST_F(DataModuleTest, FileLackingATableShowsTheEngineErrorNamingIt)
{
    shopfile::makeEmpty(file);
    // The table is dropped from an otherwise complete empty file, and the single message must name
    // it.
    shopfile::exec(file, {"DROP TABLE GroupAutoFill"});
    EXPECT_FALSE(create());
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_TRUE(ui::script()->requests()[0].text.contains("GroupAutoFill"));
}

TEST_F(DataModuleTest, CustomerVehicleServiceGroupLineChainFollowsTheCurrentRows)
{
    shopfile::makeSmallShop(file);
    ASSERT_TRUE(create());
    auto* m = module.get();

    // Customers by name, without regard to case.
    EXPECT_EQ(column(m->Table25, "CUST_NAME"), QStringList({"ADAMS", "BAKER", "carter"}));
    // column left the cursor past the end, so it is moved back to the first customer before the
    // details are read.
    m->Table25->first();
    ASSERT_EQ(m->Table25->fieldByName("CUST_NAME")->asString(), "ADAMS");
    EXPECT_EQ(column(m->Table6, "VEHICLE_VIN"), QStringList({"VIN-A1", "VIN-A2"}));

    // Makes VIN-A1 the current vehicle, so Table15 shows its orders 10 and 11.
    m->Table6->first();
    EXPECT_EQ(column(m->Table15, "COD_SERVICE"), QStringList({"10", "11"}));
    // With order 10 current, the groups show group 1 only.
    ASSERT_TRUE(m->Table15->locate("COD_SERVICE", 10));
    EXPECT_EQ(column(m->Table16, "COD_GROUP"), QStringList({"1"}));
    m->Table16->first();
    // The line datasets follow the group alone: BRAKES shows the lines of orders 10 and 12.
    EXPECT_EQ(column(m->Table19, "DESCRIPTION_PART"), QStringList({"PADS FOR 10", "PADS FOR 12"}));
    EXPECT_EQ(column(m->Table18, "LABOR_DESCRIPTION"), QStringList({"BRAKE WORK 10", "BRAKE WORK 12"}));

    // Order 11 has another group, and its part lines belong to that order alone.
    ASSERT_TRUE(m->Table15->locate("COD_SERVICE", 11));
    m->Table16->first();
    EXPECT_EQ(column(m->Table19, "DESCRIPTION_PART"), QStringList({"OIL FOR 11"}));

    // Another customer: the whole chain moves with it.
    ASSERT_TRUE(m->Table25->locate("CUST_NAME", "BAKER"));
    EXPECT_EQ(column(m->Table6, "VEHICLE_VIN"), QStringList({"VIN-B1"}));
    m->Table6->first();
    EXPECT_EQ(column(m->Table15, "COD_SERVICE"), QStringList({"12"}));
    // Order 12's group is BRAKES again, so the labor lines are the same two as for order 10 even
    // though the customer changed.
    m->Table15->first();
    m->Table16->first();
    EXPECT_EQ(column(m->Table18, "LABOR_DESCRIPTION"), QStringList({"BRAKE WORK 10", "BRAKE WORK 12"}));

    // A customer without vehicles: nothing below.
    ASSERT_TRUE(m->Table25->locate("CUST_NAME", "carter"));
    EXPECT_TRUE(m->Table6->isEmpty());
    EXPECT_TRUE(m->Table15->isEmpty());
    EXPECT_TRUE(m->Table16->isEmpty());
}

TEST_F(DataModuleTest, GroupTemplatesSplitIntoPartAndLaborLines)
{
    shopfile::makeSmallShop(file);
    ASSERT_TRUE(create());
    // The part template lines of Table41 and the labor lines of Table42 both follow the current
    // group of Table20.
    ASSERT_TRUE(module->Table20->locate("GROUP_NAME", "BRAKES"));
    EXPECT_EQ(column(module->Table41, "DESCRIPTION"), QStringList({"PADS"}));
    EXPECT_EQ(column(module->Table42, "DESCRIPTION"), QStringList({"BRAKE WORK"}));
    ASSERT_TRUE(module->Table20->locate("GROUP_NAME", "OIL"));
    EXPECT_EQ(column(module->Table41, "DESCRIPTION"), QStringList({"OIL"}));
    // OIL has no labor template lines, so that detail is empty rather than still showing BRAKES'
    // row.
    EXPECT_TRUE(module->Table42->isEmpty());
    // Table40 does not follow the current group: it shows all three template lines of BRAKES and
    // OIL together.
    EXPECT_EQ(module->Table40->recordCount(), 3);
}

TEST_F(DataModuleTest, InvoicesAndPaymentsNeverShowTheSameRow)
{
    shopfile::makeSmallShop(file);
    ASSERT_TRUE(create());
    // Row ids 1 and 3 against 2 and 4: no stored row is in both sets. Table26 counts four, so
    // every row shows in exactly one of the two views.
    const QSet<qint64> invoices = rowids(module->Table1);
    const QSet<qint64> payments = rowids(module->Table11);
    EXPECT_EQ(invoices, QSet<qint64>({1, 3}));
    EXPECT_EQ(payments, QSet<qint64>({2, 4}));
    EXPECT_EQ(rowids(module->Table26).size(), 4); // the unfiltered view sees all
}

// One expected column of a dataset, listing every row it shows.
struct FilterCase {
    const char* component;
    const char* field;
    QStringList values;   // every row, in the component's order
};

TEST_F(DataModuleTest, FiltersAreActiveFromTheStart)
{
    shopfile::makeSmallShop(file);
    ASSERT_TRUE(create());
    const FilterCase cases[] = {
        {"Table7", "COD_SERVICE", {"11"}},                 // started orders only
        {"Table36", "TRANSACTION", {"CUST PAYM"}},         // money in
        {"Table9", "TRANSACTION", {"SUPP PAYM"}},          // money out
        {"Table34", "BILL_NOTES", {"BILL 1"}},             // purchases
        {"Table31", "BILL_NOTES", {"CASH"}},               // payments to suppliers
    };
    for (const auto& c : cases) {
        db::Dataset* d = ds(c.component);
        // filtered() must already be true right after opening, without any window switching it on.
        EXPECT_TRUE(d->filtered()) << c.component;
        EXPECT_EQ(column(d, c.field), c.values) << c.component;
    }
    // Table13 has no filter and shows both the bill row and the cash row, which Table34 and
    // Table31 split between them.
    EXPECT_FALSE(module->Table13->filtered());
    EXPECT_EQ(column(module->Table13, "BILL_NOTES"), QStringList({"BILL 1", "CASH"}));
}

TEST_F(DataModuleTest, OrdersAsDeclared)
{
    shopfile::makeSmallShop(file);
    ASSERT_TRUE(create());
    // Customers by code, suppliers by name, vehicles by VIN.
    EXPECT_EQ(column(module->Table32, "CUST_NAME"), QStringList({"BAKER", "ADAMS", "carter"}));
    EXPECT_EQ(column(module->Table2, "SUPPLIER_NAME"), QStringList({"ACME", "ZETA PARTS"}));
    EXPECT_EQ(column(module->Table21, "SUPPLIER_NAME"), QStringList({"ACME", "ZETA PARTS"}));
    EXPECT_EQ(column(module->Table49, "VEHICLE_VIN"), QStringList({"VIN-A1", "VIN-A2", "VIN-B1"}));
    // Order-number register by status; index names match without regard to case.
    EXPECT_EQ(module->Table9->indexName(), "byDate");
    EXPECT_EQ(module->Table17->indexName(), "STATUS");
}

// One displayed value. The dataset moves to the row where locateField equals locateValue, or to
// its first row when locateField is null; the field's display text must then equal text.
struct DisplayCase {
    const char* component;
    const char* locateField;  // moves to the row first when set
    QVariant locateValue;
    const char* field;
    const char* text;
};

TEST_F(DataModuleTest, FieldComponentsShowCodesMoneyAndBooleansAsDeclared)
{
    shopfile::makeSmallShop(file);
    ASSERT_TRUE(create());
    const DisplayCase cases[] = {
        {"Table25", "CUST_NAME", "ADAMS", "COD_CUST", "000002"},             // key: six digits
        {"Table32", "CUST_NAME", "ADAMS", "COD_CUST", "000002"},
        {"Table43", "CUST_NAME", "ADAMS", "COD_CUST", "2"},                  // listed without format
        {"Table6", nullptr, {}, "COD_CUST", "2"},
        {"Table6", nullptr, {}, "COD", "1"},
        {"Table5", "COD", 1, "COD_CUST", "000002"},
        {"Table5", "COD", 1, "COD", "000001"},
        {"Table5", "COD", 1, "VEHICLE_MILES", "123456"},
        {"Table5", "COD", 1, "VEHICLE_TRANSM_TYPE", "AUTOMATIC"},
        {"Table5", "COD", 3, "VEHICLE_TRANSM_TYPE", "MANUAL"},
        {"Table49", "COD", 1, "VEHICLE_AIR_COND", "EQUIPED"},
        {"Table49", "COD", 1, "VEHICLE_FOUR_BY_FOUR", "NOT EQUIPED"},
        {"Table7", nullptr, {}, "COD_SERVICE", "000011"},
        {"Table7", nullptr, {}, "SERVICE_TOTAL", "7.00"},                    // money: two decimals
        {"Table26", "COD_TRANSACTION", 1, "TOTAL_VALUE", "12.50"},
        {"Table44", "COD_TRANSACTION", 1, "TOTAL_VALUE", "12.5"},            // listed without format
        {"Table44", "COD_TRANSACTION", 1, "COD_CUST", "2"},
        {"Table26", "COD_TRANSACTION", 1, "COD_CUST", "000002"},
        {"Table13", "COD_TRANSACTION", 1, "INVOICE_PAYM", "INVOICE"},
        {"Table34", nullptr, {}, "INVOICE_PAYM", "PURCHASE"},
        {"Table31", nullptr, {}, "INVOICE_PAYM", "PAYMENT"},
        {"Table37", nullptr, {}, "EMP_SALARY", "1500.5"},
        {"Table39", nullptr, {}, "EMP_SALARY", "1500.50"},
        {"Table40", "COD_GROUP", 2, "PRICE", "5"},
        {"Table40", "COD_GROUP", 2, "COD_GROUP", "000002"},
        {"Table27", "COD_SERVICE", 11, "QTY_PART", "4.00"},
        {"Table38", nullptr, {}, "Cod", "1"},
        {"Table38", nullptr, {}, "Cod_Supplier", "000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.field);
        db::Dataset* d = ds(c.component);
        // A failed ASSERT ends the whole test, so no later case is checked once a row is missing.
        if (c.locateField)
            ASSERT_TRUE(d->locate(c.locateField, c.locateValue));
        else
            d->first();
        // displayText applies the field's display format, unlike asString. That is why the same
        // code shows as 000002 in one component and as 2 in another.
        EXPECT_EQ(d->fieldByName(c.field)->displayText(), c.text);
    }
}

TEST_F(DataModuleTest, PartsComponentsLeaveOutBillNumberAndPurchaseDate)
{
    shopfile::makeSmallShop(file);
    ASSERT_TRUE(create());
    for (db::Dataset* d : {module->Table4, module->Table14}) {
        // Both columns are left out of the parts components, so their grids cannot show them.
        EXPECT_EQ(d->findField("BILL_NUMBER"), nullptr);
        EXPECT_EQ(d->findField("DATE_TRANSACTION"), nullptr);
        EXPECT_NE(d->findField("COD_PART"), nullptr);
    }
    // Editing a part through the module keeps what only the import wrote.
    module->Table14->first();
    module->Table14->edit();
    module->Table14->fieldByName("SELL_PRICE")->setAsFloat(25);
    // After post, the stored BILL_NUMBER must still be B-77, even though these components do not
    // declare that column.
    module->Table14->post();
    // A separate connection to the same file reads what was stored, not what the module holds in
    // memory.
    db::SqliteConnection conn;
    conn.open(file);
    EXPECT_EQ(conn.scalar("SELECT BILL_NUMBER FROM Parts WHERE COD_TRANSACTION = 1").toString(), "B-77");
}

TEST_F(DataModuleTest, LookupFieldsShowTheLinkedName)
{
    shopfile::makeSmallShop(file);
    ASSERT_TRUE(create());
    module->Table4->first();
    // SUPPLIER_NAME is looked up in the suppliers through the part's supplier code.
    EXPECT_EQ(module->Table4->fieldByName("SUPPLIER_NAME")->asString(), "ZETA PARTS");
    module->Table38->first();
    // fieldByName finds the field whatever its case: "Supplier_name" and "COD_PART" both match
    // fields stored under mixed-case names.
    EXPECT_EQ(module->Table38->fieldByName("Supplier_name")->asString(), "ZETA PARTS");
    // The returns' fields keep their mixed-case names.
    EXPECT_EQ(module->Table38->fieldByName("COD_PART")->fieldName(), "Cod_part");

    // The groups of the current order, whose lookup source opens after them.
    ASSERT_TRUE(module->Table25->locate("CUST_NAME", "ADAMS"));
    module->Table6->first();
    ASSERT_TRUE(module->Table15->locate("COD_SERVICE", 10));
    module->Table16->first();
    // GROUP_NAME is looked up through the group code of the current order's group.
    EXPECT_EQ(module->Table16->fieldByName("GROUP_NAME")->asString(), "BRAKES");
}

TEST_F(DataModuleTest, CalculatedFieldsAreDeclared)
{
    shopfile::makeSmallShop(file);
    ASSERT_TRUE(create());
    // A size of -1 means the size is not checked for that field.
    struct Calc { db::Dataset* ds; const char* field; db::FieldType type; int size; const char* format; };
    const Calc calcs[] = {
        {module->Table19, "PART_TOTAL", db::FieldType::Currency, -1, "0.00"},
        {module->Table18, "LABOR_TOTAL", db::FieldType::Currency, -1, "0.00"},
        {module->Table1, "NOTES_COMPLETE", db::FieldType::String, 100, ""},
        {module->Table11, "NOTES_COMPLETE", db::FieldType::String, 100, ""},
        {module->Table26, "NOTES_COMPLETE", db::FieldType::String, 100, ""},
        {module->Table13, "INVOICPAYM", db::FieldType::String, 100, ""},
        {module->Table31, "INVOICPAYM", db::FieldType::String, 100, ""},
        {module->Table34, "INVOICPAYM", db::FieldType::String, 100, ""},
        {module->Table44, "Cust_Name", db::FieldType::String, 60, ""},
        {module->Table36, "NOTES_SHOWN", db::FieldType::String, 100, ""},
        {module->Table9, "NOTES_SHOWN", db::FieldType::String, 100, ""},
    };
    for (const auto& c : calcs) {
        SCOPED_TRACE(c.field);
        db::Field* f = c.ds->findField(c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->kind(), db::FieldKind::Calculated);
        EXPECT_EQ(f->dataType(), c.type);
        if (c.size >= 0)
            EXPECT_EQ(f->size(), c.size);
        EXPECT_EQ(f->displayFormat(), c.format);
    }
    // The cash book calculates only the description it shows (card numbers of payments hidden).
    for (db::Dataset* d : {module->Table36, module->Table9})
        for (const auto& f : d->fields())
            EXPECT_TRUE(f->isData() || f->fieldName() == "NOTES_SHOWN") << f->fieldName().toStdString();
    // No handler: always empty.
    module->Table44->first();
    // With no handler to compute it, the calculated field reads as null rather than as any text.
    EXPECT_TRUE(module->Table44->fieldByName("Cust_Name")->isNull());
}

TEST_F(DataModuleTest, GridTitlesWidthsAndHiddenFields)
{
    shopfile::makeEmpty(file);
    ASSERT_TRUE(create());
    // The label and width of each visible field, in field order, as "TITLE:width". Hidden fields
    // are left out, so the list also fixes which fields are shown and in what order.
    auto visible = [](db::Dataset* d) {
        QStringList out;
        for (const auto& f : d->fields())
            if (f->visible())
                out << QStringLiteral("%1:%2").arg(f->displayLabel()).arg(f->displayWidth());
        return out;
    };
    EXPECT_EQ(visible(module->Table25),
              QStringList({"CUSTOMER NAME:60", "ADDRESS:30", "CITY:22", "ZIP CODE:10", "PHONE:80"}));
    EXPECT_EQ(visible(module->Table21),
              QStringList({"SUPPLIER NAME:50", "ADDRESS:50", "CITY:30", "ZIP CODE:10", "PHONE:100"}));
    // Only the widths of the part name and the supplier name are fixed; the code and the two
    // prices are checked by title alone.
    const QStringList parts = visible(module->Table4);
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[0], "PART NAME:30");
    EXPECT_TRUE(parts[1].startsWith("COD PART:"));
    EXPECT_EQ(parts[2], "SUPPLIER NAME:28");
    EXPECT_TRUE(parts[3].startsWith("SELL PRICE:"));
    EXPECT_TRUE(parts[4].startsWith("COST PRICE:"));
    for (db::Dataset* d : {module->Table6, module->Table49}) {
        QStringList titles;
        for (const auto& f : d->fields())
            if (f->visible())
                titles << f->displayLabel();
        EXPECT_EQ(titles, QStringList({"VIN NUMBER", "PLATE", "MODEL", "MARK", "YEAR", "MOTOR", "COLOR"}));
        // COD_CUST is hidden in both vehicle grids but keeps its own label.
        EXPECT_EQ(d->findField("COD_CUST")->displayLabel(), "COD CUST");
    }
}

TEST_F(DataModuleTest, ComponentWidthsCutLongerText)
{
    shopfile::makeSmallShop(file);
    ASSERT_TRUE(create());
    // Sixty letters, more than any of the widths checked below.
    const QString longText(60, QChar('A'));
    module->Table8->first();
    module->Table8->edit();
    module->Table8->fieldByName("COMPANY_ADDRESS")->setAsString(longText);
    module->Table8->post();
    // COMPANY_ADDRESS holds 30 characters, so 60 come back as 30.
    EXPECT_EQ(module->Table8->fieldByName("COMPANY_ADDRESS")->asString().size(), 30);

    module->Table39->first();
    module->Table39->edit();
    module->Table39->fieldByName("EMP_NAME")->setAsString(longText);
    module->Table39->post();
    // EMP_NAME holds 50, so 60 letters come back as 50.
    EXPECT_EQ(module->Table39->fieldByName("EMP_NAME")->asString().size(), 50);

    // An order keeps the customer's name and phone cut to its own widths.
    module->Table7->first();
    module->Table7->edit();
    module->Table7->fieldByName("CUST_NAME")->setAsString(longText);
    module->Table7->fieldByName("CUST_PHONE")->setAsString(QString(100, QChar('5')));
    module->Table7->post();
    // Of the 60 letters 40 are kept, and of the 100 digits 60.
    EXPECT_EQ(module->Table7->fieldByName("CUST_NAME")->asString(), QString(40, QChar('A')));
    EXPECT_EQ(module->Table7->fieldByName("CUST_PHONE")->asString(), QString(60, QChar('5')));

    // The same column name is declared with different sizes in different components (30 in
    // Table27, 180 in Table19), so the size is set per component.
    EXPECT_EQ(module->Table27->fieldByName("DESCRIPTION_PART")->size(), 30);
    EXPECT_EQ(module->Table19->fieldByName("DESCRIPTION_PART")->size(), 180);
    EXPECT_EQ(module->Table28->fieldByName("LABOR_DESCRIPTION")->size(), 100);
}
