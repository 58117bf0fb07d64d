/*
 * Thin wrappers over the window registry. Each looks a window up by its global's name and does
 * nothing when it is absent. Otherwise it shows the window modally (placed first, for showPlaced)
 * or toggles one of its controls.
 */
#include "shell/OtherWindows.h"

#include "data/WindowRegistry.h"
#include "platform/ui/Dialogs.h"
#include "settings/LiveSettings.h"

#include <QWidget>

namespace shell {

int showPlaced(const QString& global)
{
    QWidget* w = FindWindow(global);
    if (!w)
        return 0;
    settings::placeAtMainWindow(w);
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

} // namespace shell
