#include "support/XvfbRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace testsupport {

bool innerXvfbRun()
{
    return qEnvironmentVariableIntValue(kXvfbInnerFlag) == 1 && QGuiApplication::platformName() == "xcb";
}

bool xvfbMissing()
{
    return QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xauth").isEmpty();
}

namespace {

// The longest one screen's inner run may take before it is ended as hung.
constexpr int kScreenLimitS = 240;
// What the outer test needs besides its screens (its own set-up, starting the displays).
constexpr int kOuterSlackS = 60;

// The time limit ctest gives each test (tests/CMakeLists.txt).
constexpr int kTestTimeLimitS = KV_TEST_TIME_LIMIT;

// The screens the running test has run so far, so that a test running several of them is
// told at once when its time limit could cut it off before its screens end.
int& screensOfThisTest(std::string& test)
{
    static std::string current;
    static int screens = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    test = info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
    if (test != current) {
        current = test;
        screens = 0;
    }
    return screens;
}

// The number N of "[  PASSED  ] N test(s)." in a test program's output; -1 where there is none.
int testsPassed(const QByteArray& output)
{
    const QByteArray mark("[  PASSED  ] ");
    const qsizetype at = output.lastIndexOf(mark);
    if (at < 0)
        return -1;
    qsizetype end = at + mark.size();
    while (end < output.size() && output[end] >= '0' && output[end] <= '9')
        ++end;
    bool ok = false;
    const int n = output.mid(at + mark.size(), end - at - mark.size()).toInt(&ok);
    return ok ? n : -1;
}

// An Xvfb server of this test's own, with a cookie of its own. Many tests start displays at
// once: each asks Xvfb for a number and takes the next one when another server holds it (the
// server takes its number atomically, through its lock file); Xvfb says on its standard output
// when it is ready. Checking for a free number first and starting the server after, as
// xvfb-run -a does, lets two tests pick the same number, and the loser then runs on the
// winner's display without its cookie.
class VirtualDisplay {
public:
    ~VirtualDisplay()
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(30000)) {
                server.kill();
                server.waitForFinished(30000);
            }
        }
    }
    // Empty when the server runs; else what went wrong.
    QString start(const QString& screen)
    {
        if (!dir.isValid())
            return QStringLiteral("no temporary folder for the display's cookie");
        const QString authority = dir.filePath(QStringLiteral("Xauthority"));
        QString cookie;
        for (int i = 0; i < 4; ++i)
            cookie += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        QString log;
        const int first = 100 + int(QCoreApplication::applicationPid() % 400);
        for (int i = 0; i < 400; ++i) {
            const int n = 100 + (first - 100 + i) % 400;
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            QFile::remove(authority);
            if (!QFile(authority).open(QIODevice::WriteOnly)) // xauth warns about a file that is not there
                return QStringLiteral("the display's cookie file cannot be made");
            if (QProcess::execute(QStringLiteral("xauth"),
                                  {"-q", "-f", authority, "add", QStringLiteral(":%1").arg(n), ".", cookie})
                != 0)
                return QStringLiteral("xauth could not write the display's cookie");
            server.setProcessChannelMode(QProcess::SeparateChannels);
            server.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), "-displayfd", "1", "-screen", "0",
                                                  screen, "-nolisten", "tcp", "-auth", authority});
            if (!server.waitForStarted(60000))
                return QStringLiteral("Xvfb did not start");
            // Ready (it writes its number) or ended (the number was taken): a safety net only.
            QElapsedTimer t;
            t.start();
            while (server.state() != QProcess::NotRunning && !server.canReadLine() && t.elapsed() < 60000)
                server.waitForReadyRead(100);
            if (server.canReadLine() && server.readLine().trimmed() == QByteArray::number(n)) {
                number = n;
                this->authority = authority;
                return {};
            }
            log = QString::fromLocal8Bit(server.readAllStandardError());
            server.kill();
            server.waitForFinished(30000);
        }
        return QStringLiteral("no display number was free: ") + log;
    }
    int number = -1;
    QString authority;

private:
    QTemporaryDir dir;
    QProcess server;
};

} // namespace

void runUnderXvfb(const QString& gtestFilter, const QString& screen)
{
    if (xvfbMissing())
        return;
    std::string test;
    int& screens = screensOfThisTest(test);
    ++screens;
    ASSERT_LE(screens * kScreenLimitS + kOuterSlackS, kTestTimeLimitS)
        << test << " runs " << screens << " screens of up to " << kScreenLimitS << " s each, more than its time limit of "
        << kTestTimeLimitS << " s allows: raise the limit in tests/CMakeLists.txt";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert(kXvfbInnerFlag, "1");
    p.setProcessChannelMode(QProcess::MergedChannels);
    VirtualDisplay display;
    const QString trouble = display.start(screen);
    ASSERT_TRUE(trouble.isEmpty()) << "the virtual display " << screen.toStdString()
                                   << " did not start: " << trouble.toStdString();
    env.insert("DISPLAY", QStringLiteral(":%1").arg(display.number));
    env.insert("XAUTHORITY", display.authority);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + gtestFilter});
    ASSERT_TRUE(p.waitForStarted(60000));
    const bool finished = p.waitForFinished(kScreenLimitS * 1000);
    if (!finished) {
        p.kill();
        p.waitForFinished(10000);
    }
    const QByteArray output = p.readAll();
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
    // A filter that matches no inner test passes "0 tests": that is a failure, not a pass.
    EXPECT_GT(testsPassed(output), 0) << "no inner test ran for " << gtestFilter.toStdString() << "\n"
                                      << output.toStdString();
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
}

void runUnderXvfbOn(const QString& gtestFilter, const QStringList& screens)
{
    for (const QString& screen : screens) {
        SCOPED_TRACE(screen.toStdString());
        runUnderXvfb(gtestFilter, screen);
    }
}

std::string outerXvfbSkip(const std::string& what)
{
    if (innerXvfbRun())
        return "this is the inner run";
    if (xvfbMissing())
        return what.empty() ? "Xvfb is missing" : "Xvfb is missing: " + what;
    return {};
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Whatever was painted by now has reached the display, however late a busy machine
    // handled it: the events are handled and the display has caught up with the requests.
    QGuiApplication::sync();
}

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

bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) != "Z";
}

QImage screenshot(const QString& file)
{
    const QString import = QStandardPaths::findExecutable("import");
    if (!import.isEmpty() && QProcess::execute(import, {"-window", "root", file}) == 0)
        return QImage(file);
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    image.save(file);
    return image;
}

QImage screenshotOfScreen(const QString& stem)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    return screenshot(QStringLiteral("%1-%2x%3.png").arg(stem).arg(screen.width()).arg(screen.height()));
}

QImage showAndShoot(QWidget* w, const QString& stem)
{
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowExposed(w, 60000)) {
        ADD_FAILURE() << "the window " << w->objectName().toStdString() << " was not shown";
        return {};
    }
    settle(800);
    const QImage shot = screenshotOfScreen(stem);
    w->grab().save(stem + QStringLiteral("-window.png"));
    return shot;
}

void expectDrawnWhereItStands(const QImage& shot, QWidget* w, QPoint at)
{
    EXPECT_EQ(shot.pixelColor(w->mapToGlobal(at)), w->grab().toImage().pixelColor(at));
}

} // namespace testsupport
