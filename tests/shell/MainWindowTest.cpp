// The main window: creation, first show, exit, views, grids, the clock and the hints.

#include "MainWindowFixture.h"

#include "data/ServiceTotals.h"

#include "shell/ChildFrm.h"
#include "shell/ChildSearch1.h"
#include "shell/ChildSearch2.h"
#include "shell/ChildSearch3.h"
#include "shell/ChildSearch6.h"

#include <QLayout>
#include <QMenuBar>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QRegularExpression>

#include <functional>
#include <map>

using namespace shelltest;

namespace {

// Creates or truncates the file with one byte so that it exists; a failed open stops only this
// helper, since a gtest fatal assertion returns from the function it sits in.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
}

// Reads the widget's own hidden flag rather than isVisible(), so the answer does not depend on
// whether its window is on screen, as inside a modal callback or before the first show.
bool shown(QWidget* w) { return !w->isHidden(); }

class MainWindowTest : public MainWindowFixture {};

// ---- creation -----------------------------------------------------------------------------

TEST_F(MainWindowTest, LeftoverCleanUpDeletesOnlyTheNamedFiles)
{
    // Each file placed in "Temp", and when it must be gone: the installers leave the names
    // with ".exe", the programs built here have none; both go.
    enum When { AtCreation, AtFirstShow, Never };
    // Each name with the step by which it must have vanished; Never means it must survive both
    // steps.
    const struct {
        const char* name;
        When when;
    } cases[] = {
        {"Kestrovane43Setup.exe", AtCreation},   {"Kestrovane43Setup", AtCreation},
        {"Kestrovane43.exe", AtCreation},        {"Kestrovane43", AtCreation},
        {"KestrovaneSettings.exe", AtCreation},  {"Tramwick", AtCreation},
        {"KestrovaneUpdates.exe", AtCreation},   {"InstKestrovane.exe", AtCreation},
        {"InstKestrovane", AtCreation},          {"Quenbry.exe", AtCreation},
        {"Kestrovane43Updates.exe", AtFirstShow}, {"Kestrovane43Updates", AtFirstShow},
        {"Kestrovane43.abs", AtFirstShow},       {"KestrovanePellorin.exe", AtFirstShow},
        {"KestrovaneQuastrel", AtFirstShow},     {"OrvantaSetup.exe", AtFirstShow},
        {"OrvantaSetup", AtFirstShow},           {"Zandrel.exe", AtFirstShow},
        {"notes.txt", Never},                    {"Kestrovane43.bak", Never},
        {"Setup", Never},                        {"Setup.exe", Never},
        {"Kestrovane43.abs.exe", Never},         {"Pellorin.exe.old", Never},
    };
    const QString temp = folder + "Temp/";
    QDir().mkpath(temp);
    // Every file is made before the window exists, so each removal can be tied to creation or to
    // the first show.
    for (const auto& c : cases)
        touch(temp + c.name);
    QDir().mkpath(temp + "Zandrel/inner"); // a folder of a listed name is no leftover file
    // The file inside that folder checks that the clean-up leaves a folder carrying a listed name
    // and its contents alone.
    touch(temp + "Zandrel/inner/keep.txt");
    // A company row keeps the first show from opening the company window, so only the clean-up is
    // under test there.
    addCompany("SHOP");

    // After creation only the AtCreation names are gone; the AtFirstShow and Never files must
    // still exist.
    create();
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(temp + c.name), c.when != AtCreation) << "after creation: " << c.name;

    // The first show removes the AtFirstShow names as well, leaving only the Never files.
    FormMain->show();
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(temp + c.name), c.when == Never) << "after the first show: " << c.name;
    EXPECT_TRUE(QFile::exists(temp + "Zandrel/inner/keep.txt"));
    // The program folder's own database is not a leftover.
    EXPECT_TRUE(QFile::exists(database));
}

TEST_F(MainWindowTest, MissingTempFolderIsNoError)
{
    addCompany("SHOP");
    start();
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    // The start neither complains nor creates the folder.
    EXPECT_FALSE(QFileInfo::exists(folder + "Temp"));
}

TEST_F(MainWindowTest, ProgramFolderIsTheRunningProgramsFolderNotTheWorkingFolder)
{
    const QString saved = QDir::currentPath();
    // The working folder is moved only for the construction and put back at once, so a program
    // folder taken from the working folder would differ from folder.
    QDir::setCurrent(QDir::tempPath());
    FormMain = new TFormMain;
    QDir::setCurrent(saved);
    EXPECT_EQ(os::programFolder(), folder);
}

TEST_F(MainWindowTest, ShortcutsAreRewrittenAtEveryStartOnlyUnderTheInstalledName)
{
    const QString desktopEntry = dir.file("Desktop/Kestrovane 4.3.desktop");
    const QString menuEntry = dir.file("applications/Kestrovane 4.3/Kestrovane 4.3.desktop");

    // SetUp's program file is named test-program, so construction writes neither the desktop nor
    // the menu entry.
    FormMain = new TFormMain; // runs as "test-program"
    EXPECT_FALSE(QFile::exists(desktopEntry));
    EXPECT_FALSE(QFileInfo::exists(dir.file("applications/Kestrovane 4.3")));
    delete FormMain;

    // The file must exist under the installed name before the override points at it; construction
    // then writes both entries.
    touch(folder + "Kestrovane43");
    os::setProgramFileOverride(folder + "Kestrovane43");
    FormMain = new TFormMain;
    ASSERT_TRUE(QFile::exists(desktopEntry));
    ASSERT_TRUE(QFile::exists(menuEntry));
    QFile f(menuEntry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    f.close();
    EXPECT_TRUE(text.contains("Name=Kestrovane 4.3\n"));
    // The Exec line must hold the full path of the program file, in quotes.
    EXPECT_TRUE(text.contains("Exec=\"" + folder + "Kestrovane43\"\n")) << text.toStdString();
    delete FormMain;

    // Overwritten at the next start.
    ASSERT_TRUE(QFile::remove(desktopEntry));
    // f still names the menu entry; opening it WriteOnly truncates it before "stale" is written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("stale");
    f.close();
    FormMain = new TFormMain;
    EXPECT_TRUE(QFile::exists(desktopEntry));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), text);
}

TEST_F(MainWindowTest, SkinChoiceIsReadAtCreationAndAnUnreadableSkinLeavesThePlainLook)
{
    // A style sheet giving main windows a dark blue background, named in the settings file that
    // construction reads from the windows folder.
    const QString skin = dir.file("blue.skn");
    {
        QFile f(skin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("QMainWindow { background: rgb(0, 0, 90); }");
    }
    QDir().mkpath(dir.file("windows"));
    {
        QFile ini(dir.file("windows/KestrovaneSkin.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The settings file uses CRLF line ends and a Skin section whose SkinFile key holds the
        // skin's full path.
        ini.write(("[Skin]\r\nSkinFile=" + skin + "\r\n").toUtf8());
    }
    FormMain = new TFormMain;
    // The application palette's window colour shows whether the skin was applied.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0, 0, 90));
    delete FormMain;

    // With the named skin gone, construction must keep the default look and show no message.
    ASSERT_TRUE(QFile::remove(skin));
    FormMain = new TFormMain;
    EXPECT_NE(QApplication::palette().color(QPalette::Window), QColor(0, 0, 90));
    EXPECT_TRUE(ui::script()->requests().isEmpty());
}

// ---- first show ---------------------------------------------------------------------------

TEST_F(MainWindowTest, FirstShowOfAnEmptyDatabaseAsksForTheCompanyFirstAndOffersThePanel)
{
    // Both start opposite to the expected values, so the checks fail if the company window never
    // opens.
    bool panelShownWhenCompanyOpened = true;
    QString captionWhenCompanyOpened = "unset";
    // Runs as each modal window opens and records the main window's state at that moment; the 0 it
    // returns is taken as the window's result.
    ui::script()->onModal([&](QWidget* w) {
        panelShownWhenCompanyOpened = shown(FormMain->Panel5);
        captionWhenCompanyOpened = FormMain->windowTitle();
        // Modal windows are placed 3 pixels right of and 75 below the main window's position.
        EXPECT_EQ(w->pos(), FormMain->pos() + QPoint(3, 75));
        return 0;
    });
    start();

    EXPECT_EQ(modalWindows(), QStringList{"FormMyCompany"});
    EXPECT_FALSE(panelShownWhenCompanyOpened);
    // While the company window is open the caption is still empty; it is set only afterwards.
    EXPECT_EQ(captionWhenCompanyOpened, "");
    EXPECT_TRUE(shown(FormMain->Panel5));
    // Closed without saving: no company name.
    EXPECT_EQ(FormMain->windowTitle(), "Kestrovane 4.3 -  - SERVER COMPUTER");
    EXPECT_EQ(count("Backup"), 0) << "no backup check without customers";
    EXPECT_TRUE(shown(FormMain->Panel3));
    EXPECT_EQ(FormMain->Panel2->text(), TFormMain::kIdleTitle);
    // No view has been chosen yet, so the sheet control holds no sheet.
    EXPECT_EQ(FormMain->pc->count(), 0);
    EXPECT_FALSE(shell::terminated());
}

TEST_F(MainWindowTest, FirstShowOfAFilledDatabaseOnTheServerOpensTheDailyBackup)
{
    addCompany("JOE'S GARAGE");
    addCustomer("ADAMS JOHN");
    // Yesterday's row is the latest, so today's backup check is due.
    addBackupRow(QDate::currentDate().addDays(-1), "BACKUP DONE!");
    // SetUp creates Label4 hidden, so warningShown proves the start showed it before opening the
    // backup window.
    QLabel* warning = standInLabel("FormBackup32", "Label4");
    QLabel* wait = standInLabel("FormBackup32", "Panel2");
    bool warningShown = false, waitShown = true, topGridShown = true;
    ui::script()->onModal([&](QWidget* w) {
        warningShown = !warning->isHidden();
        waitShown = !wait->isHidden();
        topGridShown = shown(FormMain->Panel4);
        EXPECT_EQ(w->pos(), FormMain->pos() + QPoint(3, 75));
        return 0;
    });
    start();

    EXPECT_EQ(modalWindows(), QStringList{"FormBackup32"});
    EXPECT_TRUE(warningShown);
    EXPECT_FALSE(waitShown);
    // The top grid's panel is hidden while the backup window is open.
    EXPECT_FALSE(topGridShown);
    EXPECT_FALSE(shown(FormMain->Panel5));
    EXPECT_EQ(FormMain->windowTitle(), "Kestrovane 4.3 - JOE'S GARAGE - SERVER COMPUTER");
    // Today's check row, without status or time.
    ASSERT_EQ(count("Backup"), 2);
    EXPECT_EQ(conn().scalar("SELECT DATE_TRANSACTION FROM Backup ORDER BY COD_TRANSACTION DESC LIMIT 1").toString(),
              QDate::currentDate().toString(Qt::ISODate));
    EXPECT_TRUE(conn().scalar("SELECT STATUS_BACKUP FROM Backup ORDER BY COD_TRANSACTION DESC LIMIT 1").isNull());
    EXPECT_TRUE(conn().scalar("SELECT HOURS_BACKUP FROM Backup ORDER BY COD_TRANSACTION DESC LIMIT 1").isNull());

    // A second start the same day finds the row and asks nothing.
    endRun();
    ui::script()->clear();
    start();
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    EXPECT_EQ(count("Backup"), 2);
}

TEST_F(MainWindowTest, ClientWithoutTodaysBackupIsToldAndEndsWithoutClosingTheWindow)
{
    addCompany("JOE'S GARAGE");
    addCustomer("ADAMS JOHN");
    create();
    // The program runs from the server's share.
    os::setProgramFolder("//shop-server/kestrovane/");
    // The folder is set between creation and show so the first show sees a program run from a
    // network share.
    FormMain->show();

    const auto& r = ui::script()->requests();
    // Exactly one information box, as the file holds no backup row at all.
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].kind, ui::Kind::MessageBox);
    EXPECT_EQ(r[0].text, "The backup must be completed at SERVER computer. After finish the backup, you can use "
                         "the CLIENT computer.");
    EXPECT_EQ(r[0].caption, "Backup Safety Copy");
    EXPECT_EQ(r[0].icon, ui::Icon::Information);
    // The run is marked to end, yet the window is not closed by it.
    EXPECT_TRUE(shell::terminated());
    EXPECT_EQ(FormMain->windowTitle(), "Kestrovane 4.3 - JOE'S GARAGE - CLIENT COMPUTER");
    EXPECT_EQ(count("Backup"), 1) << "the day's row is written before the end";
    // The close handlers did not run: the display was not put back.
    EXPECT_EQ(displayCalls, (std::vector<std::pair<int, int>>{{1280, 768}}));
    EXPECT_TRUE(FormMain->isVisible());

    // The client's next start that day, and the server's, ask nothing more.
    endRun();
    ui::script()->clear();
    // Today's row now exists, so a second client start neither informs nor ends.
    create();
    os::setProgramFolder("//shop-server/kestrovane/");
    FormMain->show();
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    EXPECT_FALSE(shell::terminated());
    endRun();
    // A server start also finds today's row, opens no backup window and adds no row.
    start();
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    EXPECT_EQ(count("Backup"), 1);
}

TEST_F(MainWindowTest, FirstShowSwitchesTheDisplayAndCloseRestoresTheSizeFoundFirst)
{
    addCompany("SHOP");
    // The width found at the first show is 1024, narrower than the 1280 x 768 the show switches
    // to.
    os::setScreenWidthOverride(1024);
    start();
    const int height = os::screenHeight();
    EXPECT_EQ(SavedScreenWidth, 1024);
    // A second run of the sequence (the backup menu's) keeps the size of the first.
    os::setScreenWidthOverride(1280);
    // Running the show sequence again with a wider screen reported must not overwrite the saved
    // width.
    FormMain->FormShow(nullptr);
    EXPECT_EQ(SavedScreenWidth, 1024);

    FormMain->close();
    // One switch per show sequence, then the close puts back the first size found: 1024 wide with
    // the screen's height.
    EXPECT_EQ(displayCalls, (std::vector<std::pair<int, int>>{{1280, 768}, {1280, 768}, {1024, height}}));
    EXPECT_FALSE(FormMain->isVisible());
}

// On a scaled screen the windows measure in their own pixels, the display modes in the
// screen's: the size put back at exit is the screen's, not the windows'. The test runs itself
// again with the screen scaled by two.
TEST_F(MainWindowTest, SizePutBackAtExitIsTheScreensOwnOnAScaledScreen)
{
    // The outer run starts this same binary again, filtered to this test, with scale factor 2 and
    // the offscreen platform, and passes only if that child exits with 0 and reports one passed
    // test.
    if (qEnvironmentVariableIntValue("KV_SCALED_RUN") != 1) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KV_SCALED_RUN", "1");
        env.insert("QT_SCALE_FACTOR", "2");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=MainWindowTest.SizePutBackAtExitIsTheScreensOwnOnAScaledScreen"});
        // Waits up to 60 seconds; a child that hangs fails the test here.
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray output = p.readAll();
        EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    // Inside the child: the ratio must be 2, and the width override is cleared so the real screen
    // is measured.
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->devicePixelRatio(), 2.0);
    os::setScreenWidthOverride(0);
    // Geometry is in logical pixels; doubling gives device pixels, e.g. a 960 x 540 logical screen
    // is 1920 x 1080, the size that must be saved and put back.
    const QSize device = screen->geometry().size() * 2;
    addCompany("SHOP");
    start();
    EXPECT_EQ(SavedScreenWidth, device.width());
    EXPECT_EQ(SavedScreenHeight, device.height());
    FormMain->close();
    EXPECT_EQ(displayCalls, (std::vector<std::pair<int, int>>{{1280, 768}, {device.width(), device.height()}}));
}

TEST_F(MainWindowTest, FirstShowAppliesTheDateOrder)
{
    addCompany("SHOP");
    // A day-first format set before the start must give way to the month-first value at the first
    // show.
    db::setShortDateFormat("dd/mm/yyyy");
    start();
    // Without a settings window the design value (month first) stands.
    EXPECT_EQ(db::shortDateFormat(), "mm/dd/yyyy");
}

TEST_F(MainWindowTest, AltF4IsDroppedAndTheWindowStaysOpen)
{
    addCompany("SHOP");
    start();
    int key = Qt::Key_F4;
    // FormKeyDown takes the key by reference and sets it to 0 to drop it; only Alt alone is
    // dropped, so Alt+Shift+F4 keeps its key.
    FormMain->FormKeyDown(key, Qt::AltModifier);
    EXPECT_EQ(key, 0);
    key = Qt::Key_F4;
    FormMain->FormKeyDown(key, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(key, Qt::Key_F4);
    // A real Alt+F4 through the event system must leave the window open too.
    QTest::keyClick(FormMain, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(FormMain->isVisible());
}

// ---- views ----------------------------------------------------------------------------------

struct ViewCase {
    const char* name;
    void (TFormMain::*open)(QObject*);
    QString title;
    // Panels that must be visible; every other one in viewPanels must be hidden.
    std::vector<const char*> panelsShown;
    const char* grid1Source; // "" = unchanged (none before)
    const char* grid3Source;
    // Class the docked bar must inherit, and the key under which the test numbers that view's
    // sheet.
    const char* barClass;
    const char* sheetCaption;
};

TEST_F(MainWindowTest, EachViewShowsItsPanelsSourcesAndSearchBar)
{
    addCompany("SHOP");
    start();
    const std::vector<ViewCase> cases = {
        {"customers", &TFormMain::SpeedButton2Click, TFormMain::kCustomersTitle,
         {"Panel6", "Panel4", "Panel7", "Panel8", "Panel9", "Panel10"}, "CustByName", "Services", "TFormSearchCust",
         "Search"},
        {"started", &TFormMain::SpeedButton1Click, TFormMain::kStartedTitle, {"Panel10"}, "CustByName",
         "StartedServices", "TFormSearchService", "Search by Service"},
        {"suppliers", &TFormMain::SpeedButton5Click, TFormMain::kSuppliersTitle, {"Panel4"}, "SupplierByName",
         "StartedServices", "TFormSearchSupplier", "Search by Supplier"},
        {"parts", &TFormMain::SpeedButton3Click, TFormMain::kPartsTitle, {"Panel4"}, "PartsByNam", "StartedServices",
         "TFormSearchParts", "Search Parts"},
        {"customers again", &TFormMain::SpeedButton2Click, TFormMain::kCustomersTitle,
         {"Panel6", "Panel4", "Panel7", "Panel8", "Panel9", "Panel10"}, "CustByName", "Services", "TFormSearchCust",
         "Search"},
    };
    // The panels each view switches; each is checked against panelsShown.
    const QStringList viewPanels = {"Panel6", "Panel4", "Panel7", "Panel8", "Panel9", "Panel10"};
    // Each view's sheet is made the first time the view opens, and docked again afterwards.
    int sheets = childfrm::SheetCount();
    std::map<std::string, int> sheetOf;
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        (FormMain->*c.open)(nullptr);
        if (!sheetOf.count(c.barClass))
            sheetOf[c.barClass] = ++sheets;
        const int sheet = sheetOf[c.barClass];
        EXPECT_EQ(FormMain->Panel2->text(), c.title);
        EXPECT_TRUE(shown(FormMain->Panel2));
        // The idle panel is hidden while any view is shown.
        EXPECT_FALSE(shown(FormMain->Panel3));
        for (const QString& p : viewPanels) {
            const bool expected = std::find_if(c.panelsShown.begin(), c.panelsShown.end(),
                                               [&](const char* s) { return p == s; })
                != c.panelsShown.end();
            EXPECT_EQ(shown(FormMain->findChild<QWidget*>(p)), expected) << p.toStdString();
        }
        // The data module looks the source up by name; the vehicle grid keeps the same source in
        // every view.
        EXPECT_EQ(FormMain->DBGrid1->dataSource(), DataModule1->dataSource(c.grid1Source));
        EXPECT_EQ(FormMain->DBGrid2->dataSource(), DataModule1->VehiclesByCust);
        EXPECT_EQ(FormMain->DBGrid3->dataSource(), DataModule1->dataSource(c.grid3Source));
        // One sheet at a time: the view's own.
        ASSERT_EQ(FormMain->pc->count(), 1);
        EXPECT_EQ(FormMain->pc->tabText(0), c.sheetCaption);
        EXPECT_EQ(FormMain->pc->widget(0)->objectName(), QString("Sheet%1").arg(sheet));
        ASSERT_NE(FormMain->activeBar(), nullptr);
        EXPECT_TRUE(FormMain->activeBar()->inherits(c.barClass));
        EXPECT_TRUE(shown(FormMain->activeBar()));
        // The bar sits inside the sheet panel of the same number and is not a window of its own.
        EXPECT_EQ(FormMain->activeBar()->parentWidget()->objectName(), QString("SheetPanel%1").arg(sheet));
        EXPECT_FALSE(FormMain->activeBar()->isWindow());
    }
    // Reopening customers reused its sheet, so the count grew only by the four distinct bars.
    EXPECT_EQ(childfrm::SheetCount(), sheets) << "no bar is made twice";
    // After the customers view the top grid's tooltip and hint label both carry the customer hint.
    EXPECT_EQ(FormMain->DBGrid1->toolTip(), "Open Customer Record with double click on this grid");
    EXPECT_EQ(FormMain->Label4->text(), "Open Customer Record with double click on this grid");
    EXPECT_EQ(FormMain->Label10->text(), "Vehicle records by customer:");
}

TEST_F(MainWindowTest, TheGridsFillTheWindowInTheDesignedProportions)
{
    addCompany("SHOP");
    start();
    // Leaves the maximized state so that resize sets the window size.
    FormMain->setWindowState(Qt::WindowNoState);
    // The client area lies below the menu bar.
    auto layOut = [](int width, int height) {
        // The menu bar's height is added so the central widget gets the requested client height.
        FormMain->resize(width, height + FormMain->menuBar()->sizeHint().height());
        QCoreApplication::processEvents();
        // Runs the layout now, so the panel heights read below are final.
        FormMain->centralWidget()->layout()->activate();
        return FormMain->centralWidget()->height();
    };
    auto bottom = [](QWidget* w) { return w->y() + w->height(); };
    // The designed client area gives the designed heights; a larger one keeps their
    // proportions and leaves no band between the grids and the search bar.
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1241, 682}, Size{1920, 1040}, Size{2560, 1400}}) {
        SCOPED_TRACE(size.height);
        FormMain->SpeedButton2Click();
        const int client = layOut(size.width, size.height);
        // At the designed height 682, grids = 682 - 25 - 72 - 65 - 42 = 478, shared 152 : 166 :
        // 160 (sum 478); at 1040, grids = 836 and Panel4 should be near 265.8.
        const int grids = client - 25 - 3 * 24 - 65 - 42;
        EXPECT_NEAR(FormMain->Panel4->height(), grids * 152.0 / 478, 1.0);
        EXPECT_NEAR(FormMain->Panel8->height(), grids * 166.0 / 478, 1.0);
        EXPECT_NEAR(FormMain->Panel10->height(), grids * 160.0 / 478, 1.0);
        // The last grid's panel ends exactly where the sheet control begins, leaving no band.
        EXPECT_EQ(bottom(FormMain->Panel10), FormMain->pc->y());
        EXPECT_EQ(FormMain->Panel4->width(), FormMain->centralWidget()->width());
        // At the designed size the heights must match exactly, not just within one pixel.
        if (size.height == 682) {
            EXPECT_EQ(FormMain->Panel4->height(), 152);
            EXPECT_EQ(FormMain->Panel8->height(), 166);
            EXPECT_EQ(FormMain->Panel10->height(), 160);
        }
        // A view of one grid gives it the whole height below the title.
        FormMain->SpeedButton1Click();
        layOut(size.width, size.height);
        // At the designed size this is 682 - 25 - 65 - 42 = 550; the 3 * 24 term drops out for a
        // single grid.
        EXPECT_EQ(FormMain->Panel10->height(), client - 25 - 65 - 42);
        EXPECT_EQ(bottom(FormMain->Panel10), FormMain->pc->y());
        // The parts view's single grid sits in Panel4 and gets the same height.
        FormMain->SpeedButton3Click();
        layOut(size.width, size.height);
        EXPECT_EQ(FormMain->Panel4->height(), client - 25 - 65 - 42);
    }
}

TEST_F(MainWindowTest, AViewOpenedAgainShowsItsBarAsNew)
{
    addCompany("SHOP");
    start();
    FormMain->SpeedButton2Click();
    // QPointer turns null if the bar is deleted, which the later check relies on.
    QPointer<TChildForm> first = FormMain->activeBar();
    auto* cust = qobject_cast<TFormSearchCust*>(first.data());
    ASSERT_NE(cust, nullptr);
    cust->Edit1->setText("ADAMS");
    cust->Edit2->setText("AB1");
    // One tick switches the new-order panel to its other colours, which reopening must undo.
    cust->Timer1Timer(); // the new-order panel in its other colours
    FormMain->SpeedButton3Click();
    auto* parts = qobject_cast<TFormSearchParts*>(FormMain->activeBar());
    ASSERT_NE(parts, nullptr);
    parts->RadioButton2->click();
    parts->Edit1->setText("Q");
    // The parts table's row before reopening; the emptied bar must leave it there.
    const long long part = DataModule1->Table4->currentRowId();
    // The open view again, and another view and back: the same bar each time, as new.
    for (auto open : {&TFormMain::SpeedButton2Click, &TFormMain::SpeedButton1Click, &TFormMain::SpeedButton2Click}) {
        (FormMain->*open)(nullptr);
        // Whether the view is reopened directly or after another, a single sheet is shown.
        EXPECT_EQ(FormMain->pc->count(), 1);
    }
    ASSERT_FALSE(first.isNull()) << "the bar is kept for its view";
    EXPECT_EQ(FormMain->activeBar(), first.data());
    EXPECT_TRUE(cust->Edit1->text().isEmpty());
    EXPECT_TRUE(cust->Edit2->text().isEmpty());
    // The reset colours: white text on navy, a panel frame and the timer running.
    EXPECT_EQ(cust->Button1->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(cust->Button1->palette().color(QPalette::Window), QColor(0, 0, 128));
    EXPECT_EQ(cust->Button1->frameShape(), QFrame::Panel);
    EXPECT_TRUE(cust->Timer1->isActive());
    FormMain->SpeedButton3Click();
    EXPECT_EQ(FormMain->activeBar(), parts);
    EXPECT_TRUE(parts->RadioButton1->isChecked());
    EXPECT_EQ(parts->Label1->text(), "Part Number");
    EXPECT_TRUE(parts->Edit1->text().isEmpty());
    EXPECT_EQ(DataModule1->Table4->indexFieldNames(), "DESCRIPTION_PART");
    EXPECT_EQ(DataModule1->Table4->currentRowId(), part) << "an emptied bar moves nothing";
}

TEST_F(MainWindowTest, ABarThatCannotBeBuiltLeavesTheViewWithoutABar)
{
    addCompany("SHOP");
    start();
    // The next bar construction fails; the view still switches, with no bar and no message.
    childfrm::failNextBuild();
    FormMain->SpeedButton5Click();
    EXPECT_EQ(FormMain->Panel2->text(), TFormMain::kSuppliersTitle);
    EXPECT_EQ(FormMain->activeBar(), nullptr);
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    // The next view closes the bare sheet and docks its bar.
    FormMain->SpeedButton3Click();
    EXPECT_EQ(FormMain->pc->count(), 1);
    EXPECT_NE(qobject_cast<TFormSearchParts*>(FormMain->activeBar()), nullptr);
}

// ---- grids ----------------------------------------------------------------------------------

class MainWindowData : public MainWindowFixture {
protected:
    // Three customers, the third without vehicles; the second has one vehicle with orders 45 and
    // 46 and another with 47; orders 45 and 12 are NEW; today's backup row keeps the backup window
    // from opening.
    void fill()
    {
        addCompany("SHOP");
        adams = addCustomer("ADAMS JOHN");
        baker = addCustomer("BAKER ANN");
        carter = addCustomer("CARTER LEE");
        addVehicle(adams, "VIN-A1", "AAA-111");
        addVehicle(baker, "VIN-B1", "BBB-111");
        addVehicle(baker, "VIN-B2", "BBB-222");
        addService(45, baker, "BAKER ANN", "VIN-B2", "BBB-222", "NEW");
        addService(46, baker, "BAKER ANN", "VIN-B2", "BBB-222", "CLOSED");
        addService(47, baker, "BAKER ANN", "VIN-B1", "BBB-111", "CLOSED");
        addService(12, adams, "ADAMS JOHN", "VIN-A1", "AAA-111", "NEW");
        addBackupRow(QDate::currentDate(), "BACKUP DONE!");
        addSupplier("ACME PARTS");
        addPart("A-100", "OIL FILTER");
    }
    // Selects a row of a grid as a click would.
    static void selectRow(DBGrid* grid, int row) { grid->setCurrentIndex(grid->model()->index(row, 0)); }
    static QStringList column(DBGrid* grid, int col)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->cellText(r, col);
        return out;
    }
    // Returns -1 when no column has the title, which the checks use for hidden columns.
    static int columnOf(DBGrid* grid, const QString& title)
    {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnTitle(c) == title)
                return c;
        return -1;
    }
    qint64 adams = 0, baker = 0, carter = 0;
};

TEST_F(MainWindowData, CustomerVehicleAndServiceGridsFollowTheSelectedRows)
{
    fill();
    start();
    FormMain->SpeedButton2Click();
    DBGrid* customers = FormMain->DBGrid1;
    DBGrid* vehicles = FormMain->DBGrid2;
    DBGrid* services = FormMain->DBGrid3;
    // Rows follow the name order, so row 1 is the second customer.
    ASSERT_EQ(customers->rowCount(), 3);
    EXPECT_EQ(customers->columnTitle(0), "CUSTOMER NAME");
    const int plate = columnOf(vehicles, "PLATE");
    const int number = columnOf(services, "SERVICE");
    ASSERT_GE(plate, 0);
    ASSERT_GE(number, 0);
    EXPECT_EQ(columnOf(services, "DATE"), 0);
    EXPECT_EQ(columnOf(services, "VEHICLE_VIN"), -1) << "hidden columns are not shown";

    // The vehicle grid follows the current customer, and the order grid the current vehicle.
    selectRow(customers, 1); // BAKER ANN
    EXPECT_EQ(DataModule1->Table25->fieldValue("CUST_NAME").toString(), "BAKER ANN");
    EXPECT_EQ(column(vehicles, plate), (QStringList{"BBB-111", "BBB-222"}));
    selectRow(vehicles, 1);
    // Vehicle row 1 is BBB-222 with orders 45 and 46; row 0 is BBB-111 with order 47.
    EXPECT_EQ(column(services, number), (QStringList{"000045", "000046"}));
    selectRow(vehicles, 0);
    EXPECT_EQ(column(services, number), (QStringList{"000047"}));

    selectRow(customers, 2); // CARTER LEE: no vehicle, no service
    EXPECT_EQ(vehicles->rowCount(), 0);
    EXPECT_EQ(services->rowCount(), 0);
}

// A view opened again shows its grids as the first time: the same columns, titles and widths,
// and the row chosen in it still chosen, whichever views were shown in between.
TEST_F(MainWindowData, AViewOpenedAgainShowsItsGridsAsTheFirstTime)
{
    fill();
    addSupplier("BOLT SUPPLY");
    addSupplier("CHAIN WORKS");
    addPart("B-200", "BRAKE PAD");
    addPart("C-300", "CLUTCH");
    start();
    struct View {
        const char* name;
        void (TFormMain::*open)(QObject*);
        DBGrid* TFormMain::*grid;
        int row; // chosen the first time
    };
    const std::vector<View> views = {
        {"customers", &TFormMain::SpeedButton2Click, &TFormMain::DBGrid1, 1},
        {"started", &TFormMain::SpeedButton1Click, &TFormMain::DBGrid3, 1},
        {"suppliers", &TFormMain::SpeedButton5Click, &TFormMain::DBGrid1, 2},
        {"parts", &TFormMain::SpeedButton3Click, &TFormMain::DBGrid1, 1},
    };
    struct Shown {
        QStringList titles;
        std::vector<int> widths;
        int row = -1;
        QString first; // the chosen row's first cell
    };
    // Captures a grid's titles, widths and current row; within this test it hides the file's free
    // shown() helper.
    const auto shown = [](DBGrid* g) {
        Shown s;
        for (int c = 0; c < g->columnCount(); ++c) {
            s.titles << g->columnTitle(c);
            s.widths.push_back(g->columnWidth(c));
        }
        s.row = g->currentIndex().row();
        s.first = g->cellText(g->currentRow(), 0);
        return s;
    };
    std::map<std::string, Shown> firstTime;
    for (const View& v : views) {
        (FormMain->*v.open)(nullptr);
        DBGrid* grid = FormMain->*v.grid;
        selectRow(grid, v.row);
        firstTime[v.name] = shown(grid);
        EXPECT_EQ(firstTime[v.name].row, v.row) << v.name;
    }
    // Suppliers and parts share DBGrid1, so differing titles show each view sets its own columns.
    EXPECT_NE(firstTime["suppliers"].titles, firstTime["parts"].titles);
    // Reopens in another order, suppliers twice, each time after a different view had the grid.
    for (const View& v : {views[2], views[0], views[3], views[1], views[2]}) {
        SCOPED_TRACE(v.name);
        (FormMain->*v.open)(nullptr);
        const Shown now = shown(FormMain->*v.grid);
        const Shown& before = firstTime[v.name];
        // Joined into strings so a failure prints both title lists.
        EXPECT_EQ(now.titles.join("|").toStdString(), before.titles.join("|").toStdString());
        EXPECT_EQ(now.widths, before.widths);
        EXPECT_EQ(now.row, before.row);
        EXPECT_EQ(now.first.toStdString(), before.first.toStdString());
    }
}

TEST_F(MainWindowData, ViewsThatRefreshShowRowsWrittenWhileAnotherViewWasShown)
{
    fill();
    start();
    struct Case {
        const char* name;
        void (TFormMain::*view)(QObject*);
        DBGrid* TFormMain::*grid;
        std::function<void()> write;
        QString written;
    };
    const std::vector<Case> cases = {
        {"started", &TFormMain::SpeedButton1Click, &TFormMain::DBGrid3,
         [this] { addService(13, baker, "BAKER ANN", "VIN-B1", "BBB-111", "NEW"); }, "000013"},
        {"suppliers", &TFormMain::SpeedButton5Click, &TFormMain::DBGrid1,
         [this] { addSupplier("BOLT SUPPLY"); }, "BOLT SUPPLY"},
        {"parts", &TFormMain::SpeedButton3Click, &TFormMain::DBGrid1,
         [this] { addPart("B-200", "BRAKE PAD"); }, "BRAKE PAD"},
    };
    const auto texts = [](DBGrid* grid) {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                out << grid->cellText(r, c);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (FormMain->*c.view)(nullptr);
        DBGrid* grid = FormMain->*c.grid;
        const int before = grid->rowCount();
        EXPECT_FALSE(texts(grid).contains(c.written));
        // The write happens while the customers view is shown; reopening the view must re-read its
        // rows.
        FormMain->SpeedButton2Click();
        c.write();
        (FormMain->*c.view)(nullptr);
        // Exactly one more row, and it holds the written text.
        EXPECT_EQ(grid->rowCount(), before + 1);
        EXPECT_TRUE(texts(grid).contains(c.written)) << texts(grid).join(", ").toStdString();
    }
}

TEST_F(MainWindowData, DoubleClickOnAStartedOrderPositionsCustomerVehicleAndOrder)
{
    fill();
    start();
    FormMain->SpeedButton1Click();
    DBGrid* services = FormMain->DBGrid3;
    const int number = columnOf(services, "SERVICE");
    // Only NEW orders are started: 45 of the second customer, then 12.
    ASSERT_EQ(column(services, number), (QStringList{"000045", "000012"}));
    selectRow(services, 0);
    QString orderShown;
    ui::script()->onModal([&](QWidget*) {
        orderShown = DataModule1->Table15->fieldByName("COD_SERVICE")->text();
        return 0;
    });
    // SetUp's screen width of 1280 picks the wide order window.
    FormMain->DBGrid3DblClick();
    EXPECT_EQ(modalWindows(), QStringList{"FormServicesWideScreen"});
    // The order table stands on the clicked order when its window opens.
    EXPECT_EQ(orderShown, "000045");
    EXPECT_EQ(FormMain->Panel2->text(), TFormMain::kStartedTitle);
    // The top grid stays hidden, as the started view remains.
    EXPECT_FALSE(shown(FormMain->Panel4));
    // The customers view opened afterwards shows the order's customer and vehicle.
    FormMain->SpeedButton2Click();
    // Opening customers afterwards finds the order's customer and vehicle current.
    EXPECT_EQ(DataModule1->Table25->fieldValue("CUST_NAME").toString(), "BAKER ANN");
    EXPECT_EQ(DataModule1->Table6->fieldValue("VEHICLE_VIN").toString(), "VIN-B2");
}

TEST_F(MainWindowData, DoubleClickOnAStartedOrderThatCannotBeFoundOpensNothing)
{
    fill();
    const qint64 dunn = addCustomer("DUNN AL"), evans = addCustomer("EVANS BO"), fox = addCustomer("FOX CY");
    addVehicle(dunn, "VIN-D1", "DDD-111");
    addVehicle(evans, "VIN-E1", "EEE-111");
    addVehicle(fox, "VIN-F1", "FFF-111");
    addService(50, dunn, "DUNN AL", "VIN-D1", "DDD-111", "NEW");
    addService(51, evans, "EVANS BO", "VIN-E1", "EEE-111", "NEW");
    addService(52, fox, "FOX CY", "VIN-F1", "FFF-111", "NEW");
    // An order of the vehicle's new owner: the one a careless double click would show.
    addService(53, carter, "CARTER LEE", "VIN-D1", "DDD-111", "CLOSED");
    start();
    FormMain->SpeedButton1Click();
    DBGrid* services = FormMain->DBGrid3;
    const int number = columnOf(services, "SERVICE");

    struct Case {
        const char* name;
        const char* order;
        QString change;      // made by another copy after the row was selected
        QString opens;       // the order the window shows; empty: nothing opens
    };
    const std::vector<Case> cases = {
        {"vehicle changed owner", "000050", QString("UPDATE Vehicles SET COD_CUST = %1 WHERE VEHICLE_VIN = 'VIN-D1'").arg(carter), ""},
        {"order deleted", "000051", "DELETE FROM Services WHERE COD_SERVICE = 51", ""},
        {"customer deleted", "000052", QString("DELETE FROM Cust WHERE COD_CUST = %1").arg(fox), ""},
        {"unchanged", "000012", "", "000012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::script()->clear();
        // indexOf gives -1 for an order missing from the grid, which the assert catches.
        const int row = int(column(services, number).indexOf(c.order));
        ASSERT_GE(row, 0);
        selectRow(services, row);
        ASSERT_EQ(DataModule1->Table7->fieldByName("COD_SERVICE")->text(), c.order);
        // The change goes straight to the file after the row was selected, so the grid's row is
        // out of date.
        if (!c.change.isEmpty())
            sql(c.change);
        QString orderShown;
        // Records the order shown if a window opens; an empty value means none did.
        ui::script()->onModal([&](QWidget*) {
            orderShown = DataModule1->Table15->fieldByName("COD_SERVICE")->text();
            return 0;
        });
        FormMain->DBGrid3DblClick();
        EXPECT_EQ(modalWindows(), c.opens.isEmpty() ? QStringList() : QStringList{"FormServicesWideScreen"});
        EXPECT_EQ(orderShown, c.opens);
        // When the selected order no longer matches the file, nothing opens and no message is
        // shown.
        EXPECT_TRUE(ui::script()->texts().isEmpty()) << "no message";
    }
}

TEST_F(MainWindowData, DoubleClicksOpenTheRecordWindowOfTheirGrid)
{
    fill();
    start();
    struct Case {
        const char* name;
        void (TFormMain::*view)(QObject*);
        void (TFormMain::*click)();
        QStringList opened;
    };
    const std::vector<Case> cases = {
        {"customer", &TFormMain::SpeedButton2Click, &TFormMain::DBGrid1DblClick, {"FormCust"}},
        {"vehicle", &TFormMain::SpeedButton2Click, &TFormMain::DBGrid2DblClick, {"FormVehicles"}},
        {"order", &TFormMain::SpeedButton2Click, &TFormMain::DBGrid3DblClick, {"FormServicesWideScreen"}},
        {"supplier", &TFormMain::SpeedButton5Click, &TFormMain::DBGrid1DblClick, {"FormSupplier"}},
        {"part", &TFormMain::SpeedButton3Click, &TFormMain::DBGrid1DblClick, {"FormParts"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::script()->clear();
        (FormMain->*c.view)(nullptr);
        (FormMain->*c.click)();
        EXPECT_EQ(modalWindows(), c.opened);
    }
    // Placed at the main window's offset, except the order window.
    EXPECT_EQ(standIn("FormParts")->pos(), FormMain->pos() + QPoint(3, 75));
    // The parts double click left the parts table on the only part, A-100.
    EXPECT_EQ(DataModule1->Table14->fieldValue("COD_PART").toString(), "A-100");
}

// Both views' double click opens the order window that serves the screen, as the new-order
// panel and Search by Number do: the compact one where the wide one does not fit.
TEST_F(MainWindowData, DoubleClickOnAnOrderOpensTheOrderWindowOfTheScreen)
{
    fill();
    start();
    // Widths up to 1024 get the compact window, 1280 and up the wide one.
    const std::pair<int, const char*> screens[] = {
        {800, "FormServices"}, {1024, "FormServices"}, {1280, "FormServicesWideScreen"}, {1920, "FormServicesWideScreen"}};
    for (const auto& [width, window] : screens) {
        for (auto view : {&TFormMain::SpeedButton2Click, &TFormMain::SpeedButton1Click}) {
            SCOPED_TRACE(QString("%1 %2").arg(width).arg(view == &TFormMain::SpeedButton2Click ? "customers" : "started").toStdString());
            // The width is set anew for each screen and view pair.
            os::setScreenWidthOverride(width);
            (FormMain->*view)(nullptr);
            selectRow(FormMain->DBGrid3, 0);
            ui::script()->clear();
            FormMain->DBGrid3DblClick();
            EXPECT_EQ(modalWindows(), QStringList{window});
            // The shared chooser returns the same name the double click opened.
            EXPECT_EQ(OrderWindowForScreen(), window);
        }
    }
}

// With no rows the order double clicks in both views open nothing, yet the parts double click
// still opens the parts window.
TEST_F(MainWindowTest, EmptyGridsOpenNothingExceptThePartsWindow)
{
    addCompany("SHOP");
    start();
    FormMain->SpeedButton2Click();
    FormMain->DBGrid3DblClick();
    FormMain->SpeedButton1Click();
    FormMain->DBGrid3DblClick();
    EXPECT_TRUE(modalWindows().isEmpty());
    FormMain->SpeedButton3Click();
    FormMain->DBGrid1DblClick();
    EXPECT_EQ(modalWindows(), QStringList{"FormParts"});
}

// Ctrl+Delete goes to each grid in focus; the counts stay at fill()'s 3, 3 and 4.
TEST_F(MainWindowData, CtrlDeleteInAGridDeletesNothingAndShowsNothing)
{
    fill();
    start();
    FormMain->SpeedButton2Click();
    for (DBGrid* g : {FormMain->DBGrid1, FormMain->DBGrid2, FormMain->DBGrid3}) {
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    }
    EXPECT_EQ(count("Cust"), 3);
    EXPECT_EQ(count("Vehicles"), 3);
    EXPECT_EQ(count("Services"), 4);
    EXPECT_TRUE(ui::script()->requests().isEmpty());
}

// ---- timer, hints, empty-database panel ------------------------------------------------

TEST_F(MainWindowData, TimerBlinksTheHintOfTheGridLastUnderTheMouse)
{
    fill();
    start();
    // Stopped so that each tick is driven by hand.
    FormMain->Timer1->stop();
    // No view: nothing blinks, the clock runs.
    FormMain->Timer1Timer();
    EXPECT_TRUE(FormMain->Label4->isHidden());
    // The clock text is the time, hs, the date and three trailing spaces.
    EXPECT_TRUE(QRegularExpression(R"(^\d\d:\d\d:\d\d hs \d\d/\d\d/\d{4}   $)")
                    .match(FormMain->Label7->text())
                    .hasMatch())
        << FormMain->Label7->text().toStdString();

    FormMain->SpeedButton2Click();
    // In the customers view each tick toggles the top grid's hint and its image together.
    FormMain->Timer1Timer();
    EXPECT_FALSE(FormMain->Label4->isHidden());
    EXPECT_FALSE(FormMain->Image2->isHidden());
    FormMain->Timer1Timer();
    EXPECT_TRUE(FormMain->Label4->isHidden());
    EXPECT_TRUE(FormMain->Image2->isHidden());

    // The mouse over the vehicle grid moves the blinking there.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // A move over the vehicle grid's viewport moves the blink to its hint and sets the tag of
    // Label10 to 1 and of Label8 to 0.
    QCoreApplication::sendEvent(FormMain->DBGrid2->viewport(), &move);
    EXPECT_FALSE(FormMain->Label11->isHidden());
    EXPECT_TRUE(FormMain->Label4->isHidden());
    EXPECT_EQ(FormMain->Label10->property("tag").toInt(), 1);
    EXPECT_EQ(FormMain->Label8->property("tag").toInt(), 0);
    FormMain->Timer1Timer();
    EXPECT_TRUE(FormMain->Label11->isHidden());
    EXPECT_TRUE(FormMain->Image3->isHidden());

    // Outside the customers view the mouse changes nothing.
    FormMain->SpeedButton5Click();
    // In the suppliers view a move over DBGrid1 leaves the tags as they were.
    QCoreApplication::sendEvent(FormMain->DBGrid1->viewport(), &move);
    EXPECT_EQ(FormMain->Label10->property("tag").toInt(), 1);
    // There the timer still blinks that grid's hint, unseen inside its hidden label bar.
    const bool hintHidden = FormMain->Label11->isHidden();
    // The tick still toggles the vehicle hint and its image, though Panel7 is hidden.
    FormMain->Timer1Timer();
    EXPECT_NE(FormMain->Label11->isHidden(), hintHidden);
    EXPECT_EQ(FormMain->Image3->isHidden(), FormMain->Label11->isHidden());
    EXPECT_TRUE(FormMain->Panel7->isHidden());
}

TEST_F(MainWindowTest, EmptyDatabasePanelButtons)
{
    addCompany("SHOP");
    start();
    ASSERT_TRUE(shown(FormMain->Panel5));
    // Button1 and Button3 open the customer and import windows and leave the panel; Button4 hides
    // it.
    FormMain->Button1->click();
    FormMain->Button3->click();
    EXPECT_EQ(modalWindows(), (QStringList{"FormCust", "FormImportData"}));
    EXPECT_TRUE(shown(FormMain->Panel5)) << "a Yes leaves the panel";
    FormMain->Button4->click();
    EXPECT_FALSE(shown(FormMain->Panel5));
}

} // namespace
