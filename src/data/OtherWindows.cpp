/*
 * Keeps a guarded pointer to the main window and opens or adjusts windows found by name through
 * FindWindow and FindControl; a name that finds nothing makes the call do nothing.
 */
#include "data/OtherWindows.h"

#include "data/WindowRegistry.h"
#include "platform/ui/Dialogs.h"

#include <QPointer>
#include <QWidget>

namespace windows {

namespace {
// The guarded pointer reads null once the main window is destroyed, so placing then does nothing.
QPointer<QWidget> g_mainWindow;
} // namespace

void setMainWindow(QWidget* mainWindow) { g_mainWindow = mainWindow; }
QWidget* mainWindow() { return g_mainWindow; }

void placeAtMainWindow(QWidget* window)
{
    if (!window || !g_mainWindow)
        return;
    window->move(g_mainWindow->x() + 3, g_mainWindow->y() + 75);
}

int showPlaced(const QString& global)
{
    QWidget* w = FindWindow(global);
    if (!w)
        return 0;
    placeAtMainWindow(w);
    return ui::showModal(w);
}

int showModal(const QString& global)
{
    QWidget* w = FindWindow(global);
    if (!w)
        return 0;
    return ui::showModal(w);
}

void setControlVisible(const QString& global, const QString& control, bool visible)
{
    if (QWidget* c = FindControl(global, control))
        c->setVisible(visible);
}

} // namespace windows
