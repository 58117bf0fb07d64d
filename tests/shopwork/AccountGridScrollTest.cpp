// The customer account's grids tell with their scroll bars where the user stands in the
// customer's ledger: at the top on the first row, at the bottom on the last, in proportion
// between; and a drag to the middle lands near the middle row.

#include "AccountCustFixture.h"

#include <QScrollBar>

using namespace accounttest;

namespace {

class AccountGridScroll : public AccountCustFixture {
protected:
    // ADAMS's payments become `count` payments, one a day from the first of January 2000 on.
    void addPayments(int count)
    {
        sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                           "INSERT INTO Account_Cust (COD_SERVICE, COD_CUST, VEHICLE_VIN, TRANSACTION_DATE, "
                           "INVOICE_PAYM, CASH_CHECK_CARD, TOTAL_VALUE) "
                           "SELECT 0, ?1, '000000', date('2000-01-01', '+' || i || ' days'), 0, 'CASH ' || i, 1 FROM n")
                .arg(count),
            {adams});
    }
    // The payment's place in ADAMS's ledger.
    static int placeOf(const QString& notes) { return notes.section(' ', -1).toInt(); }
};

TEST_F(AccountGridScroll, ThePaymentsBarShowsWhereTheRowShownStands)
{
    for (int count : {20, 305, 25000}) {
        SCOPED_TRACE(count);
        sql("DELETE FROM Account_Cust WHERE COD_CUST = ?1 AND INVOICE_PAYM = 0", {adams});
        addPayments(count);
        showActive();
        DBGrid* grid = form->DBGrid2;
        QScrollBar* bar = grid->listScrollBar();
        QApplication::processEvents();
        // The first payment current, the thumb at the top.
        EXPECT_EQ(payments()->fieldByName("CASH_CHECK_CARD")->asString(), "CASH 0");
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->value(), 0) << "the thumb at the top on the first row";

        // Ctrl+End: the last row, the thumb at the bottom.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(payments()->fieldByName("CASH_CHECK_CARD")->asString(), QStringLiteral("CASH %1").arg(count - 1));
        EXPECT_EQ(bar->value(), bar->maximum()) << "the thumb at the bottom on the last row";

        // The middle payment: the thumb in the middle.
        ASSERT_TRUE(payments()->locate("CASH_CHECK_CARD", QStringLiteral("CASH %1").arg(count / 2)));
        QApplication::processEvents();
        // The thumb spans the rows shown, the current one among them.
        const double length = bar->maximum() + bar->pageStep();
        EXPECT_NEAR((bar->value() + bar->pageStep() / 2.0) / length, 0.5, 0.06 + bar->pageStep() / 2.0 / length);

        // Dragged from the top to the middle: the middle row.
        payments()->first();
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->maximum() / 2);
        bar->setSliderDown(false);
        QApplication::processEvents();
        EXPECT_NEAR(double(placeOf(payments()->fieldByName("CASH_CHECK_CARD")->asString())) / (count - 1), 0.5, 0.06 + 2.0 / count);
        form->hide();
    }
}

} // namespace
