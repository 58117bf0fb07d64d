// The data module's table events on a small shop.

#include "data/ServiceOrderData.h"
#include "data/ShopModule.h"
#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"
#include "platform/widgets/DragMode.h"

#include <QVBoxLayout>

namespace {

using shopmodule::ShopModuleTest;

class TableEventsTest : public ShopModuleTest {};

// Line totals are price times quantity. Ledger texts are a prefix chosen by the payment flag plus
// the stored note, cut to the field's length. Card numbers in those notes show masked.
TEST_F(TableEventsTest, CalculatedFields)
{
    // part and labor line totals
    db::Dataset* parts = module->Table19;
    db::Dataset* labor = module->Table18;
    // The parts lines are filtered to order 10 and the order cursor is placed there, so the totals
    // read next belong to order 10's lines.
    parts->setFilter("COD_SERVICE = 10");
    parts->setFiltered(true);
    ASSERT_TRUE(module->Table15->locate("COD_SERVICE", 10));
    ASSERT_FALSE(parts->isEmpty());
    EXPECT_EQ(parts->fieldByName("PART_TOTAL")->displayText(), "40.00");
    EXPECT_EQ(labor->fieldByName("LABOR_TOTAL")->displayText(), "60.00");
    // The row is opened for edit so the field changes below recompute the total without storing
    // anything; the cancel at the end discards them.
    parts->edit();
    parts->fieldByName("SELL_PRICE")->clear();
    EXPECT_EQ(parts->fieldByName("PART_TOTAL")->displayText(), "0.00") << "an empty price counts as 0";
    parts->fieldByName("SELL_PRICE")->setAsFloat(0.333);
    parts->fieldByName("QTY_PART")->setAsFloat(3);
    // The total is compared as a float, not as display text, so it is checked unrounded: 0.333 × 3
    // and not "1.00".
    EXPECT_DOUBLE_EQ(parts->fieldByName("PART_TOTAL")->asFloat(), 0.333 * 3);
    parts->cancel();

    // customer ledger rows: invoices as written, payments marked
    struct Row { db::Dataset* ds; const char* key; QVariant value; const char* field; const char* text; };
    // Each entry names a dataset, the key of the row to locate, and the calculated field with its
    // expected text. Invoices read "INVOICE" plus the order or bill number; payments read a
    // payment prefix plus the method.
    const Row rows[] = {
        {module->Table11, "COD_TRANSACTION", 2, "NOTES_COMPLETE", "CUST PAYMENT - CASH"},
        {module->Table1, "COD_TRANSACTION", 1, "NOTES_COMPLETE", "INVOICE 10"},
        {module->Table26, "COD_TRANSACTION", 4, "NOTES_COMPLETE", "CUST PAYMENT - CHECK"},
        {module->Table26, "COD_TRANSACTION", 3, "NOTES_COMPLETE", "INVOICE 12"},
        {module->Table34, "COD_TRANSACTION", 1, "INVOICPAYM", "PURCHASE - BILL 1"},
        {module->Table31, "COD_TRANSACTION", 2, "INVOICPAYM", "PAYMENT - CASH"},
        {module->Table13, "COD_TRANSACTION", 1, "INVOICPAYM", "INVOICE - BILL 1"},
    };
    // The dataset's object name is streamed on failure, so a missing row or a wrong text points at
    // the dataset involved.
    for (const Row& r : rows) {
        ASSERT_TRUE(r.ds->locate(r.key, r.value)) << r.ds->objectName().toStdString();
        EXPECT_EQ(r.ds->fieldByName(r.field)->asString(), r.text) << r.ds->objectName().toStdString();
    }

    // an empty bill text, an empty flag, and a text cut to the field's 100 characters
    db::Dataset* purchases = module->Table34;
    // A purchase row with the flag set but no bill notes shows only the prefix and its separator.
    purchases->append();
    purchases->fieldByName("INVOICE_PAYM")->setAsBoolean(true);
    EXPECT_EQ(purchases->fieldByName("INVOICPAYM")->asString(), "PURCHASE - ");
    purchases->cancel();
    db::Dataset* ledger = module->Table26;
    ledger->append();
    EXPECT_EQ(ledger->fieldByName("NOTES_COMPLETE")->asString(), "CUST PAYMENT - ") << "an empty flag is a payment";
    // 100 characters are written, but the result still fits the 100-character field: the
    // 15-character prefix "CUST PAYMENT - " leaves room for 85 X's.
    ledger->fieldByName("CASH_CHECK_CARD")->setAsString(QString(100, 'X'));
    EXPECT_EQ(ledger->fieldByName("NOTES_COMPLETE")->asString(), "CUST PAYMENT - " + QString(85, 'X'));
    ledger->cancel();
    // With no values at all, the per-supplier text is only the separator " - ".
    db::Dataset* bySupplier = module->Table13;
    bySupplier->append();
    EXPECT_EQ(bySupplier->fieldByName("INVOICPAYM")->asString(), " - ");
    bySupplier->cancel();

    // card numbers of ledger texts stored in the clear show masked, whatever the row
    const char* const card = "CREDIT CARD : 4111 1111 1111 1111";
    // Masking keeps only the last group of four digits and turns the other groups into asterisks,
    // with the same spacing.
    const char* const masked = "CREDIT CARD : **** **** **** 1111";
    ledger->append();
    ledger->fieldByName("CASH_CHECK_CARD")->setAsString(card);
    EXPECT_EQ(ledger->fieldByName("NOTES_COMPLETE")->asString(), QString("CUST PAYMENT - ") + masked);
    // Setting the flag drops the payment prefix, leaving only the masked text.
    ledger->fieldByName("INVOICE_PAYM")->setAsBoolean(true);
    EXPECT_EQ(ledger->fieldByName("NOTES_COMPLETE")->asString(), masked);
    ledger->cancel();
    // Payments and purchases take their text from BILL_NOTES. The flag is true only for purchases,
    // so each dataset shows its own prefix before the same masked number.
    for (db::Dataset* ds : {module->Table31, module->Table34}) {
        const bool purchase = ds == module->Table34;
        ds->append();
        ds->fieldByName("INVOICE_PAYM")->setAsBoolean(purchase);
        ds->fieldByName("BILL_NOTES")->setAsString(card);
        EXPECT_EQ(ds->fieldByName("INVOICPAYM")->asString(),
                  QString(purchase ? "PURCHASE - " : "PAYMENT - ") + masked);
        ds->cancel();
    }
}

// Opening a dataset for edit or insert switches the owning window's navigator pair to editing, and
// a post or cancel made by code switches it back. The window is found through its registered name
// and the navigators through their object names.
TEST_F(TableEventsTest, NavigatorPairFollowsPostsAndCancelsMadeByCode)
{
    QWidget* cust = window("FormCust");
    auto* browse = add<DBNavigator>(cust, "DBNavigator1");
    auto* save = add<DBNavigator>(cust, "DBNavigator2");
    // The save navigator starts disabled, as while browsing, so its switch to enabled can be seen.
    save->setEnabled(false);
    // The supplier account window holds the purchases pair (3 and 4) plus a separate DBNavigator1,
    // so the test shows that only the pair of the purchases dataset moves.
    QWidget* account = window("FormAccountSupplier");
    auto* browse3 = add<DBNavigator>(account, "DBNavigator3");
    auto* save4 = add<DBNavigator>(account, "DBNavigator4");
    auto* browse1 = add<DBNavigator>(account, "DBNavigator1");

    db::Dataset* customers = module->Table25;
    customers->edit();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(browse->isEnabled());
    customers->fieldByName("CUST_CITY")->setAsString("ROME");
    customers->post();
    EXPECT_FALSE(save->isEnabled()) << "a post made by code leaves the pair browsing";
    EXPECT_TRUE(browse->isEnabled());
    customers->append();
    EXPECT_TRUE(save->isEnabled());
    customers->cancel();
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(browse->isEnabled());

    // the purchases tab has its own pair; the payments pair is not touched
    module->Table34->append();
    EXPECT_TRUE(save4->isEnabled());
    EXPECT_FALSE(browse3->isEnabled());
    EXPECT_TRUE(browse1->isEnabled());
    module->Table34->cancel();
    EXPECT_TRUE(browse3->isEnabled());
    EXPECT_FALSE(save4->isEnabled());
}

// The grids of FormMain decide which datasets are refreshed after customer and vehicle events;
// counters hooked on afterRefresh count each refresh.
TEST_F(TableEventsTest, RefreshesOfTheMainWindowsGrids)
{
    QWidget* main = window("FormMain");
    // The grids sit in a laid-out parent so that hiding Panel10 makes DBGrid3 invisible, which the
    // visibility rule depends on.
    auto* layout = new QVBoxLayout(main);
    auto* grid1 = add<DBGrid>(main, "DBGrid1");
    auto* grid2 = add<DBGrid>(main, "DBGrid2");
    auto* panel10 = add<QWidget>(main, "Panel10");
    auto* grid3 = add<DBGrid>(panel10, "DBGrid3");
    layout->addWidget(grid1);
    layout->addWidget(grid2);
    layout->addWidget(panel10);
    grid1->setDataSource(module->CustByName);
    grid2->setDataSource(module->VehiclesByCust);
    grid3->setDataSource(module->Services);
    int servicesRefreshed = 0, startedRefreshed = 0, vehiclesRefreshed = 0;
    module->Table15->afterRefresh = [&](db::Dataset&) { ++servicesRefreshed; };
    module->Table7->afterRefresh = [&](db::Dataset&) { ++startedRefreshed; };
    module->Table6->afterRefresh = [&](db::Dataset&) { ++vehiclesRefreshed; };

    // after a post or cancel of a customer: the services grid (here on the started orders),
    // only while it is visible
    grid3->setDataSource(module->StartedServices);
    // With the panel hidden, an edit and cancel of a customer leave the started orders
    // unrefreshed; shown, each cancel or post adds one.
    panel10->hide();
    module->Table25->edit();
    module->Table25->cancel();
    EXPECT_EQ(startedRefreshed, 0);
    panel10->show();
    module->Table25->edit();
    module->Table25->cancel();
    EXPECT_EQ(startedRefreshed, 1);
    module->Table25->edit();
    module->Table25->fieldByName("CUST_PHONE")->setAsString("555-9");
    module->Table25->post();
    EXPECT_EQ(startedRefreshed, 2);

    // after a delete of a customer: in any case
    panel10->hide();
    // A delete refreshes even with the panel hidden, taking the count from 2 to 3.
    ASSERT_TRUE(module->Table25->locate("CUST_NAME", "carter"));
    module->Table25->deleteRecord();
    EXPECT_EQ(startedRefreshed, 3);

    // scrolling the customers refreshes their vehicles, only while the top grid shows customers
    vehiclesRefreshed = 0;
    // Moving to the first customer refreshes the vehicles once. After DBGrid1 is switched to
    // suppliers, the next move leaves the count at 1.
    module->Table25->first();
    EXPECT_EQ(vehiclesRefreshed, 1);
    grid1->setDataSource(module->SupplierByName);
    module->Table25->next();
    EXPECT_EQ(vehiclesRefreshed, 1) << "the top grid shows suppliers: nothing refreshed";

    // scrolling the vehicles refreshes the services grid only while it shows Services
    ASSERT_TRUE(module->Table25->locate("CUST_NAME", "ADAMS"));
    module->Table6->first();
    servicesRefreshed = 0;
    module->Table6->next();
    EXPECT_EQ(servicesRefreshed, 0) << "the services grid shows the started orders";
    grid3->setDataSource(module->Services);
    module->Table6->first();
    EXPECT_EQ(servicesRefreshed, 1);
}

// Editing the order cursor switches the wide order window between a locked browse state and an
// open edit state. This happens only while that window is named as the order window on screen,
// whatever the screen width.
TEST_F(TableEventsTest, WideOrderWindowLock)
{
    QWidget* wide = window("FormServicesWideScreen");
    // Locked controls are marked by automatic drag mode; opening them clears it.
    const QStringList lockedControls = {
        "EditSERVICE_DATE", "EditVEHICLE_MILES", "DBGrid1", "DBGrid4", "DBGrid3", "MemoNOTES", "EDITBILL_STATUS",
        "EDIT_INVOICE_COLOR", "CB1", "CB2", "DBEdit1", "EditPerTaxParts", "EditPerTaxLabor", "EditDISCOUNT"};
    // The edit buttons are on only while editing, and the browse buttons only while browsing.
    const QStringList editButtons = {"DBNavigator2", "ButtonADD_GROUP", "ButtonDELETE_GROUP", "ButtonADD_PART",
                                     "ButtonEDIT_PART", "ButtonDELETE_PART", "ButtonADD_LABOR", "ButtonEDIT_LABOR",
                                     "ButtonDELETE_LABOR"};
    const QStringList browseButtons = {"DBNavigator1", "ButtonPRINT_INVOICE", "ButtonINSERT_CUST_PAYM",
                                       "ButtonCUSTOMER_ACCOUNT"};
    for (const QString& n : lockedControls)
        setDragMode(add<QLineEdit>(wide, n), DragMode::Automatic);
    for (const QString& n : editButtons)
        add<QPushButton>(wide, n)->setEnabled(false);
    for (const QString& n : browseButtons)
        add<QPushButton>(wide, n);
    // The state lists each control in the order of the three lists, "locked"/"open" then
    // "on"/"off", so a whole expected list can be compared at once.
    auto state = [&] {
        QStringList s;
        for (const QString& n : lockedControls)
            s << (dragMode(wide->findChild<QWidget*>(n)) == DragMode::Automatic ? "locked" : "open");
        for (const QString& n : editButtons + browseButtons)
            s << (wide->findChild<QWidget*>(n)->isEnabled() ? "on" : "off");
        return s;
    };
    const QStringList browsing = state();
    QStringList editing;
    for (int i = 0; i < lockedControls.size(); ++i)
        editing << "open";
    for (int i = 0; i < editButtons.size(); ++i)
        editing << "on";
    for (int i = 0; i < browseButtons.size(); ++i)
        editing << "off";

    ASSERT_TRUE(module->Table25->locate("CUST_NAME", "ADAMS"));
    ASSERT_FALSE(module->Table15->isEmpty());
    // The window is registered but not named as the order window on screen, so an edit leaves its
    // controls untouched.
    module->Table15->edit();
    EXPECT_EQ(state(), browsing) << "the window is not on screen: it is not switched";
    module->Table15->cancel();

    // Whatever the screen's width: the window on screen is switched.
    os::setScreenWidthOverride(800);
    SetOrderWindowOnScreen("FormServicesWideScreen");
    module->Table15->edit();
    EXPECT_EQ(state(), editing);
    module->Table15->post();
    EXPECT_EQ(state(), browsing);
    {
        // The append is made inside an orders::NewOrderStart scope, as new order rows are in the
        // next test; the scope closes before the state is read.
        orders::NewOrderStart opening;
        module->Table15->append();
    }
    EXPECT_EQ(state(), editing);
    module->Table15->cancel();
    EXPECT_EQ(state(), browsing);
}

TEST_F(TableEventsTest, TheOrderCursorStartsNoOrderAndStoresNoneWithoutNumberAndCustomer)
{
    db::Dataset* cursor = module->Table15;
    // A separate connection reads what is stored in the file, not the dataset's buffer.
    auto stored = [&](const QString& sql) {
        db::SqliteConnection c;
        c.open(file);
        return c.scalar(sql).toString();
    };
    // carter's only vehicle has no orders: Edit there starts nothing.
    shopfile::exec(file, {"INSERT INTO Vehicles (COD, VEHICLE_VIN, COD_CUST) VALUES (4, 'VIN-C1', 3)"});
    ASSERT_TRUE(module->Table25->locate("COD_CUST", 3));
    module->Table6->refresh();
    ASSERT_TRUE(module->Table6->locate("VEHICLE_VIN", "VIN-C1"));
    ASSERT_TRUE(cursor->isEmpty());
    // With no order row under the vehicle, edit and insert both abort and leave the cursor
    // browsing.
    EXPECT_THROW(cursor->edit(), db::AbortException);
    EXPECT_EQ(cursor->state(), db::DataSetState::Browse);
    EXPECT_THROW(cursor->insert(), db::AbortException);
    EXPECT_EQ(cursor->state(), db::DataSetState::Browse);

    // The write refuses an order row without its number or its customer, and stores nothing.
    ASSERT_TRUE(module->Table25->locate("COD_CUST", 2));
    ASSERT_TRUE(module->Table6->locate("VEHICLE_VIN", "VIN-A1"));
    struct Case {
        const char* what;
        bool newRow;
        QVariant number, customer;
    };
    // Three new rows lack a number, lack a customer, or have customer 0; one stored order, 10, has
    // its customer emptied.
    const Case cases[] = {
        {"a new row without a number", true, QVariant(), 2},
        {"a new row without a customer", true, 77, QVariant()},
        {"a new row of customer 0", true, 77, 0},
        {"an order whose customer was emptied", false, 10, QVariant()},
    };
    // A snapshot of every order as "number/customer", with "-" for a null customer, is compared
    // after each case.
    const QString before = stored("SELECT group_concat(COD_SERVICE || '/' || ifnull(COD_CUST, '-'), ' ') FROM Services");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.newRow) {
            orders::NewOrderStart opening;
            cursor->append();
        } else {
            ASSERT_TRUE(cursor->locate("COD_SERVICE", c.number));
            cursor->edit();
        }
        cursor->fieldByName("COD_SERVICE")->setValue(c.number);
        cursor->fieldByName("COD_CUST")->setValue(c.customer);
        cursor->fieldByName("VEHICLE_MILES")->setValue(5);
        // VEHICLE_MILES 5 marks the refused row: after the failed post and the cancel, no stored
        // order carries it and the snapshot is unchanged.
        EXPECT_THROW(cursor->post(), orders::IncompleteOrder);
        EXPECT_TRUE(cursor->isEditing()) << "the row stays open";
        // A refused write leaves no transaction open.
        EXPECT_FALSE(module->ABSDatabase->inTransaction());
        cursor->cancel();
        EXPECT_EQ(stored("SELECT group_concat(COD_SERVICE || '/' || ifnull(COD_CUST, '-'), ' ') FROM Services"), before);
        EXPECT_EQ(stored("SELECT count(*) FROM Services WHERE VEHICLE_MILES = 5"), "0");
    }
}

TEST_F(TableEventsTest, LineChangesRecomputeTheTotals)
{
    // The window shows order 000010 with a 10 percent parts tax, a 0 labor tax and no discount.
    QWidget* wide = orderWindow("FormServicesWideScreen", "000010", "10", "0", "");
    ASSERT_TRUE(module->Table25->locate("CUST_NAME", "ADAMS"));
    ASSERT_TRUE(module->Table15->locate("COD_SERVICE", 10));
    db::Dataset* parts = module->Table19;
    parts->setFilter("COD_SERVICE = 10");
    parts->setFiltered(true);
    parts->edit();
    parts->fieldByName("QTY_PART")->setAsFloat(3);
    parts->post();
    // Parts 60 and labor 60 with a 10 percent tax on parts give 6, so the first and last panels
    // read 60 + 60 + 6 = 126. Deleting the labor line gives 60 + 0 + 6 = 66.
    EXPECT_EQ(panels(wide), QStringList({"126.00", "60.00", "60.00", "6.00", "126.00"}));
    module->Table18->deleteRecord();
    EXPECT_EQ(panels(wide), QStringList({"66.00", "60.00", "0.00", "6.00", "66.00"}));
}

// ---- the archive of a deleted order ----

class ArchiveTest : public ShopModuleTest {
protected:
    // Order 10 is given values with more decimals than money keeps, plus notes and flags. Table15
    // is refreshed so the cursor sees them, then the cursor is placed on order 10 of ADAMS.
    void SetUp() override
    {
        ShopModuleTest::SetUp();
        shopfile::exec(file, {"UPDATE Services SET SERVICE_TOTAL = 12.3456, TAX_PAR_PERC = 7.5, PRINT_NOTES = 1, "
                              "NOTES = 'FRONT PADS', INVOICE_TITLE = 'INVOICE' WHERE COD_SERVICE = 10"});
        module->Table15->refresh();
        ASSERT_TRUE(module->Table25->locate("CUST_NAME", "ADAMS"));
        ASSERT_TRUE(module->Table15->locate("COD_SERVICE", 10));
    }
    // Reads straight from the file: the register status of number 10, the count of archived
    // orders, and the count of order 10 rows.
    QStringList asItWas()
    {
        return {fileValue("SELECT STATUS FROM Last_Service WHERE LAST_SERVICE = 10"),
                fileValue("SELECT count(*) FROM DeletedServices"),
                fileValue("SELECT count(*) FROM Services WHERE COD_SERVICE = 10")};
    }
};

TEST_F(ArchiveTest, DeletedOrderIsArchivedAndItsNumberMarked)
{
    module->Table15->deleteRecord();
    EXPECT_EQ(asItWas(), QStringList({"DELETED", "1", "0"}));
    // 12.3456 is stored in the archive rounded to two decimals, 12.35.
    EXPECT_EQ(fileValue("SELECT SERVICE_TOTAL FROM DeletedServices"), "12.35") << "money passes as two decimals";
    EXPECT_EQ(fileValue("SELECT SERVICE_DATE FROM DeletedServices"), "2024-03-01");
    EXPECT_EQ(fileValue("SELECT TAX_PAR_PERC || ' ' || PRINT_NOTES || ' ' || NOTES || ' ' || VEHICLE_VIN FROM DeletedServices"),
              "7.5 1 FRONT PADS VIN-A1");
    EXPECT_EQ(fileValue("SELECT COD_SERVICE FROM DeletedServices"), "10");
    EXPECT_FALSE(module->ABSDatabase->inTransaction());
    EXPECT_EQ(module->Table17->state(), db::DataSetState::Browse);
    EXPECT_EQ(module->Table10->state(), db::DataSetState::Browse);
}

TEST_F(ArchiveTest, OrderWithoutRegisterRowIsDeletedUnarchived)
{
    shopfile::exec(file, {"DELETE FROM Last_Service WHERE LAST_SERVICE = 10"});
    // Table17 is refreshed so the module no longer sees the register row that was deleted from the
    // file.
    module->Table17->refresh();
    module->Table15->deleteRecord();
    EXPECT_EQ(fileValue("SELECT count(*) FROM DeletedServices"), "0");
    EXPECT_EQ(fileValue("SELECT count(*) FROM Services WHERE COD_SERVICE = 10"), "0");
    EXPECT_FALSE(module->ABSDatabase->inTransaction());
}

TEST_F(ArchiveTest, FailureBetweenTheStepsLeavesEverythingAsItWas)
{
    const QStringList before = asItWas();
    ASSERT_EQ(before, QStringList({"POST", "0", "1"}));
    // The archive row's post fails after the register row was marked.
    module->Table10->beforePost = [](db::Dataset&) { throw db::DbError(db::code::General, "disk full"); };
    EXPECT_THROW(module->Table15->deleteRecord(), db::DbError);
    // All three stored values are back as they were, and no transaction is left open.
    EXPECT_EQ(asItWas(), before);
    EXPECT_FALSE(module->ABSDatabase->inTransaction());
    // nothing pending in the datasets either
    EXPECT_EQ(module->Table17->state(), db::DataSetState::Browse);
    EXPECT_EQ(module->Table10->state(), db::DataSetState::Browse);
    // No archive row is left buffered, and the register dataset still reads POST for number 10.
    EXPECT_TRUE(module->Table10->isEmpty());
    ASSERT_TRUE(module->Table17->locate("LAST_SERVICE", 10));
    EXPECT_EQ(module->Table17->fieldByName("STATUS")->asString(), "POST");
    EXPECT_EQ(module->Table15->fieldByName("COD_SERVICE")->asInteger(), 10);

    // The engine's delete of the order fails after both archive steps.
    module->Table10->beforePost = nullptr;
    // The order is changed in the file behind the cursor, so the engine's delete finds the row
    // modified and aborts after both archive steps.
    shopfile::exec(file, {"UPDATE Services SET NOTES = 'CHANGED ELSEWHERE' WHERE COD_SERVICE = 10"});
    EXPECT_THROW(module->Table15->deleteRecord(), db::AbortException);
    // Exactly one message is recorded, and it names the modified record.
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_TRUE(ui::script()->last()->text.startsWith("The record you are trying to delete has been modified"));
    EXPECT_EQ(asItWas(), before);
    EXPECT_FALSE(module->ABSDatabase->inTransaction());
    EXPECT_TRUE(module->Table10->isEmpty());

    // and then it goes through as a whole
    ASSERT_TRUE(module->Table15->locate("COD_SERVICE", 10));
    module->Table15->deleteRecord();
    EXPECT_EQ(asItWas(), QStringList({"DELETED", "1", "0"}));
}

} // namespace
