// The service-order windows on a real X11 display: the test program runs itself again under
// Xvfb on a 1280 x 768 screen (the wide window), an 800 x 600 one (the compact window) and a
// larger one (the wide window), shows the window on an order with its lines, takes a
// screenshot (left in the build folder as xvfb-order-*.png) and checks that the window lies
// on the screen with nothing cut, and that a locked field ignores clicks while the order is
// only browsed; then types notes into an edited and into a new order as the user does
// (xvfb-order-notes-*.png).

#include "ShopworkFixture.h"

#include "data/ServiceTotals.h"
#include "platform/db/Format.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/MaskEdit.h"
#include "shopwork/UnitServices.h"
#include "shopwork/UnitServicesWideScreen.h"
#include "support/XvfbRun.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QToolButton>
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

    // Order 10 of ADAMS's VIN-A1 made current, its window shown and exposed, then settled.
    static void showOrderTen(QWidget* w, int settleMs)
    {
        ASSERT_TRUE(DataModule1->Table25->locate("CUST_NAME", "ADAMS"));
        ASSERT_TRUE(DataModule1->Table6->locate("VEHICLE_VIN", "VIN-A1"));
        ASSERT_TRUE(DataModule1->Table15->locate("COD_SERVICE", 10));
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 10000));
        testsupport::settle(settleMs);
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
    ASSERT_NO_FATAL_FAILURE(showOrderTen(w.get(), 800));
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

// The user's way into the notes, on the window of the screen: after Edit, Enter from the labor
// grid; on a new order, a click. The typed sentence reaches the notes and is saved there; no
// digit or point of it lands in the order's amounts. The three grids take the focus from a
// click all the while.
TEST_F(XvfbServiceOrderInner, TypedNotesReachTheMemoAndAreSaved)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::unique_ptr<shopwork::ServiceOrderWindow> w;
    if (screen.width() == 800)
        w = std::make_unique<TFormServices>();
    else
        w = std::make_unique<TFormServicesWideScreen>();
    const QString tag = QStringLiteral("%1-%2x%3").arg(w->globalName()).arg(screen.width()).arg(screen.height());
    auto click = [](QWidget* c) {
        auto* area = qobject_cast<QAbstractScrollArea*>(c);
        QWidget* target = area ? area->viewport() : c;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(qMin(10, target->width() / 2), qMin(10, target->height() / 2)));
        testsupport::settle(50);
    };
    // Keys go where the focus is, as the keyboard's do.
    auto type = [](const QString& text) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClicks(QApplication::focusWidget(), text);
    };
    auto amounts = [&](qint64 number) {
        return fileValue(QStringLiteral("SELECT printf('%.2f|%.2f|%.2f|%.2f', ifnull(TAX_PAR_PERC, 0), "
                                        "ifnull(TAX_LAB_PERC, 0), ifnull(DISCOUNT, 0), ifnull(SERVICE_TOTAL, 0)) "
                                        "FROM Services WHERE COD_SERVICE = %1")
                             .arg(number));
    };
    auto panels = [&] {
        return QStringList{w->Panel1->text(), w->Panel2->text(), w->Panel3->text(), w->Panel4->text(), w->Panel5->text()};
    };
    const QString sentence = QStringLiteral("Front pads at 3.5 mm, check again in 6 months.");

    // An existing order: Edit, the miles, every grid, Enter from the labor grid, the notes.
    ASSERT_NO_FATAL_FAILURE(showOrderTen(w.get(), 500));
    const QStringList shownTotals = panels();
    ASSERT_EQ(shownTotals.last(), "100.00");
    QTest::mouseClick(w->DBNavigator1->button(nbEdit), Qt::LeftButton);
    ASSERT_EQ(DataModule1->Table15->state(), db::DataSetState::Edit);
    click(w->EditVEHICLE_MILES);
    ASSERT_EQ(QApplication::focusWidget(), w->EditVEHICLE_MILES);
    type("1000");
    for (DBGrid* g : {w->DBGrid1, w->DBGrid4, w->DBGrid3}) {
        click(g);
        EXPECT_EQ(QApplication::focusWidget(), g) << g->objectName().toStdString();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w->MemoNOTES) << "Enter from the labor grid";
    type(sentence);
    EXPECT_EQ(w->MemoNOTES->text(), sentence);
    EXPECT_EQ(panels(), shownTotals);
    testsupport::settle(300);
    testsupport::screenshot(QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-order-notes-%1.png").arg(tag));
    QTest::mouseClick(w->DBNavigator2->button(nbPost), Qt::LeftButton);
    ASSERT_EQ(DataModule1->Table15->state(), db::DataSetState::Browse) << ui::script()->texts().join('|').toStdString();
    EXPECT_EQ(fileValue("SELECT NOTES FROM Services WHERE COD_SERVICE = 10"), sentence);
    EXPECT_EQ(amounts(10), "0.00|0.00|0.00|100.00");
    EXPECT_EQ(panels(), shownTotals);
    w->close();
    ASSERT_FALSE(w->isVisible());

    // A new order: a click into the notes.
    ASSERT_TRUE(PassToWindow(w->globalName(), QStringLiteral("NEW SERVICE")));
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get(), 10000));
    testsupport::settle(500);
    ASSERT_EQ(DataModule1->Table15->state(), db::DataSetState::Insert);
    const qint64 number = w->EditSERVICE_NUMBER->text().toLongLong();
    ASSERT_GT(number, 0);
    const QStringList newTotals = panels();
    click(w->EditVEHICLE_MILES);
    type("2000");
    for (DBGrid* g : {w->DBGrid1, w->DBGrid4, w->DBGrid3}) {
        click(g);
        EXPECT_EQ(QApplication::focusWidget(), g) << g->objectName().toStdString();
    }
    click(w->MemoNOTES);
    ASSERT_EQ(QApplication::focusWidget(), w->MemoNOTES) << "a click into the notes";
    type(sentence);
    EXPECT_EQ(panels(), newTotals);
    QTest::mouseClick(w->DBNavigator2->button(nbPost), Qt::LeftButton);
    ASSERT_EQ(DataModule1->Table15->state(), db::DataSetState::Browse) << ui::script()->texts().join('|').toStdString();
    EXPECT_EQ(fileValue(QStringLiteral("SELECT NOTES FROM Services WHERE COD_SERVICE = %1").arg(number)), sentence);
    EXPECT_EQ(amounts(number), "0.00|0.00|0.00|0.00");
    w->close();
}

} // namespace
