// The daily backup check's look for today's row: from the backup cursor's current row to its
// end, as the walk it stands for.

#include "data/BackupCheck.h"
#include "data/ShopModule.h"

#include <QDate>

namespace {

using shopmodule::ShopModuleTest;

class BackupCheckTest : public ShopModuleTest {};

TEST_F(BackupCheckTest, LooksFromTheCurrentRowToTheEndAndLeavesTheCursorPastIt)
{
    const QDate today = QDate::currentDate();
    db::Dataset* backup = module->Table22;
    auto& c = module->ABSDatabase->connection();
    c.exec("DELETE FROM Backup");
    // In COD_TRANSACTION order: two days ago, today, yesterday, a row without a date.
    c.exec("INSERT INTO Backup (COD_TRANSACTION, DATE_TRANSACTION, STATUS_BACKUP) VALUES (1, ?, 'A')",
           {today.addDays(-2).toString(Qt::ISODate)});
    c.exec("INSERT INTO Backup (COD_TRANSACTION, DATE_TRANSACTION, STATUS_BACKUP) VALUES (2, ?, 'B')",
           {today.toString(Qt::ISODate)});
    c.exec("INSERT INTO Backup (COD_TRANSACTION, DATE_TRANSACTION, STATUS_BACKUP) VALUES (3, ?, 'C')",
           {today.addDays(-1).toString(Qt::ISODate)});
    c.exec("INSERT INTO Backup (COD_TRANSACTION, STATUS_BACKUP) VALUES (4, 'D')");
    module->ABSDatabase->bumpGeneration();

    struct Case {
        const char* standsOn; // the status of the current row; nullptr: past the end
        bool found;
    };
    const Case cases[] = {
        {"A", true},   // the first row, as at start-up: every row is seen
        {"B", true},   // today's row itself
        {"C", false},  // after today's row
        {"D", false},  // the last row, without a date
        {nullptr, false},
    };
    for (const Case& k : cases) {
        if (k.standsOn) {
            ASSERT_TRUE(backup->locate("STATUS_BACKUP", QString(k.standsOn))) << k.standsOn;
        } else {
            backup->last();
            ASSERT_TRUE(backup->eof());
        }
        EXPECT_EQ(BackupRowForToday(*backup, today), k.found) << (k.standsOn ? k.standsOn : "past the end");
        EXPECT_TRUE(backup->eof()) << "the cursor stands past the end, as after the walk";
        EXPECT_EQ(backup->fieldByName("STATUS_BACKUP")->asString(), "D");
    }

    c.exec("DELETE FROM Backup");
    module->ABSDatabase->bumpGeneration();
    backup->refresh();
    EXPECT_FALSE(BackupRowForToday(*backup, today)) << "an empty table";
    EXPECT_TRUE(backup->eof());
}

} // namespace
