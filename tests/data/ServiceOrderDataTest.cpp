// The data rules of a service order: the number register, Save's writes and status rules,
// group delete, Exit and Erase, each on the small shop file and, where two stations meet,
// with a second real process on the same file.

#include "ShopModule.h"
#include "data/ServiceOrderData.h"
#include "support/PeerProcess.h"

#include <QSet>

using shopmodule::ShopModuleTest;
using testsupport::PeerProcess;

namespace {

// Checks the order-number register, what saving an order writes and which status rules it follows,
// and the clean-ups done by group delete, Exit and Erase, on the small shop file and, where two
// stations meet, with peer processes on that same file. The fixture reads the file through the
// module's own connection. registerRows lists the register, and fileState fingerprints every table
// an order's work writes, so a failed step can be compared with the state before it. newOrder and
// existingOrder put the module's order dataset on a new or a stored order. cashBookStep gives
// Erase a step that records each key it receives in cashBookKeys.
class ServiceOrderDataTest : public ShopModuleTest {
public:
    db::Database& database() { return *module->ABSDatabase; }
    void sql(const QString& statement) { database().connection().exec(statement); }
    // "number:STATUS" of every register row, by number.
    QStringList registerRows()
    {
        // Each row comes back as number:STATUS with numbers ascending, so a case can compare the
        // whole register as one list, for example {"4:POST", "5:NEW"}.
        QStringList out;
        db::Statement st(database().connection(), "SELECT LAST_SERVICE, STATUS FROM Last_Service ORDER BY LAST_SERVICE");
        while (st.step())
            out << st.column(0).toString() + ":" + st.column(1).toString();
        st.reset();
        return out;
    }
    int count(const QString& select) { return database().connection().scalar(select).toInt(); }
    // A fingerprint of the tables an order's work writes.
    QStringList fileState()
    {
        QStringList out = registerRows();
        for (const char* t : {"Services", "Service_Group", "Parts_By_Group", "Labor_By_Group", "Account_Cust",
                              "Account_My_Company", "DeletedServices"}) {
            // Rows are read in rowid order, so two fingerprints of an unchanged table compare
            // equal. Cells are joined with | and rows with ;.
            db::Statement st(database().connection(), QString("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
            QStringList rows;
            while (st.step()) {
                QStringList cells;
                for (int i = 0; i < st.columnCount(); ++i)
                    cells << st.column(i).toString();
                rows << cells.join('|');
            }
            st.reset();
            out << QString(t) + "=" + rows.join(';');
        }
        return out;
    }
    // A new order row of ADAMS's first vehicle with the number, pending.
    db::Dataset* newOrder(qint64 number)
    {
        db::Dataset* s = module->Table15;
        // The customer dataset is put on ADAMS first; ADAMS's code 2 and plate PA1 are the values
        // written into the new row below.
        EXPECT_TRUE(module->Table25->locate("CUST_NAME", "ADAMS"));
        {
            // The guard object lives only for the append, so the dataset is in insert state once
            // this block ends.
            orders::NewOrderStart opening; // as the order window opens a new order
            s->append();
        }
        // The number is narrowed to int for setAsInteger; the register numbers these tests use are
        // small.
        s->fieldByName("COD_SERVICE")->setAsInteger(int(number));
        s->fieldByName("COD_CUST")->setAsInteger(2);
        s->fieldByName("VEHICLE_PLATE")->setAsString("PA1");
        s->fieldByName("VEHICLE_YEAR")->setAsString("2001");
        s->fieldByName("VEHICLE_MODEL")->setAsString("SEDAN");
        return s;
    }
    db::Dataset* existingOrder(qint64 number)
    {
        // The order's vehicle and customer are read from the file, so the customer and vehicle
        // datasets can be positioned before the order dataset is searched.
        const QString vin = fileValue(QString("SELECT VEHICLE_VIN FROM Services WHERE COD_SERVICE = %1").arg(number));
        const QString cust = fileValue(QString("SELECT COD_CUST FROM Services WHERE COD_SERVICE = %1").arg(number));
        EXPECT_TRUE(module->Table25->locate("COD_CUST", cust.toInt()));
        EXPECT_TRUE(module->Table6->locate("VEHICLE_VIN", vin));
        db::Dataset* s = module->Table15;
        EXPECT_TRUE(s->locate("COD_SERVICE", number));
        return s;
    }
    // The cash-book step records the key it is given and deletes the rows linked to it.
    orders::CashBookStep cashBookStep()
    {
        // Erase calls this with the key of the order's invoice row. The delete matches only rows
        // whose COD_TRANS_CUST equals that key, and the small shop's cash-book rows leave that
        // column unset.
        return [this](db::Database& d, qint64 key) {
            cashBookKeys << key;
            d.connection().exec("DELETE FROM Account_My_Company WHERE COD_TRANS_CUST = ?1", {key});
        };
    }
    // Filled by cashBookStep, one entry for each call, in call order.
    QList<qint64> cashBookKeys;
    // The due, service and parts amounts all get the same total. StatusRules expects that total in
    // the invoice's TOTAL_VALUE and in the order's DUE_TOTAL, and the fixed date in
    // TRANSACTION_DATE.
    static orders::SaveValues values(double total)
    {
        orders::SaveValues v;
        v.date = QDate(2024, 5, 6);
        v.due = v.service = db::Currency::fromDouble(total);
        v.parts = db::Currency::fromDouble(total);
        return v;
    }
};

// ---- the register ----

TEST_F(ServiceOrderDataTest, RegisterProtocol)
{
    // One case: the register rows to start from, the number allocateNumber must return, an action
    // run with that number, and the whole register expected afterwards.
    struct Case {
        const char* what;
        QStringList before;             // "number:STATUS"
        std::function<void(ServiceOrderDataTest&, qint64 number)> after; // with the number handed out
        qint64 number;
        QStringList registerAfter;
    };
    // Used by the cases that test allocation alone, where the number is only handed out.
    auto none = [](ServiceOrderDataTest&, qint64) {};
    const Case cases[] = {
        {"empty register: the first number", {}, none, 1, {"1:NEW"}},
        {"the lowest CANCEL number is reused, the other stays",
         {"3:POST", "7:CANCEL", "5:CANCEL", "9:DELETED"}, none, 5, {"3:POST", "5:NEW", "7:CANCEL", "9:DELETED"}},
        {"DELETED is never reused, even when lower", {"2:DELETED", "4:POST"}, none, 5, {"2:DELETED", "4:POST", "5:NEW"}},
        {"Save marks the number POST", {"4:POST"},
         [](ServiceOrderDataTest& t, qint64 n) { orders::saveOrder(*t.newOrder(n), values(1)); }, 5,
         {"4:POST", "5:POST"}},
        {"Exit marks it CANCEL", {"4:POST"},
         [](ServiceOrderDataTest& t, qint64 n) { ASSERT_TRUE(orders::exitNewOrder(t.database(), n)); }, 5,
         {"4:POST", "5:CANCEL"}},
        {"Erase of a saved order marks it DELETED", {"4:POST"},
         [](ServiceOrderDataTest& t, qint64 n) {
             db::Dataset* s = t.newOrder(n);
             orders::saveOrder(*s, values(1));
             orders::EraseHook hook(*s, t.cashBookStep());
             s->deleteRecord();
         },
         5, {"4:POST", "5:DELETED"}},
    };
    for (const Case& c : cases) {
        // Clearing the sqlite_sequence row as well restarts the table's AUTOINCREMENT counter, so
        // the empty-register case gets 1 and not a number left over from an earlier case.
        sql("DELETE FROM Last_Service");
        sql("DELETE FROM sqlite_sequence WHERE name = 'Last_Service'");
        for (const QString& r : c.before) {
            const QStringList p = r.split(':');
            // Numbers go in unquoted and statuses quoted, which keeps the number column numeric.
            sql(QString("INSERT INTO Last_Service (LAST_SERVICE, STATUS) VALUES (%1, '%2')").arg(p[0], p[1]));
        }
        // Example: starting from 3:POST, 7:CANCEL, 5:CANCEL and 9:DELETED, the lowest CANCEL
        // number is 5. Row 5 turns NEW and 7 stays CANCEL.
        const qint64 number = orders::allocateNumber(database());
        EXPECT_EQ(number, c.number) << c.what;
        c.after(*this, number);
        // The register is checked only after the action, so the Save, Exit and Erase cases show
        // the final mark and not the intermediate NEW.
        EXPECT_EQ(registerRows(), c.registerAfter) << c.what;
    }
}

TEST_F(ServiceOrderDataTest, TwoProcessesAllocatingAtOnceGetDistinctNumbers)
{
    for (const bool withCancel : {false, true}) {
        sql("DELETE FROM Last_Service");
        sql("INSERT INTO Last_Service (LAST_SERVICE, STATUS) VALUES (1, 'POST')");
        if (withCancel)
            sql("INSERT INTO Last_Service (LAST_SERVICE, STATUS) VALUES (2, 'CANCEL'), (3, 'POST'), (4, 'CANCEL'), "
                "(5, 'CANCEL'), (6, 'POST'), (7, 'CANCEL')");
        // Each peer is a separate process holding its own connection to the same file as the test.
        PeerProcess a("kvpeer", file, 60000);
        PeerProcess b("kvpeer", file, 60000);
        // sendOnly starts both requests before either answer is read, so the two allocations run
        // at the same time.
        a.sendOnly("allocate 20");
        b.sendOnly("allocate 20");
        // Each answer is a comma-separated list of the numbers that peer was handed.
        QStringList all = a.answer().split(',') + b.answer().split(',');
        ASSERT_EQ(all.size(), 40) << all.join(',').toStdString();
        QSet<QString> distinct(all.begin(), all.end());
        EXPECT_EQ(distinct.size(), 40) << "withCancel " << withCancel << ": " << all.join(',').toStdString();
        // Exactly 40 NEW rows means that each number handed out was marked once and none was lost.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Last_Service WHERE STATUS = 'NEW'"), 40);
        if (withCancel) {
            // The CANCEL numbers 2, 4, 5 and 7 must be reused, while the POST numbers 1, 3 and 6
            // stay out of the 40.
            for (const char* reused : {"2", "4", "5", "7"})
                EXPECT_TRUE(distinct.contains(reused)) << reused;
        }
    }
}

// ---- Save ----

TEST_F(ServiceOrderDataTest, StatusRules)
{
    struct Case {
        const char* what;
        // In the small shop, order 10 is CLOSED with invoice row 1, and order 13 is an ESTIMATE
        // with no invoice row.
        qint64 number;          // 0: a new order
        QString status;
        int invoices;           // the order's Account_Cust rows after the save
        // A key of "1" means the existing invoice row of order 10 was updated and not replaced by
        // a new row.
        QString invoiceKey;     // the key of the one left, "" for a new one
    };
    const Case cases[] = {
        {"first save, no status: nothing booked", 0, "", 0, ""},
        {"first save, CLOSED: booked", 0, "CLOSED", 1, ""},
        {"re-save of a closed order: the same row, updated", 10, "CLOSED", 1, "1"},
        {"closed back to NEW: the row goes", 10, "NEW", 0, ""},
        {"closed back to ESTIMATE: the row goes", 10, "ESTIMATE", 0, ""},
        {"ESTIMATE to CLOSED: a new row", 13, "CLOSED", 1, ""},
        {"status left as stored elsewhere: no change", 10, "OPEN", 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh file for each case.
        TearDown();
        SetUp();
        db::Dataset* s = nullptr;
        qint64 number = c.number;
        // Number 0 means a number is allocated here and a new row is put on VIN-A1.
        if (number == 0) {
            number = orders::allocateNumber(database());
            s = newOrder(number);
            s->fieldByName("VEHICLE_VIN")->setAsString("VIN-A1");
        } else {
            // A stored order is put into edit state first, so the save goes through as an update.
            s = existingOrder(number);
            s->edit();
        }
        s->fieldByName("STATUS_BILL")->setAsString(c.status);
        orders::saveOrder(*s, values(1234.5));
        // A successful save posts the row, leaving the dataset in Browse.
        EXPECT_EQ(s->state(), db::DataSetState::Browse);
        // The register mark is POST whatever status the order carries.
        EXPECT_EQ(orders::numberState(database(), number), "POST");
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM Account_Cust WHERE COD_SERVICE = %1").arg(number)), c.invoices);
        if (c.invoices == 1) {
            const QString where = QString(" FROM Account_Cust WHERE COD_SERVICE = %1").arg(number);
            if (!c.invoiceKey.isEmpty())
                EXPECT_EQ(fileValue("SELECT COD_TRANSACTION" + where), c.invoiceKey);
            if (c.status == "CLOSED") {
                EXPECT_EQ(fileValue("SELECT TOTAL_VALUE" + where), "1234.5");
                EXPECT_EQ(fileValue("SELECT TRANSACTION_DATE" + where), "2024-05-06");
                EXPECT_EQ(fileValue("SELECT INVOICE_PAYM" + where), "1");
                EXPECT_EQ(fileValue("SELECT COD_CUST" + where), "2");
                // The number is padded to six digits; for example, 10 gives "INVOICE: 000010
                // PLATE: ".
                EXPECT_TRUE(fileValue("SELECT CASH_CHECK_CARD" + where)
                                .startsWith(QString("INVOICE: %1 PLATE: ").arg(number, 6, 10, QChar('0'))));
            }
        }
        EXPECT_EQ(fileValue(QString("SELECT DUE_TOTAL FROM Services WHERE COD_SERVICE = %1").arg(number)), "1234.5");
        // The two payment rows, 2 and 4 (INVOICE_PAYM 0), must still be there after every case.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Account_Cust WHERE INVOICE_PAYM = 0"), 2) << "payments untouched";
    }
}

TEST_F(ServiceOrderDataTest, InvoiceTextIsCutAtTheFieldWidth)
{
    // The text has the form INVOICE: number PLATE: plate VIN: vin YEAR: year MODEL: model, with
    // the number padded to six digits.
    EXPECT_EQ(orders::invoiceText(7, "P", "V", "2001", "M"), "INVOICE: 000007 PLATE: P VIN: V YEAR: 2001 MODEL: M");
    // The prefix up to "VIN: " is 30 characters, and 80 more puts it at 110 before the year and
    // model, so the result must come back cut to 100 characters.
    const QString t = orders::invoiceText(7, "P", QString(80, QChar(0x00E9)), "2001", "MODEL");
    EXPECT_EQ(t.size(), 100);
}

TEST_F(ServiceOrderDataTest, TwoProcessesSavingOneClosedOrderBookOneInvoice)
{
    // Removing order 13's invoice rows first means a count of 1 afterwards can only come from the
    // two peers.
    sql("DELETE FROM Account_Cust WHERE COD_SERVICE = 13");
    PeerProcess a("kvpeer", file, 60000);
    PeerProcess b("kvpeer", file, 60000);
    a.sendOnly("bookclosed 13 30");
    b.sendOnly("bookclosed 13 30");
    EXPECT_EQ(a.answer(), "ok");
    EXPECT_EQ(b.answer(), "ok");
    // Both peers report success, but only one invoice row may exist for the order.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Account_Cust WHERE COD_SERVICE = 13"), 1);
}

TEST_F(ServiceOrderDataTest, AFailedSaveLeavesTheFileAsItWasAndTheOrderPending)
{
    // 1. Another station holds the write lock and the question is answered No.
    {
        const qint64 number = orders::allocateNumber(database());
        db::Dataset* s = newOrder(number);
        s->fieldByName("STATUS_BILL")->setAsString("CLOSED");
        const QStringList before = fileState();
        PeerProcess peer("kvpeer", file);
        // The peer opens a write transaction and keeps it open until "rollback", so the save meets
        // a locked file.
        ASSERT_EQ(peer.send("begin"), "ok");
        // The scripted No answers the retry question, so saveOrder gives up with AbortException.
        ui::script()->answer(ui::No);
        EXPECT_THROW(orders::saveOrder(*s, values(10)), db::AbortException);
        EXPECT_EQ(ui::script()->last()->text, "The table is locked. Do you want to try to post this record again?");
        EXPECT_EQ(peer.send("rollback"), "ok");
        EXPECT_EQ(fileState(), before);
        // The row stays in insert state after the failure, so the same dataset can be saved again
        // below.
        EXPECT_EQ(s->state(), db::DataSetState::Insert);
        // The retry redoes the whole step.
        orders::saveOrder(*s, values(10));
        EXPECT_EQ(orders::numberState(database(), number), "POST");
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM Account_Cust WHERE COD_SERVICE = %1").arg(number)), 1);
    }
    // 2. The invoice row cannot be written: the order row and the register mark go too.
    {
        ui::script()->clear();
        db::Dataset* s = existingOrder(13);
        s->edit();
        s->fieldByName("STATUS_BILL")->setAsString("CLOSED");
        sql("CREATE TRIGGER refuse BEFORE INSERT ON Account_Cust BEGIN SELECT RAISE(ABORT, 'no room'); END");
        // Setting order 13 back to NEW lets the fingerprint show whether the failed save left a
        // POST mark behind.
        sql("UPDATE Last_Service SET STATUS = 'NEW' WHERE LAST_SERVICE = 13");
        const QStringList before = fileState();
        EXPECT_ANY_THROW(orders::saveOrder(*s, values(99)));
        EXPECT_EQ(fileState(), before);
        // After the failure the dataset is still in edit state, with the typed values kept.
        EXPECT_EQ(s->state(), db::DataSetState::Edit);
        sql("DROP TRIGGER refuse");
    }
}

// ---- group delete, Exit, Erase ----

TEST_F(ServiceOrderDataTest, CleanUpsTouchOnlyTheirOrder)
{
    // Order 12 uses group 1 too; order 11 has group 2; payments (0) and the cash book stay.
    struct Case {
        // One case: the clean-up to run, the table conditions that must count no rows afterwards,
        // and those that must count at least one.
        const char* what;
        std::function<void(ServiceOrderDataTest&)> run;
        QStringList gone;    // conditions that must count 0 afterwards
        QStringList kept;    // conditions that must count 1 or more afterwards
    };
    const Case cases[] = {
        {"group delete of order 10's group 1",
         [](ServiceOrderDataTest& t) {
             // This is the key of order 10's Service_Group row. deleteGroup also takes the order
             // number 10 and the group number 1, so order 12's group 1 lines must survive.
             const qint64 key = t.database().connection().scalar(
                 "SELECT COD_TRANSACTION FROM Service_Group WHERE COD_SERVICE = 10").toLongLong();
             ASSERT_TRUE(orders::deleteGroup(t.database(), key, 10, 1));
         },
         {"Service_Group WHERE COD_SERVICE = 10", "Parts_By_Group WHERE COD_SERVICE = 10",
          "Labor_By_Group WHERE COD_SERVICE = 10"},
         {"Service_Group WHERE COD_SERVICE = 12", "Parts_By_Group WHERE COD_SERVICE = 12 AND COD_GROUP = 1",
          "Labor_By_Group WHERE COD_SERVICE = 12 AND COD_GROUP = 1", "Account_Cust WHERE COD_SERVICE = 10",
          "Services WHERE COD_SERVICE = 10"}},
        {"Exit from new order 10",
         [](ServiceOrderDataTest& t) { ASSERT_TRUE(orders::exitNewOrder(t.database(), 10)); },
         {"Service_Group WHERE COD_SERVICE = 10", "Parts_By_Group WHERE COD_SERVICE = 10",
          "Labor_By_Group WHERE COD_SERVICE = 10"},
         {"Last_Service WHERE LAST_SERVICE = 10 AND STATUS = 'CANCEL'", "Parts_By_Group WHERE COD_SERVICE = 12",
          "Labor_By_Group WHERE COD_SERVICE = 12", "Account_My_Company WHERE COD_TRANSACTION = 1"}},
        {"Erase of order 10 (groups)",
         [](ServiceOrderDataTest& t) {
             // In the small shop, order 10 owns invoice row 1, so Erase must hand key 1 to the
             // cash-book step.
             db::Dataset* s = t.existingOrder(10);
             orders::EraseHook hook(*s, t.cashBookStep());
             s->deleteRecord();
             EXPECT_EQ(t.cashBookKeys, QList<qint64>{1}) << "the cash-book step is given the invoice row's key";
         },
         {"Service_Group WHERE COD_SERVICE = 10", "Parts_By_Group WHERE COD_SERVICE = 10",
          "Labor_By_Group WHERE COD_SERVICE = 10", "Account_Cust WHERE COD_SERVICE = 10",
          "Services WHERE COD_SERVICE = 10"},
         {"Last_Service WHERE LAST_SERVICE = 10 AND STATUS = 'DELETED'", "DeletedServices WHERE COD_SERVICE = 10",
          "Parts_By_Group WHERE COD_SERVICE = 12", "Account_Cust WHERE COD_TRANSACTION = 2",
          "Account_Cust WHERE COD_TRANSACTION = 4", "Account_My_Company WHERE COD_TRANSACTION = 1"}},
        {"Erase of order 13 (no groups): its invoice row goes all the same",
         [](ServiceOrderDataTest& t) {
             // An invoice row is added for order 13, which has no groups, to show that Erase
             // removes it even when there are no groups to delete.
             t.sql("INSERT INTO Account_Cust (COD_SERVICE, COD_CUST, TRANSACTION_DATE, INVOICE_PAYM, TOTAL_VALUE) "
                   "VALUES (13, 2, '2024-03-04', 1, 1)");
             db::Dataset* s = t.existingOrder(13);
             orders::EraseHook hook(*s, t.cashBookStep());
             s->deleteRecord();
         },
         {"Account_Cust WHERE COD_SERVICE = 13", "Services WHERE COD_SERVICE = 13"},
         {"DeletedServices WHERE COD_SERVICE = 13", "Account_Cust WHERE COD_SERVICE = 10",
          "Account_My_Company WHERE COD_TRANSACTION = 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh file, because each clean-up deletes rows the next case expects.
        TearDown();
        SetUp();
        // The windows' line filters switched off: the clean-ups do not go through them.
        module->Table18->setFiltered(false);
        module->Table19->setFiltered(false);
        c.run(*this);
        // Each condition is completed into a SELECT COUNT(*) FROM statement.
        for (const QString& g : c.gone)
            EXPECT_EQ(count("SELECT COUNT(*) FROM " + g), 0) << g.toStdString();
        for (const QString& k : c.kept)
            EXPECT_GE(count("SELECT COUNT(*) FROM " + k), 1) << k.toStdString();
    }
}

TEST_F(ServiceOrderDataTest, AFailureMidwayChangesNothing)
{
    // A write refused halfway (the labor lines) by the file: everything before is undone.
    sql("CREATE TRIGGER refuse BEFORE DELETE ON Labor_By_Group BEGIN SELECT RAISE(ABORT, 'locked'); END");
    // The trigger refuses every delete on the labor lines. Exit and group delete both get that far
    // only after earlier deletes, so the fingerprint shows whether those earlier deletes were
    // undone.
    const QStringList before = fileState();
    EXPECT_THROW(orders::exitNewOrder(database(), 10), db::DbError);
    EXPECT_EQ(fileState(), before);
    // This key is read after the failed Exit; because Exit was rolled back, the group row is still
    // there to be found.
    const qint64 key = database().connection().scalar("SELECT COD_TRANSACTION FROM Service_Group WHERE COD_SERVICE = 10").toLongLong();
    EXPECT_THROW(orders::deleteGroup(database(), key, 10, 1), db::DbError);
    EXPECT_EQ(fileState(), before);
    // Erase: the data module's archive joins the transaction and goes back with it.
    db::Dataset* s = existingOrder(10);
    {
        orders::EraseHook hook(*s, cashBookStep());
        EXPECT_ANY_THROW(s->deleteRecord());
    }
    EXPECT_EQ(fileState(), before);
    // A question answered No after the rollback: nothing either.
    int asked = 0;
    // The callback receives each error and returns whether to retry. The first call returns true
    // (1 < 2) and the second returns false (2 < 2), so the step runs twice and exitNewOrder then
    // returns false.
    EXPECT_FALSE(orders::exitNewOrder(database(), 10, [&](const db::DbError&) { return ++asked < 2; }));
    EXPECT_EQ(asked, 2) << "a retry redoes the step";
    EXPECT_EQ(fileState(), before);
    // The trigger is dropped, so later use of the file is not refused.
    sql("DROP TRIGGER refuse");
}

} // namespace
