// The main window on a real X11 display: the test program runs itself again under Xvfb
// (xvfb-run), where the inner tests show the main window of this process and of the built
// program, take screenshots, and close the windows by their titles as another program would.
// The screenshots are left in the build folder (xvfb-*.png) to be looked at.

#include "MainWindowFixture.h"

#include "platform/os/WindowClose.h"
#include "shell/ChildFrm.h"
#include "support/XvfbRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>

using namespace shelltest;

namespace {

QString shotFile(const QString& name) { return QStringLiteral(KV_TEST_BINARY_DIR "/") + name; }

bool innerRun() { return testsupport::innerXvfbRun(); }
using testsupport::screenshot;
using testsupport::settle;

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// ---- the outer test: runs the inner ones under Xvfb -------------------------------------

TEST(XvfbRun, MainWindowOnARealDisplay)
{
    if (innerRun())
        GTEST_SKIP() << "this is the inner run";
    if (testsupport::xvfbMissing())
        GTEST_SKIP() << "xvfb-run is missing: the main window was not run on a real display";
    testsupport::runUnderXvfb("XvfbInner*", "1280x1024x24");
}

// ---- the inner tests ------------------------------------------------------------------------

class XvfbInner : public MainWindowFixture {
protected:
    void SetUp() override
    {
        if (!innerRun())
            GTEST_SKIP() << "runs only on the display of the Xvfb test";
        MainWindowFixture::SetUp();
    }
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormMain, 10000));
    EXPECT_EQ(os::screenWidth(), width);
    EXPECT_FALSE(FormMain->Image1->pixmap().isNull()) << "the idle picture";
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

    // Another program asks the window to close by its title: the close handlers run.
    const QString caption = FormMain->windowTitle();
    EXPECT_EQ(caption, "Kestrovane 4.3 - JOE'S GARAGE - SERVER COMPUTER");
    ASSERT_TRUE(os::windowWithTitleExists(caption));
    EXPECT_FALSE(os::closeWindowByTitle("No such window title"));
    ASSERT_TRUE(os::closeWindowByTitle(caption));
    EXPECT_TRUE(waitFor([] { return !FormMain->isVisible(); }, 10000));
    EXPECT_EQ(os::screenWidth(), width);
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
    ASSERT_TRUE(p.waitForStarted(10000));

    const QString caption = "Kestrovane 4.3 - JOE'S GARAGE - SERVER COMPUTER";
    const bool shown = waitFor([&] { return os::windowWithTitleExists(caption); }, 30000);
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
    ASSERT_TRUE(p.waitForFinished(20000)) << "the program kept running";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    for (const QByteArray& line : p.readAllStandardError().split('\n'))
        if (line.startsWith("KV_UI "))
            ADD_FAILURE() << "unexpected box: " << line.toStdString();
}

} // namespace
