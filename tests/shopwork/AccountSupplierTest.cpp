// The supplier account: its save checks, the per-tab adding mark, the mirror rows written and
// deleted with their ledger rows in one transaction, rounding, dates after a change of the
// date order, card numbers, and the print button.

#include "AccountsFixture.h"

#include "support/PeerProcess.h"

using namespace acctest;

namespace {

class SupplierAccount : public AccountsFixture {
protected:
    // pay() returns the payments tab, which the tests show on TabSheet1, and buy() returns the
    // purchases tab on TabSheet2. Both read supp, which AccountsFixture::SetUp creates, so they
    // can only be used after SetUp has run.
    shopwork::AccountTab* pay() const { return supp->payments(); }
    shopwork::AccountTab* buy() const { return supp->purchases(); }
};

} // namespace

TEST_F(SupplierAccount, OpensOnTheSupplierOfTheCursorWithPurchasesFirst)
{
    openSupplier(bolt);
    EXPECT_EQ(supp->Label7->text(), "BOLT TRADE");
    // The code field shows the supplier key in base 10, padded with zeros to six places. A key of
    // 42 would show as "000042".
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
    // The date reads dd/mm/yyyy because AccountsFixture::SetUp sets that short date order before
    // the window is made.
    EXPECT_EQ(supp->EditTRANSACTION_DATE2->text(), "01/03/2024");
    EXPECT_EQ(supp->Label6->text(), "(dd/mm/yyyy)");
}

// Each case adds a row on one tab, fills it in, and saves. The save must then either be refused,
// with the exact message (trailing spaces included) and the focus on the named edit, or store
// exactly one ledger row. The cases run in the order the checks fire: date, then amount, then the
// word the chosen radio button demands.
TEST_F(SupplierAccount, SaveChecksInTheirOrder)
{
    struct Case {
        bool payment;
        const char* date;     // digits typed into the date ("" untouched)
        const char* radio;    // the radio button entered before the text ("" none)
        const char* text;     // typed over the text (nullptr: left as Add made it)
        const char* amount;
        const char* message;  // nullptr: saved
        // The object name of the widget that must hold the focus after a refusal. It is empty when
        // the save succeeds.
        const char* focus;
    };
    // "31/02/2005" has a full shape but no such day, while "12/0" is left unfinished; both are
    // refused as invalid dates. "CHECK : 1001" passes under RB1 because it carries RB1's word.
    // "CASH 123456" passes with no radio entered.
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
    // All cases share one open window. Each case ends by cancelling or saving, so the next one
    // starts from Browse.
    openSupplier(echo);
    for (const Case& c : cases) {
        // The trace joins the date, radio, text and amount with '|'. A null text is shown as "-"
        // so it can be told apart from an empty one.
        SCOPED_TRACE(std::string(c.date) + "|" + c.radio + "|" + (c.text ? c.text : "-") + "|" + c.amount);
        shopwork::AccountTab* tab = c.payment ? pay() : buy();
        supp->PageControl1->setCurrentWidget(c.payment ? supp->TabSheet1 : supp->TabSheet2);
        // The count before the save lets a refusal prove nothing was stored and a success prove
        // exactly one row was added.
        const qint64 before = count("Account_Supp");
        // The recorded boxes are cleared so the checks below see only this case's message.
        ui::script()->clear();
        // addRow gets a null text, so it leaves the text alone. The case's own text and amount are
        // typed below, after the radio button has been entered.
        addRow(tab, c.date, QString(), QString());
        // An empty radio name means no radio button is entered. Only its first character is
        // tested.
        if (*c.radio)
            supp->findChild<QRadioButton*>(c.radio)->setFocus();
        // A null text leaves the field as Add made it. An empty one is retyped, which selects all
        // and presses Delete.
        if (c.text)
            retype(tab->controls().text, QString::fromUtf8(c.text));
        if (*c.amount)
            retype(tab->controls().amount, c.amount);
        save(tab);
        if (c.message) {
            // The refusal is checked against its message, the box caption, the focused widget, and
            // the title the window carries while the row is pending.
            expectRefusedSave(supp, tab->dataSet(), c.message, "Suppliers Account", c.focus, "NEW TRANSACTION");
            // An invalid date is also cleared from the date edit.
            if (QString(c.message).startsWith("Invalid date"))
                EXPECT_TRUE(tab->controls().date->isBlank());
            EXPECT_EQ(count("Account_Supp"), before);
            // Cancel leaves the pending row, and the title returns to "Suppliers Account".
            tab->controls().save->btnClick(nbCancel);
            EXPECT_EQ(supp->windowTitle(), "Suppliers Account");
        } else {
            EXPECT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
            EXPECT_EQ(tab->dataSet()->state(), db::DataSetState::Browse);
            EXPECT_EQ(count("Account_Supp"), before + 1);
            // lastSuppKey is MAX(COD_TRANSACTION), which is the row this save just added.
            // INVOICE_PAYM is 0 for a payment and 1 for a purchase.
            EXPECT_EQ(value("SELECT INVOICE_PAYM FROM Account_Supp WHERE COD_TRANSACTION = ?", {lastSuppKey()}),
                      c.payment ? "0" : "1");
            EXPECT_EQ(value("SELECT COD_SUPPLIER FROM Account_Supp WHERE COD_TRANSACTION = ?", {lastSuppKey()}),
                      QString::number(echo));
            // Every saved ledger row gets exactly one cash-book row linked through COD_TRANS_SUPP.
            EXPECT_EQ(mirrorsOfSupp(lastSuppKey()).size(), 1);
        }
    }
}

// The two tabs answer an empty list with texts that differ only in a "!". Both are compared
// exactly, spaces included.
TEST_F(SupplierAccount, EmptyListsAndClosingWhilePending)
{
    openSupplier(echo);
    for (auto [tab, text] : {std::pair{pay(), "Any record available for updates                   "},
                             std::pair{buy(), "Any record available for updates!                   "}}) {
        supp->PageControl1->setCurrentWidget(tab == pay() ? supp->TabSheet1 : supp->TabSheet2);
        for (NavigateBtn b : {nbDelete, nbEdit}) {
            // Cleared on each click so boxTexts holds this click's single message.
            ui::script()->clear();
            // Erase and Edit stay pressable on an empty list and say why nothing happens.
            QWidget* button = tab->controls().browse->button(b);
            ASSERT_TRUE(button->isVisible());
            ASSERT_TRUE(button->isEnabled()) << "not greyed out";
            // A real mouse click is used, so a disabled button would do nothing and the expected
            // message would not appear.
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_EQ(boxTexts(), QStringList{text});
            EXPECT_EQ(tab->dataSet()->state(), db::DataSetState::Browse);
        }
    }
    ui::script()->clear();
    // A pending purchase disables both print and Button4 until it is saved or cancelled.
    addRow(buy(), "01/04/2024", "BILL", "3");
    EXPECT_FALSE(supp->ButtonPrint_Account_Supplier->isEnabled());
    EXPECT_FALSE(supp->Button4->isEnabled());
    // Closing is refused while a row is pending: the window stays shown and gives the
    // inserting-close message.
    supp->close();
    EXPECT_TRUE(supp->isVisible());
    EXPECT_EQ(boxTexts(), QStringList{shopwork::insertingCloseText()});
    // After Cancel, print is enabled again and Button4 closes the window.
    buy()->controls().save->btnClick(nbCancel);
    EXPECT_TRUE(supp->ButtonPrint_Account_Supplier->isEnabled());
    supp->Button4->click();
    EXPECT_FALSE(supp->isVisible());
}

TEST_F(SupplierAccount, MirrorRowsFollowAddEditAndErase)
{
    // The 58 X's end in "YZ" at exactly character 60, and "TAIL" goes past it. A cut at 60
    // therefore keeps YZ and drops TAIL.
    const QString text60 = QString(58, 'X') + "YZ";   // 60 characters, then more
    struct Case {
        bool payment;
        const char* kind;
        const char* word;
    };
    // kind is the TRANSACTION value of the mirror row, and word is the start of its NOTES.
    const Case cases[] = {{true, "SUPP PAYM", "PAYMENT - "}, {false, "SUPP PURCHASE", "PURCHASE - "}};
    // A row of another kind that must stay untouched throughout.
    sql("INSERT INTO Account_My_Company (TOTAL_VALUE, DEPOSIT_DRAWL, TRANSACTION_DATE, \"TRANSACTION\", NOTES, "
        "COD_TRANS_CUST, COD_TRANS_SUPP) VALUES (9, 0, '2024-01-01', 'OTHER PAYMENT', 'RENT', 0, 0)");
    // The RENT row with both links at 0 is checked at the end to prove that saves and erases touch
    // only rows linked to their own ledger key.
    openSupplier(echo);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        shopwork::AccountTab* tab = c.payment ? pay() : buy();
        // A payment text starts with "CASH ", which passes the save checks with no radio entered.
        // That shifts the cut: its first 60 characters are "CASH " plus 55 X's, so YZ is dropped
        // too.
        const QString text = (c.payment ? QString("CASH ") : QString()) + text60 + "TAIL";
        // Add: one row appended.
        addRow(tab, "05/03/2024", text, "50");
        save(tab);
        ASSERT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
        const qint64 key = lastSuppKey();
        // The notes are the kind word, the text cut to 60 characters, and the supplier's name. For
        // a purchase this is "PURCHASE - " + 58 X's + "YZ - ECHO TOOLS".
        const QString notes = c.word + text.left(60) + " - ECHO TOOLS";
        // The fields are kind|DEPOSIT_DRAWL 0|notes|customer link 0|ledger key|amount printed with
        // four decimals|ISO date. The typed 05/03/2024, read as dd/mm, becomes 2024-03-05.
        EXPECT_EQ(mirrorsOfSupp(key),
                  QStringList{QString("%1|0|%2|0|%3|50.0000|2024-03-05").arg(c.kind, notes).arg(key)});
        // Edit: the same row rewritten.
        tab->controls().browse->btnClick(nbEdit);
        retype(tab->controls().amount, "60");
        save(tab);
        EXPECT_EQ(mirrorsOfSupp(key),
                  QStringList{QString("%1|0|%2|0|%3|60.0000|2024-03-05").arg(c.kind, notes).arg(key)});
        // Edit with the mirror gone: it comes back.
        sql("DELETE FROM Account_My_Company WHERE COD_TRANS_SUPP = ?", {key});
        // With the mirror deleted directly in the file, this edit's save must write a fresh mirror
        // rather than update nothing.
        tab->controls().browse->btnClick(nbEdit);
        retype(tab->controls().amount, "70");
        save(tab);
        EXPECT_EQ(mirrorsOfSupp(key),
                  QStringList{QString("%1|0|%2|0|%3|70.0000|2024-03-05").arg(c.kind, notes).arg(key)});
        // Erase answered No keeps both; Yes removes both.
        ui::script()->answer(ui::No);
        // Answering No to the question leaves both the ledger row and its mirror in place.
        tab->controls().browse->btnClick(nbDelete);
        EXPECT_EQ(value("SELECT COUNT(*) FROM Account_Supp WHERE COD_TRANSACTION = ?", {key}), "1");
        EXPECT_EQ(mirrorsOfSupp(key).size(), 1);
        ui::script()->clear();
        ui::script()->answer(ui::Yes);
        // The box list was cleared first, so it holds only this erase's question.
        tab->controls().browse->btnClick(nbDelete);
        EXPECT_EQ(boxTexts(), QStringList{c.payment ? "WARNING! SUPPLIER PAYMENT DELETE! Are you sure?         "
                                                    : "WARNING! SUPPLIER PURCHASE DELETE! Are you sure?        "});
        EXPECT_EQ(value("SELECT COUNT(*) FROM Account_Supp WHERE COD_TRANSACTION = ?", {key}), "0");
        EXPECT_TRUE(mirrorsOfSupp(key).isEmpty());
        ui::script()->clear();
    }
    // COUNT(*) || NOTES gives "1RENT": one cash-book row remains, and it is the RENT row.
    EXPECT_EQ(value("SELECT COUNT(*) || NOTES FROM Account_My_Company"), "1RENT");
}

// The payment tab is left in Insert while the purchase tab edits an existing row. The purchase's
// save must update its mirror in place, and the payment's later save must still append a new one.
TEST_F(SupplierAccount, AddingIsMarkedPerTab)
{
    // The purchase of BOLT TRADE has its mirror; a payment is being added meanwhile.
    sql("INSERT INTO Account_My_Company (TOTAL_VALUE, DEPOSIT_DRAWL, TRANSACTION_DATE, \"TRANSACTION\", NOTES, "
        "COD_TRANS_CUST, COD_TRANS_SUPP) SELECT 100, 0, '2024-03-01', 'SUPP PURCHASE', 'PURCHASE - BILL 7 - BOLT TRADE', "
        "0, COD_TRANSACTION FROM Account_Supp WHERE COD_SUPPLIER = ?", {bolt});
    // This reads BOLT TRADE's single ledger row, the purchase whose mirror was just inserted.
    const qint64 purchase = conn().scalar("SELECT COD_TRANSACTION FROM Account_Supp WHERE COD_SUPPLIER = ?", {bolt}).toLongLong();
    openSupplier(bolt);
    supp->PageControl1->setCurrentWidget(supp->TabSheet1);
    addRow(pay(), "05/03/2024", QString(), "10");
    EXPECT_TRUE(pay()->adding());
    supp->PageControl1->setCurrentWidget(supp->TabSheet2);
    buy()->controls().browse->btnClick(nbEdit);
    // Edit on the purchases tab does not count as adding, even though the payments tab is in
    // Insert.
    EXPECT_FALSE(buy()->adding());
    retype(buy()->controls().amount, "120");
    save(buy());
    ASSERT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
    // The mirror keeps its kind, notes and date, and only the amount becomes 120.
    EXPECT_EQ(mirrorsOfSupp(purchase), QStringList{QString("SUPP PURCHASE|0|PURCHASE - BILL 7 - BOLT TRADE|0|%1|120.0000|2024-03-01").arg(purchase)});
    // Still one cash-book row, so the edit appended nothing.
    EXPECT_EQ(count("Account_My_Company"), 1);
    // The payment is still pending, and its Save still appends.
    EXPECT_EQ(pay()->dataSet()->state(), db::DataSetState::Insert);
    // The pending payment's save adds the second cash-book row and its one mirror.
    save(pay());
    EXPECT_EQ(count("Account_My_Company"), 2);
    EXPECT_EQ(mirrorsOfSupp(lastSuppKey()).size(), 1);
}

// The triggers make every insert, update and delete on Account_My_Company abort. The ledger row is
// written in the same transaction, so each save or erase below must leave Account_Supp unchanged
// as well.
TEST_F(SupplierAccount, AFailedMirrorLeavesLedgerAndCashBookAsTheyWere)
{
    openSupplier(crown);
    // This reads CROWN SUPPLY's single ledger row, the payment that gets a mirror below.
    const qint64 payment = conn().scalar("SELECT COD_TRANSACTION FROM Account_Supp WHERE COD_SUPPLIER = ?", {crown}).toLongLong();
    sql("INSERT INTO Account_My_Company (TOTAL_VALUE, DEPOSIT_DRAWL, TRANSACTION_DATE, \"TRANSACTION\", NOTES, "
        "COD_TRANS_CUST, COD_TRANS_SUPP) VALUES (50, 0, '2024-03-02', 'SUPP PAYM', 'PAYMENT - CASH - CROWN SUPPLY', 0, ?)",
        {payment});
    // A copy of the mirror taken before the failed erase, so the erase can be shown to leave it
    // exactly as it was.
    const QStringList mirrorBefore = mirrorsOfSupp(payment);
    // The file refuses every write of the cash book.
    sql("CREATE TRIGGER no_insert BEFORE INSERT ON Account_My_Company BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    sql("CREATE TRIGGER no_update BEFORE UPDATE ON Account_My_Company BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    sql("CREATE TRIGGER no_delete BEFORE DELETE ON Account_My_Company BEGIN SELECT RAISE(ABORT, 'disk full'); END");

    // Save after Add: nothing stored, the row stays pending with what was typed.
    addRow(pay(), "05/03/2024", "CASH 77", "10");
    save(pay());
    // One error box. Nothing is added: the table stays at 2 rows.
    EXPECT_EQ(boxes().size(), 1);
    EXPECT_EQ(count("Account_Supp"), 2);
    EXPECT_EQ(pay()->dataSet()->state(), db::DataSetState::Insert);
    EXPECT_EQ(pay()->controls().text->text(), "CASH 77");
    // The row stays pending with its typed text and title, so the user can retry or cancel.
    EXPECT_EQ(supp->windowTitle(), "NEW TRANSACTION");
    pay()->controls().save->btnClick(nbCancel);

    // Save after Edit: the ledger keeps its amount.
    ui::script()->clear();
    pay()->controls().browse->btnClick(nbEdit);
    retype(pay()->controls().amount, "99");
    save(pay());
    EXPECT_EQ(boxes().size(), 1);
    // The ledger keeps 50, not the 99 typed, and the tab stays in Edit.
    EXPECT_EQ(value("SELECT TOTAL_VALUE FROM Account_Supp WHERE COD_TRANSACTION = ?", {payment}), "50");
    EXPECT_EQ(pay()->dataSet()->state(), db::DataSetState::Edit);
    pay()->controls().save->btnClick(nbCancel);

    // Erase: the payment stays, with its mirror.
    ui::script()->clear();
    ui::script()->answer(ui::Yes);
    pay()->controls().browse->btnClick(nbDelete);
    // Yes answers the question. The second box is the error from the aborted delete.
    EXPECT_EQ(boxes().size(), 2); // the question, then the error
    EXPECT_EQ(value("SELECT COUNT(*) FROM Account_Supp WHERE COD_TRANSACTION = ?", {payment}), "1");
    EXPECT_EQ(mirrorsOfSupp(payment), mirrorBefore);
    // The data set is still positioned on the payment after the failed erase.
    EXPECT_EQ(pay()->dataSet()->fieldByName("COD_TRANSACTION")->value().toLongLong(), payment);
}

TEST_F(SupplierAccount, AmountsAreRoundedOnceForLedgerAndMirror)
{
    const std::pair<const char*, const char*> cases[] = {
        {"10.005", "10.01"}, {"2.994", "2.99"}, {"0.125", "0.13"}, {"7.5", "7.5"}, {"1234.5649", "1234.56"},
    };
    openSupplier(echo);
    for (auto [typed, stored] : cases) {
        SCOPED_TRACE(typed);
        addRow(buy(), "05/03/2024", "BILL", typed);
        save(buy());
        ASSERT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
        const qint64 key = lastSuppKey();
        EXPECT_EQ(value("SELECT TOTAL_VALUE FROM Account_Supp WHERE COD_TRANSACTION = ?", {key}), stored);
        // The mirror holds the same rounded amount as the ledger row.
        EXPECT_EQ(value("SELECT TOTAL_VALUE FROM Account_My_Company WHERE COD_TRANS_SUPP = ?", {key}), stored);
    }
}

TEST_F(SupplierAccount, BadAmountsAndLongTextsStoreNothingWrong)
{
    openSupplier(echo);
    // Pasting goes around the keyboard filter shown below. Each of these texts must be refused at
    // save with one box, leaving the row pending.
    for (const char* pasted : {"1,000", "12AB", "1e30"}) {
        SCOPED_TRACE(pasted);
        ui::script()->clear();
        addRow(buy(), "05/03/2024", "BILL", QString());
        paste(buy()->controls().amount, pasted);
        save(buy());
        EXPECT_EQ(boxes().size(), 1);
        EXPECT_EQ(buy()->dataSet()->state(), db::DataSetState::Insert);
        // The ledger count stays at 2 and the cash book stays empty.
        EXPECT_EQ(count("Account_Supp"), 2);
        EXPECT_EQ(count("Account_My_Company"), 0);
        buy()->controls().save->btnClick(nbCancel);
    }
    // Letters never reach the amount by the keyboard.
    ui::script()->clear();
    // The text is 15 characters ("IT'S 100% \"OK\" ") plus 100 Q's, 115 in all. The quote, percent
    // sign and double quotes are kept as typed.
    addRow(buy(), "05/03/2024", QString("IT'S 100% \"OK\" ") + QString(100, 'Q'), QString());
    // Of the keys A.1.2.X, only 1, the dot after it and 2 reach the edit.
    QTest::keyClicks(buy()->controls().amount, "A.1.2.X");
    EXPECT_EQ(buy()->controls().amount->text(), "1.2");
    // Enter goes round the edits: amount, date, text, amount.
    QTest::keyClick(buy()->controls().amount, Qt::Key_Return);
    EXPECT_EQ(focusName(), "EditTRANSACTION_DATE2");
    QTest::keyClick(buy()->controls().date, Qt::Key_Return);
    EXPECT_EQ(focusName(), "EditCK_CARD_CASH2");
    QTest::keyClick(buy()->controls().text, Qt::Key_Return);
    EXPECT_EQ(focusName(), "EditTOTAL_VALUE2");
    retype(buy()->controls().amount, "3");
    save(buy());
    ASSERT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
    const QString stored = value("SELECT BILL_NOTES FROM Account_Supp WHERE COD_TRANSACTION = ?", {lastSuppKey()});
    // The stored notes are the first 100 characters: the 15-character prefix and 85 Q's.
    EXPECT_EQ(stored, (QString("IT'S 100% \"OK\" ") + QString(100, 'Q')).left(100));
}

// 03/02/2024, typed as dd/mm, is stored as 2024-02-03. After the order becomes mm/dd, the same day
// shows as 02/03/2024. Saving an amount-only edit must keep 2024-02-03 in both tables, not read
// the shown text in the new order.
TEST_F(SupplierAccount, AnUntouchedDateIsSavedUnchangedAfterTheDateOrderChanges)
{
    openSupplier(echo);
    addRow(pay(), "03/02/2024", "CASH 1", "5");
    save(pay());
    ASSERT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
    const qint64 key = lastSuppKey();
    EXPECT_EQ(supp->EditTRANSACTION_DATE1->text(), "03/02/2024");
    // The settings window changes the order while the program runs.
    db::setShortDateFormat("mm/dd/yyyy");
    // Hiding and showing again makes the window display its date and label in the new order.
    supp->hide();
    showActive(supp);
    EXPECT_EQ(supp->EditTRANSACTION_DATE1->text(), "02/03/2024");
    EXPECT_EQ(supp->Label4->text(), "(mm/dd/yyyy)");
    pay()->controls().browse->btnClick(nbEdit);
    retype(pay()->controls().amount, "6");
    save(pay());
    ASSERT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_EQ(value("SELECT TRANSACTION_DATE FROM Account_Supp WHERE COD_TRANSACTION = ?", {key}), "2024-02-03");
    EXPECT_EQ(value("SELECT TRANSACTION_DATE FROM Account_My_Company WHERE COD_TRANS_SUPP = ?", {key}), "2024-02-03");
    // Typing into the date of a browsed row starts its edit.
    typeDate(supp->EditTRANSACTION_DATE1, "02/04/2024");
    EXPECT_EQ(pay()->dataSet()->state(), db::DataSetState::Edit);
    save(pay());
    EXPECT_EQ(value("SELECT TRANSACTION_DATE FROM Account_My_Company WHERE COD_TRANS_SUPP = ?", {key}), "2024-02-04");
}

TEST_F(SupplierAccount, CardNumbersAreMaskedInPaymentsAndPurchases)
{
    const QString card = "4111 1111 1111 1111";
    const QString masked = "**** **** **** 1111";
    struct Case {
        bool payment;
        const char* kindShown;   // as the grid and the mirror name the row
        const char* word;        // the text before the card number
    };
    const Case cases[] = {{true, "PAYMENT", "CREDIT CARD :"}, {false, "PURCHASE", "INVOICE 77 PAID BY"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kindShown);
        // Each case starts with ECHO TOOLS's ledger emptied. The row inserted next sets
        // INVOICE_PAYM to the negation of payment: 0 for a payment, 1 for a purchase.
        sql("DELETE FROM Account_Supp WHERE COD_SUPPLIER = ?", {echo});
        // An older row stored in the clear: shown masked in the grid and in the edit.
        sql("INSERT INTO Account_Supp (COD_SUPPLIER, TRANSACTION_DATE, TOTAL_VALUE, INVOICE_PAYM, BILL_NOTES) "
            "VALUES (?, '2024-01-02', 5, ?, ?)", {echo, !c.payment, QString(c.word) + " " + card});
        // The row just inserted has the highest key.
        const qint64 older = lastSuppKey();
        openSupplier(echo);
        shopwork::AccountTab* tab = c.payment ? pay() : buy();
        supp->PageControl1->setCurrentWidget(c.payment ? supp->TabSheet1 : supp->TabSheet2);
        DBGrid* grid = c.payment ? supp->DBGrid1 : supp->DBGrid2;
        ASSERT_EQ(grid->rowCount(), 1);
        // The grid adds the kind and " - " in front of the stored text, with only the last four
        // digits shown.
        EXPECT_EQ(grid->cellText(0, 1), QString(c.kindShown) + " - " + c.word + " " + masked);
        EXPECT_EQ(tab->controls().text->text(), QString(c.word) + " " + masked);
        // Its edit shows it masked too, and a save stores it masked.
        tab->controls().browse->btnClick(nbEdit);
        EXPECT_EQ(tab->controls().text->text(), QString(c.word) + " " + masked);
        // Saving the unchanged edit writes the masked text over the one stored in the clear.
        save(tab);
        ASSERT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
        EXPECT_EQ(value("SELECT BILL_NOTES FROM Account_Supp WHERE COD_TRANSACTION = ?", {older}),
                  QString(c.word) + " " + masked);

        // A new row with a card number typed: stored masked, and so is its mirror.
        addRow(tab, "05/03/2024", c.payment ? QString() : QString(c.word), "10");
        // For a payment the word in front of the number is not typed here. The expected stored
        // text shows it comes from entering RB2, with the digits typed after it.
        if (c.payment)
            supp->RB2->setFocus();
        QTest::keyClicks(tab->controls().text, " " + card);
        save(tab);
        ASSERT_TRUE(boxes().isEmpty()) << boxTexts().join('|').toStdString();
        const qint64 key = lastSuppKey();
        EXPECT_EQ(value("SELECT BILL_NOTES FROM Account_Supp WHERE COD_TRANSACTION = ?", {key}),
                  QString(c.word) + " " + masked);
        // The mirror's notes hold the same masked text between the kind and the supplier's name.
        EXPECT_EQ(value("SELECT NOTES FROM Account_My_Company WHERE COD_TRANS_SUPP = ?", {key}),
                  QString(c.kindShown) + " - " + c.word + " " + masked + " - ECHO TOOLS");
        // The window is hidden so the next case's openSupplier shows it again over the rewritten
        // ledger.
        supp->hide();
    }
}

TEST_F(SupplierAccount, PrintGivesThePeriodDialogItsModeAndMovesNothing)
{
    openSupplier(bolt);
    // The main window is moved to a known place so the dialog's position can be worked out. At
    // (40, 30), the dialog is expected at (43, 105).
    FormMain->move(40, 30);
    QString word;
    QPoint at;
    // The modal handler records the dialog's Label2 text and position, then returns 0 to end the
    // dialog.
    ui::script()->onModal([&](QWidget* w) {
        word = w->findChild<QLabel*>("Label2")->text();
        at = w->pos();
        return 0;
    });
    // The current row is noted so the test can show printing does not move it.
    const qint64 row = buy()->dataSet()->currentRowId();
    supp->ButtonPrint_Account_Supplier->click();
    EXPECT_EQ(modalWindows(), QStringList{"FormPeriod"});
    EXPECT_EQ(word, "Supp Account");
    EXPECT_EQ(at, QPoint(FormMain->x() + 3, FormMain->y() + 75));
    EXPECT_EQ(buy()->dataSet()->currentRowId(), row);
    // While a row is pending, print cannot be reached and the row stays pending.
    addRow(pay(), "05/03/2024", QString(), "10");
    supp->ButtonPrint_Account_Supplier->click();
    // No second dialog opened: the list still holds only the first one.
    EXPECT_EQ(modalWindows().size(), 1);
    EXPECT_EQ(pay()->dataSet()->state(), db::DataSetState::Insert);
}

TEST_F(SupplierAccount, EraseOfAPaymentAnotherStationHoldsKeepsPaymentAndMirror)
{
    const qint64 payment = conn().scalar("SELECT COD_TRANSACTION FROM Account_Supp WHERE COD_SUPPLIER = ?", {crown}).toLongLong();
    sql("INSERT INTO Account_My_Company (TOTAL_VALUE, DEPOSIT_DRAWL, TRANSACTION_DATE, \"TRANSACTION\", NOTES, "
        "COD_TRANS_CUST, COD_TRANS_SUPP) VALUES (50, 0, '2024-03-02', 'SUPP PAYM', 'PAYMENT - CASH - CROWN SUPPLY', 0, ?)",
        {payment});
    openSupplier(crown);
    // A 200 ms busy timeout makes the lock wait end quickly instead of hanging the test.
    DataModule1->ABSDatabase->setBusyTimeout(200);
    testsupport::PeerProcess peer("kvpeer", database);
    // The peer process holds the payment open for edit on its own connection to the same file. It
    // replies "ok" when done.
    ASSERT_EQ(peer.send("edit Account_Supp COD_TRANSACTION " + QString::number(payment)), "ok");

    // The scripted answers are used in order: Yes to the delete question, then No to retrying the
    // locked delete.
    ui::script()->answer(ui::Yes);   // the question
    ui::script()->answer(ui::No);    // the record is locked: try again? No
    pay()->controls().browse->btnClick(nbDelete);
    EXPECT_EQ(boxTexts(), QStringList({"WARNING! SUPPLIER PAYMENT DELETE! Are you sure?         ",
                                       "The record is locked! Try delete this record again?"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM Account_Supp WHERE COD_TRANSACTION = ?", {payment}), "1");
    EXPECT_EQ(mirrorsOfSupp(payment).size(), 1);
    // After the failed erase, no transaction is left open on the window's connection.
    EXPECT_FALSE(DataModule1->ABSDatabase->inTransaction());
    // Cancel releases the peer's hold on the row before the fixture tears down.
    ASSERT_EQ(peer.send("cancel"), "ok");
}
