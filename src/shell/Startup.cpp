/*
 * Runs the program's whole life. programBlock shows the splash, sets the title, walks the kSteps
 * table through createWindows, runs the message loop and then frees everything. Each step's create
 * function stores its object in the matching global through own, which also records it in
 * g_created. destroyWindows can then delete the objects in reverse order of creation and skip any
 * already gone. While the data module opens, a callback writes a waiting message to the splash.
 * g_splash holds the splash only while createWindows runs.
 */
#include "shell/Startup.h"

#include "data/DataModule1.h"
#include "maintenance/UnitImportData.h"
#include "maintenance/UnitCopiaBackup.h"
#include "maintenance/UnitStatusBackup.h"
#include "platform/ui/Dialogs.h"
#include "settings/UnitLogoConstructor.h"
#include "settings/UnitSettings.h"
#include "shopwork/UnitAccountCust.h"
#include "shopwork/UnitCust.h"
#include "shopwork/UnitVehicles.h"
#include "shell/UnitMain.h"
#include "shell/UnitHelpNew.h"
#include "shell/UnitSplash.h"
#include "shell/UnitToDoList.h"
#include "shell/UnitTroubleCodes.h"
#include "shell/UnitWhatNew.h"
#include "shell/Unitvideoresolution.h"
#include "shopwork/UnitAccountMyCompany.h"
#include "shopwork/UnitAccountSupplier.h"
#include "shopwork/UnitEmployee.h"
#include "shopwork/UnitGroup.h"
#include "shopwork/UnitLaborServiceAdd.h"
#include "shopwork/UnitMyCompany.h"
#include "shopwork/UnitPartServiceAdd.h"
#include "shopwork/UnitReturn.h"
#include "shopwork/UnitReturnSupp.h"
#include "shopwork/UnitParts.h"
#include "shopwork/UnitServiceGroup.h"
#include "shopwork/UnitServices.h"
#include "shopwork/UnitServicesWideScreen.h"
#include "shopwork/UnitSupplier.h"
#include "reports/UnitPeriod.h"
#include "reports/UnitReport.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPointer>
#include <algorithm>

namespace shell {

namespace {

const char* const kTitle = "Kestrovane 4.3";
// The splash progress value set after the data module; the waiting display always stays below it.
constexpr int kDataModuleProgress = 4;

// What the start-up created, in order; freed in reverse at the end.
std::vector<QPointer<QObject>> g_created;

// Assigns the global and appends the object to g_created. The QPointer there turns null if the
// object is deleted elsewhere, so destroyWindows never deletes it twice.
template <class T>
T* own(T*& global, T* object)
{
    global = object;
    g_created.emplace_back(object);
    return object;
}

bool createFormMain()
{
    own(FormMain, new TFormMain);
    return true;
}

bool createFormvideoresolution()
{
    own(Formvideoresolution, new TFormvideoresolution);
    return true;
}

// The splash of the running start-up: the one createWindows was given, or the program's.
TSplashForm* g_splash = nullptr;
// Falls back to SplashForm when createWindows was given no splash, and whenever createWindows is
// not running.
TSplashForm* startupSplash() { return g_splash ? g_splash : SplashForm; }

// While the data module waits for a file that another copy holds, the splash says so, and
// its progress creeps on towards the data module's mark (never back, never reaching it).
void showStartWait(TSplashForm* splash, int elapsedMs, const QString& version)
{
    const int room = kDataModuleProgress - 1;
    // Computed in 64 bits so the product cannot overflow int. After 3000 ms the result is
    // 3*3000/6000 = 1; after 9000 ms it is 27000/12000 = 2. Since 3*e/(e+3000) stays under 3, the
    // bar never reaches the data module's mark of 4.
    const int position = int(qint64(room) * elapsedMs / (qint64(elapsedMs) + 3000));
    // The max keeps the bar from moving back when it already stands further on.
    splash->setProgress(std::max(splash->ProgressBar1->value(), position));
    const QString line = QStringLiteral("Waiting for the database file, in use by another copy of the program... %1 s")
                             .arg(elapsedMs / 1000);
    // The version text captured before the wait stays as the first line, so each call rewrites
    // both lines.
    splash->Memo1->setPlainText(version + QLatin1Char('\n') + line);
    // The message loop has not started yet during start-up, so the memo is repainted directly.
    splash->Memo1->repaint();
}

bool createDataModule1()
{
    // Recorded before it opens, so a module that fails to open is still freed by destroyWindows.
    TDataModule1* module = own(DataModule1, new TDataModule1);
    // A QPointer, so the callback notices a splash deleted during the wait and then does nothing.
    QPointer<TSplashForm> splash = startupSplash();
    const QString version = splash ? splash->Memo1->toPlainText() : QString();
    if (splash)
        module->onStartWait = [splash, version](int elapsedMs, int) {
            if (splash)
                showStartWait(splash, elapsedMs, version);
        };
    const bool opened = module->DataModuleCreate();
    // The callback is dropped once the module has opened or failed, so no later wait writes to the
    // splash.
    module->onStartWait = nullptr;
    // Restores the version text if a waiting line replaced it.
    if (splash && splash->Memo1->toPlainText() != version)
        splash->Memo1->setPlainText(version);
    // False makes createWindows stop before any later row is created.
    return opened;
}

bool createFormWhatNew()
{
    own(FormWhatNew, shell::createFormWhatNew());
    return true;
}

bool createFormHelp()
{
    own(FormHelp, shell::createFormHelp());
    return true;
}

bool createFormLogoConstructor()
{
    own(FormLogoConstructor, settings::createFormLogoConstructor());
    return true;
}

bool createFormSettings()
{
    own(FormSettings, settings::createFormSettings());
    return true;
}

bool createFormCust()
{
    own(FormCust, shopwork::createFormCust());
    return true;
}

bool createFormVehicles()
{
    own(FormVehicles, shopwork::createFormVehicles());
    return true;
}

bool createFormParts()
{
    own(FormParts, shopwork::createFormParts());
    return true;
}

bool createFormSupplier()
{
    own(FormSupplier, shopwork::createFormSupplier());
    return true;
}

bool createFormEmployee()
{
    own(FormEmployee, shopwork::createFormEmployee());
    return true;
}

bool createFormStatusBackup()
{
    own(FormStatusBackup, maintenance::createFormStatusBackup());
    return true;
}

bool createFormBackup32()
{
    own(FormBackup32, maintenance::createFormBackup32());
    return true;
}

bool createFormGroup()
{
    own(FormGroup, shopwork::createFormGroup());
    return true;
}

bool createFormServiceGroup()
{
    own(FormServiceGroup, shopwork::createFormServiceGroup());
    return true;
}

bool createFormLaborServiceAdd()
{
    own(FormLaborServiceAdd, shopwork::createFormLaborServiceAdd());
    return true;
}

bool createFormPartServiceAdd()
{
    own(FormPartServiceAdd, shopwork::createFormPartServiceAdd());
    return true;
}

bool createFormMyCompany()
{
    own(FormMyCompany, shopwork::createFormMyCompany());
    return true;
}

bool createFormServices()
{
    own(FormServices, shopwork::createFormServices());
    return true;
}

bool createFormServicesWideScreen()
{
    own(FormServicesWideScreen, shopwork::createFormServicesWideScreen());
    return true;
}

bool createFormAccountCust()
{
    own(FormAccountCust, shopwork::createFormAccountCust());
    return true;
}

bool createFormReturn()
{
    own(FormReturn, shopwork::createFormReturn());
    return true;
}

bool createFormSuppRetSelect()
{
    own(FormSuppRetSelect, shopwork::createFormSuppRetSelect());
    return true;
}

bool createFormImportData()
{
    own(FormImportData, maintenance::createFormImportData());
    return true;
}

bool createFormPeriod()
{
    own(FormPeriod, reports::createFormPeriod());
    return true;
}

bool createFormReport()
{
    own(FormReport, reports::createFormReport());
    return true;
}

bool createFormAccountSupplier()
{
    own(FormAccountSupplier, shopwork::createFormAccountSupplier());
    return true;
}

bool createFormAccountMyCompany()
{
    own(FormAccountMyCompany, shopwork::createFormAccountMyCompany());
    return true;
}

bool createFormTroubleCodes()
{
    own(FormTroubleCodes, shell::createFormTroubleCodes());
    return true;
}

bool createFormToDoList()
{
    own(FormToDoList, new TFormToDoList);
    return true;
}

// The main window comes first, so that its creation handler has set the program folder when
// the data module opens the database.
const std::vector<StartupStep> kSteps = {
    {"FormMain", createFormMain, -1},
    {"Formvideoresolution", createFormvideoresolution, -1},
    {"DataModule1", createDataModule1, kDataModuleProgress},
    {"FormWhatNew", createFormWhatNew, 8},
    {"FormLogoConstructor", createFormLogoConstructor, 10},
    {"FormHelp", createFormHelp, 12},
    {"FormSettings", createFormSettings, 15},
    {"FormParts", createFormParts, 18},
    {"FormSupplier", createFormSupplier, 20},
    {"FormCust", createFormCust, 25},
    {"FormVehicles", createFormVehicles, 30},
    {"FormPeriod", createFormPeriod, -1},
    {"FormGroup", createFormGroup, 33},
    {"FormServiceGroup", createFormServiceGroup, 35},
    {"FormMyCompany", createFormMyCompany, 37},
    {"FormLaborServiceAdd", createFormLaborServiceAdd, -1},
    {"FormAccountCust", createFormAccountCust, 40},
    {"FormPartServiceAdd", createFormPartServiceAdd, 50},
    {"FormReport", createFormReport, 55},
    {"FormTroubleCodes", createFormTroubleCodes, 60},
    {"FormServices", createFormServices, -1},
    {"FormServicesWideScreen", createFormServicesWideScreen, 70},
    {"FormReturn", createFormReturn, 75},
    {"FormSuppRetSelect", createFormSuppRetSelect, 80},
    {"FormAccountSupplier", createFormAccountSupplier, 85},
    {"FormAccountMyCompany", createFormAccountMyCompany, 88},
    {"FormToDoList", createFormToDoList, 90},
    {"FormEmployee", createFormEmployee, 93},
    {"FormStatusBackup", createFormStatusBackup, 95},
    {"FormBackup32", createFormBackup32, 98},
    {"FormImportData", createFormImportData, 99},
};

} // namespace

const std::vector<StartupStep>& startupSteps() { return kSteps; }

bool createWindows(TSplashForm* splash)
{
    // Publishes the splash for createDataModule1, which reads it through startupSplash.
    g_splash = splash;
    struct Forget {
        // Clears g_splash on every return, the early false included.
        ~Forget() { g_splash = nullptr; }
    } forget;
    for (const StartupStep& step : kSteps) {
        // A failed row ends the walk; what was created so far stays in g_created for
        // destroyWindows.
        if (!step.create())
            return false;
        // Rows marked -1 leave the bar as it is; the others set it to their fixed mark, for
        // example 30 after FormVehicles.
        if (splash && step.progress >= 0)
            splash->setProgress(step.progress);
    }
    return true;
}

void destroyWindows()
{
    // The last created goes first, so the main window, created first, is deleted last.
    while (!g_created.empty()) {
        QPointer<QObject> o = g_created.back();
        g_created.pop_back();
        // A QPointer whose object is already deleted gives null, and deleting null does nothing.
        delete o.data();
    }
}

int programBlock(QApplication& app)
{
    // Only the main window's close ends the program; the splash and the hidden windows
    // never do.
    app.setQuitOnLastWindowClosed(false);

    // 1. The splash window, on the screen and painted while the rest runs.
    SplashForm = new TSplashForm;
    // Painted now, before the long creation steps hold up the event loop.
    SplashForm->showAndPaint();

    // 2. The title: the caption of plain messages. (The display name is left alone: it
    // would change every window's title.)
    QCoreApplication::setApplicationName(QString::fromLatin1(kTitle));
    ui::setApplicationTitle(QString::fromLatin1(kTitle));

    // 3. and 4. The windows and the data module.
    const bool created = createWindows(SplashForm);
    // Only a complete start fills the bar; after a failure it stays where the last row left it.
    if (created)
        SplashForm->setProgress(100);

    // 5. The splash goes.
    SplashForm->hide();
    // Hidden and freed whether or not creation succeeded.
    delete SplashForm;

    // 6. The message loop, until the main window closes.
    int rc = 1;
    // When creation failed, the loop is never entered and the exit code stays 1.
    if (created) {
        // A termination requested during start-up keeps the main window hidden and returns the
        // termination code instead of running the loop.
        if (!terminated())
            FormMain->show();
        rc = terminated() ? widgets::terminationCode() : app.exec();
    }
    // Runs on every path, after the loop or after a failed start.
    destroyWindows();
    return rc;
}

} // namespace shell
