// The part returns window (both tabs) and its supplier picker on a real X11 display: the test
// program runs itself again under Xvfb, on a 1280 x 768 screen and on a larger one; the inner
// test places each window as its opener does, shows it, takes a screenshot and checks that the
// window and every control in it can be seen whole. The screenshots are left in the build
// folder (xvfb-returns-*.png) to be looked at.

#include "SupplierPartsFixture.h"
#include "data/OtherWindows.h"

#include "settings/LiveSettings.h"
#include "shopwork/UnitReturn.h"
#include "shopwork/UnitReturnSupp.h"
#include "support/XvfbRun.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>

using namespace supptest;

namespace {

TEST(XvfbReturns, OnARealDisplayOfTwoSizes)
{
    const std::string why = testsupport::outerXvfbSkip("the returns windows were not shown on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfbOn("XvfbReturnsInner*", testsupport::kSmallAndLargeScreen);
}

class XvfbReturnsInner : public testsupport::XvfbInner<SupplierPartsFixture> {
protected:
    // Shows the placed window, takes the screenshot of it as it stands, and checks that it
    // lies on the screen and that no visible control, label or button text is cut.
    void look(QWidget* w, const QString& name)
    {
        const QImage shot = testsupport::showAndShoot(w, QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-returns-") + name);
        ASSERT_FALSE(shot.isNull());
        const QSize screen = QGuiApplication::primaryScreen()->size();

        EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "fixed size";
        EXPECT_EQ(w->pos(), FormMain->pos() + QPoint(3, 75));
        EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(w->frameGeometry())) << "on the screen";
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (!c->isVisible() || !c->parentWidget())
                continue;
            EXPECT_TRUE(c->parentWidget()->rect().contains(c->geometry())) << c->objectName().toStdString();
            if (auto* label = qobject_cast<QLabel*>(c))
                EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
            if (auto* b = qobject_cast<QAbstractButton*>(c))
                EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
        }
        testsupport::expectDrawnWhereItStands(shot, w, QPoint(w->width() / 2, w->height() / 2));
    }
};

TEST_F(XvfbReturnsInner, BothTabsAndThePicker)
{
    TFormSuppRetSelect* picker = window(shopwork::createFormSuppRetSelect());
    TFormReturn* form = window(shopwork::createFormReturn());
    sql("INSERT INTO \"Return\" (Cod_part, Description, Cod_Supplier, DateReturn, Returned, Qty, Reason) "
        "VALUES ('A-1', 'BELT', ?, '2023-12-25', 1, 2, 'WRONG SIZE')", {acme});
    DataModule1->Table38->refresh();
    ASSERT_TRUE(DataModule1->Table38->locate("Cod_part", "X-1"));

    windows::placeAtMainWindow(form);
    look(form, "entry");
    EXPECT_EQ(form->Label5->text(), "DELTA MOTORS");

    form->PageControl1->setCurrentIndex(1);
    look(form, "search");

    windows::placeAtMainWindow(picker);
    look(picker, "picker");
    picker->hide();
    form->hide();
}

} // namespace
