#pragma once
// The service order that the order window holds open, as the windows it opens see it (the
// group picker, the part and labor line dialogs).
//
// The order is the current row of the data module's order cursor (DataModule1->Services,
// Table15), also while that row is still being inserted; its groups are the rows of Table16
// under it (GroupByService) and the lines of the current group those of Table19 (part lines)
// and Table18 (labor lines). These helpers read the cursors, never a window's controls, so
// they give the same answer whichever order window (wide or compact) is on screen.

#include <QtGlobal>
#include <optional>

namespace data {

// COD_SERVICE of the current order row; nothing when the cursor is closed, has no current
// row or the field is empty.
std::optional<qint64> openOrderNumber();

// COD_GROUP of the order's current group (the current row of Table16, the group selected in
// the order window's group grid); nothing when there is none.
std::optional<qint64> openOrderGroup();

// Moves the main window's customer, vehicle and order cursors (Table25, Table6, Table15) onto
// the order with that number, as the chain of masters shows it: its vehicle's owner among the
// customers, the vehicle among his, the order among the vehicle's. Each step is checked; false
// when one finds nothing (the order or its vehicle is gone, the owner is not in the list), and
// then the cursors stand where the failed step left them. Refused (false, nothing moved) while
// one of them is being inserted or edited. The order's number is found by one bound query.
bool placeOnOrder(qint64 number);

// Reads the order's groups and lines again (Table16, then the line cursors Table19 and
// Table18), after they were written by other means than those cursors. A line left in edit
// by a dialog closed with its close box is released unchanged first. The group cursor keeps
// its current group when groupCode is empty, or moves to groupCode when it is given and found.
void refreshOpenOrderLines(std::optional<qint64> groupCode = std::nullopt);

} // namespace data
