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

// Whether a top-level window with exactly that title exists, of any program (false without
// an X11 display).
bool windowWithTitleExists(const QString& title);

} // namespace os
