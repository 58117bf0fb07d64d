// The main window's menu bar and its handlers: the views, the secondary windows placed at
// the main window's top + 75 and left + 3, the account checks, the search of an order by
// its number, the import check, the backup items, the started programs and the help.

#include "shell/UnitMain.h"
#include "shell/UnitMainMenus.h"

#include "maintenance/OldDataImport.h"

#include "data/DataModule1.h"
#include "data/ServiceTotals.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Format.h"
#include "platform/db/Sqlite.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "data/OtherWindows.h"
#include "platform/widgets/WindowHelpers.h"
#include "shell/StartedTools.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

using widgets::guarded;

namespace shell {

const char* const kServiceByNumberSql =
    "SELECT VEHICLE_VIN FROM Services WHERE COD_SERVICE = ?1 ORDER BY rowid LIMIT 1";

std::optional<qint64> serviceNumberOfText(const QString& text)
{
    const std::optional<qint64> n = db::parseInteger(text);
    // The number's own text: six digits at least, with leading zeros, as the grids show it.
    if (!n || db::formatFloat(double(*n), QStringLiteral("000000")) != text)
        return std::nullopt;
    return n;
}

std::optional<QString> serviceOrderVin(db::Database& database, const QString& text)
{
    const std::optional<qint64> number = serviceNumberOfText(text);
    if (!number)
        return std::nullopt;
    db::Statement st(database.connection(), QString::fromLatin1(kServiceByNumberSql));
    st.bind(1, *number);
    std::optional<QString> vin;
    if (st.step())
        vin = st.column(0).toString();
    st.reset();
    return vin;
}

} // namespace shell

namespace {

// One item of the menu bar: its component name, its caption (nullptr: a separator) and its
// handler.
struct Item {
    const char* name;
    const char* caption;
    void (TFormMain::*click)();
};

struct Menu {
    const char* name;
    const char* caption;
    std::vector<Item> items;
};

const std::vector<Menu>& menus()
{
    using M = TFormMain;
    static const std::vector<Menu> all = {
        {"MenuFiles", "Files",
         {
             {"MenuCustomersVehiclesServices", "Customers/Vehicles/Services", &M::MenuCustomersVehiclesServicesClick},
             {"MenuStartedServices", "Started Services", &M::MenuStartedServicesClick},
             {"MenuSuppliers", "Suppliers", &M::MenuSuppliersClick},
             {"MenuPartCost", "Part Costs", &M::MenuPartCostClick},
             {"MenuVehicles", "Vehicles", &M::MenuVehiclesClick},
             {"MenuServiceGroup", "Service Group", &M::MenuServiceGroupClick},
             {"Employees", "Employees", &M::EmployeesClick},
             {"ImportdatafromKestrovane421", "Import data from old Kestrovane 4.2",
              &M::ImportdatafromKestrovane421Click},
             {"MenuSeparator1", nullptr, nullptr},
             {"MenuReports", "Reports", &M::MenuReportsClick},
             {"MenuSeparator2", nullptr, nullptr},
             {"MenuClose", "Close", &M::MenuCloseClick},
         }},
        {"MenuAccount", "Account",
         {
             {"MenuMyCompanyAccount", "My Company", &M::MenuMyCompanyAccountClick},
             {"MenuSuppliersAccount", "Suppliers", &M::MenuSuppliersAccountClick},
             {"MenuCustomersAccount", "Customers", &M::MenuCustomersAccountClick},
         }},
        {"MenuBackup", "Backup",
         {
             {"MenuLastBackup", "Last Backup", &M::MenuLastBackupClick},
             {"MenuStartNewBackup", "Start New Backup", &M::MenuStartNewBackupClick},
             {"CrombeltCheckup1", "Database Integrity Checkup", &M::CrombeltCheckup1Click},
         }},
        {"MenuToDoList", "To-do-list", {{"NoForget1", "No Forget", &M::NoForget1Click}}},
        {"Return1", "Parts Return", {{"Listofpartsreturn1", "List of parts return", &M::Listofpartsreturn1Click}}},
        {"SearchServiceOrder1", "Service Search", {{"SearchbyNumber1", "Search by Number", &M::SearchbyNumber1Click}}},
        {"Acessories1", "Acessories",
         {
             {"CheckEngineLightCodes11", "Check Engine Light Codes", &M::CheckEngineLightCodes11Click},
             {"Calculator1", "Calculator", &M::Calculator1Click},
             {"MechanicalDesign1", "Mechanical Design", &M::MechanicalDesign1Click},
         }},
        {"MyInformations1", "My AutoShop",
         {
             {"MyInformations2", "My Informations", &M::MyInformations2Click},
             {"Settings1", "Settings", &M::Settings1Click},
             {"Brellum1", "Automatic Updates", &M::Brellum1Click},
             {"WhatsNew1", "What's New", &M::WhatsNew1Click},
             {"Help1", "Help", &M::Help1Click},
         }},
    };
    return all;
}

// A caption shown as it is written: an "&" is no accelerator mark.
QString literal(const char* caption) { return QString::fromLatin1(caption).replace(u'&', QStringLiteral("&&")); }

void place(const char* global) { windows::showPlaced(QString::fromLatin1(global)); }

// The account checks: the top grid turns to the list (whatever view is open) and, with no
// row in it, the check refuses with its message.
void accountCheck(TFormMain* main, db::DataSource* list, const char* keyField, const QString& message,
                  const QString& caption, const char* window)
{
    main->DBGrid1->setDataSource(list);
    db::Dataset* rows = list ? list->dataSet() : nullptr;
    if (rows)
        rows->refresh();
    if (widgets::fieldText(rows, keyField).isEmpty()) {
        ui::messageBox(message, caption, ui::Icon::Information, ui::Ok);
        db::abort();
    }
    place(window);
}

const QString k24Blanks(24, QLatin1Char(' '));

} // namespace

void TFormMain::setUpMenus()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // In the window, under its title, on every desktop.
    MainMenu1->setNativeMenuBar(false);
    for (const Menu& m : menus()) {
        QMenu* menu = MainMenu1->addMenu(literal(m.caption));
        menu->setObjectName(QString::fromLatin1(m.name));
        menu->menuAction()->setObjectName(QString::fromLatin1(m.name));
        for (const Item& item : m.items) {
            QAction* action = item.caption ? menu->addAction(literal(item.caption)) : menu->addSeparator();
            action->setObjectName(QString::fromLatin1(item.name));
            if (!item.click)
                continue;
            const auto click = item.click;
            connect(action, &QAction::triggered, this, [this, click] { guarded([&] { (this->*click)(); }); });
        }
    }
}

// ---- Files ---------------------------------------------------------------------------------

void TFormMain::MenuCustomersVehiclesServicesClick() { SpeedButton2Click(); }
void TFormMain::MenuStartedServicesClick() { SpeedButton1Click(); }
// The suppliers view has only its speed button: the item opens the supplier window.
void TFormMain::MenuSuppliersClick() { place("FormSupplier"); }
void TFormMain::MenuPartCostClick() { SpeedButton3Click(); }
void TFormMain::MenuVehiclesClick() { place("FormVehicles"); }
void TFormMain::MenuServiceGroupClick() { place("FormGroup"); }
void TFormMain::EmployeesClick() { place("FormEmployee"); }

void TFormMain::ImportdatafromKestrovane421Click()
{
    // The import fills the database that this program has open; it must hold no customer.
    TDataModule1* dm = DataModule1;
    if (!dm || !dm->ABSDatabase->isOpen())
        return;
    if (maintenance::databaseHoldsCustomers(*dm->ABSDatabase)) {
        ui::showMessage(maintenance::notCleanMessage());
        db::abort();
    }
    windows::showModal(QStringLiteral("FormImportData"));
}

void TFormMain::MenuReportsClick() { place("FormReport"); }
void TFormMain::MenuCloseClick() { close(); }

// ---- Account -------------------------------------------------------------------------------

void TFormMain::MenuMyCompanyAccountClick() { place("FormAccountMyCompany"); }

void TFormMain::MenuSuppliersAccountClick()
{
    if (TDataModule1* dm = DataModule1)
        accountCheck(this, dm->SupplierByName, "COD_SUPPLIER", QStringLiteral("First select supplier!") + k24Blanks,
                     QStringLiteral("Supplier"), "FormAccountSupplier");
}

void TFormMain::MenuCustomersAccountClick()
{
    if (TDataModule1* dm = DataModule1)
        accountCheck(this, dm->CustByName, "COD_CUST", QStringLiteral("First select customer!") + k24Blanks,
                     QStringLiteral("Customer"), "FormAccountCust");
}

// ---- Backup --------------------------------------------------------------------------------

void TFormMain::MenuLastBackupClick()
{
    TDataModule1* dm = DataModule1;
    if (!dm || !dm->Table22->active())
        return;
    if (dm->Table22->isEmpty()) {
        ui::messageBox(QStringLiteral("No records found for backup history!"), QStringLiteral("Last Backup"),
                       ui::Icon::Information, ui::Ok);
        return;
    }
    place("FormStatusBackup");
}

void TFormMain::MenuStartNewBackupClick()
{
    // Before the first show there is nothing to back up from here.
    if (windowTitle().isEmpty())
        return;
    if (IsClientComputer()) {
        ui::messageBox(QStringLiteral("This a CLIENT computer. The backup copy its COMPUTER SERVER task."),
                       QStringLiteral("Backup Safety Copy"), ui::Icon::Information, ui::Ok);
        return;
    }
    if (!Panel3->isHidden()) {
        // No view is open.
        Panel4->hide();
        Panel2->setText(kIdleTitle);
        windows::setControlVisible(QStringLiteral("FormBackup32"), QStringLiteral("Panel2"), false);
        place("FormBackup32");
        return;
    }
    // A view is open: the first show's daily check runs again.
    FormShow(this);
}

void TFormMain::CrombeltCheckup1Click() { shell::startTool(shell::Tool::IntegrityCheckup); }

// ---- To-do-list, Parts Return ---------------------------------------------------------------

void TFormMain::NoForget1Click() { place("FormToDoList"); }
void TFormMain::Listofpartsreturn1Click() { place("FormReturn"); }

// ---- Service Search ------------------------------------------------------------------------

void TFormMain::SearchbyNumber1Click()
{
    TDataModule1* dm = DataModule1;
    if (!dm)
        return;
    db::Dataset* customers = dm->Table25;
    // Whatever happens below, the customer cursor ends in name order.
    struct NameOrder {
        db::Dataset* customers;
        ~NameOrder()
        {
            try {
                if (customers->indexName() != QStringLiteral("BYNAME"))
                    customers->setIndexName(QStringLiteral("BYNAME"));
            } catch (...) {
            }
        }
    } nameOrder{customers};

    // Every failure of the search and of the order window is dropped silently.
    try {
        SpeedButton2Click();
        QString typed;
        if (!ui::inputQuery(QStringLiteral("Search by service number"), QStringLiteral("SERVICE ORDER NUMBER"), typed))
            return;
        if (!typed.isEmpty() && !db::parseInteger(typed)) {
            ui::showMessage(QStringLiteral("Service order invalid"));
            return;
        }
        // Orders of any status, found by the text of their number through a bound query.
        const std::optional<QString> vin = shell::serviceOrderVin(*dm->ABSDatabase, typed);
        if (!vin) {
            SpeedButton2Click();
            ui::showMessage(QStringLiteral("Service order not found"));
            return;
        }
        // The vehicle's owner, the owner in the customer list, the vehicle among his; each
        // step that finds nothing ends the search without a message.
        db::Dataset* vehicles = dm->Table5;
        if (!vehicles->locate(QStringLiteral("VEHICLE_VIN"), *vin))
            return;
        const QVariant owner = vehicles->fieldValue(QStringLiteral("COD_CUST"));
        customers->setIndexFieldNames(QStringLiteral("COD_CUST"));
        const bool ownerFound = customers->findKey({owner});
        customers->setIndexName(QStringLiteral("BYNAME"));
        if (!ownerFound)
            return;
        if (!dm->Table6->locate(QStringLiteral("VEHICLE_VIN"), *vin))
            return;
        db::Dataset* services = DBGrid3->dataSet();
        if (!services || !services->locate(QStringLiteral("COD_SERVICE"), *shell::serviceNumberOfText(typed)))
            return;
        windows::showModal(OrderWindowForScreen());
    } catch (...) {
    }
}

// ---- Acessories ----------------------------------------------------------------------------

void TFormMain::CheckEngineLightCodes11Click() { windows::showModal(QStringLiteral("FormTroubleCodes")); }
void TFormMain::Calculator1Click() { shell::startTool(shell::Tool::Calculator); }
void TFormMain::MechanicalDesign1Click() { shell::startTool(shell::Tool::MechanicalDesign); }

// ---- My AutoShop ---------------------------------------------------------------------------

void TFormMain::MyInformations2Click() { place("FormMyCompany"); }
void TFormMain::Settings1Click() { place("FormSettings"); }

void TFormMain::Brellum1Click()
{
    ui::showMessage(QStringLiteral("This operation will contact the server. Be patient, in couple minutes this "
                                   "operation will be completed!"));
    shell::startTool(shell::Tool::Updater);
}

void TFormMain::WhatsNew1Click() { windows::showModal(QStringLiteral("FormWhatNew")); }

void TFormMain::Help1Click()
{
    const int width = os::screenWidth();
    if (width == 800)
        ui::showMessage(QStringLiteral("This Software doesn't support your screen resolution. Try in control panel "
                                       "increase the screen resolution. Recommended 1024 by 768 pixels."));
    else if (width >= 1024)
        windows::showModal(QStringLiteral("FormHelp"));
}
