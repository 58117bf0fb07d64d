// The group manager: the group list as a record window, the template line panel, closing with
// the panel open.

#include "shopwork/OrderDialogsFixture.h"

#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "shopwork/UnitGroup.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

using namespace shopworktest;

namespace {

const char* const kInUse =
    "WARNING! This group can not be deleted. Exist services using this group. If you really need to delete this "
    "group, first delete all services associated with this group.";

class GroupManager : public OrderDialogsFixture {
protected:
    void SetUp() override
    {
        OrderDialogsFixture::SetUp();
        if (HasFatalFailure())
            return;
        form = keep(shopwork::createFormGroup());
    }

    db::Dataset* groups() const { return module->Table20; }
    std::vector<QPushButton*> lineButtons() const
    {
        return {form->ButtonADD_PART, form->ButtonEDIT_PART, form->ButtonDELETE_PART,
                form->ButtonADD_LABOR, form->ButtonEDIT_LABOR, form->ButtonDELETE_LABOR};
    }
    int enabledLineButtons() const
    {
        int n = 0;
        for (QPushButton* b : lineButtons())
            n += b->isEnabled();
        return n;
    }
    static void type(QWidget* edit, const QString& text) { testsupport::typeInto(edit, text); }
    static void paste(QWidget* edit, const QString& text) { testsupport::pasteInto(edit, text); }
    void addGroup(const QString& name)
    {
        form->DBNavigator1->btnClick(nbInsert);
        type(form->EditGROUP, name);
        form->DBNavigator2->btnClick(nbPost);
    }

    TFormGroup* form = nullptr;
};

} // namespace

TEST_F(GroupManager, CaptionsAndBars)
{
    EXPECT_EQ(form->windowTitle(), "GROUP MANAGER");
    EXPECT_TRUE(form->DBNavigator1->isButtonVisible(nbInsert));
    EXPECT_TRUE(form->DBNavigator1->isButtonVisible(nbDelete));
    EXPECT_FALSE(form->DBNavigator1->isButtonVisible(nbEdit));
    EXPECT_FALSE(form->DBNavigator1->isButtonVisible(nbFirst));
    EXPECT_EQ(form->DBNavigator2->caption(nbPost), "Save");
    EXPECT_EQ(form->DBNavigator2->caption(nbCancel), "Cancel");
    EXPECT_EQ(form->DBGrid1->columnCount(), 1);
    EXPECT_EQ(form->DBGrid1->columnTitle(0), "GROUP NAME");
    EXPECT_EQ(form->DBGrid2->columnTitle(0), "PART NUMBER");
}

// The six line buttons follow the current group's name when the window becomes active, and
// only then.
TEST_F(GroupManager, LineButtonsAreSetOnActivationOnly)
{
    struct Case {
        const char* setup;   // SQL run first
        int enabled;         // line buttons enabled after activation
    };
    const Case cases[] = {
        {"SELECT 1", 6},
        {"UPDATE \"Group\" SET GROUP_NAME = '' ", 0},
        {"DELETE FROM \"Group\"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        form->hide();
        sql(c.setup);
        groups()->refresh();
        groups()->first();
        ASSERT_TRUE(showActive(form));
        EXPECT_EQ(enabledLineButtons(), c.enabled);
    }
    // The first group of an empty table: still disabled until the window becomes active again.
    addGroup("TIRES");
    EXPECT_EQ(value("SELECT GROUP_NAME FROM \"Group\""), "TIRES");
    EXPECT_EQ(enabledLineButtons(), 0);
    QWidget other;
    other.resize(80, 80);
    ASSERT_TRUE(showActive(&other));
    ASSERT_TRUE(showActive(form));
    EXPECT_EQ(enabledLineButtons(), 6);
}

TEST_F(GroupManager, AddSaveAndCancel)
{
    ASSERT_TRUE(showActive(form));
    EXPECT_FALSE(form->EditGROUP->isEnabled());
    form->DBNavigator1->btnClick(nbInsert);
    EXPECT_EQ(form->windowTitle(), "NEW GROUP");
    EXPECT_TRUE(form->EditGROUP->isEnabled());
    EXPECT_EQ(focusName(), "EditGROUP");
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(texts(), QStringList{"Group required!                                    "});
    EXPECT_EQ(ui::script()->last()->caption, "Service group");
    EXPECT_EQ(groups()->state(), db::DataSetState::Insert);
    EXPECT_EQ(focusName(), "EditGROUP");

    // Closing while a new group is open is refused.
    ui::script()->clear();
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(texts(), QStringList{"You are inserting informations. Please click save our cancel and then exit"});
    EXPECT_EQ(ui::script()->last()->caption, "Service Group Records");

    type(form->EditGROUP, "a 'b' 50%_");
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(value("SELECT count(*) FROM \"Group\" WHERE GROUP_NAME = 'A ''B'' 50%_'"), "1");
    EXPECT_EQ(form->windowTitle(), "Service Groups");
    EXPECT_FALSE(form->EditGROUP->isEnabled());

    form->DBNavigator1->btnClick(nbInsert);
    form->DBNavigator2->btnClick(nbCancel);
    EXPECT_EQ(form->windowTitle(), "Service Groups");
    EXPECT_EQ(count("Group"), 3);
}

// Erase: a group that an order uses is refused with its name and no question; otherwise the
// question, and Yes deletes only the group row.
TEST_F(GroupManager, EraseRules)
{
    ASSERT_TRUE(showActive(form));
    ASSERT_TRUE(groups()->locate("GROUP_NAME", "BRAKES"));
    form->DBNavigator1->btnClick(nbDelete);
    ASSERT_EQ(texts().size(), 1);
    EXPECT_EQ(texts().first(), QString("BRAKES\n") + kInUse);
    EXPECT_EQ(count("Group"), 2);

    sql("DELETE FROM Service_Group WHERE COD_GROUP = 2");
    ASSERT_TRUE(groups()->locate("GROUP_NAME", "OIL"));
    struct Case {
        int answer;
        int groupsLeft;
    };
    for (const Case& c : {Case{ui::No, 2}, Case{ui::Yes, 1}}) {
        ui::script()->clear();
        ui::script()->answer(c.answer);
        form->DBNavigator1->btnClick(nbDelete);
        ASSERT_EQ(texts().size(), 1);
        EXPECT_EQ(texts().first(), "WARNING! Are you sure you want to delete the group \nOIL ? ");
        EXPECT_EQ(count("Group"), c.groupsLeft);
    }
    EXPECT_EQ(count("GroupAutoFill", "COD_GROUP = 2"), 1) << "its template lines stay";
}

TEST_F(GroupManager, TemplateLinePanel)
{
    ASSERT_TRUE(groups()->locate("GROUP_NAME", "OIL"));
    ASSERT_TRUE(showActive(form));
    db::Dataset* parts = module->Table41;
    db::Dataset* labor = module->Table42;

    // A part line with an empty quantity is refused and stays open; the focus stays.
    form->ButtonADD_PART->click();
    EXPECT_TRUE(form->Panel2->isVisible());
    EXPECT_FALSE(form->DBGrid1->isVisible());
    EXPECT_EQ(focusName(), "DBEdit1");
    type(form->DBEdit1, "f-9");
    type(form->DBEdit3, "filter");
    type(form->DBEdit4, "7.5");
    form->Button1->click();
    EXPECT_EQ(texts(), QStringList{"Field required"});
    EXPECT_EQ(ui::script()->last()->kind, ui::Kind::ShowMessage);
    EXPECT_EQ(focusName(), "DBEdit4");
    EXPECT_EQ(parts->state(), db::DataSetState::Insert);
    // A pasted quantity that is no number: the field's message, nothing written.
    ui::script()->clear();
    paste(form->DBEdit2, "2x");
    form->Button1->click();
    EXPECT_EQ(texts().size(), 1);
    EXPECT_EQ(focusName(), "DBEdit2");
    EXPECT_EQ(count("GroupAutoFill", "COD_GROUP = 2"), 1);
    // EXIT drops it.
    form->Button2->click();
    EXPECT_FALSE(form->Panel2->isVisible());
    EXPECT_TRUE(form->DBGrid1->isVisible());
    EXPECT_FALSE(parts->isEditing());
    EXPECT_EQ(count("GroupAutoFill", "COD_GROUP = 2"), 1);

    // A labor line: no part number, the quantity focused, shown in the labor grid only.
    ui::script()->clear();
    form->ButtonADD_LABOR->click();
    EXPECT_FALSE(form->Label4->isVisible());
    EXPECT_FALSE(form->DBEdit1->isVisible());
    EXPECT_EQ(focusName(), "DBEdit2");
    type(form->DBEdit2, "2");
    QTest::keyClick(form->DBEdit2, Qt::Key_Return);
    EXPECT_EQ(focusName(), "DBEdit3");
    QTest::keyClicks(form->DBEdit3, "drain");
    QTest::keyClick(form->DBEdit3, Qt::Key_Return);
    QTest::keyClicks(form->DBEdit4, "12");
    QTest::keyClick(form->DBEdit4, Qt::Key_Return);
    EXPECT_EQ(focusName(), "Button1");
    QTest::keyClick(form->Button1, Qt::Key_Return); // Enter on SAVE saves
    EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
    EXPECT_EQ(value("SELECT ifnull(COD_NUMBER, 'null') || '|' || QTY || '|' || DESCRIPTION FROM GroupAutoFill "
                    "WHERE DESCRIPTION = 'DRAIN'"),
              "null|2|DRAIN");
    EXPECT_EQ(groups()->fieldByName("GROUP_NAME")->asString(), "OIL") << "the panel never moves the group list";
    EXPECT_EQ(labor->recordCount(), 1);
    EXPECT_EQ(parts->recordCount(), 1);
    EXPECT_FALSE(form->Panel2->isVisible());
    EXPECT_TRUE(form->Label4->isVisibleTo(form->Panel2));

    // Edit a part line: taken on the panel; delete a labor line: at once, no question.
    form->ButtonEDIT_PART->click();
    EXPECT_EQ(parts->state(), db::DataSetState::Edit);
    EXPECT_EQ(form->DBEdit1->text(), "P-OIL");
    form->Button2->click();
    EXPECT_EQ(parts->state(), db::DataSetState::Browse);
    form->ButtonDELETE_LABOR->click();
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(count("GroupAutoFill", "COD_GROUP = 2 AND COD_NUMBER IS NULL"), 0);
}

// The quantity holds whole numbers and the price an amount: typed or pasted, a text that is
// no number of its field is left without a word and gets the field's message once, at SAVE;
// nothing is stored ("1.5" hours never become 15).
TEST_F(GroupManager, LaborLineNumbersTypedOrPastedAreReadByTheirField)
{
    ASSERT_TRUE(groups()->locate("GROUP_NAME", "OIL"));
    ASSERT_TRUE(showActive(form));
    struct Case {
        const char* edit;     // DBEdit2 the quantity (hours), DBEdit4 the price
        bool pasted;
        const char* text;
        const char* stored;   // QTY|PRICE; nullptr: refused with the message
        const char* message;
    };
    const Case cases[] = {
        {"DBEdit2", false, "1.5", nullptr, "'1.5' is not a valid integer value"},
        {"DBEdit2", true, "1.5", nullptr, "'1.5' is not a valid integer value"},
        {"DBEdit2", false, "2A", nullptr, "'2A' is not a valid integer value"},
        {"DBEdit2", true, "1,000", nullptr, "'1,000' is not a valid integer value"},
        {"DBEdit2", false, "3", "3|12.0", nullptr},
        {"DBEdit2", true, " 4 ", "4|12.0", nullptr},
        {"DBEdit4", false, "12A3", nullptr, "'12A3' is not a valid floating point value"},
        {"DBEdit4", true, "12a3", nullptr, "'12a3' is not a valid floating point value"},
        {"DBEdit4", false, "7.5", "2|7.5", nullptr},
        {"DBEdit4", true, "8.25", "2|8.25", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + (c.pasted ? " pasted " : " typed ") + c.text);
        sql("DELETE FROM GroupAutoFill WHERE DESCRIPTION = 'DRAIN'");
        ui::script()->clear();
        form->ButtonADD_LABOR->click();
        type(form->DBEdit2, "2");
        type(form->DBEdit3, "drain");
        type(form->DBEdit4, "12");
        auto* edit = form->findChild<DBEdit*>(c.edit);
        ASSERT_TRUE(edit);
        edit->setFocus();
        edit->selectAll();
        if (c.pasted)
            paste(edit, c.text);
        else
            QTest::keyClicks(edit, c.text);
        // Leaving the edit.
        form->DBEdit3->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
        EXPECT_EQ(focusName(), "DBEdit3");
        ui::script()->clear();
        form->Button1->click();
        if (c.message) {
            EXPECT_EQ(texts(), QStringList{c.message});
            EXPECT_EQ(focusName(), c.edit);
            EXPECT_EQ(count("GroupAutoFill", "DESCRIPTION = 'DRAIN'"), 0);
            form->Button2->click();
        } else {
            EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
            EXPECT_EQ(value("SELECT QTY || '|' || PRICE FROM GroupAutoFill WHERE DESCRIPTION = 'DRAIN'"), c.stored);
        }
        EXPECT_FALSE(form->Panel2->isVisible());
    }
}

// Closing with the line panel open drops the open line first (as EXIT does); nothing stays
// pending, and the window closes.
TEST_F(GroupManager, ClosingWithTheLinePanelOpenDoesExitFirst)
{
    ASSERT_TRUE(groups()->locate("GROUP_NAME", "OIL"));
    ASSERT_TRUE(showActive(form));
    for (QPushButton* add : {form->ButtonADD_PART, form->ButtonADD_LABOR}) {
        ASSERT_TRUE(showActive(form));
        add->click();
        QTest::keyClicks(form->DBEdit3, "HALF");
        form->close();
        EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(form->Panel2->isVisibleTo(form));
        EXPECT_FALSE(module->Table41->isEditing());
        EXPECT_FALSE(module->Table42->isEditing());
        EXPECT_EQ(count("GroupAutoFill", "DESCRIPTION = 'HALF'"), 0);
    }
}

// A message box never moves the focus (the window's activation does not run after it).
TEST_F(GroupManager, AMessageBoxNeverMovesTheFocus)
{
    RealBoxes boxes;
    ASSERT_TRUE(groups()->locate("GROUP_NAME", "OIL"));
    ASSERT_TRUE(showActive(form));
    form->ButtonADD_PART->click();
    type(form->DBEdit3, "X");
    form->Button1->click();
    ASSERT_EQ(boxes.texts, QStringList{"Field required"});
    ASSERT_TRUE(showActive(form));
    EXPECT_EQ(focusName(), "DBEdit3");
    form->Button2->click();
}
