#pragma once
// A service group taken over by a service order (the group picker's click), without any
// window: the order's group row and a copy of each of the group's template lines, written
// together in one transaction.

#include <QtGlobal>

namespace db {
class Database;
}

namespace shopwork {

struct GroupCopyResult {
    bool attached = false;   // false: the order already has the group; nothing was written
    int partLines = 0;
    int laborLines = 0;
};

// In one write transaction:
//   - when the order already has a Service_Group row of that COD_GROUP, nothing more
//     (attached false); the test runs inside the transaction, so two stations cannot both
//     attach the group;
//   - otherwise a Service_Group row (order, group), then, for each template line of the group
//     (GroupAutoFill in the file's order), one line of the order: a part line
//     (Parts_By_Group) when its part number is not empty, else a labor line
//     (Labor_By_Group). The price goes over rounded to two decimals, the quantity as it is,
//     the supplier of a part line empty.
// An engine failure (the write lock held elsewhere, a full disk) throws db::DbError after the
// whole transaction has been rolled back: nothing of the group is in the file.
GroupCopyResult copyGroupToOrder(db::Database& database, qint64 order, qint64 group);

} // namespace shopwork
