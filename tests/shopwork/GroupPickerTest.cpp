// The group picker and its copy: a group attaches once per order (told by its code), its
// template lines come over with it in one transaction, and a failure leaves nothing.

#include "shopwork/OrderDialogsFixture.h"

#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "shopwork/GroupCopy.h"
#include "shopwork/UnitGroup.h"
#include "shopwork/UnitServiceGroup.h"
#include "support/PeerProcess.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace shopworktest;

namespace {

const char* const kAlready = "Group already exist in your service!                    ";

class GroupPicker : public OrderDialogsFixture {
protected:
    void SetUp() override
    {
        OrderDialogsFixture::SetUp();
        if (HasFatalFailure())
            return;
        picker = keep(shopwork::createFormServiceGroup());
    }

    qint64 group(const QString& name)
    {
        sql("INSERT INTO \"Group\" (GROUP_NAME) VALUES (?)", {name});
        module->Table20->refresh();
        return value("SELECT max(COD_GROUP) FROM \"Group\"").toLongLong();
    }
    void templateLine(qint64 group, const QVariant& number, int qty, const QString& description, double price)
    {
        sql("INSERT INTO GroupAutoFill (COD_GROUP, COD_NUMBER, QTY, DESCRIPTION, PRICE) VALUES (?, ?, ?, ?, ?)",
            {group, number, qty, description, price});
    }
    // A click on the group's row of the picker's list.
    void click(qint64 code)
    {
        ASSERT_TRUE(module->Table20->locate("COD_GROUP", code));
        picker->groupClicked();
    }
    QString memo() const { return picker->Memo1->toPlainText(); }
    int attached(qint64 order, qint64 group)
    {
        return count("Service_Group", QString("COD_SERVICE = %1 AND COD_GROUP = %2").arg(order).arg(group));
    }

    TFormServiceGroup* picker = nullptr;
};

} // namespace

TEST_F(GroupPicker, ListsTheOrdersGroupsAndRefusesOneItHas)
{
    ASSERT_TRUE(showActive(picker));
    EXPECT_EQ(memo(), "BRAKES");
    EXPECT_EQ(picker->windowTitle(), "SERVICE GROUP");
    EXPECT_FALSE(picker->Memo1->isEnabled());
    click(1);
    EXPECT_EQ(texts(), QStringList{kAlready});
    EXPECT_EQ(ui::script()->last()->caption, "Service Group");
    EXPECT_EQ(ui::script()->last()->icon, ui::Icon::Information);
    EXPECT_EQ(attached(10, 1), 1);
    EXPECT_EQ(count("Parts_By_Group", "COD_SERVICE = 10"), 1);
    EXPECT_EQ(memo(), "BRAKES");
}

// A click attaches the group and copies its template lines, those of the group only, with the
// price rounded to two decimals; the new group becomes the order's current one, its lines in
// the line cursors.
TEST_F(GroupPicker, CopiesTheGroupsTemplateLines)
{
    const qint64 tune = group("TUNE UP");
    templateLine(tune, "SP-1", 4, "SPARK PLUG", 3.125);
    templateLine(2, "P-OTHER", 1, "OTHER GROUP", 1); // another group's line, between the group's own
    templateLine(tune, QVariant(), 2, "TUNING", 45.004);
    templateLine(tune, "FLT", 1, "FILTER", 9.995);
    ASSERT_TRUE(showActive(picker));
    click(tune);
    EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
    EXPECT_EQ(attached(10, tune), 1);
    EXPECT_EQ(value(QString("SELECT group_concat(COD_PART || ':' || QTY_PART || ':' || SELL_PRICE || ':' || "
                            "DESCRIPTION_PART || ':' || ifnull(SUPPLIER_NAME, 'null'), ',') FROM "
                            "(SELECT * FROM Parts_By_Group WHERE COD_SERVICE = 10 AND COD_GROUP = %1 "
                            "ORDER BY COD_TRANSACTION)").arg(tune)),
              "SP-1:4.0:3.13:SPARK PLUG:null,FLT:1.0:10.0:FILTER:null");
    EXPECT_EQ(value(QString("SELECT group_concat(LABOR_DESCRIPTION || ':' || QTY_HOURS || ':' || HOUR_PRICE) "
                            "FROM Labor_By_Group WHERE COD_SERVICE = 10 AND COD_GROUP = %1").arg(tune)),
              "TUNING:2.0:45.0");
    EXPECT_EQ(count("Parts_By_Group", "COD_PART = 'P-OTHER'"), 0);
    EXPECT_EQ(memo(), "BRAKES\nTUNE UP");
    EXPECT_EQ(module->Table16->fieldByName("COD_GROUP")->asInteger(), tune);
    EXPECT_EQ(module->Table19->recordCount(), 2);
    EXPECT_EQ(module->Table18->recordCount(), 1);
    // A second click is refused.
    click(tune);
    EXPECT_EQ(texts(), QStringList{kAlready});
    EXPECT_EQ(count("Parts_By_Group", QString("COD_GROUP = %1").arg(tune)), 2);
}

// The order's groups are told by their codes: long names that agree in their first twenty
// characters, and equal names, are different groups; a group without lines adds its row only.
TEST_F(GroupPicker, GroupsAreToldByCode)
{
    struct Case {
        const char* name;
        bool withLine;
    };
    const Case cases[] = {
        {"FRONT SUSPENSION OVERHAUL LEFT", true},
        {"FRONT SUSPENSION OVERHAUL RIGHT", true},
        {"BRAKES", false},   // a second group of the same name as the order's BRAKES
    };
    ASSERT_TRUE(showActive(picker));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::script()->clear();
        const qint64 g = group(c.name);
        if (c.withLine)
            templateLine(g, "X", 1, c.name, 1);
        click(g);
        EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
        EXPECT_EQ(attached(10, g), 1);
        EXPECT_EQ(count("Parts_By_Group", QString("COD_SERVICE = 10 AND COD_GROUP = %1").arg(g)), c.withLine ? 1 : 0);
        EXPECT_TRUE(memo().endsWith(QString::fromLatin1(c.name)));
    }
    EXPECT_EQ(count("Service_Group", "COD_SERVICE = 10"), 4);
}

// A failure while the lines are written undoes the group and the lines written before it.
TEST_F(GroupPicker, AFailureMidwayWritesNothing)
{
    sql("CREATE TRIGGER no_labor BEFORE INSERT ON Labor_By_Group BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    ASSERT_TRUE(showActive(picker));
    const int parts = count("Parts_By_Group");
    templateLine(2, QVariant(), 1, "DRAIN", 10); // OIL: its part line, then this labor line
    click(2);
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts().first().contains("disk full")) << texts().first().toStdString();
    EXPECT_EQ(attached(10, 2), 0);
    EXPECT_EQ(count("Parts_By_Group"), parts);
    EXPECT_EQ(memo(), "BRAKES");
}

// The write lock held by another copy: the question comes after the rollback; No leaves
// nothing, Yes copies the group once.
TEST_F(GroupPicker, WriteLockHeldElsewhere)
{
    ASSERT_TRUE(showActive(picker));
    testsupport::PeerProcess peer("kvpeer", file);
    ASSERT_EQ(peer.send("begin"), "ok");
    bool lockHeld = false;
    {
        Answering no([&](const ui::Request&) {
            lockHeld = module->ABSDatabase->inTransaction();
            return int(ui::No);
        });
        click(2);
        ASSERT_EQ(no.asked.size(), 1);
        EXPECT_EQ(no.asked.first().text, "The table is locked. Do you want to try to post this record again?");
    }
    EXPECT_FALSE(lockHeld);
    EXPECT_EQ(attached(10, 2), 0);
    {
        Answering yes([&](const ui::Request&) {
            EXPECT_EQ(peer.send("commit"), "ok");
            return int(ui::Yes);
        });
        click(2);
        EXPECT_EQ(yes.asked.size(), 1);
    }
    EXPECT_EQ(attached(10, 2), 1);
    EXPECT_EQ(count("Parts_By_Group", "COD_SERVICE = 10 AND COD_GROUP = 2"), 1);
}

TEST_F(GroupPicker, CopyAloneAsATable)
{
    // The copy without a window: the order's number and the group's code are all it needs.
    struct Case {
        qint64 order, group;
        bool attached;
        int parts, labor;
    };
    const Case cases[] = {
        {12, 1, false, 0, 0},  // order 12 has BRAKES
        {12, 2, true, 1, 0},   // OIL: one part line
        {13, 1, true, 1, 1},   // BRAKES: a part line and a labor line
        {13, 1, false, 0, 0},  // again
    };
    for (const Case& c : cases) {
        const auto r = shopwork::copyGroupToOrder(*module->ABSDatabase, c.order, c.group);
        EXPECT_EQ(r.attached, c.attached);
        EXPECT_EQ(r.partLines, c.parts);
        EXPECT_EQ(r.laborLines, c.labor);
    }
    EXPECT_EQ(count("Service_Group", "COD_SERVICE = 13"), 1);
    EXPECT_EQ(count("Parts_By_Group", "COD_SERVICE = 13"), 1);
}

TEST_F(GroupPicker, ExitClosesAndNoTitleBarButtons)
{
    ASSERT_TRUE(showActive(picker));
    EXPECT_FALSE(picker->windowFlags() & Qt::WindowCloseButtonHint);
    picker->Button1->click();
    EXPECT_FALSE(picker->isVisible());
}

// A group made in the group manager, opened from the picker, is in the list at once and a
// click takes it.
TEST_F(GroupPicker, ANewGroupFromTheManagerIsTakenAtOnce)
{
    TFormGroup* manager = keep(shopwork::createFormGroup());
    ASSERT_TRUE(showActive(picker));
    ui::script()->onModal([&](QWidget* w) {
        EXPECT_EQ(w, manager);
        manager->DBNavigator1->btnClick(nbInsert);
        manager->EditGROUP->setFocus();
        QTest::keyClicks(manager->EditGROUP, "wheels");
        manager->DBNavigator2->btnClick(nbPost);
        return 0;
    });
    picker->Button2->click();
    EXPECT_EQ(ui::script()->pending(), 0) << "the manager was shown";
    ASSERT_TRUE(module->Table20->locate("GROUP_NAME", "WHEELS"));
    EXPECT_GT(picker->DBGrid1->rowCount(), 2);
    picker->groupClicked();
    EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
    EXPECT_EQ(memo(), "BRAKES\nWHEELS");
    EXPECT_EQ(count("Service_Group", "COD_SERVICE = 10"), 2);
}
