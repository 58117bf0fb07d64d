#include "support/XvfbRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace testsupport {

bool innerXvfbRun()
{
    return qEnvironmentVariableIntValue(kXvfbInnerFlag) == 1 && QGuiApplication::platformName() == "xcb";
}

bool xvfbMissing() { return QStandardPaths::findExecutable("xvfb-run").isEmpty(); }

void runUnderXvfb(const QString& gtestFilter, const QString& screen)
{
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    if (xvfbRun.isEmpty())
        return;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert(kXvfbInnerFlag, "1");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(xvfbRun, {"-a", "-s", "-screen 0 " + screen, QCoreApplication::applicationFilePath(),
                      "--gtest_filter=" + gtestFilter});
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
        return what.empty() ? "xvfb-run is missing" : "xvfb-run is missing: " + what;
    return {};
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
    if (!QTest::qWaitForWindowExposed(w, 10000)) {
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
