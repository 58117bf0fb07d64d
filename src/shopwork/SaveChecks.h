#pragma once
// A record window's edits and the checks of its Save, written as tables.
//
// The edits: each row names a text edit (by its object name, "Edit" and its field's name)
// and its Enter maximum. The checks: each row names the control whose text is tested, what
// the text may not be, and the message; the rows run in their order and the first that
// fails refuses (RecordWindow::runChecks).

#include "shopwork/RecordWindow.h"

#include <vector>

namespace db {
class DataSource;
}

namespace shopwork {

struct EditEnter {
    const char* edit;   // "EditCUST_NAME" shows the field CUST_NAME
    int enterMax;       // the length passed to EnterAsTab
};

// Binds each edit of the table to its field of the source, typing capitals, with its Enter
// maximum (as bindEdits does; every maximum of the table is above 0).
void bindTextEdits(RecordWindow* window, db::DataSource* source, const std::vector<EditEnter>& edits);
// The Enter maximum of an edit of the table; 0 for another control.
int enterMaximum(const std::vector<EditEnter>& edits, const QString& edit);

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
