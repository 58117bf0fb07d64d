/*
 * Runs this test program again under xvfb-run with a marker variable set, so that the tests the
 * filter picks run on a virtual X11 display, and judges that run by its exit code and gtest's
 * output. The child knows it is that run through xvfbInnerRun, and settle and waitFor run the
 * event loop in slices of up to 50 ms.
 */
#include "support/Xvfb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

namespace testsupport {

bool xvfbInnerRun(const char* innerFlag)
{
    return qEnvironmentVariableIntValue(innerFlag) == 1 && QGuiApplication::platformName() == "xcb";
}

XvfbRun runUnderXvfb(const char* innerFlag, const QString& screen, const QString& filter)
{
    XvfbRun run;
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    if (xvfbRun.isEmpty()) {
        // Without xvfb-run, started stays false, so a caller checks skipped before
        // innerTestsPassed, which would report "did not start".
        run.skipped = true;
        return run;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert(QString::fromLatin1(innerFlag), "1");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -a lets xvfb-run pick a display number; -s hands the server its screen, as in "-screen 0
    // 1280x1024x24".
    p.start(xvfbRun, {"-a", "-s", "-screen 0 " + screen, QCoreApplication::applicationFilePath(),
                      "--gtest_filter=" + filter});
    run.started = p.waitForStarted(10000);
    if (!run.started)
        return run;
    run.finished = p.waitForFinished(240000);
    // After four minutes the run is killed; its exit code and output are still read.
    if (!run.finished) {
        p.kill();
        p.waitForFinished(10000);
    }
    run.exitCode = p.exitCode();
    run.output = p.readAll();
    return run;
}

::testing::AssertionResult innerTestsPassed(const XvfbRun& run)
{
    // The checks go in order and the first that holds is reported: exit code 0 without "[  PASSED
    // ]" in the output gives "passed no test".
    const char* problem = !run.started                            ? "did not start"
                          : !run.finished                         ? "did not finish"
                          : run.exitCode != 0                     ? "ended with a failure"
                          : !run.output.contains("[  PASSED  ]")  ? "passed no test"
                          : run.output.contains("[  SKIPPED ]")   ? "skipped a test"
                                                                  : nullptr;
    if (!problem)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the run under Xvfb " << problem << ":\n" << run.output.toStdString();
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // The time is checked only after done() fails, so a condition that already holds returns
        // true even with ms 0.
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

QImage screenshot(const QString& file)
{
    const QString import = QStandardPaths::findExecutable("import");
    if (!import.isEmpty() && QProcess::execute(import, {"-window", "root", file}) == 0)
        return QImage(file);
    // Window 0 grabs the whole screen.
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    image.save(file);
    return image;
}

} // namespace testsupport
