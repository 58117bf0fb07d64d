#pragma once
// The checks of a record window's Save written as a table: each row names the control whose
// text is tested (by its object name), what the text may not be, and the message. The rows
// run in their order; the first that fails refuses (RecordWindow::runChecks).

#include "shopwork/RecordWindow.h"

#include <vector>

namespace shopwork {

enum class Refuse {
    Empty,        // no text (for a list: nothing chosen)
    ShorterThan,  // fewer characters than length, blanks included
    EqualTo,      // exactly the text refused, letter case included
};

struct TextCheck {
    const char* control;
    Refuse when;
    int length;            // ShorterThan: the fewest characters taken
    const char* refused;   // EqualTo: the text refused
    const char* message;
};

// Whether a text fails the row's test.
bool fails(const TextCheck& check, const QString& text);

// The table's rows as checks on the window's controls; a control the window lacks fails
// loudly (a table that names a wrong control is a fault of the window, not of the record).
std::vector<Check> textChecks(QWidget* window, const std::vector<TextCheck>& table);

} // namespace shopwork
