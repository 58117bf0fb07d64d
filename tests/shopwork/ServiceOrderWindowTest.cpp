// The service-order window in both layouts on the small shop: opening and the new order's
// number and snapshot, Save's checks, Exit, the close box, Erase and group delete as the
// window runs them, the lock and the totals of the window on screen, the payment hand-over.

#include "ShopworkFixture.h"

#include "data/PaymentHandOver.h"
#include "data/ServiceOrderData.h"
#include "data/ServiceTotals.h"
#include "platform/db/Format.h"
#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DragMode.h"
#include "platform/widgets/MaskEdit.h"
#include "shopwork/LineDialog.h"
#include "shopwork/UnitServiceGroup.h"
#include "shopwork/UnitServices.h"
#include "shopwork/UnitServicesWideScreen.h"
#include "support/PeerProcess.h"
#include "support/Typing.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

using shopworktest::ShopworkFixture;

namespace {

// Each test builds both layouts and drives them through their shared base
// shopwork::ServiceOrderWindow, with the screen width pinned, the date format fixed and ADAMS with
// vehicle VIN-A1 selected.
class ServiceOrderWindowTest : public ShopworkFixture {
protected:
    void SetUp() override
    {
        ShopworkFixture::SetUp();
        // The window width is pinned to 1280 so layout choices do not depend on the test machine;
        // TearDown puts 0 back.
        os::setScreenWidthOverride(1280);
        // The process's date format is kept here and restored in TearDown, so mm/dd/yyyy does not
        // leak into other tests.
        savedFormat = db::shortDateFormat();
        // With mm/dd/yyyy, the text "05/06/2024" typed by fillForSave reads as May 6, 2024, which
        // SaveChecks expects in SERVICE_DATE.
        db::setShortDateFormat("mm/dd/yyyy");
        // Both layouts exist during every test; some tests check that the compact window's grids
        // follow the same datasets as the wide one.
        wide = std::make_unique<TFormServicesWideScreen>();
        compact = std::make_unique<TFormServices>();
        // ADAMS's first vehicle is the one selected in the main window.
        ASSERT_TRUE(module->Table25->locate("CUST_NAME", "ADAMS"));
        ASSERT_TRUE(module->Table6->locate("VEHICLE_VIN", "VIN-A1"));
    }
    void TearDown() override
    {
        // A still visible window first drops a pending edit and leaves new-order mode, since
        // CloseGuard shows that a window under edit refuses to close.
        for (auto* w : {static_cast<shopwork::ServiceOrderWindow*>(wide.get()), static_cast<shopwork::ServiceOrderWindow*>(compact.get())})
            if (w && w->isVisible()) {
                if (module->Table15->isEditing())
                    module->Table15->cancel();
                w->setNewOrderMode(false);
                w->close();
            }
        // The windows are destroyed before the hand-over, date format and screen width are reset.
        wide.reset();
        compact.reset();
        // A test that pressed the payment button leaves a hand-over behind; clearing it keeps the
        // next test from seeing it.
        data::clearPaymentHandOver();
        db::setShortDateFormat(savedFormat);
        os::setScreenWidthOverride(0);
        ShopworkFixture::TearDown();
    }

public:
    db::Database& database() { return *module->ABSDatabase; }
    // Runs a single-value query and reads it as an int; used for COUNT(*) checks and once for a
    // stored COD_CUST.
    int count(const QString& sql) { return database().connection().scalar(sql).toInt(); }
    // A click runs the button's connected slot as a user's click would.
    static void press(QAbstractButton* b) { b->click(); }
    // Goes through the navigator's own button handling, so nbPost acts as Save, nbEdit as Edit and
    // nbDelete as Erase.
    static void navigate(DBNavigator* bar, NavigateBtn b) { bar->btnClick(b); }

    // Shows the window as the search bar's new-order panel does.
    void openNew(shopwork::ServiceOrderWindow* w)
    {
        // The same name and text the new-order panel sends; the assertion fails if the window does
        // not accept the hand-over.
        ASSERT_TRUE(PassToWindow(w->globalName(), QStringLiteral("NEW SERVICE")));
        EXPECT_EQ(w->Label12->text(), "NEW SERVICE");
        w->show();
    }
    void openExisting(shopwork::ServiceOrderWindow* w, int number)
    {
        // The order row must be current in Table15 before show, because the window opens on
        // whatever row is current.
        ASSERT_TRUE(module->Table15->locate("COD_SERVICE", number));
        w->show();
    }
    // Fills what Save checks.
    void fillForSave(shopwork::ServiceOrderWindow* w, const QString& status = {})
    {
        // Set as text in the mm/dd/yyyy format from SetUp.
        w->EditSERVICE_DATE->setText("05/06/2024");
        // The edit needs the focus first, so the typed keys go through its own key handling.
        w->EditVEHICLE_MILES->setFocus();
        QTest::keyClicks(w->EditVEHICLE_MILES, "1500");
        // An empty status leaves STATUS_BILL as the new order has it; "CLOSED" is the status the
        // booking tests pass.
        if (!status.isEmpty())
            module->Table15->fieldByName("STATUS_BILL")->setAsString(status);
    }
    // The number is shown zero-padded, so "000005" gives 5.
    qint64 shownNumber(shopwork::ServiceOrderWindow* w) { return w->EditSERVICE_NUMBER->text().toLongLong(); }

    // The short date format in force before SetUp.
    QString savedFormat;
    std::unique_ptr<TFormServicesWideScreen> wide;
    std::unique_ptr<TFormServices> compact;
};

// ---- opening and the register ----

TEST_F(ServiceOrderWindowTest, NewOrderTakesANumberAndTheOwnersSnapshot)
{
    // The main window's top grid may show the suppliers: the snapshot is the vehicle owner's.
    database().connection().exec("INSERT INTO Last_Service (LAST_SERVICE, STATUS) VALUES (5, 'CANCEL')");
    // Table17 is refreshed so the window reads the CANCEL row just written; the new order is then
    // expected to take number 5 again.
    module->Table17->refresh();
    openNew(wide.get());
    // Six digits with leading zeros.
    EXPECT_EQ(wide->EditSERVICE_NUMBER->text(), "000005");
    EXPECT_EQ(orders::numberState(database(), 5), "NEW");
    db::Dataset* s = module->Table15;
    // The order row is still pending, not written to the file.
    EXPECT_EQ(s->state(), db::DataSetState::Insert);
    EXPECT_EQ(s->fieldByName("CUST_NAME")->asString(), "ADAMS");
    EXPECT_EQ(s->fieldByName("CUST_PHONE")->asString(), "555-2");
    EXPECT_EQ(s->fieldByName("VEHICLE_VIN")->asString(), "VIN-A1");
    EXPECT_EQ(s->fieldByName("VEHICLE_TRANSM_TYPE")->asString(), "AUTOMATIC");
    EXPECT_EQ(s->fieldByName("VEHICLE_AIR_COND")->asString(), "EQUIPED");
    EXPECT_EQ(s->fieldByName("VEHICLE_FOUR_BY_FOUR")->asString(), "NOT EQUIPED");
    EXPECT_TRUE(s->fieldByName("VEHICLE_MILES")->isNull());
    // The name of the settings' colour, not a colour value, is what the field keeps.
    EXPECT_EQ(s->fieldByName("INVOICE_COLOR")->asString(), "clBLACK") << "the settings' colour is stored";
    EXPECT_EQ(s->fieldByName("SERVICE_DATE")->asDate(), QDate::currentDate());
    // The edit shows the date through db::formatDate, that is in the mm/dd/yyyy format set in
    // SetUp.
    EXPECT_EQ(wide->EditSERVICE_DATE->text(), db::formatDate(QDate::currentDate())) << "the process's format";
    // The line dataset's filter carries the padded form of the number, as the edit shows it.
    EXPECT_EQ(module->Table19->filter(), "COD_SERVICE = 000005");
    EXPECT_TRUE(module->Table19->filtered());
    // The window that opened is the one reported as serving orders.
    EXPECT_EQ(OrderWindowOnScreen(), "FormServicesWideScreen");
}

// Checks that switching orders refreshes each line grid in one go and puts its cursor on the first
// line.
TEST_F(ServiceOrderWindowTest, OpeningAnotherOrderShowsEachGridItsLinesOnce)
{
    // Order 10 gets five part lines and three labor lines in its group; order 11 is shown first.
    database().connection().exec(
        "INSERT INTO Parts_By_Group (COD_GROUP, COD_PART, COD_SERVICE, QTY_PART, DESCRIPTION_PART, SELL_PRICE) VALUES "
        "(1, 'P-2', 10, 1, 'TWO', 2), (1, 'P-3', 10, 1, 'THREE', 3), (1, 'P-4', 10, 1, 'FOUR', 4), (1, 'P-5', 10, 1, 'FIVE', 5)");
    // Together with the one part line and one labor line order 10 already has, this makes five and
    // three.
    database().connection().exec("INSERT INTO Labor_By_Group (COD_GROUP, COD_SERVICE, LABOR_DESCRIPTION, QTY_HOURS, HOUR_PRICE) "
                                 "VALUES (1, 10, 'SECOND 10', 1, 10), (1, 10, 'THIRD 10', 1, 10)");
    // Order 11 is shown first so the grids hold another order's single line before order 10 opens.
    openExisting(wide.get(), 11);
    ASSERT_EQ(wide->DBGrid4->rowCount(), 1);
    wide->close();
    // The line grids of both layouts (the compact window is built too) while order 10 opens:
    // each is given the new lines once, at the first line, not first around the old order's
    // line and then again.
    std::vector<std::pair<DBGrid*, std::unique_ptr<QSignalSpy>>> told;
    // One spy per grid model, for the part grid DBGrid4 and labor grid DBGrid3 of both windows;
    // exactly one dataChanged each means the new lines arrived in a single refresh.
    for (shopwork::ServiceOrderWindow* w : {static_cast<shopwork::ServiceOrderWindow*>(wide.get()),
                                            static_cast<shopwork::ServiceOrderWindow*>(compact.get())})
        for (DBGrid* g : {w->DBGrid4, w->DBGrid3})
            told.emplace_back(g, std::make_unique<QSignalSpy>(g->model(), &QAbstractItemModel::dataChanged));
    openExisting(wide.get(), 10);
    for (const auto& [grid, spy] : told)
        EXPECT_EQ(spy->count(), 1) << grid->window()->objectName().toStdString() << " " << grid->objectName().toStdString();
    ASSERT_EQ(wide->DBGrid4->rowCount(), 5);
    EXPECT_EQ(wide->DBGrid4->cellText(0, 1), "PADS FOR 10");
    // The last inserted part, priced 5, is in row 4 with two decimals.
    EXPECT_EQ(wide->DBGrid4->cellText(4, 4), "5.00");
    EXPECT_EQ(wide->DBGrid4->currentIndex().row(), 0);
    ASSERT_EQ(wide->DBGrid3->rowCount(), 3);
    EXPECT_EQ(wide->DBGrid3->cellText(2, 0), "THIRD 10");
    EXPECT_EQ(wide->DBGrid3->currentIndex().row(), 0);
    // The compact window's part grid shows the same five lines, as both layouts follow the same
    // datasets.
    EXPECT_EQ(compact->DBGrid4->rowCount(), 5);
    EXPECT_EQ(wide->Panel2->text(), "54.00");
}

TEST_F(ServiceOrderWindowTest, AnOrderWithoutAColourShowsTheSettingsColour)
{
    struct Case {
        const char* stored;
        QColor swatch;
    };
    // An empty stored colour falls back to the settings' colour, which the first test shows is
    // clBLACK, hence black; named colours are shown as stored.
    const Case cases[] = {{"clRED", QColor(255, 0, 0)}, {"", QColor(0, 0, 0)}, {"clTEAL", QColor(0, 128, 128)}};
    for (const Case& c : cases) {
        // Each case rewrites order 10's colour and refreshes Table15, so the window reads it again
        // when it opens.
        database().connection().exec(QString("UPDATE Services SET INVOICE_COLOR = '%1' WHERE COD_SERVICE = 10").arg(c.stored));
        module->Table15->refresh();
        openExisting(wide.get(), 10);
        // The swatch is the Window colour of Panel7's palette.
        EXPECT_EQ(wide->Panel7->palette().color(QPalette::Window), c.swatch) << c.stored;
        wide->close();
    }
}

TEST_F(ServiceOrderWindowTest, RegisterThroughTheWindow)
{
    // Each case is a way of leaving a new order and what the register and the Services table must
    // show afterwards.
    struct Case {
        const char* what;
        std::function<void(ServiceOrderWindowTest&, shopwork::ServiceOrderWindow*)> leave;
        QString state;      // of the order's number afterwards
        bool stored;        // the order row is in the file
    };
    const Case cases[] = {
        {"Save", [](ServiceOrderWindowTest& t, shopwork::ServiceOrderWindow* w) {
             t.fillForSave(w);
             navigate(w->DBNavigator2, nbPost);
             EXPECT_FALSE(w->isNewOrderMode());
             EXPECT_EQ(w->Label12->text(), "SERVICES");
             EXPECT_TRUE(w->isVisible()) << "the window stays on the saved order";
             w->close();
         }, "POST", true},
        {"Exit", [](ServiceOrderWindowTest&, shopwork::ServiceOrderWindow* w) { press(w->ButtonEXIT); }, "CANCEL", false},
        {"close box", [](ServiceOrderWindowTest&, shopwork::ServiceOrderWindow* w) { w->close(); }, "CANCEL", false},
        {"Save, then Erase", [](ServiceOrderWindowTest& t, shopwork::ServiceOrderWindow* w) {
             t.fillForSave(w);
             navigate(w->DBNavigator2, nbPost);
             // The Yes is queued before Erase asks for confirmation.
             ui::script()->answer(ui::Yes);
             navigate(w->DBNavigator1, nbDelete);
             // The confirmation text is compared with its trailing spaces.
             EXPECT_EQ(ui::script()->last()->text, "Are you sure you want to delete this service ?                ");
         }, "DELETED", false},
    };
    // Every case runs on both layouts, eight runs in all, each taking a fresh number.
    for (shopwork::ServiceOrderWindow* w : {static_cast<shopwork::ServiceOrderWindow*>(wide.get()),
                                           static_cast<shopwork::ServiceOrderWindow*>(compact.get())}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(w->globalName().toStdString() + " " + c.what);
            // Emptied so that the unexpected-box check covers this run only.
            ui::script()->clear();
            openNew(w);
            const qint64 number = shownNumber(w);
            ASSERT_GT(number, 0);
            c.leave(*this, w);
            // Whatever way the window was left, it is hidden, nothing is pending and the caption
            // is back to SERVICES.
            EXPECT_FALSE(w->isVisible());
            EXPECT_EQ(orders::numberState(database(), number), c.state);
            EXPECT_EQ(count(QString("SELECT COUNT(*) FROM Services WHERE COD_SERVICE = %1").arg(number)), c.stored ? 1 : 0);
            EXPECT_FALSE(module->Table15->isEditing());
            EXPECT_EQ(w->Label12->text(), "SERVICES");
            // Any box the script did not expect fails the case.
            EXPECT_EQ(ui::script()->unexpected(), 0);
        }
    }
    // Opening an existing order leaves the register as it is.
    const QString before = fileValue("SELECT group_concat(LAST_SERVICE || STATUS) FROM Last_Service");
    openExisting(wide.get(), 10);
    EXPECT_EQ(wide->EditSERVICE_NUMBER->text(), "000010");
    // An existing order opens for browsing, not as an insert.
    EXPECT_EQ(module->Table15->state(), db::DataSetState::Browse);
    wide->close();
    EXPECT_EQ(fileValue("SELECT group_concat(LAST_SERVICE || STATUS) FROM Last_Service"), before);
}

// ---- Save ----

TEST_F(ServiceOrderWindowTest, SaveChecks)
{
    // "13/45/2024" fails because month 13 does not exist in mm/dd/yyyy; the message strings keep
    // their trailing spaces as the program shows them.
    const struct {
        const char* what;
        QString date, miles;
        QString message;
        bool focusOnDate;
    } cases[] = {
        {"empty date", "", "10", "Valid date required!                     ", true},
        {"partly filled date", "05/06/20", "10", "Valid date required!                     ", true},
        {"no such day", "13/45/2024", "10", "Valid date required!                     ", true},
        {"no miles", "05/06/2024", "", "Miles required!                         ", false},
        {"both there", "05/06/2024", "10", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::script()->clear();
        openNew(wide.get());
        // The window must be active for QApplication::focusWidget to report where Save put the
        // focus.
        QApplication::setActiveWindow(wide.get());
        wide->EditSERVICE_DATE->setText(c.date);
        // Miles go straight to the field; an empty string leaves it null, as a new order has it.
        if (!c.miles.isEmpty())
            module->Table15->fieldByName("VEHICLE_MILES")->setAsString(c.miles);
        navigate(wide->DBNavigator2, nbPost);
        // With both values valid, Save shows no box, writes the row, and SERVICE_DATE holds May 6.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui::script()->requests().isEmpty());
            EXPECT_EQ(module->Table15->state(), db::DataSetState::Browse);
            EXPECT_EQ(module->Table15->fieldByName("SERVICE_DATE")->asDate(), QDate(2024, 5, 6));
            wide->close();
            continue;
        }
        // A refused Save shows exactly one box and keeps the order pending in new-order mode.
        ASSERT_EQ(ui::script()->requests().size(), 1);
        EXPECT_EQ(ui::script()->last()->text, c.message);
        EXPECT_EQ(ui::script()->last()->caption, "Service order");
        EXPECT_EQ(module->Table15->state(), db::DataSetState::Insert) << "still pending";
        EXPECT_TRUE(wide->isNewOrderMode());
        // A bad date is cleared and takes the focus; missing miles put the focus on the miles
        // edit.
        if (c.focusOnDate) {
            EXPECT_EQ(QApplication::focusWidget(), wide->EditSERVICE_DATE);
            EXPECT_TRUE(wide->EditSERVICE_DATE->isBlank()) << "cleared";
        } else {
            EXPECT_EQ(QApplication::focusWidget(), wide->EditVEHICLE_MILES);
        }
        // Exit gives the number back before the next case takes one.
        press(wide->ButtonEXIT);
    }
}

// Another station gives the vehicle to someone else, or removes it, after this station read
// it and while its new order is typed: the order's write reads the vehicle's owner and
// refuses; nothing is stored and the number is free again, as after Exit.
TEST_F(ServiceOrderWindowTest, ANewOrderForAVehicleItsCustomerNoLongerOwnsIsRefused)
{
    // The only message the refused Save may show.
    const QString refusal = "This vehicle no longer belongs to this customer: its owner was changed. "
                            "The service order was not saved.";
    // The command strings the peer process runs on the file.
    const struct {
        const char* what;
        QString change;
    } cases[] = {
        {"given to BAKER", "update Vehicles VEHICLE_VIN VIN-A1 COD_CUST 1"},
        {"removed", "delete Vehicles VEHICLE_VIN VIN-A1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The vehicles are rebuilt each case because the previous case changed or deleted VIN-A1;
        // both belong to customer 2.
        database().connection().exec("DELETE FROM Vehicles");
        database().connection().exec(
            "INSERT INTO Vehicles (COD, VEHICLE_VIN, VEHICLE_PLATE, VEHICLE_TRANSM_TYPE, VEHICLE_FOUR_BY_FOUR, "
            "VEHICLE_AIR_COND, COD_CUST) VALUES (1, 'VIN-A1', 'PA1', 1, 0, 1, 2), (3, 'VIN-A2', 'PA2', 0, 0, 0, 2)");
        // Table6 is refreshed and the selection set again, since its rows were replaced underneath
        // it.
        module->Table6->refresh();
        ASSERT_TRUE(module->Table25->locate("CUST_NAME", "ADAMS"));
        ASSERT_TRUE(module->Table6->locate("VEHICLE_VIN", "VIN-A1"));
        const int orders = count("SELECT COUNT(*) FROM Services");
        openNew(wide.get());
        const qint64 number = shownNumber(wide.get());
        ASSERT_GT(number, 0);
        // The new order took the owner read at opening, customer 2.
        EXPECT_EQ(module->Table15->fieldByName("COD_CUST")->value().toLongLong(), 2);
        {
            // The peer process changes the vehicle in the same file; the block ends it before
            // Save.
            testsupport::PeerProcess peer("kvpeer", file);
            ASSERT_EQ(peer.send(c.change), "ok");
        }
        // CLOSED is the status that books an Account_Cust row, so the later check that none exists
        // for the number shows the booking was refused too.
        fillForSave(wide.get(), "CLOSED");
        ui::script()->clear();
        navigate(wide->DBNavigator2, nbPost);
        EXPECT_EQ(ui::script()->texts(), QStringList{refusal});
        ASSERT_NE(ui::script()->last(), nullptr);
        EXPECT_EQ(ui::script()->last()->caption, "Service order");
        // The refused write leaves no transaction open.
        EXPECT_FALSE(database().inTransaction());
        EXPECT_EQ(count("SELECT COUNT(*) FROM Services"), orders);
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM Account_Cust WHERE COD_SERVICE = %1").arg(number)), 0);
        // The number is CANCEL, the window is closed and back in browse mode, as after Exit.
        EXPECT_EQ(orders::numberState(database(), number), "CANCEL");
        EXPECT_EQ(module->Table15->state(), db::DataSetState::Browse);
        EXPECT_FALSE(wide->isNewOrderMode());
        EXPECT_EQ(wide->Label12->text(), "SERVICES");
        EXPECT_FALSE(wide->isVisible());
    }
    // The owner as the file has it: the new order is saved.
    database().connection().exec("UPDATE Vehicles SET COD_CUST = 2");
    module->Table6->refresh();
    ASSERT_TRUE(module->Table6->locate("VEHICLE_VIN", "VIN-A2"));
    openNew(wide.get());
    const qint64 number = shownNumber(wide.get());
    fillForSave(wide.get(), "CLOSED");
    ui::script()->clear();
    navigate(wide->DBNavigator2, nbPost);
    // Any message here is printed to show why the save did not pass.
    EXPECT_TRUE(ui::script()->texts().isEmpty()) << ui::script()->texts().join('|').toStdString();
    EXPECT_EQ(orders::numberState(database(), number), "POST");
    // The stored order carries owner 2, read through the same count helper.
    EXPECT_EQ(count(QString("SELECT COD_CUST FROM Services WHERE COD_SERVICE = %1").arg(number)), 2);
}

TEST_F(ServiceOrderWindowTest, SaveStoresThePanelsAndBooksAClosedOrder)
{
    openExisting(wide.get(), 10);
    // Editing order 10; miles are set next so Save's miles check passes.
    navigate(wide->DBNavigator1, nbEdit);
    ASSERT_EQ(module->Table15->state(), db::DataSetState::Edit);
    module->Table15->fieldByName("VEHICLE_MILES")->setAsString("99");
    wide->EditPerTaxParts->setFocus();
    // A parts tax of 10 percent on the 40 of parts gives the 4 of tax.
    QTest::keyClicks(wide->EditPerTaxParts, "10");
    EXPECT_EQ(wide->Panel5->text(), "104.00") << "40 + 60 + 4 tax";
    navigate(wide->DBNavigator2, nbPost);
    EXPECT_EQ(module->Table15->state(), db::DataSetState::Browse) << ui::script()->texts().join('|').toStdString();
    // Due, service and tax totals are all written from what the panels show.
    EXPECT_EQ(fileValue("SELECT DUE_TOTAL || '/' || SERVICE_TOTAL || '/' || TAX_TOTAL FROM Services WHERE COD_SERVICE = 10"),
              "104.0/104.0/4.0");
    // Saving the order books one customer account row for the full 104.
    EXPECT_EQ(fileValue("SELECT COUNT(*) || '/' || TOTAL_VALUE FROM Account_Cust WHERE COD_SERVICE = 10"), "1/104.0");
    // Pasted letters in an amount edit: the field's message, nothing written, still editing.
    navigate(wide->DBNavigator1, nbEdit);
    wide->EditDISCOUNT->setFocus();
    // Letters inserted straight into the amount edit, bypassing its key filter.
    wide->EditDISCOUNT->insert("abc");
    ui::script()->clear();
    navigate(wide->DBNavigator2, nbPost);
    // Save shows one message and stays in Edit; DISCOUNT in the file is still 0.
    EXPECT_EQ(ui::script()->requests().size(), 1);
    EXPECT_EQ(module->Table15->state(), db::DataSetState::Edit);
    EXPECT_EQ(fileValue("SELECT DISCOUNT FROM Services WHERE COD_SERVICE = 10"), "0");
    wide->EditDISCOUNT->setText("");
    module->Table15->cancel();
}

// Pasted letters in an amount edit, with the program's real boxes: leaving the edit says
// nothing and the focus goes where the click sent it; Save refuses the text once with the
// field's message, the order stays open with nothing written, and the amount has the focus.
// The compact window does the same.
TEST_F(ServiceOrderWindowTest, ARefusedAmountIsRefusedOnceAtSave)
{
    // Both layouts must behave alike.
    for (shopwork::ServiceOrderWindow* w : {static_cast<shopwork::ServiceOrderWindow*>(wide.get()),
                                            static_cast<shopwork::ServiceOrderWindow*>(compact.get())}) {
        SCOPED_TRACE(w->objectName().toStdString());
        openExisting(w, 10);
        navigate(w->DBNavigator1, nbEdit);
        module->Table15->fieldByName("VEHICLE_MILES")->setAsString("99");
        // A shown, active window is needed for real focus changes and mouse clicks.
        ASSERT_TRUE(showActive(w));
        w->EditDISCOUNT->setFocus();
        w->EditDISCOUNT->selectAll();
        // Pasting replaces the selected amount with "5x".
        testsupport::pasteInto(w->EditDISCOUNT, "5x");
        {
            // While boxes lives, the program's real boxes are used and their texts are collected.
            shopworktest::RealBoxes boxes;
            // Clicking another edit leaves the bad amount without any message, and the focus
            // follows the click.
            QTest::mouseClick(w->EditPerTaxParts, Qt::LeftButton);
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
            EXPECT_EQ(QApplication::focusWidget(), w->EditPerTaxParts);
            navigate(w->DBNavigator2, nbPost);
            // Save reports the conversion error once, with the field's wording.
            EXPECT_EQ(boxes.texts, QStringList{"'5x' is not a valid floating point value"});
        }
        // The window is activated again after the box, so the focus check reads this window's
        // focus.
        ASSERT_TRUE(showActive(w));
        EXPECT_EQ(QApplication::focusWidget(), w->EditDISCOUNT);
        EXPECT_EQ(module->Table15->state(), db::DataSetState::Edit);
        EXPECT_EQ(fileValue("SELECT DISCOUNT FROM Services WHERE COD_SERVICE = 10"), "0");
        // The edit is cancelled before closing, since a window under edit refuses to close.
        module->Table15->cancel();
        w->close();
    }
}

TEST_F(ServiceOrderWindowTest, EraseTakesTheOrderWholeAndLeavesPayments)
{
    // The customer's payment 2 has its cash-book mirror (row 1).
    database().connection().exec("UPDATE Account_My_Company SET COD_TRANS_CUST = 2 WHERE COD_TRANSACTION = 1");
    // Order 10 is in the register as POST, so Erase can mark it DELETED.
    database().connection().exec("INSERT INTO Last_Service (LAST_SERVICE, STATUS) VALUES (10, 'POST')");
    // With the line filter off, the check on order 12's line shows that Erase picks only order
    // 10's lines.
    module->Table19->setFiltered(false);
    openExisting(wide.get(), 10);
    // No: nothing happens.
    ui::script()->answer(ui::No);
    navigate(wide->DBNavigator1, nbDelete);
    EXPECT_TRUE(wide->isVisible());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Services WHERE COD_SERVICE = 10"), 1);
    // Yes: lines, group, invoice row, order; archived, number DELETED; the window closes.
    ui::script()->answer(ui::Yes);
    navigate(wide->DBNavigator1, nbDelete);
    EXPECT_FALSE(wide->isVisible());
    // Every table holding the order's rows loses them.
    for (const char* gone : {"Services", "Service_Group", "Parts_By_Group", "Labor_By_Group", "Account_Cust"})
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM %1 WHERE COD_SERVICE = 10").arg(gone)), 0) << gone;
    // A copy of the order is kept in DeletedServices.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DeletedServices WHERE COD_SERVICE = 10"), 1);
    EXPECT_EQ(orders::numberState(database(), 10), "DELETED");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Parts_By_Group WHERE COD_SERVICE = 12"), 1);
    // Payment rows (INVOICE_PAYM = 0) are kept, two of them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Account_Cust WHERE INVOICE_PAYM = 0"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Account_My_Company"), 2) << "the payment's mirror stays";
    EXPECT_EQ(ui::script()->unexpected(), 0);
}

// ---- closing ----

TEST_F(ServiceOrderWindowTest, CloseGuard)
{
    // An existing order under edit: refused with the message; Escape closes nothing.
    openExisting(wide.get(), 10);
    // Under Edit, neither Escape nor the close box closes the window.
    navigate(wide->DBNavigator1, nbEdit);
    QTest::keyClick(wide.get(), Qt::Key_Escape);
    EXPECT_TRUE(wide->isVisible());
    wide->close();
    EXPECT_TRUE(wide->isVisible());
    ASSERT_NE(ui::script()->last(), nullptr);
    EXPECT_EQ(ui::script()->last()->text, "You are modifing this service. Please click save and then exit.       ");
    // This caption is "Service Order", while Save's messages use "Service order".
    EXPECT_EQ(ui::script()->last()->caption, "Service Order");
    module->Table15->cancel();
    // Browsed: it closes, and is no longer the window served.
    wide->close();
    EXPECT_FALSE(wide->isVisible());
    EXPECT_EQ(OrderWindowOnScreen(), "");
}

TEST_F(ServiceOrderWindowTest, GroupDeleteAndExitKeepOtherOrdersLines)
{
    // New order with group 1 (used by orders 10 and 12 too) and a line of it.
    openNew(wide.get());
    // Group 1 and one part line are written straight to the file for the new number.
    const qint64 n = shownNumber(wide.get());
    database().connection().exec(QString("INSERT INTO Service_Group (COD_SERVICE, COD_GROUP) VALUES (%1, 1)").arg(n));
    database().connection().exec(QString("INSERT INTO Parts_By_Group (COD_GROUP, COD_PART, COD_SERVICE, QTY_PART, SELL_PRICE) "
                                         "VALUES (1, 'X', %1, 1, 5)").arg(n));
    // Table16 is refreshed so the window sees the group; the line filters are turned off so the
    // later counts show what the delete touched.
    module->Table16->refresh();
    module->Table19->setFiltered(false);
    module->Table18->setFiltered(false);
    ASSERT_FALSE(module->Table16->isEmpty());
    // The button is looked up by its object name.
    press(wide->findChild<QPushButton*>("ButtonDELETE_GROUP"));
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM Service_Group WHERE COD_SERVICE = %1").arg(n)), 0);
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM Parts_By_Group WHERE COD_SERVICE = %1").arg(n)), 0);
    // Only the new order's group and line go; group 1's lines on orders 10 and 12 stay.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Parts_By_Group WHERE COD_GROUP = 1"), 2) << "orders 10 and 12 keep theirs";
    // No group left: the storage layer's error for an empty table.
    ui::script()->clear();
    // With no group left, the press shows one box with the storage layer's empty-dataset error.
    press(wide->findChild<QPushButton*>("ButtonDELETE_GROUP"));
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_TRUE(ui::script()->last()->text.contains("empty dataset"));
    // Exit on the new order still leaves group 1's labor lines of other orders, two of them.
    press(wide->ButtonEXIT);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Labor_By_Group WHERE COD_GROUP = 1"), 2);
}

TEST_F(ServiceOrderWindowTest, LineButtonsOpenTheDialogsOnlyWhenTheyMay)
{
    // Stand-ins for the dialogs: what mode each was given, how often it was shown.
    QWidget partDialog, laborDialog, picker;
    QStringList opened;
    const std::pair<QWidget*, QString> dialogs[] = {
        {&partDialog, "FormPartServiceAdd"}, {&laborDialog, "FormLaborServiceAdd"}, {&picker, "FormServiceGroup"}};
    for (const auto& [d, name] : dialogs) {
        d->setObjectName(name);
        RegisterWindow(name, d);
        // The receiver turns the handed mode into " add" or " change" after the dialog's name.
        RegisterReceiver(name, [&opened, n = name](const QVariant& v) {
            opened << n + (v.value<shopwork::LineDialogMode>() == shopwork::LineDialogMode::Add ? " add" : " change");
        });
    }
    struct Case {
        const char* what;
        bool edit;             // the order is being edited
        bool emptyOrder;       // order 13: no group, no line
        // The window's handler, called directly through a pointer to member.
        void (shopwork::ServiceOrderWindow::*handler)();
        QStringList expected;  // modes passed
        int shown;             // modal shows
    };
    // While browsing nothing opens; without a group, part and labor adds open nothing; the group
    // picker is shown once but is handed no mode.
    const Case cases[] = {
        {"part add while browsing", false, false, &shopwork::ServiceOrderWindow::ButtonADD_PARTClick, {}, 0},
        {"part add while editing", true, false, &shopwork::ServiceOrderWindow::ButtonADD_PARTClick, {"FormPartServiceAdd add"}, 1},
        {"part add without a group", true, true, &shopwork::ServiceOrderWindow::ButtonADD_PARTClick, {}, 0},
        {"part double click while browsing", false, false, &shopwork::ServiceOrderWindow::DBGrid4DblClick, {}, 0},
        {"part double click while editing", true, false, &shopwork::ServiceOrderWindow::DBGrid4DblClick,
         {"FormPartServiceAdd change"}, 1},
        {"labor double click while editing", true, false, &shopwork::ServiceOrderWindow::DBGrid3DblClick,
         {"FormLaborServiceAdd change"}, 1},
        {"labor add without a group", true, true, &shopwork::ServiceOrderWindow::ButtonADD_LABORClick, {}, 0},
        {"group add while browsing", false, false, &shopwork::ServiceOrderWindow::ButtonADD_GROUPClick, {}, 0},
        {"group add while editing", true, true, &shopwork::ServiceOrderWindow::ButtonADD_GROUPClick, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Order 13 is opened with VIN-A2 selected, the others with VIN-A1.
        if (c.emptyOrder)
            ASSERT_TRUE(module->Table6->locate("VEHICLE_VIN", "VIN-A2"));
        else
            ASSERT_TRUE(module->Table6->locate("VEHICLE_VIN", "VIN-A1"));
        openExisting(wide.get(), c.emptyOrder ? 13 : 10);
        if (c.edit)
            navigate(wide->DBNavigator1, nbEdit);
        opened.clear();
        int shown = 0;
        ui::script()->clear();
        // Counts each modal show and returns 0 as the dialog's result.
        ui::script()->onModal([&](QWidget*) { ++shown; return 0; });
        (wide.get()->*c.handler)();
        EXPECT_EQ(opened, c.expected);
        EXPECT_EQ(shown, c.shown);
        // The wide window places the part dialog at 213,350 before showing it.
        if (!c.expected.isEmpty() && c.expected.first().startsWith("FormPart"))
            EXPECT_EQ(partDialog.pos(), QPoint(213, 350)) << "the wide window's place for the part dialog";
        // A pending edit is cancelled so the close is not refused.
        if (module->Table15->isEditing())
            module->Table15->cancel();
        wide->close();
    }
    // The receivers and windows are removed because the widgets are local and die with this test.
    for (const auto& [d, name] : dialogs) {
        RegisterReceiver(name, nullptr);
        UnregisterWindow(name);
    }
}

TEST_F(ServiceOrderWindowTest, APendingOrderTakesAGroupFromThePickerAndExitLeavesNoTrace)
{
    // The real group picker, so its own code attaches the group.
    auto picker = std::unique_ptr<TFormServiceGroup>(shopwork::createFormServiceGroup());
    openNew(wide.get());
    const qint64 n = shownNumber(wide.get());
    // The picker, shown by the group "Add", attaches BRAKES with its template lines.
    ui::script()->onModal([&](QWidget* w) {
        EXPECT_EQ(w, picker.get());
        EXPECT_TRUE(module->Table20->locate("GROUP_NAME", "BRAKES"));
        picker->groupClicked();
        return 0;
    });
    press(wide->findChild<QPushButton*>("ButtonADD_GROUP"));
    // One group for the pending order, and its grids show only its own part and labor lines,
    // totalling 40.
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM Service_Group WHERE COD_SERVICE = %1").arg(n)), 1);
    EXPECT_EQ(wide->DBGrid1->rowCount(), 1) << "the pending order's groups";
    EXPECT_EQ(wide->DBGrid4->rowCount(), 1) << "its part line, not those of orders 10 and 12";
    EXPECT_EQ(wide->DBGrid3->rowCount(), 1);
    EXPECT_EQ(wide->Panel2->text(), "40.00");
    // Exit removes every row written for the number and gives it back as CANCEL.
    press(wide->ButtonEXIT);
    EXPECT_FALSE(wide->isVisible());
    for (const char* t : {"Service_Group", "Parts_By_Group", "Labor_By_Group", "Services"})
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM %1 WHERE COD_SERVICE = %2").arg(t).arg(n)), 0) << t;
    EXPECT_EQ(orders::numberState(database(), n), "CANCEL");
    // Group 1's part lines of orders 10 and 12 are untouched.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Parts_By_Group WHERE COD_GROUP = 1"), 2);
    EXPECT_EQ(ui::script()->unexpected(), 0) << ui::script()->texts().join('|').toStdString();
}

// ---- the window on screen ----

TEST_F(ServiceOrderWindowTest, LockTotalsAndPaymentServeTheWindowOnScreen)
{
    struct Case {
        const char* what;
        int width;
        bool compactWindow;
    };
    // The wide layout built directly is checked at 800 as well as at 1280.
    const Case cases[] = {{"compact at 800", 800, true}, {"wide at 1280", 1280, false}, {"wide at 800", 800, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Width set per case, before the window opens.
        os::setScreenWidthOverride(c.width);
        shopwork::ServiceOrderWindow* w = c.compactWindow ? static_cast<shopwork::ServiceOrderWindow*>(compact.get())
                                                          : static_cast<shopwork::ServiceOrderWindow*>(wide.get());
        openExisting(w, 10);
        auto* addGroup = w->findChild<QPushButton*>("ButtonADD_GROUP");
        // Browsing: locked.
        EXPECT_FALSE(addGroup->isEnabled());
        EXPECT_TRUE(w->ButtonPRINT_INVOICE->isEnabled());
        EXPECT_EQ(dragMode(w->MemoNOTES), DragMode::Automatic);
        // Order 10's 40 of parts and 60 of labor, with no tax.
        EXPECT_EQ(w->Panel5->text().toStdString(), "100.00");
        // Edit: open.
        navigate(w->DBNavigator1, nbEdit);
        EXPECT_TRUE(addGroup->isEnabled());
        EXPECT_FALSE(w->ButtonINSERT_CUST_PAYM->isEnabled());
        EXPECT_EQ(dragMode(w->MemoNOTES), DragMode::Manual);
        w->EditDISCOUNT->setFocus();
        w->EditDISCOUNT->selectAll();
        // A discount of 5 takes the total from 100 to 95 while typing.
        QTest::keyClicks(w->EditDISCOUNT, "5");
        EXPECT_EQ(w->Panel5->text(), "95.00");
        // Cancelling the edit locks the group Add again.
        module->Table15->cancel();
        EXPECT_FALSE(addGroup->isEnabled());
        // The payment hand-over: the order's customer, date and total.
        press(w->ButtonINSERT_CUST_PAYM);
        const auto handed = data::paymentHandOver();
        ASSERT_TRUE(handed.has_value());
        EXPECT_EQ(handed->codCust, 2);
        EXPECT_EQ(handed->date, QDate(2024, 3, 1));
        EXPECT_EQ(handed->total, db::Currency::fromDouble(100));
        EXPECT_EQ(handed->orderWindow, w->globalName()) << "the window whose mark the payment empties";
        EXPECT_EQ(w->Label24->text(), "PAYING");
        // Hand-over and PAYING mark are cleared before the next case reuses a window.
        data::clearPaymentHandOver();
        w->Label24->setText("");
        w->close();
    }
}

TEST_F(ServiceOrderWindowTest, KeysOfTheAmountAndMilesEdits)
{
    openExisting(wide.get(), 10);
    QApplication::setActiveWindow(wide.get());
    navigate(wide->DBNavigator1, nbEdit);
    struct Case {
        DBEdit* edit;
        QString typed, shown;
    };
    // The amount edits drop letters, a leading dot and any second dot; the miles edit keeps digits
    // only, so "-1.5a2" becomes "152".
    const Case cases[] = {
        {wide->EditDISCOUNT, ".12.5x", "12.5"},
        {wide->EditPerTaxLabor, "7..5", "7.5"},
        {wide->EditVEHICLE_MILES, "-1.5a2", "152"},
    };
    for (const Case& c : cases) {
        c.edit->setFocus();
        c.edit->selectAll();
        // The selected text is deleted so typing starts from an empty edit.
        c.edit->del();
        QTest::keyClicks(c.edit, c.typed);
        EXPECT_EQ(c.edit->text(), c.shown) << c.edit->objectName().toStdString();
    }
    // Enter moves on.
    wide->EditPerTaxParts->setFocus();
    // Return moves the focus to the next edit, the labor tax.
    QTest::keyClick(wide->EditPerTaxParts, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), wide->EditPerTaxLabor);
    module->Table15->cancel();
}

} // namespace
