// Another computer holds the whole database file past the busy time-out while the main
// window's grids read their rows: the program stays up, shows the error and works again once
// the file is free.

#include "MainWindowFixture.h"
#include "support/PeerProcess.h"
#include "support/Posted.h"

namespace {

class MainWindowLockTest : public shelltest::MainWindowFixture {};

TEST_F(MainWindowLockTest, ViewSwitchWhileAnotherCopyHoldsTheFile)
{
    addCompany("SHOP");
    const qint64 baker = addCustomer("BAKER ANN");
    addVehicle(baker, "VIN-B1", "BBB-111");
    addService(45, baker, "BAKER ANN", "VIN-B1", "BBB-111", "NEW");
    addService(46, baker, "BAKER ANN", "VIN-B1", "BBB-111", "NEW");
    addBackupRow(QDate::currentDate(), "BACKUP DONE!");
    start();
    DataModule1->ABSDatabase->setBusyTimeout(300);
    QTest::mouseClick(FormMain->SpeedButton2, Qt::LeftButton);
    ASSERT_EQ(FormMain->Panel2->text(), TFormMain::kCustomersTitle);
    ui::script()->clear();

    testsupport::PeerProcess peer("kvpeer", database);
    ASSERT_EQ(peer.send("exclusive"), "ok");
    // Typed work in an open window must outlive the failure.
    QLineEdit typed;
    typed.setText("typed work");
    typed.show();

    QTest::mouseClick(FormMain->SpeedButton1, Qt::LeftButton);
    FormMain->grab();
    ASSERT_TRUE(testsupport::handlePosted());
    EXPECT_TRUE(FormMain->isVisible());
    EXPECT_EQ(typed.text(), "typed work");
    const QString locked = db::DbError(db::code::TableLocked, "Table is locked by another user").message();
    ASSERT_FALSE(ui::script()->requests().isEmpty()) << "the error is shown";
    for (const ui::Request& r : ui::script()->requests()) {
        EXPECT_EQ(r.kind, ui::Kind::MessageDlg);
        EXPECT_EQ(r.icon, ui::Icon::Error);
        EXPECT_EQ(r.text, locked);
    }

    // The file is free again: the same view reads its rows.
    ASSERT_EQ(peer.send("release"), "ok");
    ui::script()->clear();
    QTest::mouseClick(FormMain->SpeedButton1, Qt::LeftButton);
    FormMain->grab();
    ASSERT_TRUE(testsupport::handlePosted());
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    EXPECT_EQ(FormMain->Panel2->text(), TFormMain::kStartedTitle);
    QStringList orders;
    DBGrid* services = FormMain->DBGrid3;
    for (int c = 0; c < services->columnCount(); ++c)
        if (services->columnTitle(c) == "SERVICE")
            for (int r = 0; r < services->rowCount(); ++r)
                orders << services->model()->data(services->model()->index(r, c)).toString();
    EXPECT_EQ(orders, (QStringList{"000045", "000046"}));
}

} // namespace
