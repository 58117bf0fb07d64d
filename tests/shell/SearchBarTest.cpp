// The search bars docked below the main window's grids, each with its edge cases as a table.

#include "MainWindowFixture.h"

#include "shell/ChildSearch1.h"
#include "shell/ChildSearch2.h"
#include "shell/ChildSearch3.h"
#include "shell/ChildSearch6.h"

using namespace shelltest;

namespace {

class SearchBarTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        addCompany("SHOP");
        addBackupRow(QDate::currentDate(), "BACKUP DONE!");
    }
    template <class Bar>
    Bar* bar()
    {
        auto* b = qobject_cast<Bar*>(FormMain->activeBar());
        EXPECT_NE(b, nullptr);
        return b;
    }
    static void typeInto(QLineEdit* edit, const QString& text, bool enter)
    {
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, text);
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
    }
    static QString current(db::Dataset* ds, const char* field) { return ds->fieldByName(field)->asString(); }
};

// ---- customer bar ---------------------------------------------------------------------------

TEST_F(SearchBarTest, CustomerNameFindsTheFirstNameBeginningWithTheTextLiterally)
{
    for (const char* n : {"ADAMS JOHN", "A1 MOTORS", "A_B SERVICE", "BAKER ANN", "BAKER BOB", "O'BRIEN PAT",
                          "100% AUTO", "baker lower"})
        addCustomer(n);
    start();
    FormMain->SpeedButton2Click();
    auto* b = bar<TFormSearchCust>();
    db::Dataset* customers = DataModule1->Table25;

    struct Case {
        const char* typed;
        const char* expected; // the current customer afterwards
    };
    const Case cases[] = {
        {"bak", "BAKER ANN"},          // capitals before the search; the first in name order
        {"baker b", "BAKER BOB"},
        {"O'B", "O'BRIEN PAT"},        // a quote is a character like any other
        {"%", "O'BRIEN PAT"},          // no name begins with "%": the grid stays
        {"100%", "100% AUTO"},
        {"A_", "A_B SERVICE"},         // "_" is no wildcard: not A1 MOTORS, not ADAMS JOHN
        {"ZZZ", "A_B SERVICE"},        // not found: nothing moves, nothing is said
        {"BAKER L", "A_B SERVICE"},    // "baker lower" is not in capitals: case counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(b->Edit1, c.typed, true);
        EXPECT_EQ(b->Edit1->text(), QString(c.typed).toUpper());
        EXPECT_EQ(current(customers, "CUST_NAME"), c.expected);
    }
    EXPECT_TRUE(ui::script()->requests().isEmpty());

    // Without Enter, or with the top grid on another list, nothing moves.
    typeInto(b->Edit1, "ADAMS", false);
    EXPECT_EQ(current(customers, "CUST_NAME"), "A_B SERVICE");
    FormMain->DBGrid1->setDataSource(DataModule1->SupplierByName);
    typeInto(b->Edit1, "ADAMS", true);
    EXPECT_EQ(current(customers, "CUST_NAME"), "A_B SERVICE");
}

TEST_F(SearchBarTest, PlateSelectsTheOwnerOfTheLastMatchingVehicleAndHisFirstMatchingVehicle)
{
    const qint64 adams = addCustomer("ADAMS JOHN");
    const qint64 baker = addCustomer("BAKER BOB");
    const qint64 carter = addCustomer("CARTER LEE");
    addVehicle(adams, "VIN-1", "AB-100");
    addVehicle(baker, "VIN-2", "XY-1");
    addVehicle(baker, "VIN-3", "AB-200");
    addVehicle(baker, "VIN-4", "AB-300");
    addVehicle(carter, "VIN-5", "ab-9");
    addVehicle(carter, "VIN-6", "Q%_1");
    start();
    FormMain->SpeedButton2Click();
    auto* b = bar<TFormSearchCust>();

    struct Case {
        const char* typed;
        const char* owner;   // "" = not found
        const char* vehicle;
    };
    const Case cases[] = {
        {"AB", "BAKER BOB", "VIN-3"},  // last match in the vehicle cursor is VIN-4; its owner's first is VIN-3
        {"AB-1", "ADAMS JOHN", "VIN-1"},
        {"XY-1", "BAKER BOB", "VIN-2"},
        {"ab", "BAKER BOB", "VIN-3"},  // typed in capitals, so the lower-case plate is not it
        {"Q%_", "CARTER LEE", "VIN-6"},
        {"Q%X", "", ""},
        {"_", "", ""},
        {"AB-1000", "", ""},           // longer than any plate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui::script()->clear();
        typeInto(b->Edit2, c.typed, true);
        if (*c.owner) {
            EXPECT_TRUE(ui::script()->requests().isEmpty());
            EXPECT_EQ(current(DataModule1->Table25, "CUST_NAME"), c.owner);
            EXPECT_EQ(current(DataModule1->Table6, "VEHICLE_VIN"), c.vehicle);
            EXPECT_EQ(DataModule1->Table25->indexName(), "BYNAME") << "the name order again";
        } else {
            ASSERT_EQ(ui::script()->requests().size(), 1);
            EXPECT_EQ(ui::script()->requests()[0].kind, ui::Kind::ShowMessage);
            EXPECT_EQ(ui::script()->requests()[0].text, "Licence plate not found");
        }
    }
    // An empty plate asks nothing.
    ui::script()->clear();
    typeInto(b->Edit2, "", true);
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    // The vehicle grid on another source goes straight to the message.
    FormMain->DBGrid2->setDataSource(nullptr);
    typeInto(b->Edit2, "AB", true);
    EXPECT_EQ(ui::script()->texts(), QStringList{"Licence plate not found"});
}

TEST_F(SearchBarTest, PlateOfAVehicleWhoseOwnerIsGoneMovesNoCustomer)
{
    const qint64 adams = addCustomer("ADAMS JOHN");
    const qint64 baker = addCustomer("BAKER BOB");
    addVehicle(adams, "VIN-1", "AB-100");
    addVehicle(adams, "VIN-5", "ZZ-5");
    addVehicle(baker, "VIN-2", "ZZ-1");
    addVehicle(baker + 100, "VIN-9", "ZZ-9"); // the last match; its owner was deleted long ago
    start();
    FormMain->SpeedButton2Click();
    auto* b = bar<TFormSearchCust>();
    ASSERT_TRUE(DataModule1->Table25->locate("CUST_NAME", "ADAMS JOHN"));
    ui::script()->clear();
    typeInto(b->Edit2, "ZZ", true);
    // The last matching vehicle has no owner: nothing moves, not even to the current
    // customer's own ZZ vehicle.
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    EXPECT_EQ(current(DataModule1->Table25, "CUST_NAME"), "ADAMS JOHN");
    EXPECT_EQ(current(DataModule1->Table6, "VEHICLE_VIN"), "VIN-1");
    EXPECT_EQ(DataModule1->Table25->indexName(), "BYNAME");
}

TEST_F(SearchBarTest, NewServiceOrderPanel)
{
    const qint64 adams = addCustomer("ADAMS JOHN");
    addCustomer("BAKER ANN"); // no vehicle
    addVehicle(adams, "1HGCM82633A004352", "AB-100");
    addSupplier("ACME PARTS");
    start();
    FormMain->SpeedButton2Click();
    auto* b = bar<TFormSearchCust>();
    const QString question = "Are you sure you want new service order to \nVin Number: 1HGCM82633A004352\n"
                             "Plate: AB-100\nOwner: ADAMS JOHN ?";

    struct Case {
        const char* name;
        int width;
        int answer;
        QString opened; // "" = no window
    };
    const Case cases[] = {
        {"wide screen", 1280, ui::Yes, "FormServicesWideScreen"},
        {"1024: the wide window does not fit", 1024, ui::Yes, "FormServices"},
        {"compact screen", 800, ui::Yes, "FormServices"},
        {"900", 900, ui::Yes, "FormServices"},
        {"answered No", 1280, ui::No, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standInLabel("FormServices", "Label12")->setText("SERVICES");
        standInLabel("FormServicesWideScreen", "Label12")->setText("SERVICES");
        ui::script()->clear();
        os::setScreenWidthOverride(c.width);
        ui::script()->answer(c.answer);
        b->Button1Click();
        const auto& r = ui::script()->requests();
        ASSERT_GE(r.size(), 1);
        EXPECT_EQ(r[0].text, question);
        EXPECT_EQ(r[0].icon, ui::Icon::Question);
        EXPECT_EQ(r[0].buttons, ui::Yes | ui::No);
        EXPECT_EQ(modalWindows(), c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
        if (!c.opened.isEmpty())
            EXPECT_EQ(standInLabel(c.opened, "Label12")->text(), "NEW SERVICE");
    }

    // After an account check the top grid may show the suppliers: the owner is still the
    // vehicle's customer.
    os::setScreenWidthOverride(1280);
    FormMain->DBGrid1->setDataSource(DataModule1->SupplierByName);
    ui::script()->clear();
    ui::script()->answer(ui::No);
    b->Button1Click();
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_EQ(ui::script()->requests()[0].text, question);

    // A customer without a vehicle.
    FormMain->DBGrid1->setDataSource(DataModule1->CustByName);
    ASSERT_TRUE(DataModule1->Table25->locate("CUST_NAME", "BAKER ANN"));
    ui::script()->clear();
    EXPECT_THROW(b->Button1Click(), db::AbortException) << "the silent abort";
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_EQ(ui::script()->requests()[0].kind, ui::Kind::MessageBox);
    EXPECT_EQ(ui::script()->requests()[0].text, "First select vehicle!                        ");
    EXPECT_EQ(ui::script()->requests()[0].caption, "Vehicle");
    EXPECT_TRUE(modalWindows().isEmpty());
}

TEST_F(SearchBarTest, NewServiceOrderPanelBlinksAndTakesClicks)
{
    const qint64 adams = addCustomer("ADAMS JOHN");
    addVehicle(adams, "VIN-1", "AB-100");
    start();
    FormMain->SpeedButton2Click();
    auto* b = bar<TFormSearchCust>();
    b->Timer1->stop();
    const QColor first = b->Button1->palette().color(QPalette::WindowText);
    EXPECT_EQ(first, QColor(Qt::white));
    b->Timer1Timer();
    EXPECT_EQ(b->Button1->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(b->Button1->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(b->Button1->frameShape(), QFrame::NoFrame);
    b->Timer1Timer();
    EXPECT_EQ(b->Button1->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(b->Button1->frameShape(), QFrame::Panel);
    EXPECT_EQ(b->Button1->cursor().shape(), Qt::PointingHandCursor);

    ui::script()->answer(ui::No);
    QTest::mouseClick(b->Button1, Qt::LeftButton);
    EXPECT_EQ(ui::script()->requests().size(), 1);
}

TEST_F(SearchBarTest, NewServiceOrderPanelStaysWholeOnANarrowBarAndGoesBackOnAWideOne)
{
    start();
    FormMain->SpeedButton2Click();
    auto* b = bar<TFormSearchCust>();
    b->resize(950, 42);
    const QRect hint = b->Panel1->geometry(), panel = b->Button1->geometry(), bevel = b->Bevel1->geometry();
    EXPECT_FALSE(b->Panel1->wordWrap());
    // The widths an 800-pixel screen gives the bar, and the narrowest the bar is made for.
    for (int width : {796, 790, 787}) {
        SCOPED_TRACE(width);
        b->resize(width, 42);
        EXPECT_TRUE(b->rect().contains(b->Bevel1->geometry()));
        EXPECT_TRUE(b->Bevel1->geometry().contains(b->Button1->geometry()));
        EXPECT_EQ(b->Button1->size(), panel.size());
        EXPECT_LT(b->Panel1->geometry().right(), b->Bevel1->x()) << "the hint stays beside the panel";
        EXPECT_LE(b->Edit2->geometry().right(), b->Panel1->x());
        EXPECT_TRUE(b->Panel1->wordWrap()) << "the hint takes two lines";
        const QRect used = b->Panel1->fontMetrics().boundingRect(QRect(QPoint(0, 0), b->Panel1->contentsRect().size()),
                                                                  Qt::TextWordWrap, b->Panel1->text());
        EXPECT_LE(used.height(), b->Panel1->contentsRect().height());
    }
    b->resize(1241, 42);
    EXPECT_EQ(b->Panel1->geometry(), hint);
    EXPECT_EQ(b->Button1->geometry(), panel);
    EXPECT_EQ(b->Bevel1->geometry(), bevel);
    EXPECT_FALSE(b->Panel1->wordWrap());
}

// ---- supplier bar ---------------------------------------------------------------------------

TEST_F(SearchBarTest, SupplierNameMovesTheGridAtEveryKeystroke)
{
    for (const char* n : {"ACME PARTS", "AUTO_ZONE", "AUTO1 PARTS", "BOLT & NUT", "O'NEIL SUPPLY", "50% OFF PARTS"})
        addSupplier(n);
    start();
    FormMain->SpeedButton5Click();
    auto* b = bar<TFormSearchSupplier>();
    db::Dataset* suppliers = DataModule1->Table21;
    struct Case {
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"b", "BOLT & NUT"},
        {"o'", "O'NEIL SUPPLY"},
        {"auto", "AUTO1 PARTS"},  // the first in name order
        {"auto_", "AUTO_ZONE"},   // "_" stands for itself: not AUTO1 PARTS
        {"50%", "50% OFF PARTS"},
        {"%", "50% OFF PARTS"},   // nothing begins with "%": the grid stays
        {"zz", "50% OFF PARTS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(b->Edit1, c.typed, false);
        EXPECT_EQ(current(suppliers, "SUPPLIER_NAME"), c.expected);
    }
    // Every keystroke searches: after "A" the grid is on ACME PARTS already.
    b->Edit1->clear();
    QTest::keyClicks(b->Edit1, "a");
    EXPECT_EQ(current(suppliers, "SUPPLIER_NAME"), "ACME PARTS");
    // An emptied edit leaves the grid where it is.
    QTest::keyClick(b->Edit1, Qt::Key_Backspace);
    EXPECT_TRUE(b->Edit1->text().isEmpty());
    EXPECT_EQ(current(suppliers, "SUPPLIER_NAME"), "ACME PARTS");
    EXPECT_TRUE(ui::script()->requests().isEmpty());
}

// ---- parts bar ------------------------------------------------------------------------------

TEST_F(SearchBarTest, PartsBarSearchesNumberOrDescriptionAndKeepsTheDescriptionOrder)
{
    addPart("X-200", "BRAKE PAD");
    addPart("A-150", "SPARK PLUG");
    addPart("A-100", "OIL FILTER");
    addPart("B-300", "AIR FILTER");
    addPart("A_1", "WIPER 50%");
    start();
    FormMain->SpeedButton3Click();
    auto* b = bar<TFormSearchParts>();
    db::Dataset* parts = DataModule1->Table4;
    ASSERT_TRUE(b->RadioButton1->isChecked());
    EXPECT_EQ(b->Label1->text(), "Part Number");

    struct Case {
        bool byNumber;
        const char* typed;
        const char* expectedPart; // COD_PART of the current part
    };
    const Case cases[] = {
        {true, "a-1", "A-100"},   // the first number in number order
        {true, "A_", "A_1"},      // "_" is no wildcard
        {true, "Z", "A_1"},       // not found: the part stays
        {false, "air", "B-300"},
        {false, "WIPER 50%", "A_1"},
        {false, "SP", "A-150"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        (c.byNumber ? b->RadioButton1 : b->RadioButton2)->click();
        EXPECT_EQ(b->Label1->text(), c.byNumber ? "Part Number" : "Description");
        typeInto(b->Edit1, c.typed, false);
        EXPECT_EQ(current(parts, "COD_PART"), c.expectedPart);
        // The grid is in description order, the part found selected.
        EXPECT_EQ(parts->indexFieldNames(), "DESCRIPTION_PART");
        DBGrid* grid = FormMain->DBGrid1;
        QStringList names;
        for (int r = 0; r < grid->rowCount(); ++r)
            names << grid->cellText(r, 0);
        EXPECT_EQ(names, (QStringList{"AIR FILTER", "BRAKE PAD", "OIL FILTER", "SPARK PLUG", "WIPER 50%"}));
        EXPECT_EQ(grid->cellText(grid->currentRow(), 0), current(parts, "DESCRIPTION_PART"));
    }
    // A rebuilt bar starts with "Part Number" chosen and an empty edit.
    FormMain->SpeedButton3Click();
    b = bar<TFormSearchParts>();
    EXPECT_TRUE(b->RadioButton1->isChecked());
    EXPECT_TRUE(b->Edit1->text().isEmpty());
}

// ---- service bar ----------------------------------------------------------------------------

TEST_F(SearchBarTest, ServiceBarFindsTheSixDigitNumberAndTakesDigitsOnly)
{
    const qint64 adams = addCustomer("ADAMS JOHN");
    addVehicle(adams, "VIN-1", "AB-100");
    addService(123, adams, "ADAMS JOHN", "VIN-1", "AB-100", "NEW");
    addService(45, adams, "ADAMS JOHN", "VIN-1", "AB-100", "NEW");
    addService(46, adams, "ADAMS JOHN", "VIN-1", "AB-100", "CLOSED");
    addService(7, adams, "ADAMS JOHN", "VIN-1", "AB-100", "NEW");
    start();
    FormMain->SpeedButton1Click();
    auto* b = bar<TFormSearchService>();
    db::Dataset* started = DataModule1->Table7;

    struct Case {
        const char* typed;  // keys pressed
        const char* text;   // what the edit holds
        const char* order;  // the current order afterwards
    };
    const Case cases[] = {
        {"000045", "000045", "000045"},
        {"000123", "000123", "000123"},
        {"45", "45", "000007"},          // the short form is not the number: the walk ends on the last row
        {"000046", "000046", "000007"},  // a closed order is not among the started ones
        {"0a0b0-0.0 7", "000007", "000007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(b->Edit1, c.typed, true);
        EXPECT_EQ(b->Edit1->text(), c.text);
        EXPECT_EQ(started->fieldByName("COD_SERVICE")->text(), c.order);
    }
    // Backspace still edits.
    QTest::keyClick(b->Edit1, Qt::Key_Backspace);
    EXPECT_EQ(b->Edit1->text(), "00000");
    EXPECT_TRUE(ui::script()->requests().isEmpty());
}

TEST_F(SearchBarTest, ServiceBarWorksOnlyInTheStartedServicesViewWithRows)
{
    start();
    FormMain->SpeedButton1Click();
    auto* b = bar<TFormSearchService>();
    typeInto(b->Edit1, "000001", true); // an empty grid: nothing to walk
    EXPECT_TRUE(DataModule1->Table7->isEmpty());

    // The title is what counts: a bar left in another view does nothing.
    FormMain->Panel2->setText(TFormMain::kCustomersTitle);
    typeInto(b->Edit1, "000001", true);
    EXPECT_TRUE(ui::script()->requests().isEmpty());
}

// ---- every bar ------------------------------------------------------------------------------

TEST_F(SearchBarTest, BarsDropAltF4)
{
    start();
    for (auto open : {&TFormMain::SpeedButton2Click, &TFormMain::SpeedButton5Click, &TFormMain::SpeedButton3Click}) {
        (FormMain->*open)(nullptr);
        int key = Qt::Key_F4;
        if (auto* c = qobject_cast<TFormSearchCust*>(FormMain->activeBar()))
            c->FormKeyDown(key, Qt::AltModifier);
        else if (auto* s = qobject_cast<TFormSearchSupplier*>(FormMain->activeBar()))
            s->FormKeyDown(key, Qt::AltModifier);
        else if (auto* p = qobject_cast<TFormSearchParts*>(FormMain->activeBar()))
            p->FormKeyDown(key, Qt::AltModifier);
        EXPECT_EQ(key, 0);
    }
}

} // namespace
