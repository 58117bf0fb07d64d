// The customer account window on a real X11 display: the test program runs itself again under
// Xvfb at two screen sizes, where the inner test shows the window as its openers place it and
// takes screenshots, left in the build folder (xvfb-account-cust-<size>.png while a payment is
// added, xvfb-account-cust-services-<size>.png on the invoices tab) to be looked at.

#include "AccountCustFixture.h"

#include "support/XvfbRun.h"

#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>

using namespace accounttest;
using testsupport::settle;

class AccountCustXvfb : public ::testing::TestWithParam<const char*> {};

TEST_P(AccountCustXvfb, WindowOnARealDisplay)
{
    const std::string why = testsupport::outerXvfbSkip("the window was not shown on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfb("AccountCustXvfbInner*", QString("%1x24").arg(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Screens, AccountCustXvfb, ::testing::Values("1280x768", "1920x1080"));

class AccountCustXvfbInner : public testsupport::XvfbInner<AccountCustFixture> {};

TEST_F(AccountCustXvfbInner, PaymentsAndInvoicesShow)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString size = QString("%1x%2").arg(screen.width()).arg(screen.height());
    sql("UPDATE Account_Cust SET CASH_CHECK_CARD = 'CREDIT CARD : 4111 1111 1111 1111' WHERE COD_TRANSACTION = 2");
    DataModule1->Table11->refresh();

    form->move(FormMain->pos() + QPoint(3, 75));
    form->show();
    form->raise();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, 60000));
    form->activate();
    settle(500);
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "fixed size";
    EXPECT_TRUE(screen.width() >= form->frameGeometry().right() && screen.height() >= form->frameGeometry().bottom());
    for (QWidget* c : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->isVisible())
            EXPECT_TRUE(form->rect().contains(c->geometry())) << c->objectName().toStdString();
    EXPECT_EQ(form->DBGrid2->cellText(0, 1), "CUST PAYMENT - CREDIT CARD : **** **** **** 1111");

    form->DBNavigator1->btnClick(nbInsert);
    typeDate(form->EditTRANSACTION_DATE, "05042024");
    type(form->EditTOTAL, "125.50");
    settle(500);
    EXPECT_TRUE(form->RB1->isVisible());
    ASSERT_FALSE(testsupport::screenshot(QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-account-cust-") + size + ".png").isNull());
    form->DBNavigator2->btnClick(nbPost);
    ASSERT_EQ(payments()->state(), db::DataSetState::Browse);
    // Once the payment is saved, the payments grid takes the focus from a click again.
    QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {},
                      form->DBGrid2->visualRect(form->DBGrid2->model()->index(0, 1)).center());
    settle(100);
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid2);

    form->PageControl1->setCurrentWidget(form->TabSheet2);
    settle(500);
    ASSERT_FALSE(
        testsupport::screenshot(QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-account-cust-services-") + size + ".png").isNull());
}
