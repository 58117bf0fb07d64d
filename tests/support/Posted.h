#pragma once
// Waits for what a handler left for after its event (a box shown once the paint is over, a
// queued read): the event loop runs until a marker posted now has been handled, and events
// are handled in the order they were posted. Header only.

#include <QCoreApplication>
#include <QTest>

namespace testsupport {

// False only when the marker was not handled within the safety net.
inline bool handlePosted(int safetyNetMs = 120000)
{
    bool reached = false;
    QMetaObject::invokeMethod(qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&reached] { return reached; }, safetyNetMs);
}

} // namespace testsupport
