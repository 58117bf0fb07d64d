#pragma once
// Tests on a real X11 display: a test program runs itself again under Xvfb (xvfb-run) with
// a flag in its environment, where only its inner tests run; they show windows, wait for the
// display, and take screenshots that are left in the build folder to be looked at.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

// Whether this process is the inner run that the flag marks, on the X11 platform.
bool xvfbInnerRun(const char* innerFlag);

// The result of running this test program again under Xvfb.
struct XvfbRun {
    bool skipped = false;     // xvfb-run is missing
    bool started = false;
    bool finished = false;    // within four minutes (killed otherwise)
    int exitCode = -1;
    QByteArray output;        // standard output and error, merged
};
// Runs this test program under xvfb-run on a screen ("1280x1024x24") with innerFlag set to 1
// and the gtest filter given.
XvfbRun runUnderXvfb(const char* innerFlag, const QString& screen, const QString& filter);
// Success when the run finished, ended with 0, and its inner tests passed and none was
// skipped; otherwise the failure carries the run's output.
::testing::AssertionResult innerTestsPassed(const XvfbRun& run);

// Lets the display and the program's windows catch up for that long.
void settle(int ms);
// Waits until done() holds, at most ms; false when it never did.
bool waitFor(const std::function<bool()>& done, int ms);
// A screenshot of the whole screen into the file: ImageMagick's import when it is there,
// else Qt's own grab.
QImage screenshot(const QString& file);

} // namespace testsupport
