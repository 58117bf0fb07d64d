#pragma once
// The totals of the open service order, shown in the order window's total panels.

#include "platform/db/Money.h"

// Recomputes the open order's parts, labor, tax, discount and total due from its lines in the
// database and the percentages and discount that the order window shows, and writes them
// into the window's panels Panel1 to Panel5 ("%n" texts).
//
// The window served is the order window on screen (below), whatever the screen's width;
// with none on screen nothing is read or written, nor while its number edit is empty.
// The lines are read through the data module's own two cursors (Table27, Table28), filtered
// to the order; the windows' line datasets are never moved.
void RecalcServiceTotals();

// The order window on screen ("FormServices" or "FormServicesWideScreen"): the window sets
// itself when it is shown and clears itself when it closes. The totals above and the data
// module's edit lock serve that window only.
void SetOrderWindowOnScreen(const QString& global);
void ClearOrderWindowOnScreen(const QString& global);
QString OrderWindowOnScreen();

// The wide order window's client area at design: the least room that shows all its controls.
inline constexpr int kWideOrderWindowWidth = 1260;
inline constexpr int kWideOrderWindowHeight = 700;
// The order window that serves this screen: "FormServicesWideScreen" where the screen's work
// area holds the wide window, "FormServices" (the compact one) where it cannot. Every opener
// of an order (the new-order panel, Search by Number, the services grid's double click)
// shows this one.
QString OrderWindowForScreen();
// Switches the order window on screen as the data module's lock does on an insert or edit
// (editing) and after a post or cancel (for the window's first state when it is shown).
void SwitchOrderWindowLock(bool editing);

// The amounts of one order as the routine computes them.
struct ServiceTotals {
    db::Currency parts;   // P
    db::Currency labor;   // L
    db::Currency tax;     // X
    db::Currency total;   // T
};

// The arithmetic of the routine: P and L are the line sums; the percentage and discount texts
// convert to 0 when they are not numbers (empty, "abc"). T and X are each rounded once, at
// the end: T = L + P + (P × Tp / 100 + L × Tl / 100) − D, X = P × Tp / 100 + L × Tl / 100.
ServiceTotals ComputeServiceTotals(db::Currency parts, db::Currency labor, const QString& taxPartsText,
                                   const QString& taxLaborText, const QString& discountText);
