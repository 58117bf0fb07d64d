#pragma once
// The edits of a record window, bound in one go: each edit shows the field that its name
// carries after "Edit" ("EditSUPPLIER_NAME" shows SUPPLIER_NAME) on the window's data source,
// turns typed letters into capitals, and hands Enter to the window's Enter handling with its
// own Enter maximum (the length at which Enter stops, not the field's width). Amount edits
// take only the keys of an amount (digits, one point, Backspace, Enter).

#include <QString>
#include <vector>

class DBEdit;

namespace db {
class DataSource;
}

namespace shopwork {

class RecordWindow;

struct EditSpec {
    const char* edit;        // the edit's object name
    int enterMax = 0;        // 0: a display, no key handling
    bool amount = false;
};

// Binds the window's edits as above; an edit the window lacks fails loudly (a wrong name in
// a window's table is the window's fault, not the user's).
void bindEdits(RecordWindow& window, db::DataSource* source, const std::vector<EditSpec>& edits);

// Save of a window with amount edits: each amount's text must be a plain amount (digits and
// one point, as the amount keys allow), also when it was pasted. The first that is not
// ("1,000", letters) shows the field's conversion message, takes the focus and ends Save in
// a silent abort: the record stays open and nothing is stored.
void takeAmounts(const std::vector<DBEdit*>& amounts);

// Whether a text is a plain amount (digits and one point, as the amount keys allow; empty is
// none). When it is not, the field's conversion message is shown and false returned.
bool amountOrSay(const QString& text);

} // namespace shopwork
