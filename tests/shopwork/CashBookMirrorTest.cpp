// The cash book's mirror rows, straight on a file: the rows each kind of source yields when it
// is added, edited, edited with its mirror gone and erased, with every other row untouched;
// the rounding that makes ledger and mirror one amount; and a service that refuses to write
// outside its caller's transaction.

#include "data/ShopFile.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "shopwork/CashBookMirror.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>

using shopwork::CashBookMirror;
using shopwork::MirrorKind;
using shopwork::MirrorSource;

namespace {

class CashBookMirrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.path() + "/shop.abs";
        // makeEmpty creates the file with its tables before it is opened, so every test starts
        // from an empty Account_My_Company.
        shopfile::makeEmpty(file);
        database = std::make_unique<db::Database>();
        database->setFileName(file);
        database->open();
    }

    void exec(const QString& sql) { database->connection().exec(sql); }

    // The cash book, one line per row in key order: key|date|total|in|kind|notes|cust|supp.
    QStringList cashBook()
    {
        db::Statement st(database->connection(),
                         "SELECT COD_TRANSACTION, TRANSACTION_DATE, TOTAL_VALUE, DEPOSIT_DRAWL, \"TRANSACTION\", NOTES, "
                         "COD_TRANS_CUST, COD_TRANS_SUPP FROM Account_My_Company ORDER BY COD_TRANSACTION");
        QStringList rows;
        while (st.step()) {
            QStringList cols;
            for (int i = 0; i < 8; ++i)
                cols << (st.columnIsNull(i) ? QStringLiteral("<null>") : st.column(i).toString());
            rows << cols.join('|');
        }
        return rows;
    }

    testsupport::TempDir dir;
    QString file;
    std::unique_ptr<db::Database> database;
};

// EditGone is a rewrite whose mirror row is no longer in the book.
enum class Op { Add, Edit, EditGone, Erase };

// With the kind's prefix and the name, these texts push the notes past 100 characters, so they
// must be cut; each name holds a character outside the Basic Multilingual Plane, which counts as
// one character.
const QString kCustText = QStringLiteral("CREDIT CARD : 4111 1111 1111 1111 ") + QString("X").repeated(61); // 95
const QString kCustName = QStringLiteral("\U0001F600DAMS");
const QString kSuppText = QStringLiteral("CHECK : 4111-1111-1111-1111 ") + QString("Y").repeated(42);      // 70
const QString kSuppName = QStringLiteral("ZETA PARTS \U0001F600 AND SUPPLIES OF THE NORTH");

} // namespace

TEST_F(CashBookMirrorTest, RowsOfEachKindAndOperation)
{
    struct Kind {
        MirrorKind kind;
        QString text, name;
        QString row; // the mirror row after a save, without its key
    };
    // Each expected row holds the date, 123450 units rounded to 12.35, a deposit flag of 1 for a
    // customer payment and 0 otherwise, the kind word, the notes with the card digits masked, and
    // the source key 5 in its side's link. Every notes value comes to exactly 100 characters: for
    // the customer, 95 of text, a space and the name cut to four characters.
    const Kind kinds[] = {
        {MirrorKind::CustPayment, kCustText, kCustName,
         "2024-05-06|12.35|1|CUST PAYM|CREDIT CARD : **** **** **** 1111 " + QString("X").repeated(61) +
             " \U0001F600DAM|5|0"},
        {MirrorKind::SuppPayment, kSuppText, kSuppName,
         "2024-05-06|12.35|0|SUPP PAYM|PAYMENT - CHECK : ****-****-****-1111 " + QString("Y").repeated(32) +
             " - ZETA PARTS \U0001F600 AND SUPPLIES O|0|5"},
        {MirrorKind::SuppPurchase, kSuppText, kSuppName,
         "2024-05-06|12.35|0|SUPP PURCHASE|PURCHASE - CHECK : ****-****-****-1111 " + QString("Y").repeated(32) +
             " - ZETA PARTS \U0001F600 AND SUPPLIES |0|5"},
    };
    const Op ops[] = {Op::Add, Op::Edit, Op::EditGone, Op::Erase};

    for (const Kind& k : kinds) {
        for (Op op : ops) {
            SCOPED_TRACE(testing::Message() << int(k.kind) << " op " << int(op));
            // Each case starts from an empty book, so rows from the previous case cannot show.
            exec("DELETE FROM Account_My_Company");
            const bool cust = k.kind == MirrorKind::CustPayment;
            // Other rows: an own entry, other sources' mirrors, an imported row with null
            // links, one with -1 links, and a row of the other side carrying the same key.
            exec("INSERT INTO Account_My_Company (COD_TRANSACTION, TRANSACTION_DATE, TOTAL_VALUE, DEPOSIT_DRAWL, "
                 "\"TRANSACTION\", NOTES, COD_TRANS_CUST, COD_TRANS_SUPP) VALUES "
                 "(1, '2024-01-01', 5, 1, 'OTHER RECEIVEMENT', 'OWN', 0, 0),"
                 "(2, '2024-01-02', 7, 1, 'CUST PAYM', 'OTHER CUST', 6, 0),"
                 "(3, '2024-01-03', 8, 0, 'SUPP PAYM', 'OTHER SUPP', 0, 6),"
                 "(4, '2024-01-04', 9, 1, 'CUST PAYM', 'IMPORTED', NULL, NULL),"
                 "(5, '2024-01-05', 3, 0, 'SUPP PAYM', 'MINUS', -1, -1)");
            // Row 6 belongs to the opposite side but carries link 5, the source's own key, and
            // every operation must leave it alone; with no column list, the values follow the
            // table's column order.
            exec(cust ? "INSERT INTO Account_My_Company VALUES (6, 1, 0, '2024-01-06', 'SUPP PAYM', 'OTHER SIDE', 0, 5)"
                      : "INSERT INTO Account_My_Company VALUES (6, 1, 1, '2024-01-06', 'CUST PAYM', 'OTHER SIDE', 5, 0)");
            // The snapshot is taken before row 7 exists, so it lists only the rows that every
            // operation must leave unchanged.
            const QStringList others = cashBook();
            // Edit and Erase need an existing mirror of source 5 on the source's own side: key 7,
            // with an old date and old notes.
            if (op == Op::Edit || op == Op::Erase)
                exec(cust ? "INSERT INTO Account_My_Company VALUES (7, 1, 0, '2020-01-01', 'OLD', 'OLD NOTES', 5, 0)"
                          : "INSERT INTO Account_My_Company VALUES (7, 1, 1, '2020-01-01', 'OLD', 'OLD NOTES', 0, 5)");

            const MirrorSource source{k.kind, 5, QDate(2024, 5, 6), db::Currency::fromUnits(123450), k.text, k.name};
            CashBookMirror mirror(*database);
            db::Transaction tx(*database);
            switch (op) {
            case Op::Add: mirror.append(source); break;
            // rewrite returns the number of rows it changed: 1 when row 7 is there, and 0 in
            // EditGone, where a new row is appended instead.
            case Op::Edit: EXPECT_EQ(mirror.rewrite(source), 1); break;
            case Op::EditGone: EXPECT_EQ(mirror.rewrite(source), 0); break;
            case Op::Erase: EXPECT_EQ(mirror.remove(k.kind, 5), 1); break;
            }
            // The writes go through the transaction opened above (see
            // WritesOnlyInsideTheCallersTransaction).
            tx.commit();

            // An appended row takes a new key; a rewritten one keeps its own.
            QStringList rows = cashBook();
            QStringList expected = others;
            if (op == Op::Edit)
                expected << "7|" + k.row;
            if (op == Op::Add || op == Op::EditGone) {
                expected << "new|" + k.row;
                // The appended key is not known in advance, only that it lies beyond 6, the
                // largest key already present; it is then replaced by "new" so the whole list can
                // be compared.
                ASSERT_GT(rows.back().section('|', 0, 0).toLongLong(), 6);
                rows.back() = "new|" + rows.back().section('|', 1);
            }
            // For Erase, expected is just the other rows, because row 7 is gone.
            EXPECT_EQ(rows, expected);
        }
    }
}

TEST_F(CashBookMirrorTest, NotesCountCharactersAndRewriteKeepsLinks)
{
    exec("INSERT INTO Account_My_Company VALUES (1, 1, 0, '2020-01-01', 'OLD', 'OLD', 9, 4)");
    CashBookMirror mirror(*database);
    db::Transaction tx(*database);
    // Customer payments match on COD_TRANS_CUST and supplier purchases on COD_TRANS_SUPP, so the
    // one row with links 9 and 4 is found both ways.
    EXPECT_EQ(mirror.find(MirrorKind::CustPayment, 9), std::vector<qint64>{1});
    EXPECT_EQ(mirror.find(MirrorKind::SuppPurchase, 4), std::vector<qint64>{1});
    EXPECT_TRUE(mirror.find(MirrorKind::CustPayment, 0).empty());
    // The notes get 120 copies of one non-BMP character, more than the 100 that fit.
    mirror.rewrite({MirrorKind::CustPayment, 9, QDate(2024, 1, 2), db::Currency::fromUnits(10000),
                    QString("\U0001F600").repeated(120), "N"});
    tx.commit();
    // SQLite's length() counts characters, so 100 shows the cut was made by character; the
    // supplier link 4 survives a customer rewrite.
    EXPECT_EQ(database->connection().scalar("SELECT length(NOTES) || '|' || COD_TRANS_CUST || '|' || COD_TRANS_SUPP "
                                            "FROM Account_My_Company").toString(),
              "100|9|4");
}

TEST_F(CashBookMirrorTest, WritesOnlyInsideTheCallersTransaction)
{
    CashBookMirror mirror(*database);
    const MirrorSource source{MirrorKind::CustPayment, 3, QDate(2024, 1, 2), db::Currency::fromUnits(10000), "CASH", "A"};
    // Without an open transaction each write throws db::DbError, and the count of 0 shows that
    // nothing was written.
    EXPECT_THROW(mirror.append(source), db::DbError);
    EXPECT_THROW(mirror.rewrite(source), db::DbError);
    EXPECT_THROW(mirror.remove(MirrorKind::CustPayment, 3), db::DbError);
    EXPECT_EQ(database->connection().scalar("SELECT count(*) FROM Account_My_Company").toInt(), 0);

    // A rolled back transaction takes the mirror with it.
    {
        // The scope ends without a commit, and the count afterwards shows the append undone.
        db::Transaction tx(*database);
        mirror.append(source);
    }
    EXPECT_EQ(database->connection().scalar("SELECT count(*) FROM Account_My_Company").toInt(), 0);
}

TEST_F(CashBookMirrorTest, RoundsToCentsHalfAwayFromZero)
{
    struct Case {
        qint64 units;
        qint64 rounded;
    };
    // Units are ten-thousandths: 123450 is 12.345, rounded to 12.35 (123500); 50 is 0.005, rounded
    // up to 0.01; 5 is 0.0005, rounded down to 0; negative halves go away from zero, so -50
    // becomes -100.
    const Case cases[] = {{123450, 123500}, {123449, 123400}, {-123450, -123500}, {6650, 6700},
                          {10000, 10000},   {5, 0},           {50, 100},          {-50, -100}};
    for (const Case& c : cases)
        EXPECT_EQ(shopwork::roundToCents(db::Currency::fromUnits(c.units)).units(), c.rounded) << c.units;
}

TEST_F(CashBookMirrorTest, FindsTheMirrorThroughTheOwnIndex)
{
    db::Statement st(database->connection(),
                     "EXPLAIN QUERY PLAN SELECT COD_TRANSACTION FROM Account_My_Company WHERE COD_TRANS_CUST = ?1");
    QString plan;
    while (st.step())
        plan += st.column(3).toString();
    EXPECT_TRUE(plan.contains("INDEX Account_My_Company_BYTRANSCUST")) << plan.toStdString();
}
