// The main window on a real X11 display: the test program runs itself again under Xvfb
// where the inner tests show the main window of this process and of the built
// program, take screenshots, and close the windows by their titles as another program would.
// The screenshots are left in the build folder (xvfb-*.png) to be looked at.

#include "MainWindowFixture.h"

#include "platform/os/StartedPrograms.h"
#include "platform/os/WindowClose.h"
#include "shell/ChildFrm.h"
#include "shell/UnitSplash.h"
#include "support/XvfbRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <gtest/gtest-spi.h>

using namespace shelltest;

namespace {

QString shotFile(const QString& name) { return QStringLiteral(KV_TEST_BINARY_DIR "/") + name; }

bool innerRun() { return testsupport::innerXvfbRun(); }
using testsupport::screenshot;
using testsupport::settle;

using testsupport::waitFor;

// ---- the outer test: runs the inner ones under Xvfb -------------------------------------

TEST(XvfbRun, MainWindowOnARealDisplay)
{
    const std::string why = testsupport::outerXvfbSkip("the main window was not run on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfb("XvfbInner*", "1280x1024x24");
}

// An outer test whose filter finds no inner test fails: a renamed inner test cannot turn its
// outer one into a pass that shows nothing.
TEST(XvfbRun, AFilterThatRunsNoInnerTestFails)
{
    const std::string why = testsupport::outerXvfbSkip();
    if (!why.empty())
        GTEST_SKIP() << why;
    EXPECT_NONFATAL_FAILURE(testsupport::runUnderXvfb("NoSuchInnerTest*", "640x480x24"), "no inner test ran");
}

// ---- the inner tests ------------------------------------------------------------------------

class XvfbInner : public testsupport::XvfbInner<MainWindowFixture> {
protected:
    void fill()
    {
        addCompany("JOE'S GARAGE");
        const qint64 adams = addCustomer("ADAMS JOHN");
        const qint64 baker = addCustomer("BAKER ANN");
        addCustomer("CARTER LEE");
        addVehicle(adams, "1HGCM82633A004352", "AB-100");
        addVehicle(baker, "2T1BURHE0JC043821", "XY-771");
        addVehicle(baker, "3VWFE21C04M000001", "KL-220");
        addService(45, baker, "BAKER ANN", "2T1BURHE0JC043821", "XY-771", "NEW");
        addService(46, baker, "BAKER ANN", "2T1BURHE0JC043821", "XY-771", "CLOSED");
        addBackupRow(QDate::currentDate(), "BACKUP FROM HARD DISK DONE!");
    }
};

TEST_F(XvfbInner, MainWindowOfThisProcessShowsItsViewAndClosesOnRequest)
{
    fill();
    // The real display change: Xvfb offers no 1280 x 768, so the switch is refused and the
    // program goes on at the screen's own size.
    os::setDisplayChanger(nullptr);
    os::setScreenWidthOverride(0);
    const int width = os::screenWidth();
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormMain, 60000));
    EXPECT_EQ(os::screenWidth(), width);
    EXPECT_FALSE(FormMain->Image1->pixmap().isNull()) << "the idle picture";
    // The customers view's bar docked again after another view's: in its place, whole.
    FormMain->SpeedButton2Click();
    FormMain->SpeedButton3Click();
    settle(300);
    ASSERT_FALSE(screenshot(shotFile("xvfb-parts-view.png")).isNull());
    FormMain->SpeedButton2Click();
    ASSERT_TRUE(DataModule1->Table25->locate("CUST_NAME", "BAKER ANN"));
    settle(1500);

    const QImage shot = screenshot(shotFile("xvfb-main-window.png"));
    ASSERT_FALSE(shot.isNull());
    // The title bar in the highlight colour at its right end, the grids in silver.
    const QPoint title = FormMain->Panel2->mapToGlobal(QPoint(FormMain->Panel2->width() - 20, 12));
    EXPECT_EQ(shot.pixelColor(title), FormMain->Panel2->palette().color(QPalette::Window));
    QWidget* cells = FormMain->DBGrid2->viewport();
    const QPoint empty = cells->mapToGlobal(QPoint(cells->width() - 10, cells->height() - 10));
    EXPECT_EQ(shot.pixelColor(empty), QColor(192, 192, 192));
    EXPECT_EQ(FormMain->DBGrid2->rowCount(), 2);
    EXPECT_TRUE(FormMain->activeBar()->isVisible());

    // A close request by its title, as our own program sends it (this test program stands
    // for it here): the close handlers run.
    os::setOwnProgramFiles({QCoreApplication::applicationFilePath()});
    const QString caption = FormMain->windowTitle();
    EXPECT_EQ(caption, "Kestrovane 4.3 - JOE'S GARAGE - SERVER COMPUTER");
    ASSERT_TRUE(os::windowWithTitleExists(caption));
    EXPECT_FALSE(os::closeWindowByTitle("No such window title"));
    ASSERT_TRUE(os::closeWindowByTitle(caption));
    EXPECT_TRUE(waitFor([] { return !FormMain->isVisible(); }, 60000));
    EXPECT_EQ(os::screenWidth(), width);
}

// The views one after another and again, on the smallest screens the window meets: each
// shows its grid with its header where it stands (xvfb-view-<view>-<screen>.png).
TEST(XvfbRun, ViewsSwitchedOnSmallScreens)
{
    const std::string why = testsupport::outerXvfbSkip("the views were not switched on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfbOn("XvfbInnerViews*", {QStringLiteral("1280x768x24"), QStringLiteral("800x600x24")});
}

class XvfbInnerViews : public XvfbInner {};

TEST_F(XvfbInnerViews, EachViewShowsItsGridWhereItStandsEachTime)
{
    fill();
    addSupplier("ACME PARTS");
    addSupplier("BOLT SUPPLY");
    addPart("A-100", "OIL FILTER");
    addPart("B-200", "BRAKE PAD");
    os::setDisplayChanger(nullptr);
    os::setScreenWidthOverride(0);
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormMain, 60000));
    struct View {
        const char* name;
        void (TFormMain::*open)(QObject*);
        DBGrid* TFormMain::*grid;
    };
    const View customers{"customers", &TFormMain::SpeedButton2Click, &TFormMain::DBGrid1};
    const View started{"started", &TFormMain::SpeedButton1Click, &TFormMain::DBGrid3};
    const View suppliers{"suppliers", &TFormMain::SpeedButton5Click, &TFormMain::DBGrid1};
    const View parts{"parts", &TFormMain::SpeedButton3Click, &TFormMain::DBGrid1};
    int turn = 0;
    for (const View& v : {customers, started, suppliers, parts, customers, parts, suppliers}) {
        SCOPED_TRACE(v.name);
        (FormMain->*v.open)(nullptr);
        settle(300);
        const QImage shot = testsupport::screenshotOfScreen(
            shotFile(QStringLiteral("xvfb-view-%1-%2").arg(++turn).arg(QString::fromLatin1(v.name))));
        ASSERT_FALSE(shot.isNull());
        DBGrid* grid = FormMain->*v.grid;
        ASSERT_TRUE(grid->isVisible());
        ASSERT_GT(grid->columnCount(), 0);
        QWidget* header = grid->horizontalHeader();
        testsupport::expectDrawnWhereItStands(shot, header, QPoint(grid->columnWidth(0) / 2, header->height() / 2));
        testsupport::expectDrawnWhereItStands(shot, grid->viewport(), QPoint(4, 4));
    }
}

TEST_F(XvfbInner, BuiltProgramShowsItsMainWindowAndEndsWhenAskedToClose)
{
    const QString built = QStringLiteral(KV_TEST_BINARY_DIR "/Kestrovane4.3/Kestrovane43");
    ASSERT_TRUE(QFile::exists(built)) << "the program is not built";
    fill();
    const QString program = folder + "Kestrovane43";
    ASSERT_TRUE(QFile::copy(built, program));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(testsupport::kXvfbInnerFlag);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("KV_UI_LOG", "1");
    env.insert("KV_WINDOWS_FOLDER", dir.file("windows"));
    // The shortcuts go into this test's own home.
    env.insert("HOME", dir.path());
    env.insert("XDG_DATA_HOME", dir.file("home-data"));
    env.insert("XDG_CONFIG_HOME", dir.file("home-config"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QDir::tempPath());
    p.start(program, {});
    ASSERT_TRUE(p.waitForStarted(60000));
    // A program we started: its windows may be asked to close.
    os::rememberStartedProcess(p.processId());

    const QString caption = "Kestrovane 4.3 - JOE'S GARAGE - SERVER COMPUTER";
    const bool shown = waitFor([&] { return os::windowWithTitleExists(caption); }, 60000);
    if (!shown) {
        p.kill();
        p.waitForFinished(5000);
    }
    ASSERT_TRUE(shown) << p.readAllStandardError().toStdString();
    settle(1500);
    const QImage shot = screenshot(shotFile("xvfb-program.png"));
    ASSERT_FALSE(shot.isNull());
    // No view is open: the idle picture fills the window (a picture has many colours, an
    // empty panel one).
    QSet<QRgb> colours;
    for (int y = 40; y < 400; y += 4)
        for (int x = 0; x < 1000; x += 4)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 50);

    ASSERT_TRUE(os::closeWindowByTitle(caption));
    ASSERT_TRUE(p.waitForFinished(60000)) << "the program kept running";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    for (const QByteArray& line : p.readAllStandardError().split('\n'))
        if (line.startsWith("KV_UI "))
            ADD_FAILURE() << "unexpected box: " << line.toStdString();
}

// ---- close requests by title reach only our own processes --------------------------------

using testsupport::processRuns;

// A window titled "Calculator" of a program that we did not start.
struct ForeignWindow {
    QProcess process;
    bool start(const QString& program, const QString& title)
    {
        process.start(program, {title});
        return process.waitForStarted(60000) && waitFor([&] { return process.canReadLine(); }, 60000)
            && process.readLine().trimmed() == "shown";
    }
    ~ForeignWindow()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

TEST(XvfbInnerClose, ACloseRequestByTitleReachesOnlyOurOwnProcesses)
{
    if (!innerRun())
        GTEST_SKIP() << "runs only on the display of the Xvfb test";
    const QString helper = QStringLiteral(KV_TEST_BINARY_DIR "/test-helpers/titledwindow");
    ASSERT_TRUE(QFile::exists(helper));
    os::resetStartedPrograms();
    const QString title = QStringLiteral("Calculator");

    // Ours, started by the program, and then a foreign one of the same title on top of it.
    const qint64 ours = os::startProgram(helper, {title});
    ASSERT_GT(ours, 0);
    ASSERT_TRUE(waitFor([&] { return os::windowWithTitleExists(title); }, 60000));
    ForeignWindow foreign;
    ASSERT_TRUE(foreign.start(helper, title));
    settle(300);

    ASSERT_TRUE(os::closeWindowByTitle(title));
    EXPECT_TRUE(waitFor([&] { return !processRuns(ours); }, 60000)) << "our window was not closed";
    settle(500);
    EXPECT_EQ(foreign.process.state(), QProcess::Running) << "the foreign window was closed";

    // Only the foreign window is left: nothing is sent to it.
    EXPECT_FALSE(os::closeWindowByTitle(title));
    settle(500);
    EXPECT_EQ(foreign.process.state(), QProcess::Running);

    // A process that runs one of our own program files is ours, whoever started it; the
    // foreign window of the same title still stays.
    testsupport::TempDir dir;
    const QString updater = dir.file("Brellum");
    ASSERT_TRUE(QFile::copy(helper, updater));
    os::setOwnProgramFiles({updater});
    ForeignWindow own;
    ASSERT_TRUE(own.start(updater, title));
    ASSERT_TRUE(os::closeWindowByTitle(title));
    EXPECT_TRUE(own.process.waitForFinished(60000)) << "our updater's window was not closed";
    settle(500);
    EXPECT_EQ(foreign.process.state(), QProcess::Running);
    os::resetStartedPrograms();
}

// ---- the splash under a window manager -----------------------------------------------------

TEST(XvfbInnerSplash, TheSplashIsPaintedUnderAWindowManagerAtEveryStep)
{
    if (!innerRun())
        GTEST_SKIP() << "runs only on the display of the Xvfb test";
    // A window manager maps a window some time after the program shows it; what is painted
    // before is lost. The splash must be on the screen, painted, at every step of the start-up,
    // without a message loop.
    const QString openbox = QStandardPaths::findExecutable("openbox");
    ASSERT_FALSE(openbox.isEmpty()) << "openbox is missing (scripts/install-deps.sh installs it)";
    // Once it has started it makes a file: it manages the windows from then on.
    testsupport::TempDir dir;
    const QString managing = dir.file("managing");
    QProcess wm;
    wm.start(openbox, {"--startup", "touch '" + managing + "'"});
    ASSERT_TRUE(wm.waitForStarted(60000));
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(managing); }, 60000)) << "the window manager did not start";

    TSplashForm splash;
    splash.showAndPaint();
    // From here on no event is handled but by the splash itself.
    auto grab = [&](const QString& name) {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        shot.save(shotFile(name));
        return shot;
    };
    const QImage first = grab("xvfb-splash-0.png");
    const QRect area(splash.mapToGlobal(QPoint(0, 0)), splash.size());
    QSet<QRgb> colours;
    for (int y = area.top() + 16; y < area.top() + 200; y += 3)
        for (int x = area.left() + 5; x < area.right() - 5; x += 3)
            colours.insert(first.pixel(x, y));
    EXPECT_GT(colours.size(), 50) << "the splash pictures are not on the screen";
    EXPECT_EQ(first.pixelColor(area.left() + 3, area.bottom() - 3), QColor(Qt::black));

    // The progress bar, along its middle: filled at 10 %, empty at 90 % until the end.
    QProgressBar* bar = splash.ProgressBar1;
    auto at = [&](const QImage& shot, double fraction) {
        return shot.pixelColor(bar->mapToGlobal(QPoint(int(bar->width() * fraction), bar->height() / 2)));
    };
    const QColor empty = at(first, 0.5);
    for (int value : {25, 50, 100}) {
        splash.setProgress(value);
        const QImage shot = grab(QStringLiteral("xvfb-splash-%1.png").arg(value));
        EXPECT_NE(at(shot, 0.1), empty) << value;
        EXPECT_EQ(at(shot, 0.9) == empty, value < 90) << value;
    }
    splash.hide();
    wm.terminate();
    wm.waitForFinished(5000);
}

} // namespace
