/*
 * A screen size change goes through the test function when one is set, otherwise through XRandR
 * when the program runs on xcb, and fails everywhere else. changeX11 opens its own display
 * connection for each call and looks for the requested size among the sizes the screen offers. It
 * then switches to that size with the current rotation, keeping the refresh rate when the new size
 * lists it. The display-mode getters scale screenWidth and screenHeight by the primary screen's
 * device pixel ratio.
 */
#include "platform/os/Display.h"

#include "platform/os/Paths.h"

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QtMath>

#ifdef KV_HAVE_X11
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#endif

namespace os {

namespace {
// An empty function object means the real change is used.
DisplayChanger g_changer;

#ifdef KV_HAVE_X11
int changeX11(int width, int height)
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return DisplayChangeFailed;
    int result = DisplayChangeFailed;
    int eventBase = 0, errorBase = 0;
    if (XRRQueryExtension(dpy, &eventBase, &errorBase)) {
        const ::Window root = DefaultRootWindow(dpy);
        if (XRRScreenConfiguration* conf = XRRGetScreenInfo(dpy, root)) {
            int count = 0;
            XRRScreenSize* sizes = XRRConfigSizes(conf, &count);
            Rotation rotation = 0;
            const SizeID current = XRRConfigCurrentConfiguration(conf, &rotation);
            // Stays -1 unless an offered size matches both width and height exactly.
            int wanted = -1;
            for (int i = 0; i < count; ++i)
                if (sizes[i].width == width && sizes[i].height == height) {
                    wanted = i;
                    break;
                }
            // The first branch handles a size that is not offered; the second succeeds without a
            // change when the size is the current one.
            if (wanted < 0)
                result = DisplayChangeBadMode;
            else if (wanted == current)
                result = DisplayChangeSuccessful;
            else {
                // The refresh rate stays as it is when the new size offers it.
                const short rate = XRRConfigCurrentRate(conf);
                int rateCount = 0;
                const short* rates = XRRConfigRates(conf, wanted, &rateCount);
                bool keepRate = false;
                for (int i = 0; i < rateCount; ++i)
                    if (rates[i] == rate)
                        keepRate = true;
                const Status status = keepRate
                    ? XRRSetScreenConfigAndRate(dpy, conf, root, SizeID(wanted), rotation, rate, CurrentTime)
                    : XRRSetScreenConfig(dpy, conf, root, SizeID(wanted), rotation, CurrentTime);
                if (status == RRSetConfigSuccess)
                    result = DisplayChangeSuccessful;
            }
            XRRFreeScreenConfigInfo(conf);
        }
    }
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return result;
}
#endif
} // namespace

int setScreenResolution(int width, int height)
{
    // The test function is asked before the size check, so it also sees zero or negative sizes.
    if (g_changer)
        return g_changer(width, height);
    if (width <= 0 || height <= 0)
        return DisplayChangeBadMode;
#ifdef KV_HAVE_X11
    // Only a program that draws on an X11 display may change that display.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return changeX11(width, height);
#endif
    return DisplayChangeFailed;
}

namespace {
qreal pixelRatio()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    // With no primary screen the ratio is taken as 1.
    return s ? s->devicePixelRatio() : 1.0;
}
} // namespace

// A screenWidth of 1280 at a ratio of 1.5 gives qRound(1920.0) = 1920.
int displayModeWidth() { return qRound(screenWidth() * pixelRatio()); }
int displayModeHeight() { return qRound(screenHeight() * pixelRatio()); }

void setDisplayChanger(DisplayChanger changer) { g_changer = std::move(changer); }

} // namespace os
