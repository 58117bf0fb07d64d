// The customer and vehicle windows on a real X11 display: the test program runs itself again
// under Xvfb at two screen sizes, where the inner test shows both windows as their
// openers place them and takes screenshots, left in the build folder (xvfb-cust-<size>.png,
// xvfb-vehicles-<size>.png, xvfb-owner-list-<size>.png, xvfb-new-vehicle-<size>.png) to be
// looked at.

#include "CustVehiclesFixture.h"

#include "support/XvfbRun.h"

#include <QGuiApplication>
#include <QScreen>

using namespace shoptest;
using testsupport::settle;

namespace {

QImage screenshot(const QString& name) { return testsupport::screenshot(QStringLiteral(KV_TEST_BINARY_DIR "/") + name); }

} // namespace

class CustVehiclesXvfb : public ::testing::TestWithParam<const char*> {};

TEST_P(CustVehiclesXvfb, WindowsOnARealDisplay)
{
    const std::string why = testsupport::outerXvfbSkip("the windows were not shown on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfb("CustVehiclesXvfbInner*", QString("%1x24").arg(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Screens, CustVehiclesXvfb, ::testing::Values("1280x768", "1920x1080"));

class CustVehiclesXvfbInner : public testsupport::XvfbInner<CustVehiclesFixture> {
protected:
    // Shows a window as its opener places it, without a modal loop, and waits for it.
    void showPlacedOnScreen(QWidget* w)
    {
        w->move(FormMain->pos() + QPoint(3, 75));
        w->show();
        w->raise();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 60000));
        settle(800);
    }
    // Every child control lies inside the window's client area.
    static void expectInside(QWidget* w)
    {
        for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!c->isVisible())
                continue;
            EXPECT_TRUE(w->rect().contains(c->geometry())) << c->objectName().toStdString();
        }
    }
};

TEST_F(CustVehiclesXvfbInner, BothWindowsShowTheirRecords)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString size = QString("%1x%2").arg(screen.width()).arg(screen.height());
    FormMain->SpeedButton2Click();
    selectVehicle("ADAMS JOHN", "VIN-ADAMS-ONE-0001");
    settle(500);

    showPlacedOnScreen(cust);
    EXPECT_EQ(cust->windowTitle(), "Customer Records");
    EXPECT_EQ(cust->EditCUST_NAME->text(), "ADAMS JOHN");
    EXPECT_EQ(cust->EditCOD_CUST->text(), QString("%1").arg(adams, 6, 10, QChar('0')));
    EXPECT_EQ(cust->minimumSize(), cust->maximumSize()) << "fixed size";
    expectInside(cust);
    const QImage custShot = screenshot("xvfb-cust-" + size + ".png");
    ASSERT_FALSE(custShot.isNull());
    // The key display's text is red.
    bool red = false;
    const QRect key(cust->EditCOD_CUST->mapToGlobal(QPoint(0, 0)), cust->EditCOD_CUST->size());
    for (int y = key.top(); y < key.bottom() && !red; ++y)
        for (int x = key.left(); x < key.right() && !red; ++x) {
            const QColor c = custShot.pixelColor(x, y);
            red = c.red() > 180 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red) << "the customer's key in red";
    cust->hide();

    showPlacedOnScreen(vehicles);
    EXPECT_EQ(vehicles->windowTitle(), "Vehicle Records");
    EXPECT_EQ(vehicles->EditVEHICLE_VIN->text(), "VIN-ADAMS-ONE-0001");
    EXPECT_EQ(vehicles->EditCUST_NAME->text(), "ADAMS JOHN");
    EXPECT_EQ(vehicles->EditVEHICLE_TRANSM_TYPE->text(), "AUTOMATIC");
    expectInside(vehicles);
    ASSERT_FALSE(screenshot("xvfb-vehicles-" + size + ".png").isNull());
    // The owner list open.
    vehicles->EditCUST_NAME->showPopup();
    settle(500);
    ASSERT_FALSE(screenshot("xvfb-owner-list-" + size + ".png").isNull());
    vehicles->EditCUST_NAME->hidePopup();
    vehicles->hide();
    settle(300);

    // The hand-over's new vehicle: shown where it stood, VIN open and white.
    ui::script()->onModal([&](QWidget* w) {
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, 60000));
        settle(800);
        EXPECT_TRUE(vehicles->vinOpen());
        EXPECT_EQ(vehicles->windowTitle(), "NEW VEHICLE");
        EXPECT_FALSE(screenshot("xvfb-new-vehicle-" + size + ".png").isNull());
        vehicles->DBNavigator2->btnClick(nbCancel);
        w->hide();
        return 0;
    });
    selectCustomer("DAVIS MAY");
    vehicles->showNewVehicleFor(davis);
    EXPECT_EQ(modalWindows(), QStringList{"FormVehicles"});
}
