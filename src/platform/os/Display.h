#pragma once
// The display mode: the program switches the screen to its preferred size at start-up and
// puts the earlier size back at exit.

#include <functional>

namespace os {

// Result codes of a display change.
enum DisplayChange : int {
    DisplayChangeSuccessful = 0,
    DisplayChangeFailed = -1,
    DisplayChangeBadMode = -2,   // the display does not offer that size
};

// Switches the primary screen to width x height pixels, keeping its colour depth and
// refresh rate. Works through XRandR on an X11 display that offers the size; anywhere else
// (another display system, a size not offered) the change is refused and the screen stays
// as it was. Asking for the size the screen already has succeeds without a change.
int setScreenResolution(int width, int height);

// The primary screen's size in device pixels, the unit of the display modes. The windows'
// width rules read os::screenWidth, in the windows' own pixels; on a scaled screen
// (a device pixel ratio above 1) the two differ, and a size saved to be put back later must
// be this one.
int displayModeWidth();
int displayModeHeight();

// Tests replace the display change (nullptr: the real one again).
using DisplayChanger = std::function<int(int width, int height)>;
void setDisplayChanger(DisplayChanger changer);

} // namespace os
