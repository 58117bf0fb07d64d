#pragma once
// Tests on a real X11 display: an outer test runs this test program again under Xvfb
// (a display server of its own), where the inner tests, on the xcb platform, show real windows and take
// screenshots. The inner tests skip themselves everywhere else.

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <string>

class QWidget;

namespace testsupport {

// The environment variable that marks the inner run (a program the inner tests start
// should not inherit it).
inline constexpr const char* kXvfbInnerFlag = "KV_XVFB_INNER";

// True in the inner run, on its display.
bool innerXvfbRun();

// Runs the tests matching the filter again under Xvfb with that screen ("1280x768x24") and
// fails the calling test when they do not all pass; skips it when Xvfb is missing (the
// caller then skips with GTEST_SKIP, see xvfbMissing).
void runUnderXvfb(const QString& gtestFilter, const QString& screen);
bool xvfbMissing();

// The screens of most outer tests: the smallest the program is made for and a larger one.
inline const QStringList kSmallAndLargeScreen{QStringLiteral("1280x768x24"), QStringLiteral("1920x1080x24")};

// runUnderXvfb on each of the screens in turn, each failure traced with its screen.
void runUnderXvfbOn(const QString& gtestFilter, const QStringList& screens);

// Why an outer test does not run here, for its GTEST_SKIP: "this is the inner run", or
// "Xvfb is missing" followed by ": " and what (what was not shown) when there is one.
// Empty where the outer test runs.
std::string outerXvfbSkip(const std::string& what = {});

// The fixture of inner tests: they skip everywhere but on the display of the Xvfb test,
// where the Fixture is set up and torn down as usual.
template <typename Fixture>
class XvfbInner : public Fixture {
protected:
    void SetUp() override
    {
        if (!innerXvfbRun())
            GTEST_SKIP() << "runs only on the display of the Xvfb test";
        Fixture::SetUp();
    }
    void TearDown() override
    {
        if (innerXvfbRun())
            Fixture::TearDown();
    }
};

// Lets the display and the windows catch up for that long (the windows' own timers), and then
// until the display has drawn everything painted by then.
void settle(int ms);
// Runs the event loop until done() holds (true) or ms have passed (false).
bool waitFor(const std::function<bool()>& done, int ms);
// Whether the process still runs (an ended child not yet reaped does not).
bool processRuns(qint64 pid);
// A screenshot of the whole screen into the file (ImageMagick's import when it is there,
// else Qt's own), also returned.
QImage screenshot(const QString& file);
// The screenshot of the whole screen into "<stem>-<width>x<height>.png", the screen's size.
QImage screenshotOfScreen(const QString& stem);
// Shows the placed window and waits until it is drawn, then takes screenshotOfScreen(stem)
// and saves the window's own picture into "<stem>-window.png". Returns the screenshot; a
// null image (and a failure) when the window was not shown.
QImage showAndShoot(QWidget* w, const QString& stem);
// The window is drawn where it stands: the screenshot shows, at that point of the window,
// what the window paints there.
void expectDrawnWhereItStands(const QImage& shot, QWidget* w, QPoint at);

} // namespace testsupport
