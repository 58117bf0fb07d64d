#pragma once
// Close requests to the windows of other programs, found by their title.

#include <QString>

namespace os {

// Finds the first top-level window whose title is exactly the text and whose process this
// program started or runs one of its own program files (StartedPrograms.h), and asks it to
// close, as its close box would (on X11: the WM_DELETE_WINDOW message of the window manager
// protocol). Windows of any other program, whatever their title, are left alone. Returns
// true when a request was sent. Without an X11 display nothing happens.
bool closeWindowByTitle(const QString& title);

// The window role (WM_WINDOW_ROLE) by which a program marks its main window among its
// top-level windows (QWidget::setWindowRole), for closeMainWindowOf.
inline constexpr const char* kMainWindowRole = "application-main-window";

// Asks the main window (the top-level window of role kMainWindowRole) of every process on
// this computer whose executable is exactly that program file to close, as its close box
// would. Windows of other programs and of copies of the program run from another file are
// left alone, whatever their titles and roles. Returns the number of windows asked (0
// without an X11 display).
int closeMainWindowOf(const QString& programFile);

// Whether a top-level window with exactly that title exists, of any program (false without
// an X11 display).
bool windowWithTitleExists(const QString& title);

} // namespace os
