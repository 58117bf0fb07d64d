// The group manager, the group picker and the two line dialogs on a real X11 display: the
// test program runs itself again under Xvfb on a 1280 x 768 screen and on a larger one, where
// the inner test places each window as its opener does, shows it, takes a screenshot and
// checks that the window and everything in it can be seen whole. The screenshots are left in
// the build folder (xvfb-orderdlg-*.png) to be looked at.

#include "shopwork/OrderDialogsFixture.h"

#include "data/WindowRegistry.h"
#include "shopwork/UnitGroup.h"
#include "shopwork/UnitLaborServiceAdd.h"
#include "shopwork/UnitPartServiceAdd.h"
#include "shopwork/UnitServiceGroup.h"
#include "support/XvfbRun.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using namespace shopworktest;

namespace {

TEST(XvfbOrderDialogs, OnARealDisplayOfTwoSizes)
{
    const std::string why = testsupport::outerXvfbSkip("the order dialogs were not shown on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfbOn("XvfbOrderDialogsInner*", testsupport::kSmallAndLargeScreen);
}

class XvfbOrderDialogsInner : public testsupport::XvfbInner<OrderDialogsFixture> {
protected:
    // Shows the window at that place, takes the screenshot, and checks that the window lies
    // on the screen and that no control or label is cut.
    void showAndLook(QWidget* w, QPoint at, const QString& name)
    {
        w->move(at);
        const QImage shot = testsupport::showAndShoot(w, QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-orderdlg-") + name);
        ASSERT_FALSE(shot.isNull());
        const QSize screen = QGuiApplication::primaryScreen()->size();

        EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "fixed size";
        EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(w->frameGeometry())) << "on the screen";
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (!c->isVisible() || !c->parentWidget())
                continue;
            EXPECT_TRUE(c->parentWidget()->rect().contains(c->geometry())) << c->objectName().toStdString();
            if (auto* label = qobject_cast<QLabel*>(c); label && label->pixmap().isNull())
                EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
            if (auto* b = qobject_cast<QAbstractButton*>(c))
                EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
        }
        testsupport::expectDrawnWhereItStands(shot, w, QPoint(w->width() / 2, w->height() / 2));
    }
};

TEST_F(XvfbOrderDialogsInner, GroupManagerPickerAndLineDialogs)
{
    TFormGroup* manager = keep(shopwork::createFormGroup());
    TFormServiceGroup* picker = keep(shopwork::createFormServiceGroup());
    TFormPartServiceAdd* part = keep(shopwork::createFormPartServiceAdd());
    TFormLaborServiceAdd* labor = keep(shopwork::createFormLaborServiceAdd());

    showAndLook(manager, QPoint(3, 75), "group-manager");
    manager->ButtonADD_PART->click();
    showAndLook(manager, QPoint(3, 75), "group-manager-line");
    manager->Button2->click();
    manager->hide();

    showAndLook(picker, QPoint(162, 186), "group-picker");
    EXPECT_EQ(picker->palette().color(QPalette::Window), QColor(0, 255, 255)) << "drawn in aqua";
    picker->hide();

    PassToWindow("FormPartServiceAdd", QVariant::fromValue(shopwork::LineDialogMode::Change));
    showAndLook(part, QPoint(213, 350), "part-dialog");
    part->ButtonEXIT->click();

    PassToWindow("FormLaborServiceAdd", QVariant::fromValue(shopwork::LineDialogMode::Change));
    showAndLook(labor, QPoint(213, 178), "labor-dialog");
    labor->ButtonEXIT->click();
}

} // namespace
