#pragma once
// What the part line and labor line dialogs of a service order share.
//
// How the order window opens a line dialog (its parts or labor "Add" and "Edit" buttons and the
// double click on a line grid), once its own conditions hold (the order is being inserted or
// edited; a group with a name is selected; for a change, the selected line has a part number,
// or a labor description):
//
//     // the chosen line is the current row of DataModule1->Table19 (parts) or Table18 (labor)
//     PassToWindow("FormPartServiceAdd", QVariant::fromValue(shopwork::LineDialogMode::Change));
//     if (QWidget* d = FindWindow("FormPartServiceAdd"))
//         d->move(213, 350);          // the wide window; the compact one: its own left + 5, top + 445
//     shell::showModal("FormPartServiceAdd");
//
// The labor dialog is "FormLaborServiceAdd", placed at left 213, top 178 by the wide window.
// The mode passed is the dialog's state for that showing; its main button's caption shows it.
// Add clears the dialog's edits; Change fills them from the current line of the line cursor
// (amounts with two decimals, no grouping). The dialog then works on the open order of
// data/OpenOrder.h (its number and current group) and the line cursors alone: it writes the
// line, refreshes the line cursor (so the order window's grid shows it) and recomputes the
// order's totals; it reads nothing from the order window's controls.

#include <QMetaType>

namespace shopwork {

enum class LineDialogMode {
    Add,    // a new line of the order's current group; the dialog stays open for the next one
    Change, // the current line of the line cursor; the dialog closes after the change
};

} // namespace shopwork

Q_DECLARE_METATYPE(shopwork::LineDialogMode)
