// Start-up in this process: the table of windows, the data module's failure, the forced end.

#include "data/DataModule1.h"
#include "data/Schema.h"
#include "data/WindowRegistry.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "settings/UnitLogoConstructor.h"
#include "settings/UnitSettings.h"
#include "shell/Startup.h"
#include "shell/UnitMain.h"
#include "shell/UnitSplash.h"
#include "shell/Unitvideoresolution.h"
#include "shopwork/UnitCust.h"
#include "shopwork/UnitVehicles.h"
#include "support/FileHolder.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Tests the start-up sequence that shell::startupSteps describes: each row pairs a window's global
// name with the progress value the splash bar takes after it (-1 leaves the bar as it is) and a
// create function that makes the window. The tests run single rows, the whole of
// shell::createWindows, and shell::programBlock, then check the global window pointers, the
// FindWindow registry, the program folder and the messages recorded by ui::script(). The fixture
// shares that global state across tests, so it saves the program folder, clears the recorded
// requests and resets the termination flag before each test, and destroys all windows and restores
// everything after it. runLoop gives the message-loop tests an exit code: 0 when the test's own
// event ends the loop, 99 when the guard timer fires.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Several tests point the program folder elsewhere, so it is restored in TearDown.
        savedFolder = os::programFolder();
        // Tests count recorded requests from zero, so requests left by earlier code must not be
        // counted.
        ui::script()->clear();
        // A test that calls terminateProgram leaves the flag set, and shell::terminated() would
        // then read true in the next test.
        shell::resetTermination();
    }
    void TearDown() override
    {
        // destroyWindows clears FormMain along with the other globals (checked at the end of the
        // missing-database test), so the delete below acts only when a test set FormMain on its
        // own; deleting a null pointer does nothing.
        shell::destroyWindows();
        delete FormMain;
        shell::resetTermination();
        // Restoring after the windows are destroyed keeps the test's folder in place while they
        // are torn down.
        os::setProgramFolder(savedFolder);
        ui::script()->clear();
    }
    // Runs the message loop until it ends, or fails the test after two minutes (a safety net:
    // the loop ends as soon as the test's event has been handled).
    int runLoop()
    {
        QTimer guard;
        guard.setSingleShot(true);
        // The guard exits with 99, so a test that expects 0 fails instead of hanging when its
        // event never ends the loop.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(120000);
        return QCoreApplication::exec();
    }
    // The program folder as it was before the test; TearDown writes it back.
    QString savedFolder;
};

} // namespace

TEST_F(StartupTest, TableCreatesTheMainWindowFirstAndNeverMovesTheProgressBack)
{
    // Each row carries a global name, a progress value and a create function; this test reads only
    // the first two.
    const auto& steps = shell::startupSteps();
    // The checks below index rows 0 and 2, so at least three rows must exist.
    ASSERT_GE(steps.size(), 3u);
    EXPECT_STREQ(steps[0].global, "FormMain");
    EXPECT_STREQ(steps[2].global, "DataModule1");
    EXPECT_EQ(steps[2].progress, 4);
    // Rows with -1 are skipped, so last keeps the value from the row before them: FormVehicles 30,
    // FormPeriod -1, FormGroup 33 compares 33 with 30.
    int last = 0;
    for (const auto& s : steps) {
        if (s.progress < 0)
            continue;
        EXPECT_GE(s.progress, last) << s.global;
        // Values stay below 100, so the bar never reads full while windows are still being
        // created.
        EXPECT_LT(s.progress, 100) << s.global;
        last = s.progress;
    }
}

TEST_F(StartupTest, RowsStandInTheirPlacesWithTheirProgress)
{
    // Every window of the program in its order of creation, with the progress bar after it
    // (-1: the bar stays). The table holds the windows that exist, in this order.
    const std::pair<const char*, int> all[] = {
        {"FormMain", -1},                {"Formvideoresolution", -1},  {"DataModule1", 4},
        {"FormWhatNew", 8},              {"FormLogoConstructor", 10},  {"FormHelp", 12},
        {"FormSettings", 15},            {"FormParts", 18},            {"FormSupplier", 20},
        {"FormCust", 25},                {"FormVehicles", 30},         {"FormPeriod", -1},
        {"FormGroup", 33},               {"FormServiceGroup", 35},     {"FormMyCompany", 37},
        {"FormLaborServiceAdd", -1},     {"FormAccountCust", 40},      {"FormPartServiceAdd", 50},
        {"FormReport", 55},              {"FormTroubleCodes", 60},     {"FormServices", -1},
        {"FormServicesWideScreen", 70},  {"FormReturn", 75},           {"FormSuppRetSelect", 80},
        {"FormAccountSupplier", 85},     {"FormAccountMyCompany", 88}, {"FormToDoList", 90},
        {"FormEmployee", 93},            {"FormStatusBackup", 95},     {"FormBackup32", 98},
        {"FormImportData", 99},
    };
    // at is a cursor into all that only moves forward, so the table may leave rows out but cannot
    // reorder them. A table of FormMain then DataModule1 skips Formvideoresolution and matches
    // index 2; a row placed before one already passed runs at past the end and fails. Together
    // with the list checked below, the table must be exactly all's rows in this order, where only
    // FormMyCompany may be missing.
    size_t at = 0;
    QStringList rows;
    for (const auto& step : shell::startupSteps()) {
        rows << step.global;
        while (at < std::size(all) && qstrcmp(all[at].first, step.global) != 0)
            ++at;
        ASSERT_LT(at, std::size(all)) << step.global << " is out of its place";
        EXPECT_EQ(step.progress, all[at].second) << step.global;
        // Stepping past the matched row means a name repeated in the table cannot match the same
        // row twice.
        ++at;
    }
    // The windows written so far are all in the table.
    for (const char* written : {"FormMain", "Formvideoresolution", "DataModule1", "FormLogoConstructor", "FormSettings",
                                "FormCust", "FormVehicles", "FormParts", "FormSupplier", "FormEmployee",
                                "FormGroup", "FormServiceGroup", "FormLaborServiceAdd", "FormPartServiceAdd",
                                "FormServices", "FormServicesWideScreen", "FormToDoList", "FormAccountCust",
                                "FormAccountSupplier", "FormAccountMyCompany", "FormStatusBackup", "FormBackup32",
                                "FormImportData", "FormPeriod", "FormReport", "FormTroubleCodes", "FormWhatNew",
                                "FormHelp", "FormReturn", "FormSuppRetSelect"})
        EXPECT_TRUE(rows.contains(written)) << written;
}

TEST_F(StartupTest, EachRowCreatesItsWindowHidden)
{
    // The program folder and the Windows folder both point into this temporary folder, so the
    // windows created here read and write nothing outside it.
    testsupport::TempDir dir;
    // Saved here and written back at the end of the test, because the fixture restores only the
    // program folder.
    const QString savedWindows = os::windowsFolder();
    os::setProgramFolder(dir.path() + "/");
    os::setWindowsFolder(dir.path());
    // Only the named rows are created. FormMain, Formvideoresolution, DataModule1 and any other
    // row in the table are not run, so no database is opened.
    for (const auto& step : shell::startupSteps()) {
        if (qstrcmp(step.global, "FormLogoConstructor") == 0) {
            ASSERT_TRUE(step.create());
            ASSERT_NE(FormLogoConstructor, nullptr);
            EXPECT_FALSE(FormLogoConstructor->isVisible());
            // The registry must hand back the same object the global points at, not a second
            // instance.
            EXPECT_EQ(FindWindow("FormLogoConstructor"), FormLogoConstructor);
        } else if (qstrcmp(step.global, "FormSettings") == 0) {
            ASSERT_TRUE(step.create());
            ASSERT_NE(FormSettings, nullptr);
            EXPECT_FALSE(FormSettings->isVisible());
            EXPECT_EQ(FindWindow("FormSettings"), FormSettings);
        } else if (qstrcmp(step.global, "FormCust") == 0 || qstrcmp(step.global, "FormVehicles") == 0
                   || qstrcmp(step.global, "FormParts") == 0 || qstrcmp(step.global, "FormSupplier") == 0
                   || qstrcmp(step.global, "FormEmployee") == 0 || qstrcmp(step.global, "FormToDoList") == 0
                   || qstrcmp(step.global, "FormGroup") == 0 || qstrcmp(step.global, "FormServiceGroup") == 0
                   || qstrcmp(step.global, "FormLaborServiceAdd") == 0 || qstrcmp(step.global, "FormPartServiceAdd") == 0
                   || qstrcmp(step.global, "FormAccountCust") == 0 || qstrcmp(step.global, "FormServices") == 0
                   || qstrcmp(step.global, "FormServicesWideScreen") == 0 || qstrcmp(step.global, "FormAccountSupplier") == 0
                   || qstrcmp(step.global, "FormAccountMyCompany") == 0 || qstrcmp(step.global, "FormStatusBackup") == 0
                   || qstrcmp(step.global, "FormBackup32") == 0 || qstrcmp(step.global, "FormImportData") == 0
                   || qstrcmp(step.global, "FormPeriod") == 0 || qstrcmp(step.global, "FormReport") == 0
                   || qstrcmp(step.global, "FormTroubleCodes") == 0 || qstrcmp(step.global, "FormWhatNew") == 0
                   || qstrcmp(step.global, "FormHelp") == 0
                   || qstrcmp(step.global, "FormReturn") == 0 || qstrcmp(step.global, "FormSuppRetSelect") == 0) {
            // Registered under their global names, hidden.
            ASSERT_TRUE(step.create());
            // Globals are const char* names, while the registry takes a QString.
            QWidget* w = FindWindow(QString::fromLatin1(step.global));
            ASSERT_NE(w, nullptr) << step.global;
            EXPECT_FALSE(w->isVisible());
        }
    }
    // These are checked as set before destroyWindows runs, so the null checks after it show that
    // destroyWindows cleared them, not that they were never made.
    ASSERT_NE(FormLogoConstructor, nullptr);
    ASSERT_NE(FormSettings, nullptr);
    ASSERT_NE(FormCust, nullptr);
    ASSERT_NE(FormVehicles, nullptr);
    // destroyWindows has to clear both the global pointers and the name registry; the checks below
    // cover each.
    shell::destroyWindows();
    EXPECT_EQ(FormLogoConstructor, nullptr);
    EXPECT_EQ(FormSettings, nullptr);
    EXPECT_EQ(FormCust, nullptr);
    EXPECT_EQ(FormVehicles, nullptr);
    EXPECT_EQ(FindWindow("FormCust"), nullptr);
    EXPECT_EQ(FindWindow("FormSettings"), nullptr);
    EXPECT_EQ(FindWindow("FormLogoConstructor"), nullptr);
    EXPECT_EQ(FindWindow("FormParts"), nullptr);
    EXPECT_EQ(FindWindow("FormSupplier"), nullptr);
    EXPECT_EQ(FindWindow("FormEmployee"), nullptr);
    EXPECT_EQ(FindWindow("FormToDoList"), nullptr);
    for (const char* gone : {"FormGroup", "FormServiceGroup", "FormLaborServiceAdd", "FormPartServiceAdd",
                             "FormAccountCust", "FormServices", "FormServicesWideScreen", "FormAccountSupplier",
                             "FormAccountMyCompany", "FormStatusBackup", "FormBackup32", "FormImportData",
                             "FormTroubleCodes", "FormWhatNew", "FormHelp", "FormReturn", "FormSuppRetSelect"})
        EXPECT_EQ(FindWindow(gone), nullptr) << gone;
    // Put back the Windows folder that was saved before the loop.
    os::setWindowsFolder(savedWindows);
}

TEST_F(StartupTest, MissingDatabaseEndsAfterOneMessageWithoutShowingTheMainWindow)
{
    // The main window's creation handler points the program folder at the running program's
    // folder, where this test keeps no database.
    os::setProgramFolder("/nonexistent-elsewhere");
    // Folders are kept with a trailing slash, as the temporary folders set in other tests are.
    const QString expectedFolder = QCoreApplication::applicationDirPath() + "/";
    // A database file in the program's folder would send start-up down the normal path, and this
    // test would stop meaning anything.
    ASSERT_FALSE(QFile::exists(expectedFolder + "Kestrovane43.abs"));

    // The splash is passed in so the test can read its bar after the failure.
    TSplashForm splash;
    // createWindows returns false when start-up stops.
    EXPECT_FALSE(shell::createWindows(&splash));

    EXPECT_EQ(os::programFolder(), expectedFolder);
    // The data module is still made, and it keeps the file name it tried to open.
    ASSERT_NE(DataModule1, nullptr);
    EXPECT_EQ(DataModule1->ABSDatabase->fileName(), expectedFolder + "Kestrovane43.abs");
    const auto& r = ui::script()->requests();
    // Exactly one request: a single message, with no retry and no second dialog.
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].kind, ui::Kind::ShowMessage);
    EXPECT_EQ(r[0].text, "DataBase not Found, Reinstall the program.");
    ASSERT_NE(FormMain, nullptr);
    EXPECT_FALSE(FormMain->isVisible());
    // FormMain and Formvideoresolution both leave the bar as it is (-1), and the failure comes at
    // DataModule1 before its mark of 4 is set, so the bar is still 0.
    EXPECT_EQ(splash.ProgressBar1->value(), 0);

    // Only the rows created before the failure exist, and destroyWindows clears each of them.
    shell::destroyWindows();
    EXPECT_EQ(FormMain, nullptr);
    EXPECT_EQ(DataModule1, nullptr);
    EXPECT_EQ(Formvideoresolution, nullptr);
}

TEST_F(StartupTest, BusyDatabaseIsWaitedForWithTheSplashSayingSo)
{
    testsupport::TempDir dir;
    os::setProgramFolder(dir.path() + "/");
    const QString file = dir.file("Kestrovane43.abs");
    // makeDatabaseFile returns an error text, which is empty on success.
    ASSERT_TRUE(schema::makeDatabaseFile(file, false).isEmpty());

    TSplashForm splash;
    // SplashForm is the global through which the data module reaches the splash; it is cleared at
    // once afterwards so no later code sees this stack object.
    SplashForm = &splash;
    // The memo's starting text is kept so the waiting line can be checked as added to it, and its
    // removal checked later.
    const QString version = splash.Memo1->toPlainText();
    QStringList shown;
    QList<int> positions;
    // Each change of text and of bar value is recorded, so the test sees states that exist only
    // during the wait.
    QObject::connect(splash.Memo1, &QPlainTextEdit::textChanged, [&] { shown << splash.Memo1->toPlainText(); });
    QObject::connect(splash.ProgressBar1, &QProgressBar::valueChanged, [&](int v) { positions << v; });
    const auto& steps = shell::startupSteps();
    // The DataModule1 row is found by name, because its position is not fixed here.
    const auto dataModule = std::find_if(steps.begin(), steps.end(),
                                         [](const shell::StartupStep& s) { return qstrcmp(s.global, "DataModule1") == 0; });
    ASSERT_NE(dataModule, steps.end());
    {
        // FileHolder keeps the file in use for the length given. Leaving this block destroys it,
        // and create() returns true only because it opened the file once the hold ended.
        testsupport::FileHolder other(file, 3500);
        EXPECT_TRUE(dataModule->create());
    }
    SplashForm = nullptr;
    // Waiting shows no dialog; it is reported only on the splash.
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().startsWith(version + "\nWaiting for the database file, in use by another copy"))
        << shown.first().toStdString();
    EXPECT_EQ(splash.Memo1->toPlainText(), version); // as it was once the file is open
    ASSERT_FALSE(positions.isEmpty());
    // The bar only moves forward while waiting, and it must have reached at least 1.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_GE(positions.last(), 1);
    EXPECT_LT(positions.last(), 4); // the data module's own mark comes after it
}

TEST_F(StartupTest, ClosingTheMainWindowEndsTheMessageLoop)
{
    // The test makes the main window itself, without the start-up table; TearDown's delete removes
    // it.
    FormMain = new TFormMain;
    FormMain->show();
    // singleShot(0) runs the close only once exec has started the loop.
    QTimer::singleShot(0, [] { FormMain->close(); });
    // Closing the main window ends exec with 0, long before the guard's 99.
    EXPECT_EQ(runLoop(), 0);
    EXPECT_FALSE(FormMain->isVisible());
}

TEST_F(StartupTest, ForcedEndStopsTheLoopWithoutClosingTheMainWindow)
{
    FormMain = new TFormMain;
    FormMain->show();
    // terminateProgram ends the loop with the code it is given, 0 here, and sets the flag that
    // shell::terminated() reads.
    QTimer::singleShot(0, [] { shell::terminateProgram(0); });
    EXPECT_EQ(runLoop(), 0);
    EXPECT_TRUE(shell::terminated());
    // Its close handlers never ran: the window was not closed.
    EXPECT_TRUE(FormMain->isVisible());
}

TEST_F(StartupTest, ProgramBlockWithoutDatabaseEndsWithOneTitledMessage)
{
    // Saved and written back at the end, so any change programBlock makes to the name or title
    // does not reach later tests.
    const QString savedName = QCoreApplication::applicationName();
    const QString savedTitle = ui::applicationTitle();
    // programBlock runs the whole start-up on the running QApplication; as in the missing-database
    // test, the program's folder holds no database.
    const int rc = shell::programBlock(*static_cast<QApplication*>(QCoreApplication::instance()));
    // A failed start-up gives a non-zero return code.
    EXPECT_NE(rc, 0);
    const auto& r = ui::script()->requests();
    ASSERT_EQ(r.size(), 1);
    // The caption comes from the application title, unlike the message recorded by createWindows
    // alone, where the caption was not checked.
    EXPECT_EQ(r[0].caption, "Kestrovane 4.3");
    EXPECT_EQ(r[0].text, "DataBase not Found, Reinstall the program.");
    // Nothing is left: no splash, no main window, no data module.
    EXPECT_EQ(SplashForm, nullptr);
    EXPECT_EQ(FormMain, nullptr);
    EXPECT_EQ(DataModule1, nullptr);
    QCoreApplication::setApplicationName(savedName);
    ui::setApplicationTitle(savedTitle);
}

TEST(DisplayModes, ListsEachModeAsWidthHeightAndColours)
{
    // The colour count is 2 to the power of the bit depth: 16 bits gives 65536 and 8 bits gives
    // 256.
    EXPECT_EQ(TFormvideoresolution::modeText({1024, 768, 16}), "1024x768 65536 Colors");
    EXPECT_EQ(TFormvideoresolution::modeText({800, 600, 8}), "800x600 256 Colors");

    TFormvideoresolution form;
    EXPECT_FALSE(form.isVisible());
    // On creation both lists hold the same number of rows.
    EXPECT_EQ(form.ListBox1->count(), form.ListBox2->count());
    // Both lists are emptied so that only showModes' own rows are counted.
    form.ListBox1->clear();
    form.ListBox2->clear();
    form.showModes({});
    EXPECT_EQ(form.ListBox1->count(), 0);
    // Rows keep the order they were given: the second mode is item 1.
    form.showModes({{1280, 800, 32}, {1024, 768, 16}});
    ASSERT_EQ(form.ListBox2->count(), 2);
    EXPECT_EQ(form.ListBox2->item(1)->text(), "1024x768 65536 Colors");
}

TEST(Splash, ShowsBothPicturesAndStartsAtZero)
{
    TSplashForm splash;
    for (QLabel* image : {splash.Image1, splash.Image2}) {
        // Both pictures must have loaded, since a null pixmap would have a size of 0x0.
        ASSERT_FALSE(image->pixmap().isNull());
        EXPECT_EQ(image->pixmap().size(), QSize(273, 185));
    }
    EXPECT_EQ(splash.size(), QSize(559, 372));
    EXPECT_EQ(splash.ProgressBar1->value(), 0);
    EXPECT_EQ(splash.Memo1->toPlainText(), "Version 4.3.5.0 Multi-User");
    EXPECT_EQ(splash.Label1->text(), "Kestrovane 4.3 ");
    // setProgress writes straight through to the bar.
    splash.setProgress(50);
    EXPECT_EQ(splash.ProgressBar1->value(), 50);
}
