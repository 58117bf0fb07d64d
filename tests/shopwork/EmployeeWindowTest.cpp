// The employee window: its checks (two of them with their own caption), modes and captions,
// the new employee at the cursor's position, the erase question, and bad input.

#include "SupplierPartsFixture.h"

#include "shopwork/UnitEmployee.h"

using namespace supptest;

namespace {

class EmployeeWindow : public WindowFixture<TFormEmployee, &shopwork::createFormEmployee> {
protected:
    db::Dataset* employees() const { return DataModule1->Table39; }

    // Add, then the name, phone and salary typed (an empty text is not typed).
    void addWith(const QStringList& texts)
    {
        addAndType(form->DBNavigator1, employees(), {form->EditEMP_NAME, form->EditEMP_PHONE, form->EditEMP_SALARY},
                   texts);
    }
};

} // namespace

TEST_F(EmployeeWindow, SaveChecksInTheirOrderWithTheirCaptions)
{
    struct Case {
        QStringList typed;      // name, phone, salary
        const char* message;    // nullptr: saved
        const char* caption;
        const char* focus;
    };
    const Case cases[] = {
        {{"", "", ""}, "Employee name required!                            ", "Employee Informations", "EditEMP_NAME"},
        {{"AB", "", ""}, "Employee name is required with minimal 3 caracters!", "Employee Informations",
         "EditEMP_NAME"},
        {{"ABC", "", ""}, "Employee phone required!                           ", "Employee Informations!",
         "EditEMP_PHONE"},
        {{"ABC", "55", "100"}, "Employee fone is required with minimal 3 caracters!", "Employee Informations",
         "EditEMP_PHONE"},
        {{"ABC", "555", ""}, "Employee salary required!                          ", "Employee Informations!",
         "EditEMP_SALARY"},
        // Three characters, blanks counted.
        {{"A B", "5 5", "1"}, nullptr, nullptr, ""},
    };
    showActive(form);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.join('|').toStdString());
        ui::script()->clear();
        addWith(c.typed);
        form->DBNavigator2->btnClick(nbPost);
        if (c.message) {
            expectRefusedSave(form, employees(), c.message, c.caption, c.focus, "NEW EMPLOYEE");
            form->DBNavigator2->btnClick(nbCancel);
        } else {
            EXPECT_TRUE(boxes().isEmpty());
            EXPECT_EQ(employees()->state(), db::DataSetState::Browse);
            EXPECT_EQ(fileValue("SELECT EMP_PHONE FROM Employee WHERE EMP_NAME = ?", {c.typed[0]}), c.typed[1]);
        }
    }
    EXPECT_EQ(count("Employee"), 4);
}

TEST_F(EmployeeWindow, BarsCaptionsAndModes)
{
    EXPECT_EQ(form->windowTitle(), "Employee Records");
    EXPECT_EQ(barCaptions(form->DBNavigator1), QStringList({"First", "Prior", "Next", "Last", "Add", "Erase", "Edit"}));
    EXPECT_EQ(barCaptions(form->DBNavigator2), QStringList({"Save", "Cancel"}));
    EXPECT_FALSE(form->DBNavigator2->isEnabled());
    showActive(form);

    addWith({"NASH"});
    EXPECT_EQ(form->windowTitle(), "NEW EMPLOYEE");
    form->close();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().last().caption, "Employee Records");
    EXPECT_EQ(boxes().last().text, "You are inserting informations. Please click save our cancel and then exit");
    form->DBNavigator2->btnClick(nbPost); // refused: no phone
    EXPECT_EQ(form->windowTitle(), "NEW EMPLOYEE");
    form->DBNavigator2->btnClick(nbCancel);
    EXPECT_EQ(form->windowTitle(), "Employee Records");
    EXPECT_EQ(count("Employee"), 3);

    addWith({"NASH", "555", "900"});
    form->EditEMP_PHONE->setFocus();
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(form->windowTitle(), "Employee Records");
    EXPECT_EQ(focusName(), "EditEMP_NAME"); // after Save
    EXPECT_EQ(fileValue("SELECT EMP_SALARY FROM Employee WHERE EMP_NAME = 'NASH'"), "900");

    ui::script()->clear();
    type(form->EditEMP_PHONE, "1");
    EXPECT_EQ(employees()->state(), db::DataSetState::Edit);
    form->close();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().last().caption, "Employee Records");
    EXPECT_EQ(boxes().last().text, "You are editing informations. Please click save or cancel and then exit");
    form->DBNavigator2->btnClick(nbCancel);
    EXPECT_EQ(focusName(), "EditEMP_PHONE"); // Cancel moves no focus
    form->close();
    EXPECT_FALSE(form->isVisible());
}

// Add begins the new employee at the cursor's position, not at the end; once saved it takes
// its place in name order.
TEST_F(EmployeeWindow, NewEmployeeIsInsertedAtThePosition)
{
    showActive(form);
    ASSERT_TRUE(employees()->locate("EMP_NAME", "ADAMS JOE"));
    ASSERT_EQ(employees()->recNo(), 0);
    form->DBNavigator1->btnClick(nbInsert);
    EXPECT_EQ(employees()->state(), db::DataSetState::Insert);
    EXPECT_EQ(employees()->recNo(), 0);
    type(form->EditEMP_NAME, "NASH LEE");
    type(form->EditEMP_PHONE, "555");
    type(form->EditEMP_SALARY, "1200.50");
    form->DBNavigator2->btnClick(nbPost);
    ASSERT_EQ(employees()->state(), db::DataSetState::Browse);
    EXPECT_EQ(employees()->fieldValue("EMP_NAME").toString(), "NASH LEE");
    EXPECT_EQ(employees()->recNo(), 2); // ADAMS JOE, MILLER ANN, NASH LEE, ZORN MAX
    EXPECT_EQ(fileValue("SELECT EMP_SALARY FROM Employee WHERE EMP_NAME = 'NASH LEE'"), "1200.5");
}

TEST_F(EmployeeWindow, EraseAsksItsQuestion)
{
    showActive(form);
    for (int answer : {ui::No, ui::Yes}) {
        ui::script()->clear();
        ASSERT_TRUE(employees()->locate("EMP_NAME", "MILLER ANN"));
        ui::script()->answer(answer);
        form->DBNavigator1->btnClick(nbDelete);
        EXPECT_EQ(boxTexts(), QStringList{"WARNING! Delete Employee?                                       "});
        EXPECT_EQ(boxes().first().icon, ui::Icon::Question);
        EXPECT_EQ(fileValue("SELECT COUNT(*) FROM Employee WHERE EMP_NAME = 'MILLER ANN'"), answer == ui::Yes ? "0" : "1");
    }
}

// A salary pasted as "1,000" or as letters: the field's conversion message at Save, the
// record still open and nothing stored. The salary edit takes at most 10 characters.
TEST_F(EmployeeWindow, BadSalaryIsRefusedByTheField)
{
    showActive(form);
    for (const char* bad : {"1,000", "ABC", "12.5.6"}) {
        SCOPED_TRACE(bad);
        ui::script()->clear();
        addWith({"NASH", "555"});
        paste(form->EditEMP_SALARY, bad);
        form->DBNavigator2->btnClick(nbPost);
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes().first().icon, ui::Icon::Error);
        EXPECT_TRUE(boxes().first().text.contains(bad)) << boxes().first().text.toStdString();
        EXPECT_EQ(employees()->state(), db::DataSetState::Insert);
        EXPECT_EQ(form->windowTitle(), "NEW EMPLOYEE");
        EXPECT_EQ(focusName(), "EditEMP_SALARY");
        EXPECT_EQ(count("Employee"), 3);
        form->DBNavigator2->btnClick(nbCancel);
    }
    // Quotes and wildcards in the name, a long paste into the salary cut at 10 characters.
    ui::script()->clear();
    addWith({});
    paste(form->EditEMP_NAME, "O'NEIL_100%");
    paste(form->EditEMP_PHONE, QString(130, '7'));
    paste(form->EditEMP_SALARY, "123456789012345");
    EXPECT_EQ(form->EditEMP_SALARY->text(), "1234567890");
    form->DBNavigator2->btnClick(nbPost);
    ASSERT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_EQ(fileValue("SELECT EMP_SALARY FROM Employee WHERE EMP_NAME = ?", {"O'NEIL_100%"}).toDouble(), 1234567890.0);
    EXPECT_EQ(fileValue("SELECT EMP_PHONE FROM Employee WHERE EMP_NAME = ?", {"O'NEIL_100%"}), QString(100, '7'));
}
