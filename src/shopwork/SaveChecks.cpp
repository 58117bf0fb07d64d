/*
 * Turns a record window's edit and check tables into live bindings and Save checks. bindTextEdits
 * maps each edit row to a bindEdits spec, and enterMaximum looks a row up by edit name. textChecks
 * finds each check row's control once, when the checks are built. It then wraps fails in a closure
 * that is evaluated against the control's current text each time the check runs.
 */
#include "shopwork/SaveChecks.h"

#include "shopwork/RecordEdits.h"

#include <stdexcept>

namespace shopwork {

void bindTextEdits(RecordWindow* window, db::DataSource* source, const std::vector<EditEnter>& edits)
{
    std::vector<EditSpec> specs;
    specs.reserve(edits.size());
    for (const EditEnter& e : edits)
        specs.push_back({e.edit, e.enterMax});
    bindEdits(*window, source, specs);
}

int enterMaximum(const std::vector<EditEnter>& edits, const QString& edit)
{
    for (const EditEnter& e : edits)
        if (edit == QLatin1String(e.edit))
            return e.enterMax;
    // The first row with a matching name wins, so a duplicate name later in the table is never
    // reached.
    return 0;
}

bool fails(const TextCheck& check, const QString& text)
{
    switch (check.when) {
    case Refuse::Empty:
        return text.isEmpty();
    case Refuse::ShorterThan:
        return textLength(text) < check.length;
    case Refuse::EqualTo:
        return text == QString::fromUtf8(check.refused);
    }
    // Reached only for a Refuse value outside the three listed cases; such a row never fails.
    return false;
}

std::vector<Check> textChecks(QWidget* window, const std::vector<TextCheck>& table)
{
    std::vector<Check> out;
    out.reserve(table.size());
    for (const TextCheck& row : table) {
        auto* control = window->findChild<QWidget*>(QString::fromLatin1(row.control));
        if (!control)
            throw std::logic_error(std::string("no control ") + row.control);
        // The closure copies the row, and the copy holds the row's char pointers rather than their
        // text, so the strings they point to must outlive the check.
        out.push_back({control, [control, row] { return fails(row, text(control)); }, QString::fromUtf8(row.message), {}});
    }
    return out;
}

} // namespace shopwork
