#pragma once
// The windows of other units that the main window and its search bars open (the company
// window, the backup window, the record windows, the order windows, the import window).
// They are found by the name of their global instance ("FormMyCompany") in the program's
// window registry (data/WindowRegistry.h), where each window enters itself when it is
// created. A window that is not built is not found, and its call does nothing.

#include <QString>

namespace shell {

// Places the window at the main window's top + 75 and left + 3 and shows it modally.
// Returns the modal result; 0 when the window does not exist.
int showPlaced(const QString& global);
// Shows the window modally where it stands.
int showModal(const QString& global);

// Shows or hides a control of such a window, found by its object name ("Panel2").
void setControlVisible(const QString& global, const QString& control, bool visible);

} // namespace shell
