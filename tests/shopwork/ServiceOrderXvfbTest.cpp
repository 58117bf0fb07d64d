// The service-order windows on a real X11 display: the test program runs itself again under
// Xvfb on a 1280 x 768 screen (the wide window), an 800 x 600 one (the compact window) and a
// larger one (the wide window), shows the window on an order with its lines, takes a
// screenshot (left in the build folder as xvfb-order-*.png) and checks that the window lies
// on the screen with nothing cut, and that a locked field ignores clicks while the order is
// only browsed.

#include "ShopworkFixture.h"

#include "data/ServiceTotals.h"
#include "platform/db/Format.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/MaskEdit.h"
#include "shopwork/UnitServices.h"
#include "shopwork/UnitServicesWideScreen.h"
#include "support/XvfbRun.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>

using shopworktest::ShopworkFixture;

namespace {


TEST(XvfbServiceOrder, OnRealDisplaysOfThreeSizes)
{
    const std::string why = testsupport::outerXvfbSkip("the order windows were not shown on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfbOn("XvfbServiceOrderInner*", {"1280x768x24", "800x600x24", "1920x1080x24"});
}

class XvfbServiceOrderInner : public testsupport::XvfbInner<ShopworkFixture> {
protected:
    void SetUp() override
    {
        XvfbInner::SetUp();
        if (!IsSkipped())
            db::setShortDateFormat("mm/dd/yyyy");
    }
};

TEST_F(XvfbServiceOrderInner, TheWindowOfTheScreenShowsAnOrder)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const bool compactScreen = screen.width() == 800;
    std::unique_ptr<shopwork::ServiceOrderWindow> w;
    if (compactScreen)
        w = std::make_unique<TFormServices>();
    else
        w = std::make_unique<TFormServicesWideScreen>();
    ASSERT_TRUE(DataModule1->Table25->locate("CUST_NAME", "ADAMS"));
    ASSERT_TRUE(DataModule1->Table6->locate("VEHICLE_VIN", "VIN-A1"));
    ASSERT_TRUE(DataModule1->Table15->locate("COD_SERVICE", 10));
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get(), 10000));
    testsupport::settle(800);
    const QString tag = QStringLiteral("%1-%2x%3").arg(w->globalName()).arg(screen.width()).arg(screen.height());
    const QImage shot = testsupport::screenshot(QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-order-%1.png").arg(tag));
    ASSERT_FALSE(shot.isNull());

    EXPECT_EQ(OrderWindowOnScreen(), w->globalName());
    EXPECT_EQ(w->EditSERVICE_NUMBER->text(), "000010");
    EXPECT_EQ(w->Panel5->text(), "100.00");
    EXPECT_EQ(w->EditSERVICE_DATE->text(), "03/01/2024");
    EXPECT_EQ(w->DBGrid4->rowCount(), 1) << "only this order's part line of the group";
    EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(w->frameGeometry())) << "on the screen";
    if (compactScreen)
        EXPECT_EQ(w->size(), QSize(790, 532));
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (!c->isVisible() || c->parentWidget() == w.get())
            continue;
        EXPECT_TRUE(c->parentWidget()->rect().contains(c->geometry())) << c->objectName().toStdString();
        if (auto* label = qobject_cast<QLabel*>(c); label && !label->text().isEmpty())
            EXPECT_LE(label->sizeHint().width(), label->width() + 2) << label->text().toStdString();
        if (auto* b = qobject_cast<QAbstractButton*>(c); b && !b->text().isEmpty())
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width()) << b->text().toStdString();
    }

    // Browsing: a click into the notes or the groups grid does nothing.
    QTest::mouseClick(w->MemoNOTES->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    testsupport::settle(200);
    EXPECT_NE(QApplication::focusWidget(), w->MemoNOTES);
    EXPECT_EQ(DataModule1->Table15->state(), db::DataSetState::Browse);
    w->close();
    EXPECT_FALSE(w->isVisible());
}

} // namespace
