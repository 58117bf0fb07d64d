// The supplier account: its save checks, the per-tab adding mark, the mirror rows written and
// deleted with their ledger rows in one transaction, rounding, dates after a change of the
// date order, card numbers, and the print button.

#include "AccountsFixture.h"

using namespace acctest;

namespace {

class SupplierAccount : public AccountsFixture {
protected:
    shopwork::AccountTab* pay() const { return supp->payments(); }
    shopwork::AccountTab* buy() const { return supp->purchases(); }
};

} // namespace

TEST_F(SupplierAccount, OpensOnTheSupplierOfTheCursorWithPurchasesFirst)
{
    openSupplier(bolt);
    EXPECT_EQ(supp->Label7->text(), "BOLT TRADE");
    EXPECT_EQ(supp->EditCOD_SUPPLIER->text(), QString("%1").arg(bolt, 6, 10, QChar('0')));
    EXPECT_EQ(supp->PageControl1->currentWidget(), supp->TabSheet2);
    EXPECT_EQ(supp->PageControl1->indexOf(supp->TabSheet2), 0);
    EXPECT_EQ(supp->PageControl1->tabText(0), "MY SUPPLIER PURCHASES ");
    EXPECT_EQ(supp->windowTitle(), "Suppliers Payment");
    EXPECT_EQ(supp->DBGrid2->rowCount(), 1);
    EXPECT_EQ(supp->DBGrid2->cellText(0, 1), "PURCHASE - BILL 7");
    EXPECT_EQ(supp->DBGrid1->rowCount(), 0);
    EXPECT_EQ(barCaptions(supp->DBNavigator3), QStringList({"Add", "Erase", "Edit"}));
    EXPECT_EQ(barCaptions(supp->DBNavigator4), QStringList({"Save", "Cancel"}));
    EXPECT_EQ(supp->EditTRANSACTION_DATE2->text(), "01/03/2024");
    EXPECT_EQ(supp->Label6->text(), "(dd/mm/yyyy)");
}

TEST_F(SupplierAccount, SaveChecksInTheirOrder)
{
    struct Case {
        bool payment;
        const char* date;     // digits typed into the date ("" untouched)
        const char* radio;    // the radio button entered before the text ("" none)
        const char* text;     // typed over the text (nullptr: left as Add made it)
        const char* amount;
        const char* message;  // nullptr: saved
        const char* focus;
    };
    const Case cases[] = {
        {true, "", "", nullptr, "5", "Date Required!                                     ", "EditTRANSACTION_DATE1"},
        {true, "31/02/2005", "", nullptr, "5", "Invalid date!                                   ", "EditTRANSACTION_DATE1"},
        {true, "12/0", "", nullptr, "5", "Invalid date!                                   ", "EditTRANSACTION_DATE1"},
        {true, "12/03/2024", "", nullptr, "", "Total paid required!                               ", "EditTOTAL_VALUE1"},
        {true, "12/03/2024", "RB1", nullptr, "5", "Check information required!                      ", "EditCK_CARD_CASH1"},
        {true, "12/03/2024", "RB1", "", "5", "Check information required!                      ", "EditCK_CARD_CASH1"},
        {true, "12/03/2024", "RB2", nullptr, "5", "Credit card information required!                      ",
         "EditCK_CARD_CASH1"},
        {true, "12/03/2024", "RB3", "PAID", "5", "Word CASH Must be present in this field!                      ",
         "EditCK_CARD_CASH1"},
        {true, "12/03/2024", "RB2", "VISA", "5",
         "Word CREDIT CARD : Must be present in this field!                      ", "EditCK_CARD_CASH1"},
        {true, "12/03/2024", "RB1", "NO 55", "5", "Word CHECK : Must be present in this field!                      ",
         "EditCK_CARD_CASH1"},
        {true, "12/03/2024", "RB1", "CHECK : 1001", "5", nullptr, ""},
        {true, "12/03/2024", "", "CASH 123456", "5", nullptr, ""},
        // A purchase has no payment type: any text, even none.
        {false, "", "", "BILL 9", "5", "Date Required!                                     ", "EditTRANSACTION_DATE2"},
        {false, "12/03/2024", "", "", "", "Total paid required!                               ", "EditTOTAL_VALUE2"},
        {false, "12/03/2024", "", "", "5", nullptr, ""},
        {false, "12/03/2024", "", "ANY TEXT", "5", nullptr, ""},
    };
    openSupplier(echo);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + "|" + c.radio + "|" + (c.text ? c.text : "-") + "|" + c.amount);
        shopwork::AccountTab* tab = c.payment ? pay() : buy();
        supp->PageControl1->setCurrentWidget(c.payment ? supp->TabSheet1 : supp->TabSheet2);
        const qint64 before = count("Account_Supp");
        ui::script()->clear();
        addRow(tab, c.date, QString(), QString());
        if (*c.radio)
            supp->findChild<QRadioButton*>(c.radio)->setFocus();
        if (c.text)
            retype(tab->controls().text, QString::fromUtf8(c.text));
        if (*c.amount)
            retype(tab->controls().amount, c.amount);
        save(tab);
        if (c.message) {
            expectRefusedSave(supp, tab->dataSet(), c.message, "Suppliers Account", c.focus, "NEW TRANSACTION");
            if (QString(c.message).startsWith("Invalid date"))
                EXPECT_TRUE(tab->controls().date->isBlank());
            EXPECT_EQ(count("Account_Supp"), before);
            tab->controls().save->btnClick(nbCancel);
            EXPECT_EQ(supp->windowTitle(), "Suppliers Account");
        } else {
            EXPECT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
            EXPECT_EQ(tab->dataSet()->state(), db::DataSetState::Browse);
            EXPECT_EQ(count("Account_Supp"), before + 1);
            EXPECT_EQ(value("SELECT INVOICE_PAYM FROM Account_Supp WHERE COD_TRANSACTION = ?", {lastSuppKey()}),
                      c.payment ? "0" : "1");
            EXPECT_EQ(value("SELECT COD_SUPPLIER FROM Account_Supp WHERE COD_TRANSACTION = ?", {lastSuppKey()}),
                      QString::number(echo));
            EXPECT_EQ(mirrorsOfSupp(lastSuppKey()).size(), 1);
        }
    }
}

TEST_F(SupplierAccount, EmptyListsAndClosingWhilePending)
{
    openSupplier(echo);
    for (auto [tab, text] : {std::pair{pay(), "Any record available for updates                   "},
                             std::pair{buy(), "Any record available for updates!                   "}}) {
        for (NavigateBtn b : {nbDelete, nbEdit}) {
            ui::script()->clear();
            // Erase and Edit are off on an empty list; their handler still refuses if reached.
            tab->controls().browse->button(b)->setEnabled(true);
            tab->controls().browse->btnClick(b);
            ASSERT_EQ(boxTexts(), QStringList{text});
            EXPECT_EQ(tab->dataSet()->state(), db::DataSetState::Browse);
        }
    }
    ui::script()->clear();
    addRow(buy(), "01/04/2024", "BILL", "3");
    EXPECT_FALSE(supp->ButtonPrint_Account_Supplier->isEnabled());
    EXPECT_FALSE(supp->Button4->isEnabled());
    supp->close();
    EXPECT_TRUE(supp->isVisible());
    EXPECT_EQ(boxTexts(), QStringList{shopwork::insertingCloseText()});
    buy()->controls().save->btnClick(nbCancel);
    EXPECT_TRUE(supp->ButtonPrint_Account_Supplier->isEnabled());
    supp->Button4->click();
    EXPECT_FALSE(supp->isVisible());
}
