// The main window's menu bar: its items, the windows they place, the account checks, the
// search of an order by its number, the import check, the backup items and the help.

#include "MainWindowFixture.h"

#include "maintenance/OldDataImport.h"
#include "shell/UnitMainMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace shelltest;

namespace {

// Windows of other units that only the menu opens, as plain stand-ins.
const QStringList kMenuWindows = {
    "FormGroup",          "FormEmployee", "FormReport",    "FormAccountMyCompany", "FormAccountSupplier",
    "FormAccountCust",    "FormToDoList", "FormReturn",    "FormTroubleCodes",     "FormSettings",
    "FormWhatNew",        "FormHelp",     "FormStatusBackup",
};

// Fixture for the menu bar: before each test it registers a plain widget under every kMenuWindows
// name that the base fixture has not already built, so the menu items have a window to show, and
// it seeds data through fill().
class MenusTest : public MainWindowFixture {
protected:
    // The base SetUp has to run first, because it is what builds the windows that FindWindow looks
    // up here.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        for (const QString& name : kMenuWindows) {
            // A name that is already registered keeps its own window. It is also left out of
            // menuStandIns, so TearDown never unregisters it.
            if (FindWindow(name))
                continue; // built already
            auto w = std::make_unique<QWidget>();
            w->setObjectName(name);
            // Registering through w.get() before the move is fine, because moving a unique_ptr
            // leaves the widget's address unchanged.
            RegisterWindow(name, w.get());
            menuStandIns.push_back(std::move(w));
        }
    }
    // The reverse of SetUp: first unregister, then destroy the widgets, then run the base
    // TearDown. This way no registered name points at a deleted widget.
    void TearDown() override
    {
        // Only the names this fixture added are unregistered, each one looked up by the object
        // name given in SetUp.
        for (const auto& w : menuStandIns)
            UnregisterWindow(w->objectName());
        menuStandIns.clear();
        MainWindowFixture::TearDown();
    }

    // Seed data. BAKER ANN has two vehicles and orders 45 (NEW) and 46 (CLOSED) on VIN-B2, plus 47
    // (CLOSED) on VIN-B1. ADAMS JOHN has order 12 (NEW) on VIN-A1. CARTER LEE has no vehicle.
    void fill()
    {
        addCompany("SHOP");
        adams = addCustomer("ADAMS JOHN");
        baker = addCustomer("BAKER ANN");
        addCustomer("CARTER LEE");
        addVehicle(adams, "VIN-A1", "AAA-111");
        addVehicle(baker, "VIN-B1", "BBB-111");
        addVehicle(baker, "VIN-B2", "BBB-222");
        addService(45, baker, "BAKER ANN", "VIN-B2", "BBB-222", "NEW");
        addService(46, baker, "BAKER ANN", "VIN-B2", "BBB-222", "CLOSED");
        addService(47, baker, "BAKER ANN", "VIN-B1", "BBB-111", "CLOSED");
        addService(12, adams, "ADAMS JOHN", "VIN-A1", "AAA-111", "NEW");
        // A backup row dated today, so the backup history is not empty after fill().
        addBackupRow(QDate::currentDate(), "BACKUP DONE!");
        addSupplier("ACME PARTS");
    }

    // Finds a menu action by object name. A missing name is recorded as a test failure but still
    // returns null, so the test keeps going.
    static QAction* item(const char* name)
    {
        auto* a = FormMain->findChild<QAction*>(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // trigger() emits the action's triggered signal just as a pick from the menu does. A missing
    // item was already reported by item() and is skipped here.
    static void click(const char* name)
    {
        if (QAction* a = item(name))
            a->trigger();
    }
    // Reads the field from whichever row the dataset's cursor stands on at the moment.
    static QString current(db::Dataset* ds, const char* field) { return ds->fieldByName(field)->asString(); }
    // The started orders that the started-services cursor lists, in its order.
    static QStringList startedOrders()
    {
        // The loop moves this cursor to its end, so callers must not rely on where it stood
        // before.
        db::Dataset* started = DataModule1->Table7;
        QStringList out;
        for (started->first(); !started->eof(); started->next())
            out << started->fieldByName("COD_SERVICE")->text();
        return out;
    }

    // Ids returned by addCustomer, which later tie vehicles and orders to their owners. They stay
    // zero in tests that do not call fill().
    qint64 adams = 0, baker = 0;
    // Owns the widgets registered in SetUp. They must outlive their registration and are released
    // only in TearDown.
    std::vector<std::unique_ptr<QWidget>> menuStandIns;
};

// ---- the bar ----------------------------------------------------------------------------------

TEST_F(MenusTest, BarHoldsEveryMenuWithItsItemsSeparatorsAndCaptionsInOrder)
{
    // No data is seeded, so the layout checked below must not depend on the database.
    start();
    QStringList shown;
    for (QAction* top : FormMain->MainMenu1->actions()) {
        QMenu* menu = top->menu();
        ASSERT_NE(menu, nullptr);
        // Each top entry is written as its object name and title. Its items follow, indented by
        // two blanks, and separators are written as " -", so their positions are checked as well.
        shown << menu->objectName() + " " + menu->title();
        for (QAction* a : menu->actions())
            shown << "  " + a->objectName() + (a->isSeparator() ? QString(" -") : " " + a->text());
    }
    const QStringList expected = {
        "MenuFiles Files",
        "  MenuCustomersVehiclesServices Customers/Vehicles/Services",
        "  MenuStartedServices Started Services",
        "  MenuSuppliers Suppliers",
        "  MenuPartCost Part Costs",
        "  MenuVehicles Vehicles",
        "  MenuServiceGroup Service Group",
        "  Employees Employees",
        "  ImportdatafromKestrovane421 Import data from old Kestrovane 4.2",
        "  MenuSeparator1 -",
        "  MenuReports Reports",
        "  MenuSeparator2 -",
        "  MenuClose Close",
        "MenuAccount Account",
        "  MenuMyCompanyAccount My Company",
        "  MenuSuppliersAccount Suppliers",
        "  MenuCustomersAccount Customers",
        "MenuBackup Backup",
        "  MenuLastBackup Last Backup",
        "  MenuStartNewBackup Start New Backup",
        "  CrombeltCheckup1 Database Integrity Checkup",
        "MenuToDoList To-do-list",
        "  NoForget1 No Forget",
        "Return1 Parts Return",
        "  Listofpartsreturn1 List of parts return",
        "SearchServiceOrder1 Service Search",
        "  SearchbyNumber1 Search by Number",
        "Acessories1 Acessories",
        "  CheckEngineLightCodes11 Check Engine Light Codes",
        "  Calculator1 Calculator",
        "  MechanicalDesign1 Mechanical Design",
        "MyInformations1 My AutoShop",
        "  MyInformations2 My Informations",
        "  Settings1 Settings",
        "  Brellum1 Automatic Updates",
        "  WhatsNew1 What's New",
        "  Help1 Help",
    };
    // A single list comparison checks order, names, captions and separators together. Any item
    // added, removed or moved makes it fail.
    EXPECT_EQ(shown, expected);
}

TEST_F(MenusTest, ItemsPlaceTheirWindowsOrShowThemWhereTheyStand)
{
    fill();
    start();
    // The window is taken out of any maximized state so that move() sets the position that
    // placement is measured from.
    FormMain->setWindowState(Qt::WindowNoState);
    FormMain->move(40, 30);
    struct Case {
        const char* item;
        const char* window;
        bool placed;
    };
    const Case cases[] = {
        {"MenuSuppliers", "FormSupplier", true},
        {"MenuVehicles", "FormVehicles", true},
        {"MenuServiceGroup", "FormGroup", true},
        {"Employees", "FormEmployee", true},
        {"MenuReports", "FormReport", true},
        {"MenuMyCompanyAccount", "FormAccountMyCompany", true},
        {"NoForget1", "FormToDoList", true},
        {"Listofpartsreturn1", "FormReturn", true},
        {"MyInformations2", "FormMyCompany", true},
        {"Settings1", "FormSettings", true},
        {"CheckEngineLightCodes11", "FormTroubleCodes", false},
        {"WhatsNew1", "FormWhatNew", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QWidget* w = FindWindow(c.window);
        ASSERT_NE(w, nullptr);
        // Each window is first moved to 500,400. That tells a window the item placed apart from
        // one it only showed where it stood.
        w->move(500, 400);
        // The script is cleared so that modalWindows() reports only the window opened by this
        // click.
        ui::script()->clear();
        click(c.item);
        EXPECT_EQ(modalWindows(), QStringList{c.window});
        // A placed window lands 3 right and 75 below the main window. With the main window at
        // 40,30 that means 43,105. An unplaced window stays at 500,400.
        const QPoint expected = c.placed ? QPoint(FormMain->x() + 3, FormMain->y() + 75) : QPoint(500, 400);
        EXPECT_EQ(w->pos(), expected);
    }
}

TEST_F(MenusTest, ViewItemsOpenTheirViews)
{
    fill();
    start();
    click("MenuStartedServices");
    EXPECT_EQ(FormMain->viewTitle(), TFormMain::kStartedTitle);
    click("MenuPartCost");
    EXPECT_EQ(FormMain->viewTitle(), TFormMain::kPartsTitle);
    click("MenuCustomersVehiclesServices");
    EXPECT_EQ(FormMain->viewTitle(), TFormMain::kCustomersTitle);
    // Switching views asks nothing: no message box, no input box.
    EXPECT_TRUE(ui::script()->requests().isEmpty());
}

// ---- account checks -----------------------------------------------------------------------------

TEST_F(MenusTest, AccountChecksRefuseAnEmptyListWithTheirMessages)
{
    // Only the company exists, so both the customer list and the supplier list are empty.
    addCompany("SHOP");
    start();
    struct Case {
        const char* item;
        const char* message;
        const char* caption;
    };
    const Case cases[] = {
        {"MenuCustomersAccount", "First select customer!                        ", "Customer"},
        {"MenuSuppliersAccount", "First select supplier!                        ", "Supplier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ui::script()->clear();
        click(c.item);
        // Exactly one request is expected, the message itself, and no window opens.
        ASSERT_EQ(ui::script()->requests().size(), 1);
        const ui::Request& r = ui::script()->requests().first();
        EXPECT_EQ(r.kind, ui::Kind::MessageBox);
        EXPECT_EQ(r.text, c.message);
        EXPECT_EQ(r.caption, c.caption);
        EXPECT_EQ(r.icon, ui::Icon::Information);
    }
}

TEST_F(MenusTest, CustomerAccountFromTheSuppliersViewTurnsTheTopGridButKeepsTheTitle)
{
    fill();
    start();
    FormMain->SpeedButton5Click();
    click("MenuCustomersAccount");
    EXPECT_EQ(modalWindows(), QStringList{"FormAccountCust"});
    // Even from the suppliers view, the customer account item switches the top grid to the
    // customers-by-name source.
    EXPECT_EQ(FormMain->DBGrid1->dataSource(), DataModule1->CustByName);
    EXPECT_EQ(FormMain->viewTitle(), TFormMain::kSuppliersTitle);
    ui::script()->clear();
    click("MenuSuppliersAccount");
    EXPECT_EQ(modalWindows(), QStringList{"FormAccountSupplier"});
    // The supplier account item then switches the grid back to suppliers by name.
    EXPECT_EQ(FormMain->DBGrid1->dataSource(), DataModule1->SupplierByName);
}

// ---- Search by Number ---------------------------------------------------------------------------

TEST_F(MenusTest, SearchByNumberEndsWithTheViewsInPlace)
{
    fill();
    // An order whose vehicle is gone: found, but nothing to open.
    addService(60, adams, "ADAMS JOHN", "VIN-GONE", "ZZZ-999", "NEW");
    start();
    // Ten thousand digits, far more than an order number holds.
    const QString nines(10000, QLatin1Char('9'));
    struct Case {
        const char* what;
        std::optional<QString> typed; // nullopt: Cancel
        QString message;              // "" none
        QString window;               // the order window shown, "" none
        QString customer, vin, order; // where the customers view ends (customer "" = unchecked)
    };
    // Only the six-digit text of an existing order finds it. "45", " 000045", "000999" and empty
    // text report not found. Letters, a quote, a percent sign and 10,000 digits report invalid.
    const Case cases[] = {
        {"a started order", QString("000045"), "", "FormServicesWideScreen", "BAKER ANN", "VIN-B2", "000045"},
        {"a closed order", QString("000047"), "", "FormServicesWideScreen", "BAKER ANN", "VIN-B1", "000047"},
        {"another customer's order", QString("000012"), "", "FormServicesWideScreen", "ADAMS JOHN", "VIN-A1",
         "000012"},
        {"the number without its zeros", QString("45"), "Service order not found", "", "", "", ""},
        {"a number with a blank before it", QString(" 000045"), "Service order not found", "", "", "", ""},
        {"no such order", QString("000999"), "Service order not found", "", "", "", ""},
        {"empty text", QString(""), "Service order not found", "", "", "", ""},
        {"letters", QString("12A"), "Service order invalid", "", "", "", ""},
        {"a quote", QString("000045'"), "Service order invalid", "", "", "", ""},
        {"a quoted condition", QString("' OR 1=1 --"), "Service order invalid", "", "", "", ""},
        {"a percent sign", QString("0000%"), "Service order invalid", "", "", "", ""},
        {"10,000 digits", nines, "Service order invalid", "", "", "", ""},
        {"the order of a vehicle that is gone", QString("000060"), "", "", "", "", ""},
        {"cancel", std::nullopt, "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each search starts elsewhere: the started view, on the last customer.
        FormMain->SpeedButton1Click();
        ASSERT_TRUE(DataModule1->Table25->locate("CUST_NAME", "CARTER LEE"));
        ui::script()->clear();
        // Queues the reply to the input box: the case's text, or Cancel when the case has none.
        if (c.typed)
            ui::script()->answerText(*c.typed);
        else
            ui::script()->cancelText();
        QString orderShown;
        // Runs when the order window opens modally. It records the order the services cursor
        // stands on at that moment and returns 0 as the dialog result. If no window opens,
        // orderShown stays empty.
        ui::script()->onModal([&](QWidget*) {
            orderShown = DataModule1->Table15->fieldByName("COD_SERVICE")->text();
            return 0;
        });
        click("SearchbyNumber1");

        const QList<ui::Request>& asked = ui::script()->requests();
        // The input box comes first in every case, Cancel included.
        ASSERT_GE(asked.size(), 1);
        EXPECT_EQ(asked[0].kind, ui::Kind::InputBox);
        EXPECT_EQ(asked[0].caption, "Search by service number");
        EXPECT_EQ(asked[0].text, "SERVICE ORDER NUMBER");
        EXPECT_EQ(asked[0].defaultText, "");
        QStringList messages;
        for (const ui::Request& r : asked)
            if (r.kind == ui::Kind::ShowMessage)
                messages << r.text;
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(modalWindows(), c.window.isEmpty() ? QStringList{} : QStringList{c.window});
        EXPECT_EQ(orderShown, c.order);

        // The views in place: the customers view, the customer list in name order, the
        // started cursor listing the NEW orders only.
        EXPECT_EQ(FormMain->viewTitle(), TFormMain::kCustomersTitle);
        // The customer table is back on its BYNAME index whatever the outcome was.
        EXPECT_EQ(DataModule1->Table25->indexName(), "BYNAME");
        // Orders 45 and 12 from fill() and 60 from this test are the NEW ones. The closed orders
        // 46 and 47 never appear, in any case.
        EXPECT_EQ(startedOrders(), (QStringList{"000045", "000012", "000060"}));
        // A found order moves all three cursors onto it. For example, 000047 leaves BAKER ANN,
        // VIN-B1 and 000047 current.
        if (!c.customer.isEmpty()) {
            EXPECT_EQ(current(DataModule1->Table25, "CUST_NAME"), c.customer);
            EXPECT_EQ(current(DataModule1->Table6, "VEHICLE_VIN"), c.vin);
            EXPECT_EQ(DataModule1->Table15->fieldByName("COD_SERVICE")->text(), c.order);
        } else {
            // Nothing moved the customer cursor.
            EXPECT_EQ(current(DataModule1->Table25, "CUST_NAME"), "CARTER LEE");
        }
        // The customer list still goes by name.
        DataModule1->Table25->first();
        // With the cursor on the first row, the alphabetically first name proves the table still
        // runs in name order.
        EXPECT_EQ(current(DataModule1->Table25, "CUST_NAME"), "ADAMS JOHN");
    }
}

TEST_F(MenusTest, SearchByNumberOpensTheOrderWindowOfTheScreenWidth)
{
    fill();
    start();
    // Widths 800, 1024 and 900 get FormServices, and only 1280 gets the wide window. Each case
    // searches 000046, which lives on VIN-B2.
    const std::pair<int, QStringList> cases[] = {
        {800, {"FormServices"}},
        {1024, {"FormServices"}}, // the wide window does not fit
        {1280, {"FormServicesWideScreen"}},
        {900, {"FormServices"}},
    };
    for (const auto& [width, windows] : cases) {
        SCOPED_TRACE(width);
        // The width is overridden before each click, so every case sees only its own width.
        os::setScreenWidthOverride(width);
        ui::script()->clear();
        ui::script()->answerText("000046");
        click("SearchbyNumber1");
        EXPECT_EQ(modalWindows(), windows);
        EXPECT_EQ(current(DataModule1->Table6, "VEHICLE_VIN"), "VIN-B2");
        EXPECT_EQ(DataModule1->Table15->fieldByName("COD_SERVICE")->text(), "000046");
    }
}

TEST_F(MenusTest, OrderNumberTextAndQuery)
{
    // "000123", "123456" and "1234567" parse. Three digits, "0000123", a plus sign, a trailing
    // blank and empty text give no number.
    const std::pair<const char*, std::optional<qint64>> texts[] = {
        {"000123", 123}, {"123456", 123456}, {"1234567", 1234567}, {"123", std::nullopt},
        {"0000123", std::nullopt}, {"+000123", std::nullopt}, {"000123 ", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, number] : texts)
        EXPECT_EQ(shell::serviceNumberOfText(text), number) << text;

    // The query goes through the orders' index by number.
    db::Statement st(conn(), QStringLiteral("EXPLAIN QUERY PLAN ") + shell::kServiceByNumberSql);
    // Binding a concrete number makes SQLite plan a real lookup by number.
    st.bind(1, 123);
    QString plan;
    while (st.step())
        plan += st.column(3).toString() + " | ";
    st.reset();
    // The lookup has to go through the Services_BYSERVICE index and never fall back to a full scan
    // of Services.
    EXPECT_TRUE(plan.contains("INDEX Services_BYSERVICE")) << plan.toStdString();
    EXPECT_FALSE(plan.contains("SCAN Services")) << plan.toStdString();
}

// ---- import check -------------------------------------------------------------------------------

TEST_F(MenusTest, ImportRefusesADatabaseThatHoldsACustomer)
{
    addCompany("SHOP");
    start();
    click("ImportdatafromKestrovane421");
    // With no customer in the database, the import window opens.
    EXPECT_EQ(modalWindows(), QStringList{"FormImportData"});

    // The customer is added between runs, so the next start sees it from the beginning.
    endRun();
    addCustomer("ONLY ONE");
    ui::script()->clear();
    start();
    // Cleared again after start(), so only the requests made by the click remain.
    ui::script()->clear();
    click("ImportdatafromKestrovane421");
    // The import is refused: no window opens and exactly one message is shown.
    EXPECT_TRUE(modalWindows().isEmpty());
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_EQ(ui::script()->requests()[0].kind, ui::Kind::ShowMessage);
    EXPECT_EQ(ui::script()->requests()[0].text, "The Kestrovane 4.3 database isn't clean. Uninstall and reinstall the "
                                                 "software with an empty database.");
}

TEST_F(MenusTest, EmptyDatabasePanelsImportAppliesTheSameCheck)
{
    addCompany("SHOP");
    start();
    // This panel shows only when the database is empty. Button3 is its import button.
    ASSERT_FALSE(FormMain->Panel5->isHidden());
    // A customer typed since the panel showed is never replaced by an import.
    addCustomer("TYPED SINCE");
    ui::script()->clear();
    FormMain->Button3->click();
    EXPECT_TRUE(modalWindows().isEmpty());
    ASSERT_EQ(ui::script()->requests().size(), 1);
    // The text must match notCleanMessage() from the maintenance code, so the panel and the menu
    // refuse with the same words.
    EXPECT_EQ(ui::script()->requests()[0].text, maintenance::notCleanMessage());
}

// ---- backup items ---------------------------------------------------------------------------------

TEST_F(MenusTest, LastBackupRefusesAnEmptyHistoryElsePlacesTheStatusWindow)
{
    addCompany("SHOP"); // no customer: the first show appends no day's row
    start();
    // With no backup rows at all, the item shows a single information box and no window.
    click("MenuLastBackup");
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_EQ(ui::script()->requests()[0].text, "No records found for backup history!");
    EXPECT_EQ(ui::script()->requests()[0].caption, "Last Backup");
    EXPECT_EQ(ui::script()->requests()[0].icon, ui::Icon::Information);

    endRun();
    // One backup row dated today is enough for the status window to open after a restart.
    addBackupRow(QDate::currentDate(), "BACKUP DONE!");
    ui::script()->clear();
    start();
    ui::script()->clear();
    click("MenuLastBackup");
    EXPECT_EQ(modalWindows(), QStringList{"FormStatusBackup"});
}

TEST_F(MenusTest, StartNewBackupOnTheServerWithNoViewOpenPlacesTheBackupWindow)
{
    fill();
    start();
    // Both panels are shown first, so the test can see that the item hides them.
    FormMain->Panel4->show();
    standInLabel("FormBackup32", "Panel2")->show();
    click("MenuStartNewBackup");
    EXPECT_EQ(modalWindows(), QStringList{"FormBackup32"});
    EXPECT_TRUE(FormMain->Panel4->isHidden());
    EXPECT_TRUE(standInLabel("FormBackup32", "Panel2")->isHidden());
    // No view was open, so the title stays idle.
    EXPECT_EQ(FormMain->viewTitle(), TFormMain::kIdleTitle);

    // With a view open the first show runs again: its check looks from where the backup
    // cursor stands, past the last row after the first show's look, so it appends another
    // day's row and opens the window.
    FormMain->SpeedButton2Click();
    // The row count is taken before the click to measure the one row the click appends.
    const qint64 rows = count("Backup");
    ui::script()->clear();
    click("MenuStartNewBackup");
    EXPECT_EQ(modalWindows(), QStringList{"FormBackup32"});
    EXPECT_EQ(count("Backup"), rows + 1);
    EXPECT_EQ(FormMain->viewTitle(), TFormMain::kCustomersTitle);
}

TEST_F(MenusTest, StartNewBackupOnAClientOnlySaysWhereToBackUp)
{
    fill();
    start();
    // Confirms start() left a titled main window before the folder is changed.
    ASSERT_FALSE(FormMain->windowTitle().isEmpty());
    // The program folder counts as a share of another computer.
    os::setProgramFolder("//server/shop/");
    ui::script()->clear();
    click("MenuStartNewBackup");
    // The folder is restored right after the click, before any assertion can end the test early,
    // so later tests keep the usual folder.
    os::setProgramFolder(folder);
    // On a client, the item shows only its message and opens no window.
    EXPECT_TRUE(modalWindows().isEmpty());
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_EQ(ui::script()->requests()[0].text, "This a CLIENT computer. The backup copy its COMPUTER SERVER task.");
    EXPECT_EQ(ui::script()->requests()[0].caption, "Backup Safety Copy");
}

// ---- help ---------------------------------------------------------------------------------------

TEST_F(MenusTest, HelpGoesByTheScreenWidth)
{
    addCompany("SHOP");
    start();
    const QString tooSmall = "This Software doesn't support your screen resolution. Try in control panel increase the "
                             "screen resolution. Recommended 1024 by 768 pixels.";
    struct Case {
        int width;
        QString message;
        QStringList windows;
    };
    // 800 gets the too-small message, 1024 and 1280 open help, and 1000 and 640 get neither a
    // window nor a message.
    const Case cases[] = {
        {800, tooSmall, {}},
        {1024, "", {"FormHelp"}},
        {1280, "", {"FormHelp"}},
        {1000, "", {}},
        {640, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        os::setScreenWidthOverride(c.width);
        ui::script()->clear();
        click("Help1");
        EXPECT_EQ(modalWindows(), c.windows);
        QStringList messages;
        for (const ui::Request& r : ui::script()->requests())
            if (r.kind == ui::Kind::ShowMessage)
                messages << r.text;
        // At most one message may appear, and only in the 800 case.
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    }
}

} // namespace
