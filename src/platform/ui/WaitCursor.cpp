#include "platform/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#ifdef KV_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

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
    // The wait blocks the event loop (it may be told from inside the engine's own wait): the
    // cursor's request is sent to the display now, without running any event.
#ifdef KV_HAVE_XCB
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (xcb_connection_t* connection = x11->connection())
            xcb_flush(connection);
#endif
}

} // namespace ui
