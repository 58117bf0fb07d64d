#pragma once
// The program's windows opened by the name of their global instance ("FormMyCompany"), as
// the window registry (data/WindowRegistry.h) knows them: each window enters itself there when
// it is created. A window that is not built is not found, and its call does nothing.
// Secondary windows open at the main window, which sets itself here when it is created.

#include <QString>

class QWidget;

namespace windows {

// Where the secondary windows open: the main window, set by it when it is created.
void setMainWindow(QWidget* mainWindow);
QWidget* mainWindow();
// Places a window at the main window's top + 75 and left + 3 (nothing without one).
void placeAtMainWindow(QWidget* window);

// Places the window at the main window's top + 75 and left + 3 and shows it modally.
// Returns the modal result; 0 when the window does not exist.
int showPlaced(const QString& global);
// Shows the window modally where it stands.
int showModal(const QString& global);

// Shows or hides a control of such a window, found by its object name ("Panel2").
void setControlVisible(const QString& global, const QString& control, bool visible);

} // namespace windows
