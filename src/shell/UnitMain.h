#pragma once
// The main window. It is created first at start-up, so closing it ends the program; its
// creation handler sets the program folder that the data module opens the database in.
// Its first show does the work that needs the data (display size, leftovers, date format,
// company record, empty database, server or client caption, daily backup check). It shows
// one of four views of the records in three grids, with a search bar docked below them.

#include "platform/widgets/DBGrid.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class QCloseEvent;
class QFrame;
class QLabel;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class TChildForm;
class TFormSheet;
class Ui_TFormMain;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // The controls, under their own names, top to bottom.
    QLabel* Panel2 = nullptr;      // the title bar: the open view
    QFrame* Panel6 = nullptr;      // label bar of the top grid
    QLabel* Label8 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Image2 = nullptr;
    QFrame* Panel4 = nullptr;
    DBGrid* DBGrid1 = nullptr;     // the top grid
    QFrame* Panel7 = nullptr;      // label bar of the vehicle grid
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Image3 = nullptr;
    QFrame* Panel8 = nullptr;
    DBGrid* DBGrid2 = nullptr;     // the vehicle grid
    QFrame* Panel9 = nullptr;      // label bar of the service grid
    QLabel* Label2 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Image4 = nullptr;
    QFrame* Panel10 = nullptr;
    DBGrid* DBGrid3 = nullptr;     // the service grid
    QFrame* Panel3 = nullptr;      // the idle picture
    QLabel* Image1 = nullptr;
    QTabWidget* pc = nullptr;      // the search bar's sheet
    QFrame* Panel1 = nullptr;      // the button bar
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QLabel* Label7 = nullptr;      // the clock
    QFrame* Panel5 = nullptr;      // the empty-database panel
    QLabel* Label5 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label9 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;

    // The view titles shown in Panel2; the text of Panel2 is the open view.
    static const QString kIdleTitle;       // no view open
    static const QString kCustomersTitle;
    static const QString kStartedTitle;
    static const QString kSuppliersTitle;
    static const QString kPartsTitle;

    // ---- creation, first show, exit ----
    // The creation handler: program folder, leftover files, shortcuts, skin.
    void FormCreate();
    // The first-show sequence; the backup menu item runs it again.
    void FormShow(QObject* sender = nullptr);
    // Exit handlers: the close query asks the started tools to close and never refuses;
    // the close puts the display size of the start back.
    bool FormCloseQuery();
    void FormClose();
    // The window's key guard (it sees every key of the window first): Alt+F4 is dropped.
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);
    // The date order of the settings and the decimal separator.
    void ChecaFormatoData();
    // Reads the skin choice into the skin component.
    void LoadSkin();

    // ---- views ----
    void SpeedButton2Click(QObject* sender = nullptr); // customers / vehicles / services
    void SpeedButton1Click(QObject* sender = nullptr); // started services
    void SpeedButton5Click(QObject* sender = nullptr); // suppliers
    void SpeedButton3Click(QObject* sender = nullptr); // parts
    // The open view, as its title reads.
    QString viewTitle() const;

    // ---- grids ----
    void DBGrid1DblClick();
    void DBGrid2DblClick();
    void DBGrid3DblClick();
    void DBGrid1KeyDown(int& key, Qt::KeyboardModifiers shift);
    void DBGrid2KeyDown(int& key, Qt::KeyboardModifiers shift);
    void DBGrid3KeyDown(int& key, Qt::KeyboardModifiers shift);
    void DBGrid1MouseMove();
    void DBGrid2MouseMove();
    void DBGrid3MouseMove();

    // ---- clock, blinking hints ----
    void Timer1Timer();
    QTimer* Timer1 = nullptr;

    // ---- empty-database panel ----
    void Button1Click(); // "Yes" to entering customers
    void Button2Click(); // either "No"
    void Button3Click(); // "Yes" to the import

    // The search bar docked in the active sheet; nullptr when none.
    TChildForm* activeBar() const;

    // ---- menus (UnitMainMenus.cpp) ----
    // The menu bar MainMenu1; each item is an action named after its component.
    QMenuBar* MainMenu1 = nullptr;
    // Files
    void MenuCustomersVehiclesServicesClick();
    void MenuStartedServicesClick();
    void MenuSuppliersClick();
    void MenuPartCostClick();
    void MenuVehiclesClick();
    void MenuServiceGroupClick();
    void EmployeesClick();
    void ImportdatafromKestrovane421Click();
    void MenuReportsClick();
    void MenuCloseClick();
    // Account
    void MenuMyCompanyAccountClick();
    void MenuSuppliersAccountClick();
    void MenuCustomersAccountClick();
    // Backup
    void MenuLastBackupClick();
    void MenuStartNewBackupClick();
    void CrombeltCheckup1Click();
    // To-do-list, Parts Return, Service Search
    void NoForget1Click();
    void Listofpartsreturn1Click();
    void SearchbyNumber1Click();
    // Acessories
    void CheckEngineLightCodes11Click();
    void Calculator1Click();
    void MechanicalDesign1Click();
    // My AutoShop
    void MyInformations2Click();
    void Settings1Click();
    void Brellum1Click();
    void WhatsNew1Click();
    void Help1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpMenus();
    void setUpGrids();
    void placePanel5();
    void showViewPanels(bool customers, int singleHeightPanel);
    void layOutView();
    void showRefreshed(DBGrid* grid, db::DataSource* source, std::initializer_list<db::Dataset*> refreshed);
    void dailyBackupCheck();

    std::unique_ptr<Ui_TFormMain> m_ui;
    // Each view's search bar sheet, made the first time the view opens: customers, started
    // services, suppliers, parts.
    QPointer<TFormSheet> m_barSheets[4];
    bool m_firstShowDone = false;
    bool m_inFormShow = false;
};

extern TFormMain* FormMain;

// ---- unit-level state and procedures of the main window ----

// The display size found at the first show, before the switch; put back at exit.
extern int SavedScreenWidth;
extern int SavedScreenHeight;

// The program folder (the folder of the running program file, with a trailing "/").
QString ProgramFolder();

// Server or client: a program run from a share of another computer is a client.
bool IsClientComputer();

// The main window's caption for a company name: the product, the name and the computer as
// server or client. The first show and the company window's Save both write it.
QString MainCaption(const QString& companyName);

// Frees the main window's active sheet with its search bar.
void CloseActiveSheet();

// Writes a shortcut: location 0 the desktop (subfolder unused), 1 the start menu under the
// subfolder. Reports nothing.
void CreateShortcut(const QString& target, const QString& arguments, const QString& workingFolder,
                    unsigned char location, const QString& subfolder, const QString& linkName);

// Switches the display size; returns the display change's result code (which no caller
// needs: a refused size leaves the screen as it was).
int SetScreenResolution(int width, int height);

namespace shell {
// The name of the program file as installed; shortcuts are written only for it.
extern const char* const kInstalledProgramName;
// The leftover files deleted from the program folder's "Temp" at creation and at the first
// show, in their order, as the installers name them.
const QStringList& creationLeftovers();
const QStringList& firstShowLeftovers();
// The file names a list of leftovers stands for, in order: each name as given and, for a
// program file, also the name without ".exe" (as the programs are built here).
QStringList leftoverFileNames(const QStringList& names);
// Deletes the named files of the folder that exist (leftoverFileNames); failures are
// ignored. Returns the files deleted.
QStringList deleteLeftoverFiles(const QString& folder, const QStringList& names);
// Holds a shared lock on the folder's run-lock file until the program ends, so that the
// updater installs nothing while any copy runs from the folder. False when refused.
bool holdRunLock(const QString& folder);
// The shortcut's display name.
extern const char* const kShortcutName;
} // namespace shell
