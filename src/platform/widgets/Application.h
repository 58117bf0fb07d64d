#pragma once
// The program's application object. An exception that leaves an event handler stops at the
// dispatch of that event: the error is shown in the standard error box and the program goes
// on with the next event. A silent abort (db::AbortException) ends the handler quietly.
//
// Handlers that can say more about their failure catch their own errors; this is the one
// place where whatever they leave is caught.

#include <QApplication>

namespace widgets {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The forced end of the program (the application's terminate request): the message loop ends
// (or is never entered) without the main window being closed, so its close handlers do not run.
void terminateProgram(int exitCode = 0);
bool terminated();
// The exit code of the forced end.
int terminationCode();
// Forgets a forced end (for tests that run the message loop again).
void resetTermination();

} // namespace widgets
