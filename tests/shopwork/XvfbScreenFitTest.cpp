// The three windows wider than an 800-pixel screen (settings, group manager, vehicles) on a
// real X11 display: the test program runs itself again under Xvfb on an 800 x 600, a
// 1280 x 768 and a 1920 x 1080 screen, where the inner test opens each window as its opener
// places it, under the plain look and each shipped skin:
// - the window, frame and all, lies inside the screen's work area;
// - on the small screen every control of the window can be brought into sight whole (it is
//   seen, or the window's scroll bars bring it in);
// - on the larger screens the window keeps its design size, place and arrangement;
// - the vehicle window's locked VIN has the colours of the look in force.
// Screenshots are left in the build folder as xvfb-fit-<screen>-<look>-<window>.png (and, on
// the small screen, ...-end.png with the window scrolled to its far corner).

#include "CustVehiclesFixture.h"

#include "platform/widgets/ScreenFit.h"
#include "settings/Skin.h"
#include "settings/UnitSettings.h"
#include "shopwork/UnitGroup.h"
#include "support/XvfbRun.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using namespace shoptest;
using testsupport::settle;

namespace {

TEST(XvfbScreenFit, WideWindowsOnSmallAndLargeScreens)
{
    const std::string why = testsupport::outerXvfbSkip("the wide windows were not shown on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfbOn("XvfbScreenFitInner*", {"800x600x24", "1280x768x24", "1920x1080x24"});
}

class XvfbScreenFitInner : public testsupport::XvfbInner<CustVehiclesFixture> {
protected:
    void SetUp() override
    {
        XvfbInner::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        shopwork::createFormGroup();
        settings::createFormSettings();
    }
    void TearDown() override
    {
        if (testsupport::innerXvfbRun()) {
            settings::skinData().setSkinFile(QString());
            delete FormGroup;
            delete FormSettings;
        }
        XvfbInner::TearDown();
    }

    // The window's own controls: those of its design, wherever they stand now.
    static QList<QWidget*> controlsOf(QWidget* w)
    {
        QScrollArea* area = widgets::screenFitArea(w);
        QWidget* holder = area ? area->widget() : w;
        QList<QWidget*> out;
        for (QWidget* c : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->isVisibleTo(w) && !c->isWindow())
                out << c;
        return out;
    }
};

TEST_F(XvfbScreenFitInner, WideWindowsFitTheWorkArea)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = screen->availableGeometry();
    const QString size = QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height());
    const bool small = work.width() < 928 + 16;

    FormMain->SpeedButton2Click();
    selectVehicle("ADAMS JOHN", "VIN-ADAMS-ONE-0001");
    struct Shown {
        const char* name;
        QWidget* window;
        QSize design;
    };
    const Shown shownWindows[] = {
        {"settings", FormSettings, {928, 480}},
        {"group", FormGroup, {890, 492}},
        {"vehicles", FormVehicles, {860, 332}},
    };
    const QStringList looks{"plain", "Graphite", "Ocean", "Sand"};
    for (const QString& look : looks) {
        settings::skinData().setSkinFile(look == "plain" ? QString()
                                                         : QStringLiteral(KV_SOURCE_DIR "/dist/skins/") + look + ".skn");
        settle(100);
        for (const Shown& s : shownWindows) {
            QWidget* w = s.window;
            SCOPED_TRACE((size + " " + look + " " + s.name).toStdString());
            windows::placeAtMainWindow(w);
            w->show();
            w->raise();
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 60000));
            settle(300);
            const QString stem = QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-fit-%1-%2-%3").arg(size, look, s.name);
            EXPECT_FALSE(testsupport::screenshot(stem + ".png").isNull());

            EXPECT_TRUE(work.contains(w->frameGeometry()))
                << "window at " << w->frameGeometry().x() << "," << w->frameGeometry().y() << " "
                << w->frameGeometry().width() << "x" << w->frameGeometry().height();
            EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "fixed size";
            EXPECT_EQ(widgets::screenFitDesignSize(w), s.design);
            if (w == FormVehicles) {
                // The locked VIN in the colours of the look in force, whatever came before.
                const QPalette vin = FormVehicles->EditVEHICLE_VIN->palette();
                EXPECT_EQ(vin.color(QPalette::Base).name(), w->palette().color(QPalette::Window).name());
                EXPECT_EQ(vin.color(QPalette::Text).name(), w->palette().color(QPalette::WindowText).name());
            }
            QScrollArea* area = widgets::screenFitArea(w);
            if (!small) {
                // The design: size, place and controls as drawn.
                EXPECT_EQ(w->size(), s.design);
                EXPECT_EQ(w->pos(), FormMain->pos() + QPoint(3, 75));
                EXPECT_EQ(area, nullptr);
            } else {
                ASSERT_NE(area, nullptr);
                EXPECT_LE(w->width(), work.width());
            }

            // Every control can be seen whole: where it stands, or once scrolled to.
            const QList<QWidget*> controls = controlsOf(w);
            EXPECT_GE(controls.size(), 10);
            for (QWidget* c : controls) {
                if (area)
                    area->ensureWidgetVisible(c, 0, 0);
                EXPECT_EQ(c->visibleRegion().boundingRect(), c->rect()) << c->objectName().toStdString();
                EXPECT_TRUE(work.contains(QRect(c->mapToGlobal(QPoint(0, 0)), c->size())))
                    << c->objectName().toStdString();
            }
            if (area) {
                // The far corner, to be looked at; then back to the start.
                area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                settle(200);
                EXPECT_FALSE(testsupport::screenshot(stem + "-end.png").isNull());
                area->horizontalScrollBar()->setValue(0);
                area->verticalScrollBar()->setValue(0);
            }
            w->hide();
            settle(100);
        }
    }
}

// A control that takes the focus is in sight, scrolled to on the small screen: Enter from the
// A/C list goes to the owner box at the vehicle window's right edge, and on to the plate.
TEST_F(XvfbScreenFitInner, FocusBringsTheControlIntoSight)
{
    selectVehicle("ADAMS JOHN", "VIN-ADAMS-ONE-0001");
    windows::placeAtMainWindow(vehicles);
    showActive(vehicles);
    settle(300);
    const bool small = QGuiApplication::primaryScreen()->availableGeometry().width() < 928 + 16;
    QScrollArea* area = widgets::screenFitArea(vehicles);
    EXPECT_EQ(area != nullptr, small);
    EXPECT_EQ(QApplication::focusWidget(), vehicles->EditVEHICLE_PLATE) << "the design's first field";
    if (area)
        EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
    vehicles->EditVEHICLE_AIR_COND->setFocus(Qt::TabFocusReason);
    QTest::keyClick(vehicles->EditVEHICLE_AIR_COND, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), vehicles->EditCUST_NAME);
    EXPECT_EQ(vehicles->EditCUST_NAME->visibleRegion().boundingRect(), vehicles->EditCUST_NAME->rect());
    // And back: Enter in the owner box goes to the plate, at the left edge.
    QTest::keyClick(vehicles->EditCUST_NAME, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), vehicles->EditVEHICLE_PLATE);
    EXPECT_EQ(vehicles->EditVEHICLE_PLATE->visibleRegion().boundingRect(), vehicles->EditVEHICLE_PLATE->rect());
    // The tab order is the design's.
    QWidget* next = vehicles->EditVEHICLE_PLATE;
    QStringList order;
    for (int i = 0; i < 4; ++i) {
        next = next->nextInFocusChain();
        while (next && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        order << (next ? next->objectName() : QString());
    }
    EXPECT_EQ(order, (QStringList{"EditVEHICLE_MODEL", "EditVEHICLE_MARK", "EditVEHICLE_YEAR", "EditVEHICLE_FACTORY_DATE"}));
    vehicles->hide();
}

} // namespace
