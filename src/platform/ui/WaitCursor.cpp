#include "platform/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

namespace {
int g_waits = 0; // the showWaitCursor(true) not yet taken back
}

void showWaitCursor(bool on)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (on) {
        if (g_waits++ == 0)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        if (g_waits == 0)
            return;
        if (--g_waits == 0)
            QGuiApplication::restoreOverrideCursor();
    }
    // The wait blocks the event loop: the window system gets the cursor now.
    QGuiApplication::sync();
}

} // namespace ui
