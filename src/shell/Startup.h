#pragma once
// The program block: the splash window, the application title, every window and the data
// module created once in a fixed order, the message loop, and the end.

#include "platform/widgets/Application.h"

#include <vector>

class QApplication;
class TSplashForm;

namespace shell {

// One row of the start-up table.
struct StartupStep {
    const char* global;   // the global instance that the row creates
    bool (*create)();     // creates it; false when it failed and the user has been told
    int progress;         // the splash progress bar after the row; -1 leaves it
};

// The rows, in the order of creation.
const std::vector<StartupStep>& startupSteps();

// Creates the windows and the data module row by row, advancing the splash's progress bar
// (splash may be null). Returns false, having created no further row, when a row failed:
// the program then ends without showing the main window.
bool createWindows(TSplashForm* splash);
// Frees what createWindows made, the last first. No close handler runs.
void destroyWindows();

// The whole start-up, the message loop and the end; returns the process's exit code.
int programBlock(QApplication& app);

// The forced end of the program (see platform/widgets/Application.h).
using widgets::resetTermination;
using widgets::terminated;
using widgets::terminateProgram;

} // namespace shell
