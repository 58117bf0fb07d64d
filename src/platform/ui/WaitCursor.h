#pragma once
// The wait cursor over every window of the program, while the program waits for something
// that another copy of it holds (a lock of the shared database file).

namespace ui {

// Shows the wait cursor on the first showWaitCursor(true) and takes it back once each has had
// its showWaitCursor(false); a false without its true is ignored. Does nothing without a
// graphical application.
void showWaitCursor(bool on);

} // namespace ui
