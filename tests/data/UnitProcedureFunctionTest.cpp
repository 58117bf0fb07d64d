// Enter as Tab and the navigator pair switches.

#include "data/UnitProcedureFunction.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A shown, active form holds, in tab order, two edits, a label, a disabled edit, a hidden edit, a
// third edit and a grid.
class EnterAsTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&form);
        name = new DBEdit;
        name->setObjectName("EditNAME");
        address = new QLineEdit;
        address->setObjectName("EditADDRESS");
        auto* label = new QLabel("CITY:");
        disabled = new QLineEdit;
        disabled->setEnabled(false);
        hidden = new QLineEdit;
        city = new DBEdit;
        city->setObjectName("EditCITY");
        grid = new DBGrid;
        for (QWidget* w : std::initializer_list<QWidget*>{name, address, label, disabled, hidden, city, grid})
            layout->addWidget(w);
        form.show();
        hidden->hide();
        // The form is made the active window so that setFocus takes effect and focusWidget reports
        // the moved focus.
        QApplication::setActiveWindow(&form);
    }

    // Enter typed in the focused control, its key-press handler calling EnterAsTab.
    QChar enterIn(QWidget* w, int length = 3, int max = 50)
    {
        // EnterAsTab moves on from the focused control, so focus is set first. The key is passed
        // by reference and returned as EnterAsTab left it.
        w->setFocus();
        QChar key(13);
        EnterAsTab(&form, key, length, max);
        return key;
    }

    QWidget form;
    DBEdit* name;
    QLineEdit* address;
    QLineEdit* disabled;
    QLineEdit* hidden;
    DBEdit* city;
    DBGrid* grid;
};

TEST_F(EnterAsTabTest, EnterMovesToTheNextTabStopAndCycles)
{
    EXPECT_EQ(enterIn(name), QChar(0)) << "the key is swallowed";
    EXPECT_EQ(form.focusWidget(), address);
    EXPECT_EQ(enterIn(address), QChar(0));
    EXPECT_EQ(form.focusWidget(), city) << "labels, disabled and hidden controls are skipped";
    EXPECT_EQ(enterIn(city), QChar(0));
    EXPECT_EQ(form.focusWidget(), grid);

    // from the last control back to the first
    grid->setFocusPolicy(Qt::NoFocus);
    EXPECT_EQ(enterIn(city), QChar(0));
    EXPECT_EQ(form.focusWidget(), name) << "the focus cycles";
}

TEST_F(EnterAsTabTest, FullEditStillMovesAndGridKeepsEnter)
{
    EXPECT_EQ(enterIn(name, 50, 50), QChar(0));
    EXPECT_EQ(form.focusWidget(), address) << "an edit filled to its maximum still moves on";
    EXPECT_EQ(enterIn(address, 10, 10), QChar(0));
    EXPECT_EQ(form.focusWidget(), city);

    // In a grid, Enter (13) is kept while the length is below the maximum; at the maximum it is
    // swallowed and focus stays put.
    EXPECT_EQ(enterIn(grid, 3, 50), QChar(13)) << "a grid keeps Enter";
    EXPECT_EQ(form.focusWidget(), grid);
    EXPECT_EQ(enterIn(grid, 50, 50), QChar(0)) << "swallowed when the length is the maximum";
    EXPECT_EQ(form.focusWidget(), grid) << "without a move";
}

TEST_F(EnterAsTabTest, OtherKeysPassUnchanged)
{
    name->setFocus();
    // Letters, backspace, escape, tab and line feed come back unchanged, even at full length, and
    // focus stays on the name edit.
    const struct { QChar key; int length, max; } cases[] = {
        {QChar('A'), 3, 50}, {QChar('A'), 50, 50}, {QChar(8), 10, 10}, {QChar(27), 0, 0}, {QChar(9), 1, 1},
        {QChar(10), 5, 5},
    };
    for (const auto& c : cases) {
        QChar key = c.key;
        EnterAsTab(&form, key, c.length, c.max);
        EXPECT_EQ(key, c.key) << int(c.key.unicode());
        EXPECT_EQ(form.focusWidget(), name);
    }
}

TEST_F(EnterAsTabTest, EnterTypedIntoAnEditThroughItsHandler)
{
    // As the record windows wire it: every edit's key-press handler calls EnterAsTab.
    name->onKeyPress = [&](QChar& key) { EnterAsTab(&form, key, name->text().size(), name->maxLength()); };
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), address);
}

// EnableEditNavigator enables save and disables browse; EnableBrowseNavigator does the reverse.
TEST(NavigatorPairTest, EditAndBrowseSwitchThePair)
{
    DBNavigator browse, save;
    EnableEditNavigator(&browse, &save);
    EXPECT_TRUE(save.isEnabled());
    EXPECT_FALSE(browse.isEnabled());
    EnableBrowseNavigator(&browse, &save);
    EXPECT_FALSE(save.isEnabled());
    EXPECT_TRUE(browse.isEnabled());
}

} // namespace
