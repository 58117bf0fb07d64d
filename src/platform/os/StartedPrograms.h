#pragma once
// The programs this program started, and the program files that are its own: the only
// processes whose windows it may ask to close.

#include <QString>
#include <QStringList>

namespace os {

// Starts a program file without waiting for it (the system's simple program start) and
// remembers the process as one this program started. Returns its process id, 0 when it did
// not start.
qint64 startProgram(const QString& file, const QStringList& arguments = {});

// Remembers a process that this program started by other means (it must still run).
void rememberStartedProcess(qint64 pid);

// Whether the process is one this program started, or a child of one. A process id that the
// system gave again to another process after ours ended does not count (start times differ).
bool isStartedProcess(qint64 pid);

// The program's own program files (the main program and its updater). A process that runs
// one of them is the program's own, whoever started it.
void setOwnProgramFiles(const QStringList& files);
bool runsOwnProgram(qint64 pid);

// Whether the program may ask the process's windows to close: it started it, or it runs one
// of the program's own files.
bool mayAskToClose(qint64 pid);

// Forgets the started processes and the own program files (tests).
void resetStartedPrograms();

} // namespace os
