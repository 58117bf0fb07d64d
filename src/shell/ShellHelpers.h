#pragma once
// Small helpers of the main window and its search bars.

#include "platform/widgets/WindowHelpers.h"

class QWidget;

namespace shell {

// The grey background of the search bars.
void paintBarBackground(QWidget* bar);

} // namespace shell
