// The customer account window: its save checks, each payment saved or erased with its cash-book
// mirror in one transaction (also when the mirror's write fails), the hand-over of a service
// order's payment, card numbers masked, amounts rounded once, dates read as they are shown,
// the rules of a pending row and the print button.

#include "AccountCustFixture.h"

#include "platform/widgets/DragMode.h"
#include "support/PeerProcess.h"

#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

#include <sqlite3.h>

using namespace accounttest;

namespace {

// Adds nothing to the fixture, so each test below starts with ADAMS under the main window's
// customer cursor, day-first dates and the account window made but not yet shown.
class AccountCust : public AccountCustFixture {};

} // namespace

TEST_F(AccountCust, ShowsTheCustomersAccountAndFollowsTheHeaderNavigator)
{
    showActive();
    EXPECT_EQ(form->windowTitle(), "Customers Payment");
    EXPECT_EQ(form->Label1->text(), "ADAMS");
    // The customer code is shown padded to six digits with zeros, so a code of 7 reads "000007".
    EXPECT_EQ(form->EditCOD_CUST->text(), QString("%1").arg(adams, 6, 10, QChar('0')));
    // DBGrid2 lists only the payments (INVOICE_PAYM = 0) and DBGrid1 only the invoices, so ADAMS's
    // two rows land one in each grid.
    EXPECT_EQ(form->DBGrid2->rowCount(), 1);
    // Column 1 of the payment grid shows the stored text after the prefix "CUST PAYMENT - ".
    EXPECT_EQ(form->DBGrid2->cellText(0, 1), "CUST PAYMENT - CASH");
    EXPECT_EQ(form->DBGrid1->rowCount(), 1);
    EXPECT_EQ(form->DBGrid1->cellText(0, 1), "INVOICE: 10");
    // The stored 2024-03-02 shows day first because SetUp set the short date format to dd/mm/yyyy.
    EXPECT_EQ(form->EditTRANSACTION_DATE->text(), "02/03/2024");
    EXPECT_EQ(form->Label4->text(), "(dd/mm/yyyy)");

    // The header navigator moves to BAKER, who has no rows, so both grids empty and the masked
    // date edit keeps only its separators.
    form->DBNavigator3->btnClick(nbNext);
    EXPECT_EQ(form->Label1->text(), "BAKER");
    EXPECT_EQ(form->DBGrid2->rowCount(), 0);
    EXPECT_EQ(form->DBGrid1->rowCount(), 0);
    EXPECT_EQ(form->EditTRANSACTION_DATE->text(), "  /  /    ");

    // Erase or Edit with no payment: not greyed out, they say why nothing happens.
    const qint64 rows = count("Account_Cust");
    // Both buttons must stay clickable on an empty ledger and answer with a message instead of
    // doing nothing silently.
    for (NavigateBtn b : {nbEdit, nbDelete}) {
        ui::script()->clear();
        QWidget* button = form->DBNavigator1->button(b);
        ASSERT_TRUE(button->isVisible());
        ASSERT_TRUE(button->isEnabled()) << "not greyed out";
        QTest::mouseClick(button, Qt::LeftButton);
        // boxes() drops modal-window requests, so this counts only the messages shown.
        ASSERT_EQ(boxes().size(), 1);
        // The text is compared exactly, trailing spaces included.
        EXPECT_EQ(boxes()[0].text, "Any record available for updates!                  ");
        EXPECT_EQ(boxes()[0].caption, "Customers Account");
        EXPECT_EQ(payments()->state(), db::DataSetState::Browse);
    }
    // An unchanged row count shows that neither click wrote to the ledger.
    EXPECT_EQ(count("Account_Cust"), rows);
    // The caption turns at the first Save or Cancel.
    form->DBNavigator1->btnClick(nbInsert);
    // Insert turns the caption to "NEW TRANSACTION"; the Cancel below sets "Customers Account",
    // not the "Customers Payment" shown at opening.
    EXPECT_EQ(form->windowTitle(), "NEW TRANSACTION");
    form->DBNavigator2->btnClick(nbCancel);
    EXPECT_EQ(form->windowTitle(), "Customers Account");
}

TEST_F(AccountCust, OpenedAgainReadsTheLedgerAfreshOnceFromItsFirstRow)
{
    showActive();
    // Rows written meanwhile, one before every row shown; the cursor left on the last row.
    sql("INSERT INTO Account_Cust (COD_TRANSACTION, COD_SERVICE, COD_CUST, VEHICLE_VIN, TRANSACTION_DATE, INVOICE_PAYM, "
        "CASH_CHECK_CARD, TOTAL_VALUE) VALUES (3, 0, ?1, '000000', '2024-01-05', 0, 'CHECK', 7), "
        "(4, 0, ?1, '000000', '2024-05-05', 0, 'CARD', 8), (5, 11, ?1, 'VIN-1', '2024-01-04', 1, 'INVOICE: 11', 9)",
        {adams});
    // Leaving the cursor on the last row lets the checks below see the activation move it back to
    // the first.
    payments()->last();
    // Statements on the ledger while the window becomes active again.
    struct Counter {
        // The raw connection handle of the data module's database, on which the trace is
        // installed.
        sqlite3* handle;
        int ledger = 0;
        // With SQLITE_TRACE_STMT, SQLite passes the prepared statement as the third argument; the
        // return value is ignored for this event.
        static int traced(unsigned, void* self, void* stmt, void*)
        {
            // Any statement naming Account_Cust is counted, so reads by both the payment and the
            // invoice cursors add to the total.
            if (QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))).contains("Account_Cust"))
                ++static_cast<Counter*>(self)->ledger;
            return 0;
        }
    } counter{DataModule1->ABSDatabase->connection().handle()};
    // The trace is installed only around the activation, so statements from the inserts and moves
    // above are not counted.
    sqlite3_trace_v2(counter.handle, SQLITE_TRACE_STMT, &Counter::traced, &counter);
    form->activate();
    // Mask 0 with no callback removes the trace before the counter on the stack goes out of scope.
    sqlite3_trace_v2(counter.handle, 0, nullptr, nullptr);
    // Each grid shows the rows as they are now, from the first.
    ASSERT_EQ(form->DBGrid2->rowCount(), 3);
    // Rows are in date order: CHECK (January) first and CARD (May) last; key order would put CASH
    // first.
    EXPECT_EQ(form->DBGrid2->cellText(0, 1), "CUST PAYMENT - CHECK");
    EXPECT_EQ(form->DBGrid2->cellText(2, 1), "CUST PAYMENT - CARD");
    EXPECT_EQ(form->DBGrid2->currentIndex().row(), 0);
    // The payment cursor sits on key 3, the earliest date, not on key 4 where it was left.
    EXPECT_EQ(payments()->fieldByName("COD_TRANSACTION")->asInteger(), 3);
    EXPECT_EQ(form->EditTRANSACTION_DATE->text(), "05/01/2024");
    ASSERT_EQ(form->DBGrid1->rowCount(), 2);
    // Invoice 5 is dated before invoice 1, so it heads the invoice grid.
    EXPECT_EQ(form->DBGrid1->cellText(0, 1), "INVOICE: 11");
    EXPECT_EQ(form->DBGrid1->currentIndex().row(), 0);
    // Per cursor: its current row again and its first rows, not read around the old row too.
    EXPECT_LE(counter.ledger, 4);
}

// Each case fails at the first check it reaches, so the rows run in the order the Save applies its
// checks.
TEST_F(AccountCust, SaveChecksInTheirOrder)
{
    struct Case {
        const char* date;
        // The text typed replaces the default "CASH"; with nullptr the default is kept.
        const char* text;    // replaces "CASH"; nullptr keeps it
        const char* amount;  // typed; a text with other characters is pasted
        // Set after the text is typed, so the check compares the text with this button's type.
        int radio;           // 0 as the text left it, 1 Check, 2 Credit Card, 3 Cash
        // Read only for refused cases, to pick the expected message and focus.
        TFormAccountCust::SaveStep step;
        bool saved;
    };
    using S = TFormAccountCust::SaveStep;
    // "31022005" is 31 February; "1202" fills only day and month; "1,000", "12A" and "1e20" are
    // not plain numbers; "CHECK :" and "CREDIT CARD :" carry no details after the label.
    const Case cases[] = {
        {"", nullptr, "5", 0, S::DateRequired, false},
        {"31022005", nullptr, "5", 0, S::InvalidDate, false},
        {"1202", nullptr, "5", 0, S::InvalidDate, false},
        {"01022024", nullptr, "", 0, S::AmountRequired, false},
        {"01022024", nullptr, "1,000", 0, S::AmountNotNumber, false},
        {"01022024", nullptr, "12A", 0, S::AmountNotNumber, false},
        {"01022024", nullptr, "1e20", 0, S::AmountNotNumber, false},
        {"01022024", "CHECK :", "5", 1, S::CheckInfo, false},
        {"01022024", "CREDIT CARD :", "5", 2, S::CardInfo, false},
        {"01022024", "PAID", "5", 3, S::CashWord, false},
        {"01022024", "CARD 1234", "5", 2, S::CardWord, false},
        {"01022024", "CHECK 55", "5", 1, S::CheckWord, false},
        {"01022024", "CHECK : 55", "5", 1, S::CheckWord, true},
        {"01022024", "CASH 123456", "5", 3, S::CashWord, true},
        {"01022024", "CREDIT CARD : VISA", "5.5", 2, S::CardWord, true},
    };
    showActive();
    // Indexed by the step's integer value, so it relies on SaveStep's enumerators being numbered
    // from 0 in this order.
    const char* focusOf[] = {"EditTRANSACTION_DATE", "EditTRANSACTION_DATE", "EditTOTAL", "EditTOTAL", "RB1",
                             "EditCK_CARD_CASH", "EditCK_CARD_CASH", "EditCK_CARD_CASH", "EditCK_CARD_CASH",
                             "EditCK_CARD_CASH"};
    // Starts at 1 for the cash payment of ADAMS and its single cash-book mirror made in SetUp.
    int stored = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " | " + (c.text ? c.text : "CASH") + " | " + c.amount);
        ui::script()->clear();
        // An amount with any character other than a digit or a dot is pasted rather than typed:
        // "1,000", "12A" and "1e20" are pasted, "5" and "5.5" typed.
        const bool pasteAmount = QString(c.amount).contains(QRegularExpression("[^0-9.]"));
        // An empty text keeps "CASH", and an empty amount types nothing.
        addPayment(c.date, c.text ? c.text : "", pasteAmount ? "" : c.amount);
        if (pasteAmount)
            paste(form->EditTOTAL, c.amount);
        // setChecked does not give the button focus.
        if (c.radio)
            (c.radio == 1 ? form->RB1 : c.radio == 2 ? form->RB2 : form->RB3)->setChecked(true);
        form->DBNavigator2->btnClick(nbPost);
        // A saved case adds one ledger row and one mirror, counted for the totals at the end.
        if (c.saved) {
            ++stored;
            EXPECT_TRUE(boxes().isEmpty());
            EXPECT_EQ(payments()->state(), db::DataSetState::Browse);
            continue;
        }
        // A refused Save shows one message, carrying the window's caption.
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes()[0].text, TFormAccountCust::saveMessage(c.step));
        EXPECT_EQ(boxes()[0].caption, "Customers Account");
        // The refused Save moves the focus to the field the check is about.
        EXPECT_EQ(focusName(), focusOf[int(c.step)]);
        // The new row stays open with its caption, so the user can correct it.
        EXPECT_EQ(payments()->state(), db::DataSetState::Insert);
        EXPECT_EQ(form->windowTitle(), "NEW TRANSACTION");
        // An invalid date is emptied back to the bare mask.
        if (c.step == S::InvalidDate)
            EXPECT_EQ(form->EditTRANSACTION_DATE->text(), "  /  /    ");
        // Cancelling lets the next case start from a fresh insert.
        form->DBNavigator2->btnClick(nbCancel);
    }
    // Three cases save, so both counts end at 4, the SetUp rows included.
    EXPECT_EQ(count("Account_Cust WHERE INVOICE_PAYM = 0"), stored);
    // Each stored payment has exactly one mirror with kind CUST PAYM.
    EXPECT_EQ(count("Account_My_Company WHERE \"TRANSACTION\" = 'CUST PAYM'"), stored);
    // Stored with the row's fixed fields.
    EXPECT_EQ(fileValue("SELECT COD_SERVICE || '|' || VEHICLE_VIN || '|' || TRANSACTION_DATE FROM Account_Cust "
                        "WHERE CASH_CHECK_CARD = 'CASH 123456'"),
              "0|000000|2024-02-01");
}

TEST_F(AccountCust, PaymentTypeAndTextFollowEachOther)
{
    // Opening on ADAMS's existing cash payment, before any insert.
    showActive();
    form->DBNavigator1->btnClick(nbInsert);
    // The type buttons show only while inserting, and both buttons are greyed out meanwhile.
    EXPECT_TRUE(form->RB1->isVisibleTo(form));
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_FALSE(form->Button2->isEnabled());
    EXPECT_EQ(form->EditCK_CARD_CASH->text(), "CASH");
    EXPECT_TRUE(form->RB3->isChecked());
    // Entering a radio button replaces the text.
    type(form->EditCK_CARD_CASH, " 123");
    // Entering the Credit Card button replaces the whole text, the typed " 123" included, and
    // checks that button.
    form->RB2->setFocus();
    EXPECT_EQ(form->EditCK_CARD_CASH->text(), "CREDIT CARD :");
    EXPECT_TRUE(form->RB2->isChecked());
    // The last word found wins.
    type(form->EditCK_CARD_CASH, " 4 CASH");
    // After " 4 CASH" the text holds both CREDIT CARD and CASH; CASH comes last, so Cash gets
    // checked.
    EXPECT_TRUE(form->RB3->isChecked());
    form->DBNavigator2->btnClick(nbCancel);
    // Cancel hides the type buttons again and enables the buttons.
    EXPECT_FALSE(form->RB1->isVisibleTo(form));
    EXPECT_TRUE(form->Button1->isEnabled());
}

TEST_F(AccountCust, MirrorFollowsAddEditAndErase)
{
    showActive();
    // "05042024" is read day first as 2024-04-05.
    addPayment("05042024", nullptr, "50");
    form->DBNavigator2->btnClick(nbPost);
    ASSERT_EQ(payments()->state(), db::DataSetState::Browse);
    // The new payment's key; the mirror points back to it through COD_TRANS_CUST.
    const qint64 key = payments()->fieldValue("COD_TRANSACTION").toLongLong();
    const QString link = QString::number(key);
    EXPECT_EQ(form->windowTitle(), "Customers Account");
    // SetUp's two cash-book rows: the mirror of payment 2 and a tips row unrelated to any
    // customer.
    const QStringList before = {"CUST PAYM|CASH ADAMS|10|2", "OTHER RECEIVEMENT|TIPS|5|0"};
    // The mirror's notes are the payment text followed by the customer's name, and its total and
    // link follow the payment.
    EXPECT_EQ(cashBook(), before + QStringList{"CUST PAYM|CASH ADAMS|50|" + link});
    // A mirror is a deposit (1), unlinked to any supplier (0), dated as its payment.
    EXPECT_EQ(fileValue("SELECT DEPOSIT_DRAWL || '|' || COD_TRANS_SUPP || '|' || TRANSACTION_DATE FROM Account_My_Company "
                        "WHERE COD_TRANS_CUST = ?", {key}),
              "1|0|2024-04-05");

    // Edit: the same row rewritten, none added.
    form->DBNavigator1->btnClick(nbEdit);
    // Edit keeps the caption; only Insert changes it.
    ASSERT_EQ(payments()->state(), db::DataSetState::Edit);
    EXPECT_EQ(form->windowTitle(), "Customers Account");
    paste(form->EditTOTAL, "60");
    form->DBNavigator2->btnClick(nbPost);
    // The same mirror row now holds 60; the cash book still has three rows.
    EXPECT_EQ(cashBook(), before + QStringList{"CUST PAYM|CASH ADAMS|60|" + link});

    // Edit with the mirror gone: made again.
    sql("DELETE FROM Account_My_Company WHERE COD_TRANS_CUST = ?", {key});
    // The mirror was deleted behind the window, so this Save has to insert one again, with the
    // same link.
    form->DBNavigator1->btnClick(nbEdit);
    paste(form->EditTOTAL, "61");
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(cashBook(), before + QStringList{"CUST PAYM|CASH ADAMS|61|" + link});

    // Erase answered No keeps both; Yes removes both, and only them.
    ASSERT_TRUE(payments()->locate("COD_TRANSACTION", key));
    ui::script()->clear();
    // The scripted No answers the erase question.
    ui::script()->answer(ui::No);
    form->DBNavigator1->btnClick(nbDelete);
    // Answering No brings up no second question.
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_EQ(ui::script()->requests()[0].text, "WARNING! CUSTOMER PAYMENT DELETE! Are you sure?         ");
    // Ledger rows: SetUp's invoice and payment plus the new one.
    EXPECT_EQ(count("Account_Cust"), 3);
    EXPECT_EQ(cashBook().size(), 3);
    ui::script()->answer(ui::Yes);
    form->DBNavigator1->btnClick(nbDelete);
    // Yes removes the payment and its mirror; `before` still holds the mirror of payment 2 and the
    // tips row.
    EXPECT_EQ(count("Account_Cust"), 2);
    EXPECT_EQ(cashBook(), before);
}

TEST_F(AccountCust, FailedMirrorWritesLeaveLedgerAndCashBookAsTheyWere)
{
    showActive();
    // Snapshots taken before any failing write, compared after each failure.
    const QStringList ledgerBefore = ledger();
    const QStringList bookBefore = cashBook();

    // The mirror's insert fails: the payment stays open with what was typed, nothing stored.
    sql("CREATE TRIGGER no_insert BEFORE INSERT ON Account_My_Company BEGIN SELECT RAISE(ABORT, 'cash book full'); END");
    // "CASH 77" stays under the default Cash type.
    addPayment("05042024", "CASH 77", "50");
    // The trigger aborts the mirror's insert, so the Save fails after the payment's own insert was
    // attempted.
    form->DBNavigator2->btnClick(nbPost);
    // The row stays open with what was typed, so the same Save can be tried again.
    EXPECT_EQ(payments()->state(), db::DataSetState::Insert);
    EXPECT_EQ(form->EditCK_CARD_CASH->text(), "CASH 77");
    EXPECT_EQ(form->EditTRANSACTION_DATE->text(), "05/04/2024");
    EXPECT_EQ(form->windowTitle(), "NEW TRANSACTION");
    ASSERT_GE(boxes().size(), 1);
    // The failure's message carries the trigger's RAISE text.
    EXPECT_TRUE(boxes().last().text.contains("cash book full")) << boxes().last().text.toStdString();
    // An unchanged ledger shows the payment's insert was undone together with the failed mirror.
    EXPECT_EQ(ledger(), ledgerBefore);
    EXPECT_EQ(cashBook(), bookBefore);
    // Once the cash book takes it, the same Save stores both.
    sql("DROP TRIGGER no_insert");
    ui::script()->clear();
    // The open row is saved again as typed, with nothing retyped.
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(payments()->state(), db::DataSetState::Browse);
    EXPECT_EQ(ledger().size(), ledgerBefore.size() + 1);
    EXPECT_EQ(cashBook().size(), bookBefore.size() + 1);

    // An edit whose mirror rewrite fails is not stored either.
    sql("CREATE TRIGGER no_update BEFORE UPDATE ON Account_My_Company BEGIN SELECT RAISE(ABORT, 'no rewrite'); END");
    // Fresh snapshots that include the payment and mirror just stored.
    const QStringList ledgerNow = ledger();
    const QStringList bookNow = cashBook();
    // The cursor is still on the payment just saved, so Edit opens it.
    form->DBNavigator1->btnClick(nbEdit);
    paste(form->EditTOTAL, "99");
    form->DBNavigator2->btnClick(nbPost);
    // The failed rewrite leaves the row in Edit and both tables untouched.
    EXPECT_EQ(payments()->state(), db::DataSetState::Edit);
    EXPECT_EQ(ledger(), ledgerNow);
    EXPECT_EQ(cashBook(), bookNow);
    // Cancel drops the pending 99 before the trigger goes.
    form->DBNavigator2->btnClick(nbCancel);
    sql("DROP TRIGGER no_update");

    // The mirror's delete fails: payment and mirror stay, the cursor on the payment.
    sql("CREATE TRIGGER no_delete BEFORE DELETE ON Account_My_Company BEGIN SELECT RAISE(ABORT, 'no delete'); END");
    // The payment the erase acts on; the cursor has to be back on it afterwards.
    const qint64 key = payments()->fieldValue("COD_TRANSACTION").toLongLong();
    ui::script()->clear();
    ui::script()->answer(ui::Yes);
    form->DBNavigator1->btnClick(nbDelete);
    // One of the texts shown carries the trigger's message.
    EXPECT_TRUE(ui::script()->texts().join('|').contains("no delete"));
    EXPECT_EQ(ledger(), ledgerNow);
    EXPECT_EQ(cashBook(), bookNow);
    // Neither row is removed and the cursor stays on the same payment.
    EXPECT_EQ(payments()->fieldValue("COD_TRANSACTION").toLongLong(), key);
}

TEST_F(AccountCust, HandOverBooksTheOrdersCustomerAndEndsAtSaveOrCancel)
{
    // Both order windows' marks; each hand-over names the window that set its mark.
    auto wideMark = std::make_unique<QLabel>(standIn("FormServicesWideScreen"));
    // Both labels are named Label24, each the mark of the window it belongs to.
    wideMark->setObjectName("Label24");
    auto compactMark = std::make_unique<QLabel>(standIn("FormServices"));
    compactMark->setObjectName("Label24");
    // Joins both marks, so "|" means both are empty.
    auto marks = [&] { return wideMark->text() + "|" + compactMark->text(); };

    // The main window shows ADAMS; the order is BAKER's, handed over by the wide window.
    wideMark->setText("PAYING");
    // fromUnits counts ten-thousandths: 12345600 units is 1234.56, the total checked below.
    data::setPaymentHandOver({baker, QDate(2024, 5, 6), db::Currency::fromUnits(12345600), "FormServicesWideScreen"});
    // Showing the window runs its activation, which starts the payment from the hand-over.
    showActive();
    EXPECT_EQ(payments()->state(), db::DataSetState::Insert);
    EXPECT_EQ(form->windowTitle(), "NEW TRANSACTION");
    // The window shows the order's customer, BAKER, while the main window's cursor stays on ADAMS.
    EXPECT_EQ(form->Label1->text(), "BAKER");
    EXPECT_EQ(DataModule1->Table25->fieldValue("CUST_NAME").toString(), "ADAMS");
    EXPECT_EQ(form->EditTRANSACTION_DATE->text(), "06/05/2024");
    EXPECT_EQ(form->EditCK_CARD_CASH->text(), "CASH");
    EXPECT_TRUE(form->RB3->isChecked());
    EXPECT_EQ(payments()->fieldValue("TOTAL_VALUE").toDouble(), 1234.56);
    // Focus goes to the Save and Cancel navigator.
    EXPECT_EQ(focusName(), "DBNavigator2");

    // A refused Save's message closing starts no second payment.
    clearEdit(form->EditTOTAL);
    // The emptied amount makes this Save fail with a message.
    form->DBNavigator2->btnClick(nbPost);
    // An activation like the one after that message closes must not start a second payment, and
    // the mark stays set.
    form->activate();
    EXPECT_EQ(payments()->state(), db::DataSetState::Insert);
    EXPECT_EQ(marks(), "PAYING|");
    type(form->EditTOTAL, "1234.56");
    ui::script()->clear();
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_TRUE(boxes().isEmpty());
    // Saving ends the hand-over and empties the mark of the window that set it.
    EXPECT_FALSE(data::paymentHandOver());
    EXPECT_EQ(marks(), "|");
    // The payment is stored for BAKER with the order's date and the default CASH text.
    EXPECT_EQ(ledger().last(), QString("%1|2024-05-06|CASH|1234.56").arg(baker));
    // The mirror's notes carry BAKER's name, not that of the customer under the main cursor.
    EXPECT_EQ(cashBook().last(), QString("CUST PAYM|CASH BAKER|1234.56|%1").arg(payments()->fieldValue("COD_TRANSACTION").toLongLong()));
    EXPECT_EQ(DataModule1->Table25->fieldValue("CUST_NAME").toString(), "ADAMS");
    // Coming back starts nothing.
    form->activate();
    // With no hand-over left, activation starts nothing and the window returns to ADAMS.
    EXPECT_EQ(payments()->state(), db::DataSetState::Browse);
    EXPECT_EQ(form->Label1->text(), "ADAMS");

    // Cancel stores nothing and ends the hand-over too; Save and Cancel empty the mark of the
    // window that set it, the compact one as the wide one.
    struct Case {
        const char* window;
        NavigateBtn end;
        // The marks expected once the hand-over has started, before Save or Cancel.
        const char* marksBefore;
    };
    const Case cases[] = {
        {"FormServicesWideScreen", nbCancel, "PAYING|"},
        {"FormServices", nbCancel, "|PAYING"},
        {"FormServices", nbPost, "|PAYING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + (c.end == nbPost ? " Save" : " Cancel"));
        (QString(c.window) == "FormServices" ? compactMark : wideMark)->setText("PAYING");
        // 10000 units is 1.00, stored as "1".
        data::setPaymentHandOver({baker, QDate(2024, 5, 7), db::Currency::fromUnits(10000), c.window});
        const QStringList ledgerNow = ledger();
        // Each case starts its payment through a new activation.
        form->activate();
        ASSERT_EQ(payments()->state(), db::DataSetState::Insert);
        EXPECT_EQ(marks(), c.marksBefore);
        ui::script()->clear();
        // Either button ends the hand-over without any message.
        form->DBNavigator2->btnClick(c.end);
        EXPECT_TRUE(boxes().isEmpty());
        EXPECT_EQ(payments()->state(), db::DataSetState::Browse);
        EXPECT_FALSE(data::paymentHandOver());
        EXPECT_EQ(marks(), "|");
        if (c.end == nbCancel)
            EXPECT_EQ(ledger(), ledgerNow);
        else
            EXPECT_EQ(ledger().last(), QString("%1|2024-05-07|CASH|1").arg(baker));
    }
}

TEST_F(AccountCust, CardNumbersAreMaskedInBothRowsAndOnDisplay)
{
    showActive();
    // The number passes the card check, so its digits are masked except the last four, with the
    // spaces kept.
    addPayment("05042024", "CREDIT CARD : 4111 1111 1111 1111", "20");
    form->DBNavigator2->btnClick(nbPost);
    ASSERT_EQ(payments()->state(), db::DataSetState::Browse);
    EXPECT_EQ(ledger().last(), QString("%1|2024-04-05|CREDIT CARD : **** **** **** 1111|20").arg(adams));
    // The mirror's notes carry the masked text followed by the customer's name.
    EXPECT_EQ(cashBook().last().section('|', 1, 1), "CREDIT CARD : **** **** **** 1111 ADAMS");
    // A number that fails the check is no card number.
    addPayment("05042024", "CHECK : 4111 1111 1111 1112", "20");
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(ledger().last().section('|', 2, 2), "CHECK : 4111 1111 1111 1112");

    // An older row stored in the clear shows masked in the grid and in the edit.
    sql("UPDATE Account_Cust SET CASH_CHECK_CARD = 'CREDIT CARD : 5555-5555-5555-4444' WHERE COD_TRANSACTION = 2");
    // The row was changed behind the dataset, so it is read again before the window shows it.
    payments()->refresh();
    form->activate();
    ASSERT_TRUE(payments()->locate("COD_TRANSACTION", 2));
    // Masked on display too, with the hyphens kept.
    EXPECT_EQ(form->EditCK_CARD_CASH->text(), "CREDIT CARD : ****-****-****-4444");
    bool shown = false;
    // The row is searched for, so the test does not depend on the grid's order.
    for (int r = 0; r < form->DBGrid2->rowCount(); ++r)
        shown = shown || form->DBGrid2->cellText(r, 1) == "CUST PAYMENT - CREDIT CARD : ****-****-****-4444";
    EXPECT_TRUE(shown);
}

TEST_F(AccountCust, PastedCardsAreMaskedAndDateRangesStoredAsPasted)
{
    // Cards as web pages and documents give them, with no-break spaces or en dashes, are masked
    // in the ledger and in the mirror; a warranty's date range whose digits pass the card check
    // is stored as it was pasted.
    struct Case {
        const char* pasted;
        const char* stored;
    };
    // The no-break spaces and en dashes between the groups are kept in the masked text; the two
    // date ranges stay unchanged.
    const Case cases[] = {
        {"CREDIT CARD : 4111\u00A01111\u00A01111\u00A01111", "CREDIT CARD : ****\u00A0****\u00A0****\u00A01111"},
        {"CREDIT CARD : 5555\u20135555\u20135555\u20134444", "CREDIT CARD : ****\u2013****\u2013****\u20134444"},
        {"CASH WARRANTY 01/04/2024 - 07/04/2024", "CASH WARRANTY 01/04/2024 - 07/04/2024"},
        {"CHECK : 77 WARRANTY 15.01.2024 14.01.2025", "CHECK : 77 WARRANTY 15.01.2024 14.01.2025"},
    };
    showActive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        // The empty text keeps "CASH" for the paste to replace entirely.
        addPayment("05042024", "", "20");
        paste(form->EditCK_CARD_CASH, QString::fromUtf8(c.pasted));
        // Asserting the edit holds the paste unchanged shows any change below comes from the Save.
        ASSERT_EQ(form->EditCK_CARD_CASH->text(), QString::fromUtf8(c.pasted));
        form->DBNavigator2->btnClick(nbPost);
        ASSERT_EQ(payments()->state(), db::DataSetState::Browse);
        EXPECT_EQ(ledger().last().section('|', 2, 2), QString::fromUtf8(c.stored));
        // Ledger and mirror must hold the same text.
        EXPECT_EQ(cashBook().last().section('|', 1, 1), QString::fromUtf8(c.stored) + " ADAMS");
    }
}

TEST_F(AccountCust, AmountsAreRoundedOnceForLedgerAndMirror)
{
    struct Case {
        const char* typed;
        const char* stored;
    };
    // Halves round up: "12.345" becomes 12.35 although the nearest double lies just below 12.345;
    // values that need no rounding are stored without trailing zeros.
    const Case cases[] = {{"12.345", "12.35"}, {"12.344", "12.34"}, {"0.005", "0.01"}, {"2.5", "2.5"}, {"1000", "1000"}};
    showActive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        addPayment("05042024", nullptr, c.typed);
        form->DBNavigator2->btnClick(nbPost);
        ASSERT_EQ(payments()->state(), db::DataSetState::Browse);
        const qint64 key = payments()->fieldValue("COD_TRANSACTION").toLongLong();
        // The ledger and mirror totals must agree: each rounded once from the same typed amount.
        EXPECT_EQ(fileValue("SELECT TOTAL_VALUE FROM Account_Cust WHERE COD_TRANSACTION = ?", {key}), c.stored);
        EXPECT_EQ(fileValue("SELECT TOTAL_VALUE FROM Account_My_Company WHERE COD_TRANS_CUST = ?", {key}), c.stored);
    }
}

TEST_F(AccountCust, DateOrderChangedDuringTheRunKeepsAnUntouchedDate)
{
    showActive();
    // "03022024" read day first is 3 February 2024.
    addPayment("03022024", nullptr, "10");
    form->DBNavigator2->btnClick(nbPost);
    const qint64 key = payments()->fieldValue("COD_TRANSACTION").toLongLong();
    ASSERT_EQ(fileValue("SELECT TRANSACTION_DATE FROM Account_Cust WHERE COD_TRANSACTION = ?", {key}), "2024-02-03");

    // Month first from now on: Edit and Save without touching the date, before and after the
    // window shows the date again.
    db::setShortDateFormat("mm/dd/yyyy");
    // Read month first, the edit's "03/02/2024" would be 2 March; the Save must keep the stored
    // date.
    form->DBNavigator1->btnClick(nbEdit);
    paste(form->EditTOTAL, "11");
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(fileValue("SELECT TRANSACTION_DATE FROM Account_Cust WHERE COD_TRANSACTION = ?", {key}), "2024-02-03");
    EXPECT_EQ(fileValue("SELECT TRANSACTION_DATE FROM Account_My_Company WHERE COD_TRANS_CUST = ?", {key}), "2024-02-03");
    // Activation shows the date again in the new order, with a matching hint label.
    form->activate();
    ASSERT_TRUE(payments()->locate("COD_TRANSACTION", key));
    EXPECT_EQ(form->EditTRANSACTION_DATE->text(), "02/03/2024");
    EXPECT_EQ(form->Label4->text(), "(mm/dd/yyyy)");
    form->DBNavigator1->btnClick(nbEdit);
    paste(form->EditTOTAL, "12");
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(fileValue("SELECT TRANSACTION_DATE FROM Account_Cust WHERE COD_TRANSACTION = ?", {key}), "2024-02-03");
    // A typed date is read month first.
    form->DBNavigator1->btnClick(nbEdit);
    // Empties the edit first, then "03042024" is read month first as 4 March 2024.
    typeDate(form->EditTRANSACTION_DATE, "03042024", true);
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(fileValue("SELECT TRANSACTION_DATE FROM Account_Cust WHERE COD_TRANSACTION = ?", {key}), "2024-03-04");
}

TEST_F(AccountCust, PendingRowHoldsGridHeaderAndActivation)
{
    showActive();
    // The header navigator is enabled only while no row is pending.
    EXPECT_TRUE(form->DBNavigator3->isEnabled());
    // Typing a date into the browsed payment edits it, the type buttons stay hidden.
    typeDate(form->EditTRANSACTION_DATE, "0");
    EXPECT_EQ(payments()->state(), db::DataSetState::Edit);
    EXPECT_FALSE(form->RB1->isVisibleTo(form));
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_FALSE(form->DBNavigator3->isEnabled());
    form->DBNavigator2->btnClick(nbCancel);
    EXPECT_TRUE(form->DBNavigator3->isEnabled());

    form->DBNavigator1->btnClick(nbInsert);
    // The payment grid switches to automatic drag while inserting and back to manual once
    // cancelled.
    EXPECT_EQ(dragMode(form->DBGrid2), DragMode::Automatic);
    EXPECT_FALSE(form->DBNavigator3->isEnabled());
    // Another customer chosen meanwhile is not taken by an activation.
    DataModule1->Table25->locate("CUST_NAME", "BAKER");
    // The activation keeps the pending row on ADAMS.
    form->activate();
    EXPECT_EQ(form->Label1->text(), "ADAMS");
    EXPECT_EQ(payments()->state(), db::DataSetState::Insert);
    // Nor does the window close.
    ui::script()->clear();
    // Closing with a pending row is refused with a message, and the window stays open.
    form->close();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(boxes().size(), 1);
    // Compared exactly, its spelling included.
    EXPECT_EQ(boxes()[0].text, "You are inserting informations. Please click save our cancel and then exit");
    form->DBNavigator2->btnClick(nbCancel);
    EXPECT_EQ(dragMode(form->DBGrid2), DragMode::Manual);
}

TEST_F(AccountCust, PrintSetsTheModeWordOfThePeriodDialogAndKeepsARowPending)
{
    showActive();
    // Without the period dialog nothing happens.
    form->Button1Click();
    EXPECT_TRUE(modalWindows().isEmpty());

    QWidget period;
    period.setObjectName("FormPeriod");
    // The label is owned by `period` and goes with it.
    auto* label2 = new QLabel(&period);
    label2->setObjectName("Label2");
    RegisterWindow("FormPeriod", &period);
    // A pending edit, which the print must leave open.
    typeDate(form->EditTRANSACTION_DATE, "0");
    ASSERT_EQ(payments()->state(), db::DataSetState::Edit);
    QString wordWhenShown;
    // Reads the label's word at the moment the dialog is shown modally; returning 0 closes it.
    ui::script()->onModal([&](QWidget* w) {
        wordWhenShown = w->findChild<QLabel*>("Label2")->text();
        return 0;
    });
    form->Button1->click();
    EXPECT_EQ(modalWindows(), QStringList{"FormPeriod"});
    EXPECT_EQ(wordWhenShown, "Cust Account");
    // The print also switches the page control to TabSheet2.
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet2);
    EXPECT_EQ(payments()->state(), db::DataSetState::Edit);
    // Unregistered before the local window is destroyed at the end of the test.
    UnregisterWindow("FormPeriod");
    form->DBNavigator2->btnClick(nbCancel);
}

TEST_F(AccountCust, EraseOfAPaymentLockedByAnotherCopyAnsweredNoKeepsPaymentAndMirror)
{
    showActive();
    ASSERT_TRUE(payments()->locate("COD_TRANSACTION", 2));
    const QStringList ledgerBefore = ledger();
    const QStringList bookBefore = cashBook();
    // A second process on the same database file, which holds the lock the erase meets.
    testsupport::PeerProcess peer("kvpeer", database, 100);
    // The peer opens payment 2 for editing.
    ASSERT_EQ(peer.send("edit Account_Cust COD_TRANSACTION 2"), "ok");

    // Answers are used in order: Yes to the erase question, then No to the retry.
    ui::script()->answer(ui::Yes);  // the erase question
    ui::script()->answer(ui::No);   // the lock: no retry
    form->DBNavigator1->btnClick(nbDelete);
    const QStringList asked = ui::script()->texts();
    // Two questions: the erase question and the lock message.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], "The record is locked! Try delete this record again?");
    EXPECT_EQ(ledger(), ledgerBefore);
    EXPECT_EQ(cashBook(), bookBefore);
    // The refused erase leaves both rows and keeps the cursor on payment 2.
    EXPECT_EQ(payments()->fieldValue("COD_TRANSACTION").toLongLong(), 2);

    // Once the other copy lets go, the erase takes both.
    ASSERT_EQ(peer.send("cancel"), "ok");
    ui::script()->clear();
    // Only one answer is queued, since with the lock gone no retry question comes up.
    ui::script()->answer(ui::Yes);
    form->DBNavigator1->btnClick(nbDelete);
    EXPECT_EQ(ledger().size(), ledgerBefore.size() - 1);
    // Only the tips row is left: payment 2's mirror went with it.
    EXPECT_EQ(cashBook(), QStringList{"OTHER RECEIVEMENT|TIPS|5|0"});
}

TEST_F(AccountCust, TextsAreCutAtTheirWidthAndStoredLiterally)
{
    showActive();
    // Single and double quotes, a percent sign and a trailing space: 31 characters in all.
    const QString quoted = "CHECK : 'O''BRIEN' 100% \"PAID\" ";
    addPayment("05042024", "", "5");
    // 31 + 120 = 151 characters, cut to 100: the quoted part and 69 X's.
    paste(form->EditCK_CARD_CASH, quoted + QString("X").repeated(120));
    form->DBNavigator2->btnClick(nbPost);
    ASSERT_EQ(payments()->state(), db::DataSetState::Browse);
    const QString stored = ledger().last().section('|', 2, 2);
    EXPECT_EQ(stored, (quoted + QString("X").repeated(120)).left(100));
    // The mirror's notes hold 100 characters too, so the customer's name appended after the text
    // is cut off entirely.
    EXPECT_EQ(cashBook().last().section('|', 1, 1), stored) << "the notes keep 100 characters";
}
