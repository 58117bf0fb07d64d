// An amount that is no number, in every window that has amount edits, walked as a user walks
// it with the program's real message boxes (they take the activation, as the system's do):
//
//   - leaving the amount (a click on another edit) says nothing and never holds the focus: the
//     keys typed next land where the click sent them, and the amount keeps its text;
//   - Save (or the line dialog's main button) refuses it with exactly one box, the window's
//     text for it where the window has one, else the field's conversion message; the row stays
//     open and nothing is stored;
//   - the box gone, the focus is on the amount with its whole text selected: what is typed next
//     replaces it ("12a.50" never becomes "12a.50rent deposit 2"), and Save then stores it;
//   - Cancel and Exit leave while such a text stands.

#include "AccountCustFixture.h"
#include "AccountsFixture.h"
#include "shopwork/OrderDialogsFixture.h"
#include "shopwork/ShopworkFixture.h"

#include "data/WindowRegistry.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "platform/widgets/Edit.h"
#include "shopwork/LineDialog.h"
#include "shopwork/UnitEmployee.h"
#include "shopwork/UnitLaborServiceAdd.h"
#include "shopwork/UnitPartServiceAdd.h"
#include "shopwork/UnitParts.h"

#include <QPushButton>
#include <functional>

namespace {

using shopworktest::RealBoxes;

QString conversion(const QString& text) { return QStringLiteral("'%1' is not a valid floating point value").arg(text); }

// Gives the window the activation back, as the window system does once a box has gone.
void activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    window->activateWindow();
    QApplication::processEvents();
}

QWidget* focused() { return QApplication::focusWidget(); }

// One window's amount, its neighbour and its Save.
struct Walk {
    QWidget* window = nullptr;
    QLineEdit* amount = nullptr;   // holds a text that is no number
    QLineEdit* other = nullptr;    // a text edit of the same row
    QString refusal;               // Save's one box
    std::function<void()> save;
    std::function<bool()> open;    // the row (the line) is still open, nothing stored
    std::function<bool()> stored;  // the corrected amount was stored
    QString corrected = QStringLiteral("12.50");
};

void walk(const Walk& w)
{
    activate(w.window);
    RealBoxes boxes;
    const QString bad = w.amount->text();

    // Leaving: no word, the focus goes where the click sent it, and so do the keys.
    QTest::mouseClick(w.other, Qt::LeftButton, {}, QPoint(w.other->width() - 4, w.other->height() / 2));
    QApplication::processEvents();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
    ASSERT_EQ(focused(), w.other);
    w.other->end(false);
    QTest::keyClicks(focused(), QStringLiteral(" RENT"));
    EXPECT_TRUE(w.other->text().endsWith(QStringLiteral(" RENT"))) << w.other->text().toStdString();
    EXPECT_EQ(w.amount->text(), bad);

    // Save: one box, the row open, nothing stored.
    w.save();
    EXPECT_EQ(boxes.texts, QStringList{w.refusal});
    EXPECT_TRUE(boxes.tookActivation);
    EXPECT_TRUE(w.open());
    activate(w.window);
    ASSERT_EQ(focused(), w.amount);
    EXPECT_EQ(w.amount->selectedText(), bad);

    // The keys typed now replace the amount; Save stores it.
    boxes.texts.clear();
    QTest::keyClicks(focused(), w.corrected);
    EXPECT_EQ(w.amount->text(), w.corrected);
    w.save();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
    EXPECT_TRUE(w.stored());
}

// Types a text as the user does, keys of the amount rule dropped: pastes it over the edit.
void pasteOver(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    testsupport::pasteInto(edit, text);
    ASSERT_EQ(edit->text(), text);
}

// ---- the cash book and the supplier account ----

class RefusedAmountsInAccounts : public acctest::AccountsFixture {
protected:
    void walkTab(QWidget* window, QTabWidget* pages, QWidget* page, shopwork::AccountTab* tab, const QString& table,
                 bool typed)
    {
        SCOPED_TRACE(page->objectName().toStdString() + " of " + window->objectName().toStdString());
        pages->setCurrentWidget(page);
        const qint64 before = count(table);
        addRow(tab, "01/03/2024", "CASH", "");
        if (typed) {
            // The cash book's amount takes any key.
            tab->controls().amount->setFocus();
            QTest::keyClicks(tab->controls().amount, "12a.50");
        } else {
            pasteOver(tab->controls().amount, "12a.50");
        }
        Walk w;
        w.window = window;
        w.amount = tab->controls().amount;
        w.other = tab->controls().text;
        w.refusal = conversion("12a.50");
        w.save = [tab] { save(tab); };
        w.open = [&] { return tab->dataSet()->state() == db::DataSetState::Insert && count(table) == before; };
        w.stored = [&] { return count(table) == before + 1; };
        walk(w);
        EXPECT_EQ(fileValue(QStringLiteral("SELECT TOTAL_VALUE FROM \"%1\" WHERE COD_TRANSACTION = "
                                           "(SELECT max(COD_TRANSACTION) FROM \"%1\")").arg(table)),
                  "12.5");
    }
};

TEST_F(RefusedAmountsInAccounts, CashBookBothTabs)
{
    openCashBook();
    walkTab(cash, cash->PageControl1, cash->TabSheet1, cash->moneyIn(), "Account_My_Company", true);
    walkTab(cash, cash->PageControl1, cash->TabSheet2, cash->moneyOut(), "Account_My_Company", true);
}

TEST_F(RefusedAmountsInAccounts, SupplierAccountBothTabs)
{
    openSupplier(bolt);
    walkTab(supp, supp->PageControl1, supp->TabSheet1, supp->payments(), "Account_Supp", false);
    walkTab(supp, supp->PageControl1, supp->TabSheet2, supp->purchases(), "Account_Supp", false);
}

// Cancel leaves at once while such a text stands, and the window closes.
TEST_F(RefusedAmountsInAccounts, CancelAndExitLeave)
{
    openCashBook();
    RealBoxes boxes;
    cash->PageControl1->setCurrentWidget(cash->TabSheet2);
    addRow(cash->moneyOut(), "01/03/2024", "X", "");
    cash->moneyOut()->controls().amount->setFocus();
    QTest::keyClicks(cash->moneyOut()->controls().amount, "7x");
    const qint64 before = count("Account_My_Company");
    cash->moneyOut()->controls().save->btnClick(nbCancel);
    EXPECT_EQ(cash->moneyOut()->dataSet()->state(), db::DataSetState::Browse);
    QTest::mouseClick(cash->Button2, Qt::LeftButton);
    EXPECT_FALSE(cash->isVisible());
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
    EXPECT_EQ(count("Account_My_Company"), before);
}

// ---- the parts and employee records ----

TEST_F(RefusedAmountsInAccounts, PartAndEmployeeRecords)
{
    TFormParts* parts = window(shopwork::createFormParts(nullptr));
    showActive(parts);
    for (DBEdit* price : {parts->EditCOST_PRICE, parts->EditSELL_PRICE}) {
        SCOPED_TRACE(price->objectName().toStdString());
        const qint64 before = count("Parts");
        parts->DBNavigator1->btnClick(nbInsert);
        type(parts->EditCOD_PART, "P-9");
        type(parts->EditDESCRIPTION_PART, "GASKET");
        type(parts->EditCOST_PRICE, "1");
        type(parts->EditSELL_PRICE, "2");
        parts->EditSUPPLIER_NAME->setFocus();
        parts->EditSUPPLIER_NAME->showPopup();
        emit parts->EditSUPPLIER_NAME->activated(parts->EditSUPPLIER_NAME->findText("ACME PARTS"));
        parts->EditSUPPLIER_NAME->hidePopup();
        pasteOver(price, "12a.50");
        Walk w;
        w.window = parts;
        w.amount = price;
        w.other = parts->EditDESCRIPTION_PART;
        w.refusal = conversion("12a.50");
        w.save = [parts] { parts->DBNavigator2->btnClick(nbPost); };
        w.open = [&] { return DataModule1->Table4->state() == db::DataSetState::Insert && count("Parts") == before; };
        w.stored = [&] { return count("Parts") == before + 1; };
        walk(w);
        sql("DELETE FROM Parts WHERE COD_PART = 'P-9'");
    }

    TFormEmployee* employees = window(shopwork::createFormEmployee(nullptr));
    showActive(employees);
    const qint64 before = count("Employee");
    employees->DBNavigator1->btnClick(nbInsert);
    type(employees->EditEMP_NAME, "NEW HAND");
    type(employees->EditEMP_PHONE, "555-0101");
    pasteOver(employees->EditEMP_SALARY, "12a.50");
    Walk w;
    w.window = employees;
    w.amount = employees->EditEMP_SALARY;
    w.other = employees->EditEMP_PHONE;
    w.refusal = conversion("12a.50");
    w.save = [employees] { employees->DBNavigator2->btnClick(nbPost); };
    w.open = [&] { return DataModule1->Table39->isEditing() && count("Employee") == before; };
    w.stored = [&] { return count("Employee") == before + 1; };
    walk(w);
}

// ---- the customer account: its own text is the one box ----

class RefusedAmountsInCustomerAccount : public accounttest::AccountCustFixture {};

TEST_F(RefusedAmountsInCustomerAccount, ItsOwnTextIsTheOneBox)
{
    showActive();
    const qint64 before = count("Account_Cust");
    addPayment("05032024", "", "");
    paste(form->EditTOTAL, "12a.50");
    Walk w;
    w.window = form;
    w.amount = form->EditTOTAL;
    w.other = form->EditCK_CARD_CASH;
    w.refusal = QStringLiteral("The value of payment is not a valid amount!");
    w.save = [this] { form->DBNavigator2->btnClick(nbPost); };
    w.open = [&] { return payments()->state() == db::DataSetState::Insert && count("Account_Cust") == before; };
    w.stored = [&] { return count("Account_Cust") == before + 1; };
    walk(w);
    EXPECT_EQ(fileValue("SELECT CASH_CHECK_CARD || '|' || TOTAL_VALUE FROM Account_Cust WHERE COD_TRANSACTION = "
                        "(SELECT max(COD_TRANSACTION) FROM Account_Cust)"),
              "CASH RENT|12.5");
}

// ---- the part and labor line dialogs ----

class RefusedAmountsInLineDialogs : public shopworktest::OrderDialogsFixture {};

TEST_F(RefusedAmountsInLineDialogs, TheMainButtonRefusesOnceAndExitLeaves)
{
    auto* part = keep(shopwork::createFormPartServiceAdd());
    auto* labor = keep(shopwork::createFormLaborServiceAdd());
    struct Case {
        shopwork::LineDialog* dialog;
        const char* name;
        Edit* amount;
        Edit* other;
        std::vector<std::pair<Edit*, const char*>> filled;
        QPushButton* main;
        QPushButton* exit;
        const char* table;
    };
    const Case cases[] = {
        {part, "FormPartServiceAdd", part->EditSELL_PRICE, part->EditDESCRIPTION_PART,
         {{part->EditCOD_PART, "P1"}, {part->EditQTY_PART, "2"}, {part->EditDESCRIPTION_PART, "PADS"}},
         part->ButtonADD_PART, part->ButtonEXIT, "Parts_By_Group"},
        {part, "FormPartServiceAdd", part->EditQTY_PART, part->EditSUPPLIER_NAME,
         {{part->EditCOD_PART, "P1"}, {part->EditSELL_PRICE, "2"}, {part->EditDESCRIPTION_PART, "PADS"}},
         part->ButtonADD_PART, part->ButtonEXIT, "Parts_By_Group"},
        {labor, "FormLaborServiceAdd", labor->EditHOUR_PRICE, labor->EditLABOR_DESCRIPTION,
         {{labor->EditLABOR_DESCRIPTION, "TUNE"}, {labor->EditQTY_HOURS, "2"}},
         labor->ButtonADD_LABOR, labor->ButtonEXIT, "Labor_By_Group"},
        {labor, "FormLaborServiceAdd", labor->EditQTY_HOURS, labor->EditLABOR_DESCRIPTION,
         {{labor->EditLABOR_DESCRIPTION, "TUNE"}, {labor->EditHOUR_PRICE, "40"}},
         labor->ButtonADD_LABOR, labor->ButtonEXIT, "Labor_By_Group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.amount->objectName().toStdString());
        PassToWindow(c.name, QVariant::fromValue(shopwork::LineDialogMode::Add));
        ASSERT_TRUE(showActive(c.dialog));
        for (const auto& [edit, text] : c.filled)
            pasteOver(edit, text);
        pasteOver(c.amount, "12a.50");
        const qint64 before = count(c.table);
        Walk w;
        w.window = c.dialog;
        w.amount = c.amount;
        w.other = c.other;
        w.refusal = conversion("12a.50");
        w.save = [&c] { QTest::mouseClick(c.main, Qt::LeftButton); };
        w.open = [&] { return c.dialog->isVisible() && count(c.table) == before; };
        w.stored = [&] { return count(c.table) == before + 1; };
        walk(w);

        // Exit leaves while a text that is no amount stands.
        RealBoxes boxes;
        for (const auto& [edit, text] : c.filled)
            pasteOver(edit, text);
        pasteOver(c.amount, "3X");
        QTest::mouseClick(c.exit, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(c.dialog->isVisible());
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
        EXPECT_EQ(count(c.table), before + 1);
    }
}

} // namespace
