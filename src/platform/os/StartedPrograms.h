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

// What came of a start request.
enum class StartOutcome { Started, Missing, Refused };

// Starts a program outside this one as the menu items do. First the first top-level window
// titled closeTitle whose process this program may ask to close (mayAskToClose) is asked to
// close ("" asks none). Then, when path is an absolute path of an existing executable file,
// that file is started without arguments and without waiting: the path is the program
// itself, whole, never split at blanks and never handed to a shell. A path that is empty,
// relative, missing or not executable starts nothing (Missing); a start the system refuses
// is Refused.
StartOutcome startTool(const QString& closeTitle, const QString& path);

// The absolute path of the first of the program names that PATH holds as an executable
// file; "" when none does.
QString findOnPath(const QStringList& names);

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
