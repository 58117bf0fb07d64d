#include "platform/os/WindowClose.h"

#include "platform/os/StartedPrograms.h"

#include <QByteArray>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSysInfo>
#include <vector>

#ifdef KV_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace os {

namespace {

#ifdef KV_HAVE_X11
// Only a program that runs on an X11 display looks at that display.
Display* openDisplay()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return XOpenDisplay(nullptr);
}

QString windowTitle(Display* dpy, ::Window w)
{
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, netName, 0, 4096, False, utf8, &type, &format, &count, &after, &data) == Success
        && data) {
        QString t = (type == utf8 && format == 8) ? QString::fromUtf8(reinterpret_cast<const char*>(data), int(count))
                                                  : QString();
        XFree(data);
        if (type == utf8)
            return t;
    }
    XTextProperty prop;
    if (XGetWMName(dpy, w, &prop) && prop.value) {
        QString t;
        char** list = nullptr;
        int n = 0;
        if (Xutf8TextPropertyToTextList(dpy, &prop, &list, &n) >= Success && list && n > 0)
            t = QString::fromUtf8(list[0]);
        if (list)
            XFreeStringList(list);
        XFree(prop.value);
        return t;
    }
    return QString();
}

bool hasProperty(Display* dpy, ::Window w, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool ok = XGetWindowProperty(dpy, w, property, 0, 1, False, AnyPropertyType, &type, &format, &count,
                                       &after, &data) == Success
        && type != 0;
    if (data)
        XFree(data);
    return ok;
}

// The application windows on the screen: the window manager's client list when there is
// one, else the children of the root window (and the client windows inside their frames).
std::vector<::Window> topLevelWindows(Display* dpy)
{
    std::vector<::Window> out;
    const ::Window root = DefaultRootWindow(dpy);
    const Atom clientList = XInternAtom(dpy, "_NET_CLIENT_LIST_STACKING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, root, clientList, 0, 65536, False, XA_WINDOW, &type, &format, &count, &after, &data)
            == Success
        && data && type == XA_WINDOW && format == 32 && count > 0) {
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        // Topmost first, as a search by title finds them.
        for (unsigned long i = count; i-- > 0;)
            out.push_back(::Window(ids[i]));
        XFree(data);
        return out;
    }
    if (data)
        XFree(data);

    const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    ::Window rootRet = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, root, &rootRet, &parent, &children, &n))
        return out;
    for (unsigned int i = n; i-- > 0;) {
        const ::Window w = children[i];
        XWindowAttributes attrs;
        if (!XGetWindowAttributes(dpy, w, &attrs) || attrs.override_redirect)
            continue;
        if (hasProperty(dpy, w, wmState) || !windowTitle(dpy, w).isEmpty()) {
            out.push_back(w);
            continue;
        }
        // A frame of a window manager without a client list: its client is inside.
        ::Window r2 = 0, p2 = 0;
        ::Window* inner = nullptr;
        unsigned int m = 0;
        if (XQueryTree(dpy, w, &r2, &p2, &inner, &m)) {
            for (unsigned int j = 0; j < m; ++j)
                if (hasProperty(dpy, inner[j], wmState))
                    out.push_back(inner[j]);
            if (inner)
                XFree(inner);
        }
    }
    if (children)
        XFree(children);
    return out;
}

::Window findByTitle(Display* dpy, const QString& title)
{
    for (::Window w : topLevelWindows(dpy))
        if (windowTitle(dpy, w) == title)
            return w;
    return 0;
}

// The process that owns a window of this computer (_NET_WM_PID, with WM_CLIENT_MACHINE
// naming this computer); 0 when the window does not say, or belongs to another computer.
qint64 owningProcess(Display* dpy, ::Window w)
{
    XTextProperty machine;
    if (!XGetWMClientMachine(dpy, w, &machine) || !machine.value)
        return 0;
    const QByteArray host(reinterpret_cast<const char*>(machine.value), int(machine.nitems));
    XFree(machine.value);
    if (QString::fromLocal8Bit(host) != QSysInfo::machineHostName())
        return 0;
    const Atom netPid = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    qint64 pid = 0;
    if (XGetWindowProperty(dpy, w, netPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = qint64(*reinterpret_cast<const unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// The first window of that title whose process this program may ask to close: one it
// started, or one of its own programs. Windows of other programs are never chosen.
::Window findOursByTitle(Display* dpy, const QString& title)
{
    for (::Window w : topLevelWindows(dpy))
        if (windowTitle(dpy, w) == title && mayAskToClose(owningProcess(dpy, w)))
            return w;
    return 0;
}

QByteArray windowRole(Display* dpy, ::Window w)
{
    const Atom role = XInternAtom(dpy, "WM_WINDOW_ROLE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QByteArray out;
    if (XGetWindowProperty(dpy, w, role, 0, 256, False, AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && data && format == 8)
        out = QByteArray(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    return out;
}

// The program file a process of this computer runs, resolved; "" when it cannot be read
// (another user's process) or the file is gone.
QString executableOf(qint64 pid)
{
    if (pid <= 0)
        return QString();
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    return exe.isEmpty() ? QString() : QFileInfo(exe).canonicalFilePath();
}

bool sendDelete(Display* dpy, ::Window w)
{
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    Atom* list = nullptr;
    int n = 0;
    bool supported = false;
    if (XGetWMProtocols(dpy, w, &list, &n)) {
        for (int i = 0; i < n; ++i)
            if (list[i] == deleteWindow)
                supported = true;
        XFree(list);
    }
    if (!supported)
        return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(deleteWindow);
    ev.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(dpy, w, False, NoEventMask, &ev) != 0;
    XSync(dpy, False);
    return sent;
}

// Looks for the top-level window of that title (of our own processes only, or of any) on a
// connection of its own and returns what fn (display, window or 0) makes of it; false
// without a title or a display.
template <class Fn>
bool withWindowTitled(const QString& title, bool oursOnly, Fn fn)
{
    if (title.isEmpty())
        return false;
    Display* dpy = openDisplay();
    if (!dpy)
        return false;
    const bool result = fn(dpy, oursOnly ? findOursByTitle(dpy, title) : findByTitle(dpy, title));
    XCloseDisplay(dpy);
    return result;
}
#endif

} // namespace

bool closeWindowByTitle(const QString& title)
{
#ifdef KV_HAVE_X11
    return withWindowTitled(title, true, [](Display* dpy, ::Window w) { return w && sendDelete(dpy, w); });
#else
    Q_UNUSED(title);
    return false;
#endif
}

int closeMainWindowOf(const QString& programFile)
{
#ifdef KV_HAVE_X11
    const QString file = QFileInfo(programFile).canonicalFilePath();
    if (file.isEmpty())
        return 0;
    Display* dpy = openDisplay();
    if (!dpy)
        return 0;
    int asked = 0;
    for (::Window w : topLevelWindows(dpy)) {
        if (windowRole(dpy, w) != kMainWindowRole)
            continue;
        if (executableOf(owningProcess(dpy, w)) == file && sendDelete(dpy, w))
            ++asked;
    }
    XCloseDisplay(dpy);
    return asked;
#else
    Q_UNUSED(programFile);
    return 0;
#endif
}

bool windowWithTitleExists(const QString& title)
{
#ifdef KV_HAVE_X11
    return withWindowTitled(title, false, [](Display*, ::Window w) { return w != 0; });
#else
    Q_UNUSED(title);
    return false;
#endif
}

} // namespace os
