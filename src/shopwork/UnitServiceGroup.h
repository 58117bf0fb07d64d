#pragma once
// The group picker of a service order ("SERVICE GROUP", global name FormServiceGroup): one
// click on a group attaches it to the open order (data/OpenOrder.h) and copies its template
// lines into the order, group and lines in one transaction (shopwork/GroupCopy.h).
//
// How the order window opens it (its group grid's "Add", while the order is being inserted or
// edited):
//
//     if (QWidget* p = FindWindow("FormServiceGroup"))
//         p->move(orderWindow->x() + 162, orderWindow->y() + 186);
//     shell::showModal("FormServiceGroup");
//
// Nothing is passed: the picker lists the order's groups itself when it is shown, and tells a
// group the order has by its code. After each click it has refreshed the order's group and
// line cursors (the new group current) and recomputed the totals; when it closes, the order
// window has nothing to redo.
