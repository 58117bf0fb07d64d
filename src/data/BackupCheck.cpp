/*
 * Answers the check with one locate from the cursor's current row, then moves the cursor to its
 * last row.
 */
#include "data/BackupCheck.h"

#include "platform/db/Dataset.h"

#include <QDate>

bool BackupRowForToday(db::Dataset& backup, const QDate& today)
{
    if (backup.eof())
        return false;
    const bool found = backup.locate(QStringLiteral("DATE_TRANSACTION"), today, db::FromCurrent);
    backup.last();
    return found;
}
