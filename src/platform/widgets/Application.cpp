#include "platform/widgets/Application.h"

#include "platform/db/DbError.h"
#include "platform/widgets/DataLink.h"

#include <QDebug>

namespace widgets {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::AbortException&) {
    } catch (const std::exception& e) {
        // While the box is up its own events keep coming; a handler that fails again in the
        // meantime (a paint, a timer) is not shown over it box after box.
        static bool showing = false;
        if (showing) {
            qWarning("%s", e.what());
        } else {
            showing = true;
            try {
                showError(e);
            } catch (...) {
            }
            showing = false;
        }
    }
    return false;
}

namespace {
bool g_terminated = false;
int g_exitCode = 0;
} // namespace

void terminateProgram(int exitCode)
{
    g_terminated = true;
    g_exitCode = exitCode;
    // Ends every running event loop; before the loop starts, the flag keeps it from starting.
    QCoreApplication::exit(exitCode);
}

bool terminated() { return g_terminated; }
int terminationCode() { return g_exitCode; }

void resetTermination()
{
    g_terminated = false;
    g_exitCode = 0;
}

} // namespace widgets
