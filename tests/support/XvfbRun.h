#pragma once
// Tests on a real X11 display: an outer test runs this test program again under Xvfb
// (xvfb-run), where the inner tests, on the xcb platform, show real windows and take
// screenshots. The inner tests skip themselves everywhere else.

#include <QImage>
#include <QString>
#include <functional>

namespace testsupport {

// The environment variable that marks the inner run (a program the inner tests start
// should not inherit it).
inline constexpr const char* kXvfbInnerFlag = "KV_XVFB_INNER";

// True in the inner run, on its display.
bool innerXvfbRun();

// Runs the tests matching the filter again under Xvfb with that screen ("1280x768x24") and
// fails the calling test when they do not all pass; skips it when xvfb-run is missing (the
// caller then skips with GTEST_SKIP, see xvfbMissing).
void runUnderXvfb(const QString& gtestFilter, const QString& screen);
bool xvfbMissing();

// Lets the display and the windows catch up for that long.
void settle(int ms);
// Runs the event loop until done() holds (true) or ms have passed (false).
bool waitFor(const std::function<bool()>& done, int ms);
// Whether the process still runs (an ended child not yet reaped does not).
bool processRuns(qint64 pid);
// A screenshot of the whole screen into the file (ImageMagick's import when it is there,
// else Qt's own), also returned.
QImage screenshot(const QString& file);

} // namespace testsupport
