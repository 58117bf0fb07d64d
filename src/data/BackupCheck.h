#pragma once
// The daily backup check's look for today's Backup row.

class QDate;
namespace db {
class Dataset;
}

// Whether a row of the backup cursor (DataModule1->Table22), from its current row to its end,
// is dated today: the rows that the check's walk sees, found by one indexed query whatever the
// size of the table. The cursor is left on its last row, past the end, where the walk leaves
// it; a cursor already past the end sees no row.
bool BackupRowForToday(db::Dataset& backup, const QDate& today);
