#pragma once
// A fixed-size window drawn for a 1280 x 768 screen that must still open whole on a smaller
// one (an 800 x 600 monitor, a virtual display without the larger mode).
//
// Each time the window is shown, its design size and the frame the window manager puts
// around it are compared with the work area of the screen it opens on:
//   - where they fit, nothing changes: the window keeps its design size and arrangement;
//   - where they do not, the window's controls are moved, as they stand, into a scroll area
//     that fills the window, and the window is made as large as the work area allows; the
//     scroll bars reach every control, and a control that takes the focus (by Tab, Enter or
//     the program) is scrolled into sight.
// In both cases the window is moved, when it has to be, so that it lies inside the work area.
// The controls keep their names, sizes, fonts, colours and tab order.

#include <QSize>

class QScrollArea;
class QWidget;

namespace widgets {

// Fits the window to its screen at every show from now on. Call once, when its controls
// exist and it has its design size.
void fitToScreenWhenShown(QWidget* window);

// The scroll area that holds the window's controls; null while they stand in the window
// itself (the window has never been shown on a screen too small for it).
QScrollArea* screenFitArea(const QWidget* window);

// The design size the window is fitted from (its size when fitting was set up); an invalid
// size for a window that is not fitted.
QSize screenFitDesignSize(const QWidget* window);

} // namespace widgets
