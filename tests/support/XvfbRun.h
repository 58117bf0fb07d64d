#pragma once
// Tests on a real X11 display: the test program runs itself again under Xvfb (xvfb-run), with
// an environment flag that lets its inner tests run there, and takes screenshots.
//
// Header only: the test programs that use it link Qt's GUI and test modules already.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

// This process is the inner run of a test started by runSelfUnderXvfb with that flag.
inline bool xvfbInnerRun(const char* flag)
{
    return qEnvironmentVariableIntValue(flag) == 1 && QGuiApplication::platformName() == "xcb";
}

// Lets the display and the windows catch up.
inline void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Runs the event loop until done() or ms have passed; false on the time-out.
inline bool waitFor(const std::function<bool()>& done, int ms)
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

// A screenshot of the whole screen into that file: ImageMagick's import when it is there,
// else Qt's.
inline QImage screenshot(const QString& file)
{
    const QString import = QStandardPaths::findExecutable("import");
    if (!import.isEmpty() && QProcess::execute(import, {"-window", "root", file}) == 0)
        return QImage(file);
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    image.save(file);
    return image;
}

// The outer test: runs this test program again under xvfb-run on a screen of that size
// ("1280x1024"), with the flag set (and the extra variables), running only the inner tests of
// the filter, and expects them to pass, none skipped. Skips when xvfb-run is missing.
inline void runSelfUnderXvfb(const char* flag, const QString& screen, const QString& filter,
                             const QStringList& extraEnvironment = {})
{
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is missing: nothing was shown on a real display";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert(flag, "1");
    for (const QString& v : extraEnvironment)
        env.insert(v.section('=', 0, 0), v.section('=', 1));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(xvfbRun, {"-a", "-s", "-screen 0 " + screen + "x24", QCoreApplication::applicationFilePath(),
                      "--gtest_filter=" + filter});
    ASSERT_TRUE(p.waitForStarted(10000));
    const bool finished = p.waitForFinished(240000);
    if (!finished) {
        p.kill();
        p.waitForFinished(10000);
    }
    const QByteArray output = p.readAll();
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.toStdString();
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
}

} // namespace testsupport
