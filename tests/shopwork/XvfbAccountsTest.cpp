// The supplier account and the cash book on a real X11 display, on a 1280 x 768 screen and on
// a larger one: each window is placed as its opener places it, shown, and looked at (the
// screenshots stay in the build folder as xvfb-accounts-*.png). Every control of the shown
// tab lies whole inside it, and no label or bar button is cut. After an added row is
// cancelled, the tab's grid takes the focus from a click again.

#include "AccountsFixture.h"
#include "data/OtherWindows.h"

#include "settings/LiveSettings.h"
#include "support/XvfbRun.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QToolButton>

using namespace acctest;

namespace {

TEST(XvfbAccounts, OnARealDisplayOfTwoSizes)
{
    const std::string why = testsupport::outerXvfbSkip("the account windows were not shown on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfbOn("XvfbAccountsInner*", testsupport::kSmallAndLargeScreen);
}

class XvfbAccountsInner : public testsupport::XvfbInner<AccountsFixture> {
protected:
    void look(QWidget* w, QWidget* page, const QString& name)
    {
        testsupport::settle(600);
        const QImage shot = testsupport::screenshotOfScreen(QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-accounts-") + name);
        ASSERT_FALSE(shot.isNull());
        const QSize screen = QGuiApplication::primaryScreen()->size();
        EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "fixed size";
        EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(w->frameGeometry())) << "on the screen";
        for (QWidget* c : page->findChildren<QWidget*>()) {
            if (!c->isVisible() || c->parentWidget()->inherits("QAbstractScrollArea") || c->inherits("QScrollBar"))
                continue;
            if (c->parentWidget() == page || c->parentWidget()->inherits("QFrame"))
                EXPECT_TRUE(c->parentWidget()->rect().contains(c->geometry())) << c->objectName().toStdString();
            if (auto* label = qobject_cast<QLabel*>(c))
                EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
            if (auto* b = qobject_cast<QToolButton*>(c))
                EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
        }
        testsupport::expectDrawnWhereItStands(shot, w, QPoint(w->width() / 2, w->height() / 2));
    }

    // After a row was added, its tab's grid takes the focus from a click again.
    static void expectClickFocus(DBGrid* grid)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        testsupport::settle(100);
        EXPECT_EQ(QApplication::focusWidget(), grid) << grid->objectName().toStdString();
    }

    void showPlaced(QWidget* w)
    {
        windows::placeAtMainWindow(w);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 60000));
        EXPECT_EQ(w->pos(), FormMain->pos() + QPoint(3, 75));
    }
};

TEST_F(XvfbAccountsInner, SupplierAccountAndCashBook)
{
    sql("INSERT INTO Account_Supp (COD_SUPPLIER, TRANSACTION_DATE, TOTAL_VALUE, INVOICE_PAYM, BILL_NOTES) VALUES "
        "(?, '2024-03-05', 310.5, 1, 'ORDER 55, INVOICE 1203, 2009 MODEL T'), "
        "(?, '2024-03-06', 99, 1, 'ORDER 56 ON CARD 5500 0000 0000 0004'), "
        "(?, '2024-03-09', 120, 0, 'CREDIT CARD : 4111 1111 1111 1111')", {bolt, bolt, bolt});
    sql("INSERT INTO Account_My_Company (TOTAL_VALUE, DEPOSIT_DRAWL, TRANSACTION_DATE, \"TRANSACTION\", NOTES, "
        "COD_TRANS_CUST, COD_TRANS_SUPP) VALUES (120, 0, '2024-03-09', 'SUPP PAYM', "
        "'PAYMENT - CREDIT CARD : 4111 1111 1111 1111 - BOLT TRADE', 0, 2), "
        "(80, 0, '2024-03-10', 'OTHER PAYMENT', 'ELECTRICITY', 0, 0), "
        "(60, 0, '2024-03-10', 'OTHER PAYMENT', 'TOOLS ON CARD 4111111111111111', 0, 0), "
        "(45, 1, '2024-03-11', 'CUST PAYM', 'CASH ADAMS JOHN', 1, 0)");
    ASSERT_TRUE(DataModule1->Table21->locate("COD_SUPPLIER", bolt));
    showPlaced(supp);
    look(supp, supp->TabSheet2, "supplier-purchases");
    // Card numbers of older rows are shown masked, purchases included.
    EXPECT_EQ(supp->DBGrid2->cellText(2, 1), "PURCHASE - ORDER 56 ON CARD **** **** **** 0004");
    supp->PageControl1->setCurrentWidget(supp->TabSheet1);
    supp->DBNavigator1->btnClick(nbInsert);
    look(supp, supp->TabSheet1, "supplier-payment-adding");
    supp->DBNavigator2->btnClick(nbCancel);
    expectClickFocus(supp->DBGrid1);
    supp->hide();

    showPlaced(cash);
    look(cash, cash->TabSheet2, "cashbook-payments");
    cash->PageControl1->setCurrentWidget(cash->TabSheet1);
    cash->DBNavigator1->btnClick(nbInsert);
    // An amount typed with a letter keeps it (Save refuses it, with the conversion message).
    cash->EditTOTAL_VALUE1->setFocus();
    QTest::keyClicks(cash->EditTOTAL_VALUE1, "12A3");
    EXPECT_EQ(cash->EditTOTAL_VALUE1->text(), "12A3");
    look(cash, cash->TabSheet1, "cashbook-receiving-adding");
    cash->DBNavigator2->btnClick(nbCancel);
    expectClickFocus(cash->DBGrid1);
    cash->hide();
}

} // namespace
