// The cash book: own receipts and payments kept here; the mirror rows of the account windows
// shown but never changed here, whatever their link holds; its save checks and closing.

#include "AccountsFixture.h"

#include <QApplication>
#include <QClipboard>

using namespace acctest;

namespace {

// Fixture over the cash book window, where in() and out() are its money-in and money-out tabs.
class CashBook : public AccountsFixture {
protected:
    shopwork::AccountTab* in() const { return cash->moneyIn(); }
    shopwork::AccountTab* out() const { return cash->moneyOut(); }

    // Inserts a book row dated 2024-03-01 with no key, so the file assigns one; cust and supp may
    // each be 0, a key, null or -1.
    void row(double total, bool deposit, const QString& kind, const QString& notes, const QVariant& cust,
             const QVariant& supp)
    {
        sql("INSERT INTO Account_My_Company (TOTAL_VALUE, DEPOSIT_DRAWL, TRANSACTION_DATE, \"TRANSACTION\", NOTES, "
            "COD_TRANS_CUST, COD_TRANS_SUPP) VALUES (?, ?, '2024-03-01', ?, ?, ?, ?)",
            {total, deposit, kind, notes, cust, supp});
    }
    // All rows as key:total:notes:cust:supp in key order, joined by ';', with null links written
    // as "null"; it is compared before and after an action to prove nothing changed.
    QString allRows()
    {
        return value("SELECT group_concat(r, ';') FROM (SELECT COD_TRANSACTION || ':' || TOTAL_VALUE || ':' || NOTES "
                     "|| ':' || ifnull(COD_TRANS_CUST, 'null') || ':' || ifnull(COD_TRANS_SUPP, 'null') AS r "
                     "FROM Account_My_Company ORDER BY COD_TRANSACTION)");
    }
};

} // namespace

TEST_F(CashBook, OpensOnMoneyOutWithTheCompanyCaption)
{
    row(10, false, "OTHER PAYMENT", "RENT", 0, 0);
    row(20, false, "SUPP PAYM", "PAYMENT - CREDIT CARD : 4111-1111-1111-1111 - ACME", 0, 4);
    // Stored with its digits in the clear, to show that the grid masks older rows too.
    row(21, false, "OTHER PAYMENT", "LOAN 4111111111111111", 0, 0);   // an older own entry in the clear
    // This payment carries a customer link of -1.
    row(30, false, "OTHER PAYMENT", "IMPORTED", -1, 0);   // hidden by the money-out filter
    row(40, true, "CUST PAYM", "CASH JOHN", 3, 0);
    openCashBook();
    EXPECT_EQ(cash->windowTitle(), "OUR SHOP  -  My Money Manager");
    // The window opens on money out: TabSheet2 is current and titled MY PAYMENTS.
    EXPECT_EQ(cash->PageControl1->currentWidget(), cash->TabSheet2);
    EXPECT_EQ(cash->PageControl1->tabText(cash->PageControl1->indexOf(cash->TabSheet2)), "MY PAYMENTS");
    // Three payments show (rent, the supplier payment and the loan), and the deposit row is the
    // one money-in row.
    ASSERT_EQ(cash->DBGrid2->rowCount(), 3);
    EXPECT_EQ(cash->DBGrid1->rowCount(), 1);
    QStringList shown;
    for (int r = 0; r < 3; ++r)
        shown << cash->DBGrid2->cellText(r, 1);
    // Sorted, because grid order is not what this test checks.
    shown.sort();
    // Masking keeps the layout of the digits, whether grouped by spaces or dashes or run together
    // as in the loan; only the last four digits show.
    EXPECT_EQ(shown, QStringList({"LOAN ************1111", "PAYMENT - CREDIT CARD : ****-****-****-1111 - ACME", "RENT"}));
    EXPECT_EQ(cash->DBGrid1->columnTitle(1), "TRANSACTION DESCRIPTION");
    // The edit panel Panel2 is hidden while browsing.
    EXPECT_FALSE(cash->Panel2->isVisible());
    // Rows written meanwhile by the account windows show when the window is next active.
    row(50, false, "SUPP PURCHASE", "PURCHASE - X - ACME", 0, 5);
    // Hiding and opening again activates the window anew, which reloads the grid: it now holds
    // four payments.
    cash->hide();
    openCashBook();
    EXPECT_EQ(cash->DBGrid2->rowCount(), 4);
}

TEST_F(CashBook, EveryKindOfMirrorRowIsRefused)
{
    struct Case {
        bool moneyIn;
        const char* kind;
        QVariant cust, supp;
    };
    const Case cases[] = {
        {true, "CUST PAYM", 3, 0},
        {true, "CUST PAYM", QVariant(), 0},      // an empty link is a link
        {true, "OTHER RECEIVEMENT", 0, -1},      // so is an imported -1
        {false, "SUPP PAYM", 0, 4},
        {false, "SUPP PURCHASE", 0, 5},
        {false, "SUPP PAYM", 0, QVariant()},
        {false, "SUPP PAYM", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.cust.toString().toStdString() + "/" + c.supp.toString().toStdString());
        sql("DELETE FROM Account_My_Company");
        row(25, c.moneyIn, c.kind, "CREDIT CARD : 4111 1111 1111 1111 JOHN", c.cust, c.supp);
        const QString before = allRows();
        cash->hide();
        openCashBook();
        shopwork::AccountTab* tab = c.moneyIn ? in() : out();
        // The one row is current, so the refusal comes from the row itself and not from an empty
        // tab.
        ASSERT_TRUE(tab->dataSet()->hasCurrent());
        // The refusal quotes the notes masked and, by side, points to the customer or supplier
        // account window.
        const QString text = QString(c.moneyIn ? "This receivement " : "This payment ")
                             + "CREDIT CARD : **** **** **** 1111 JOHN"
                             + (c.moneyIn ? " can not be modified or deleted using this screen. Go in Customers Account for updates."
                                          : " can not be modified or deleted using this screen. Go in Suppliers Account for updates.");
        for (NavigateBtn b : {nbEdit, nbDelete}) {
            ui::script()->clear();
            // Yes is scripted, but no question is asked: the refusal shows alone and the row
            // stays.
            ui::script()->answer(ui::Yes);
            tab->controls().browse->btnClick(b);
            ASSERT_FALSE(boxes().isEmpty());
            EXPECT_EQ(boxes().first().text, text);
            EXPECT_EQ(boxes().first().caption, "My Company Account");
            EXPECT_EQ(boxes().size(), 1); // no question follows
            EXPECT_EQ(tab->dataSet()->state(), db::DataSetState::Browse);
            EXPECT_EQ(allRows(), before);
        }
        // Ctrl+Delete in the grid deletes nothing either.
        QTest::keyClick(tab->controls().grid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(allRows(), before);
    }
}

TEST_F(CashBook, OwnEntriesAreKeptHere)
{
    openCashBook();
    struct Case {
        bool moneyIn;
        const char* kind;
        const char* amount;
        const char* stored;
    };
    // Amounts are stored as numbers, so "-40" reads back as "-40.0" and "125.5" as itself; a
    // negative payment is accepted.
    const Case cases[] = {{true, "OTHER RECEIVEMENT", "125.5", "125.5"}, {false, "OTHER PAYMENT", "-40", "-40.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        shopwork::AccountTab* tab = c.moneyIn ? in() : out();
        cash->PageControl1->setCurrentWidget(c.moneyIn ? cash->TabSheet1 : cash->TabSheet2);
        ui::script()->clear();
        addRow(tab, "07/03/2024", "CARD 4111 1111 1111 1111", c.amount);
        // Adding shows the tab's edit panel, and the checked buttons swap with the tab: inserting
        // disables one of Button1 and Button3 and leaves the other enabled.
        EXPECT_TRUE((c.moneyIn ? cash->Panel1 : cash->Panel2)->isVisibleTo(cash));
        EXPECT_FALSE((c.moneyIn ? cash->Button3 : cash->Button1)->isEnabled());
        EXPECT_TRUE((c.moneyIn ? cash->Button1 : cash->Button3)->isEnabled()); // only the tab's own
        // A good save shows no box and hides the panel again.
        save(tab);
        ASSERT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
        EXPECT_FALSE((c.moneyIn ? cash->Panel1 : cash->Panel2)->isVisibleTo(cash));
        // The book is empty before each case, so the largest key is the new row.
        const QString key = value("SELECT MAX(COD_TRANSACTION) FROM Account_My_Company");
        // A card number typed into an own entry is stored masked.
        EXPECT_EQ(value("SELECT \"TRANSACTION\" || '|' || DEPOSIT_DRAWL || '|' || NOTES || '|' || COD_TRANS_CUST || '|' "
                        "|| COD_TRANS_SUPP || '|' || TOTAL_VALUE || '|' || TRANSACTION_DATE FROM Account_My_Company "
                        "WHERE COD_TRANSACTION = ?", {key}),
                  QString("%1|%2|CARD **** **** **** 1111|0|0|%3|2024-03-07").arg(c.kind).arg(c.moneyIn ? 1 : 0).arg(c.stored));
        // Edited and erased here.
        tab->controls().browse->btnClick(nbEdit);
        retype(tab->controls().text, "CHANGED");
        save(tab);
        EXPECT_EQ(value("SELECT NOTES FROM Account_My_Company WHERE COD_TRANSACTION = ?", {key}), "CHANGED");
        // Yes answers the delete question; its padded text is matched exactly.
        ui::script()->answer(ui::Yes);
        tab->controls().browse->btnClick(nbDelete);
        EXPECT_EQ(boxTexts(), QStringList{"WARNING! DELETE RECORD! Are you sure?                   "});
        // The count is back to 0, so the next case starts from an empty book.
        EXPECT_EQ(count("Account_My_Company"), 0);
    }
}

TEST_F(CashBook, SaveChecksAndBadAmounts)
{
    struct Case {
        const char* date;
        const char* amount;
        const char* message;   // nullptr: the conversion message (any wording)
        const char* focus;
    };
    // In each case one field is bad and the other valid: the date is missing, impossible (30
    // February) or partial; the amount is missing, or not a plain number ("1,000" with a comma,
    // "9e99"); padded messages are compared exactly.
    const Case cases[] = {
        {"", "5", "Date Required!                                       ", "EditTRANSACTION_DATE2"},
        {"30/02/2024", "5", "Invalid date!                                    ", "EditTRANSACTION_DATE2"},
        {"3/", "5", "Invalid date!                                    ", "EditTRANSACTION_DATE2"},
        {"01/03/2024", "", "Total paid required!                                 ", "EditTOTAL_VALUE2"},
        {"01/03/2024", "ABC", nullptr, "EditTOTAL_VALUE2"},
        {"01/03/2024", "1,000", nullptr, "EditTOTAL_VALUE2"},
        {"01/03/2024", "9e99", nullptr, "EditTOTAL_VALUE2"},
    };
    openCashBook();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + "|" + c.amount);
        ui::script()->clear();
        addRow(out(), c.date, "X", c.amount);
        save(out());
        // One box only; then the row stays in Insert, the focus is on the bad field and nothing is
        // stored.
        ASSERT_EQ(boxes().size(), 1);
        if (c.message) {
            EXPECT_EQ(boxes().first().text, c.message);
            EXPECT_EQ(boxes().first().caption, "My Company Account");
        }
        EXPECT_EQ(focusName(), c.focus);
        EXPECT_EQ(out()->dataSet()->state(), db::DataSetState::Insert);
        EXPECT_EQ(count("Account_My_Company"), 0);
        // Cancel drops the insert, so the next case starts from browse.
        out()->controls().save->btnClick(nbCancel);
    }
}

// The amount takes any character, typed or pasted, and reads the text by the amount's one
// rule: a text that is no amount ("12A3" keeps its letters: they are not dropped to leave 123)
// is left without a word and gets the conversion message once, at Save; nothing is stored.
TEST_F(CashBook, AmountsTypedOrPastedAreReadWhole)
{
    struct Case {
        bool moneyIn;
        bool pasted;
        const char* text;
        const char* stored;   // nullptr: refused
    };
    // "1O" ends in the letter O, "7.5.1" has two points, and " 40 " with its spaces is read as 40.
    const Case cases[] = {
        {false, false, "12A3", nullptr},   {true, false, "12A3", nullptr},  {false, true, "12A3", nullptr},
        {false, false, "1,000", nullptr},  {true, true, "7.5.1", nullptr},  {false, false, "1O", nullptr},
        {false, false, "12.50", "12.5"},   {true, true, " 40 ", "40"},      {false, false, "-3", "-3"},
    };
    openCashBook();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.moneyIn ? "in " : "out ") + (c.pasted ? "pasted " : "typed ") + c.text);
        shopwork::AccountTab* tab = c.moneyIn ? in() : out();
        cash->PageControl1->setCurrentWidget(c.moneyIn ? cash->TabSheet1 : cash->TabSheet2);
        // The amount starts empty, so the edit holds only what is typed or pasted below.
        addRow(tab, "01/03/2024", "X", "");
        QLineEdit* amount = tab->controls().amount;
        amount->setFocus();
        if (c.pasted) {
            QApplication::clipboard()->setText(c.text);
            QTest::keyClick(amount, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(amount, c.text);
        }
        // The text stays as entered, letters included, with no key filter dropping any.
        EXPECT_EQ(amount->text(), c.text);
        ui::script()->clear();
        // Leaving the edit shows no message and lets the focus go; the check waits for Save.
        tab->controls().text->setFocus();   // leaving the edit
        QApplication::processEvents();
        // The conversion message quotes the whole text as entered.
        const QString message = QString("'%1' is not a valid floating point value").arg(c.text);
        EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('|').toStdString();
        EXPECT_EQ(focusName(), tab->controls().text->objectName());
        ui::script()->clear();
        save(tab);
        if (!c.stored) {
            // Exactly one message, with the focus back on the amount.
            EXPECT_EQ(boxTexts(), QStringList{message});
            EXPECT_EQ(focusName(), amount->objectName());
            EXPECT_EQ(tab->dataSet()->state(), db::DataSetState::Insert);
            EXPECT_EQ(count("Account_My_Company"), 0);
            // Cancel the insert, since nothing was stored.
            tab->controls().save->btnClick(nbCancel);
        } else {
            EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('|').toStdString();
            EXPECT_EQ(value("SELECT TOTAL_VALUE FROM Account_My_Company"), c.stored);
            // Empty the book so that the next accepted amount is the only TOTAL_VALUE.
            sql("DELETE FROM Account_My_Company");
        }
    }
}

// An own entry stored before card numbers were masked shows them masked, and its edit stores
// it masked.
TEST_F(CashBook, AnOlderOwnEntryShowsItsCardNumberMaskedAndIsStoredSo)
{
    row(21, false, "OTHER PAYMENT", "LOAN 4111 1111 1111 1111", 0, 0);
    openCashBook();
    ASSERT_EQ(cash->DBGrid2->rowCount(), 1);
    // Older notes stored in the clear are masked for display.
    EXPECT_EQ(cash->DBGrid2->cellText(0, 1), "LOAN **** **** **** 1111");
    out()->controls().browse->btnClick(nbEdit);
    // The edit box shows the masked text, so a save without retyping stores it masked.
    EXPECT_EQ(out()->controls().text->text(), "LOAN **** **** **** 1111");
    save(out());
    ASSERT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_EQ(value("SELECT NOTES FROM Account_My_Company"), "LOAN **** **** **** 1111");
}

TEST_F(CashBook, AltF4ClosesUnderTheRefusal)
{
    openCashBook();
    addRow(in(), "01/03/2024", "X", "5");
    ui::script()->clear();
    // While inserting, Alt+F4 is refused with the inserting-close box and the window stays open.
    QTest::keyClick(in()->controls().text, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(cash->isVisible());
    EXPECT_EQ(boxTexts(), QStringList{shopwork::insertingCloseText()});
    in()->controls().save->btnClick(nbCancel);
    // After Cancel the tab is back in browse, and Alt+F4 closes the window.
    QTest::keyClick(cash->DBGrid2, Qt::Key_F4, Qt::AltModifier);
    EXPECT_FALSE(cash->isVisible());
}

// Erase and Edit on an empty tab are not greyed out: they say that there is nothing to change
// there, and the other tab's row stays.
TEST_F(CashBook, EraseAndEditOnAnEmptyTabSayWhy)
{
    struct Case {
        const char* what;
        bool moneyIn;           // the empty tab
        bool otherRowDeposit;   // the one row of the book, on the other tab
    };
    const Case cases[] = {{"money in", true, false}, {"money out", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql("DELETE FROM Account_My_Company");
        // The book's one row is an own entry of the other side, so the tested tab is empty while
        // the other tab has a current row.
        row(10, c.otherRowDeposit, c.otherRowDeposit ? "OTHER RECEIVEMENT" : "OTHER PAYMENT", "KEPT", 0, 0);
        cash->hide();
        openCashBook();
        shopwork::AccountTab* tab = c.moneyIn ? in() : out();
        shopwork::AccountTab* other = c.moneyIn ? out() : in();
        ASSERT_FALSE(tab->dataSet()->hasCurrent());
        ASSERT_TRUE(other->dataSet()->hasCurrent());
        // Bring up the page that holds the tested tab's grid, so its bar is visible and can be
        // clicked.
        for (QWidget* page : {cash->TabSheet1, cash->TabSheet2})
            if (page->isAncestorOf(tab->controls().grid))
                cash->PageControl1->setCurrentWidget(page);
        const QString before = allRows();
        for (NavigateBtn b : {nbDelete, nbEdit}) {
            ui::script()->clear();
            QWidget* button = tab->controls().browse->button(b);
            ASSERT_TRUE(button->isVisible());
            ASSERT_TRUE(button->isEnabled()) << "not greyed out";
            QTest::mouseClick(button, Qt::LeftButton);
            // The padded text is matched exactly, and the data set stays in Browse with no edit
            // started.
            EXPECT_EQ(boxTexts(), QStringList{"Any record available for updates                   "});
            EXPECT_EQ(tab->dataSet()->state(), db::DataSetState::Browse);
        }
        EXPECT_EQ(allRows(), before);
    }
}

TEST_F(CashBook, PrintGivesThePeriodDialogItsMode)
{
    openCashBook();
    QString word;
    // The handler reads the period dialog's Label2 and returns 0 as the dialog's result.
    ui::script()->onModal([&](QWidget* w) {
        word = w->findChild<QLabel*>("Label2")->text();
        return 0;
    });
    // Button1 opens the period dialog with "My Account" as its mode word, and no other modal
    // window.
    cash->Button1->click();
    EXPECT_EQ(word, "My Account");
    EXPECT_EQ(modalWindows(), QStringList{"FormPeriod"});
}

TEST_F(CashBook, EnterMovesFromDateToAmountToNotesAndStopsThere)
{
    openCashBook();
    // Insert puts the focus on the date.
    out()->controls().browse->btnClick(nbInsert);
    EXPECT_EQ(focusName(), "EditTRANSACTION_DATE2");
    // Return on the date moves on to the amount.
    QTest::keyClick(out()->controls().date, Qt::Key_Return);
    EXPECT_EQ(focusName(), "EditTOTAL_VALUE2");
    QTest::keyClicks(out()->controls().amount, "-7");   // no key filter of the window's own
    EXPECT_EQ(out()->controls().amount->text(), "-7");
    QTest::keyClick(out()->controls().amount, Qt::Key_Return);
    EXPECT_EQ(focusName(), "EditNOTES2");
    // Return on the notes keeps the focus there and does not save, so the data set stays in
    // Insert.
    QTest::keyClick(out()->controls().text, Qt::Key_Return);
    EXPECT_EQ(focusName(), "EditNOTES2");
    EXPECT_EQ(out()->dataSet()->state(), db::DataSetState::Insert);
}
