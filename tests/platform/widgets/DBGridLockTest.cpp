// A grid whose rows cannot be read, because another copy of the program holds the whole file
// past the busy time-out: the grid shows what it has, the error is shown once, nothing is
// thrown out of the grid, and the rows come back at the next refresh once the file is free.

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/TestTables.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBGrid.h"
#include "support/PeerProcess.h"
#include "support/Posted.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QTimer>
#include <QWheelEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace db;

namespace {

// The waits for the file that the database tells of (each one it has waited a moment in).
struct WaitsTold {
    explicit WaitsTold(Database& db) : database(db)
    {
        database.onWaitingChanged = [this](bool waiting) { count += waiting ? 1 : 0; };
    }
    ~WaitsTold() { database.onWaitingChanged = nullptr; }
    Database& database;
    int count = 0;
};

TEST(DBGridLockTest, RowsThatCannotBeReadShowEmptyAndComeBackAtTheNextRefresh)
{
    ui::script()->clear();
    testsupport::TempDir dir;
    const QString file = dir.file("shop.db");
    testtables::makeFile(file);
    Database database;
    database.setFileName(file);
    database.setBusyTimeout(300);
    database.open();
    Dataset people;
    people.setObjectName("people");
    people.setDatabase(&database);
    people.setTableDef(&testtables::person());
    people.setIndexName("BYNAME");
    people.open();
    database.connection().exec("BEGIN");
    for (int i = 0; i < 400; ++i)
        database.connection().exec("INSERT INTO Person (NAME) VALUES (?)", {QStringLiteral("N%1").arg(i, 3, 10, QChar('0'))});
    database.connection().exec("COMMIT");
    people.refresh();
    people.first();

    DataSource source;
    source.setDataSet(&people);
    DBGrid grid;
    grid.resize(400, 300);
    grid.setDataSource(&source);
    grid.show();
    const int held = grid.rowCount();
    ASSERT_LT(held, 400) << "the rows around the current one";
    int nameColumn = -1;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.columnTitle(c) == "NAME")
            nameColumn = c;
    ASSERT_GE(nameColumn, 0);
    auto shown = [&](int row) { return grid.model()->data(grid.model()->index(row, nameColumn)).toString(); };
    ASSERT_TRUE(testsupport::handlePosted());
    EXPECT_EQ(shown(0), "N000");

    testsupport::PeerProcess peer("dbpeer", file);
    ASSERT_EQ(peer.send("exclusive"), "ok");

    // Rows further down the table, never read yet: the wheel asks for them and they cannot be
    // read.
    auto wheelDown = [&] {
        QWheelEvent wheel(QPointF(10, 10), grid.viewport()->mapToGlobal(QPointF(10, 10)), {}, {0, -120 * 20},
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &wheel);
    };
    EXPECT_NO_THROW(wheelDown());
    EXPECT_NO_THROW(grid.grab());
    EXPECT_EQ(grid.rowCount(), held) << "no rows came";
    EXPECT_EQ(shown(0), "N000") << "what was shown before stays";
    // Further wheels and paints do not wait for the file again. With a long busy time-out a
    // wait would last a moment at least, and the database tells of every such wait.
    database.setBusyTimeout(60000);
    {
        WaitsTold waits(database);
        for (int i = 0; i < 3; ++i) {
            wheelDown();
            grid.grab();
        }
        EXPECT_EQ(waits.count, 0) << "a wheel or a paint waited for the file";
    }
    database.setBusyTimeout(300);
    ASSERT_TRUE(testsupport::handlePosted());
    ASSERT_EQ(ui::script()->requests().size(), 1) << "the error is shown once, after the paint";
    const ui::Request& r = ui::script()->requests().first();
    EXPECT_EQ(r.icon, ui::Icon::Error);
    EXPECT_EQ(r.text, DbError(code::TableLocked, "Table is locked by another user").message());

    // The file is free again: after the next refresh the rows further down come.
    ASSERT_EQ(peer.send("release"), "ok");
    people.refresh();
    for (int i = 0; i < 4; ++i)
        wheelDown();
    grid.grab();
    ASSERT_GT(grid.rowCount(), held);
    EXPECT_EQ(shown(grid.rowCount() - 1), QStringLiteral("N%1").arg(grid.rowCount() - 1, 3, 10, QChar('0')));
    EXPECT_EQ(ui::script()->requests().size(), 1);
    ui::script()->clear();
}

TEST(DBGridLockTest, RowsThatCouldNotBeReadComeBackByThemselvesOnceTheFileIsFree)
{
    ui::script()->clear();
    testsupport::TempDir dir;
    const QString file = dir.file("shop.db");
    testtables::makeFile(file);
    Database database;
    database.setFileName(file);
    database.setBusyTimeout(300);
    database.open();
    Dataset people;
    people.setDatabase(&database);
    people.setTableDef(&testtables::person());
    people.setIndexName("BYNAME");
    people.open();
    for (int i = 0; i < 30; ++i)
        database.connection().exec("INSERT INTO Person (NAME) VALUES (?)", {QStringLiteral("N%1").arg(i, 3, 10, QChar('0'))});
    people.refresh();

    testsupport::PeerProcess peer("dbpeer", file);
    ASSERT_EQ(peer.send("exclusive"), "ok");
    // A grid shown while another copy holds the file (a view switched to meanwhile).
    DataSource source;
    source.setDataSet(&people);
    DBGrid grid;
    grid.resize(400, 300);
    EXPECT_NO_THROW({
        grid.setDataSource(&source);
        grid.show();
        grid.grab();
    });
    ASSERT_TRUE(testsupport::handlePosted());
    ASSERT_EQ(ui::script()->requests().size(), 1) << "the error is shown once";

    // Still locked: the retries neither wait for the file nor show the error again. With a
    // long busy time-out a retry that waited would last a moment at least, and the database
    // tells of every such wait. The retries come from the grid's own timer.
    const QList<QTimer*> timers = grid.findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(timers.size(), 1) << "the grid's timer of retries";
    database.setBusyTimeout(60000);
    {
        WaitsTold waits(database);
        int retries = 0;
        const QMetaObject::Connection counting =
            QObject::connect(timers.first(), &QTimer::timeout, &grid, [&] { ++retries; });
        const bool retried = QTest::qWaitFor([&] { return retries >= 2; }, 120000);
        QObject::disconnect(counting);
        ASSERT_TRUE(retried) << "the grid never tried again";
        ASSERT_TRUE(testsupport::handlePosted());
        EXPECT_EQ(waits.count, 0) << "a retry waited for the file";
    }
    database.setBusyTimeout(300);
    EXPECT_EQ(ui::script()->requests().size(), 1);

    // Freed: without any click or refresh the rows come.
    ASSERT_EQ(peer.send("release"), "ok");
    int nameColumn = -1;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.columnTitle(c) == "NAME")
            nameColumn = c;
    ASSERT_GE(nameColumn, 0);
    auto first = [&] {
        return grid.rowCount() > 0 ? grid.model()->data(grid.model()->index(0, nameColumn)).toString() : QString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return first() == "N000"; }, 120000)) << first().toStdString();
    EXPECT_EQ(ui::script()->requests().size(), 1);
    ui::script()->clear();
}

} // namespace
