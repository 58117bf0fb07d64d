#pragma once
// The four programs outside this one that the main window's menu starts: the updater, the
// database integrity tool, a calculator and the mechanical-design program. Each is started
// from the absolute path that KestrovaneTools.ini names for it, after the window of an
// earlier copy that this program started is asked to close.
//
//   [Programs]
//   Updater=/opt/kestrovane/Brellum            default: "Brellum" beside the running program
//   IntegrityCheckup=/opt/tools/integrity      no default
//   Calculator=/usr/bin/gnome-calculator       default: the first desktop calculator on PATH
//   MechanicalDesign=/opt/orvanta/auto         no default
//
// A program without a path, or whose file is missing, is passed over without a message.

#include "platform/os/StartedPrograms.h"

#include <QString>
#include <QStringList>

namespace shell {

enum class Tool { Updater, IntegrityCheckup, Calculator, MechanicalDesign };

// The INI section of the programs' paths and each program's key.
extern const char* const kToolsSection;
QString toolKey(Tool tool);
// The title of the program's window, closed before each start.
QString toolWindowTitle(Tool tool);
// The calculators looked for on PATH, in this order, when no path is configured.
const QStringList& desktopCalculators();
// The configured path of the program, or its default.
QString toolPath(Tool tool);
// Closes the earlier copy's window and starts the program.
os::StartOutcome startTool(Tool tool);

} // namespace shell
