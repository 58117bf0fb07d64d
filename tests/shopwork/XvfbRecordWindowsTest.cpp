// The supplier, parts and employee windows on a real X11 display: the test program runs
// itself again under Xvfb, on a 1280 x 768 screen and on a larger one, where the
// inner test places each window as the main window's double click does, shows it, takes a
// screenshot and checks that the window and everything in it can be seen whole. The
// screenshots are left in the build folder (xvfb-record-*.png) to be looked at.

#include "SupplierPartsFixture.h"
#include "data/OtherWindows.h"

#include "platform/widgets/DBLookupComboBox.h"
#include "settings/LiveSettings.h"
#include "shopwork/UnitEmployee.h"
#include "shopwork/UnitParts.h"
#include "shopwork/UnitSupplier.h"
#include "support/XvfbRun.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

using namespace supptest;

namespace {

TEST(XvfbRecordWindows, OnARealDisplayOfTwoSizes)
{
    const std::string why = testsupport::outerXvfbSkip("the record windows were not shown on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfbOn("XvfbRecordInner*", testsupport::kSmallAndLargeScreen);
}

class XvfbRecordInner : public testsupport::XvfbInner<SupplierPartsFixture> {
protected:
    // Places and shows the window as its opener does, takes the screenshot, and checks that
    // the window lies on the screen and that no control, label or bar button is cut.
    void showAndLook(QWidget* w, const QString& name)
    {
        windows::placeAtMainWindow(w);
        const QImage shot = testsupport::showAndShoot(w, QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-record-") + name);
        ASSERT_FALSE(shot.isNull());
        const QSize screen = QGuiApplication::primaryScreen()->size();

        EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "fixed size";
        EXPECT_EQ(w->pos(), FormMain->pos() + QPoint(3, 75));
        EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(w->frameGeometry())) << "on the screen";
        for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!c->isVisible())
                continue;
            EXPECT_TRUE(w->rect().contains(c->geometry())) << c->objectName().toStdString();
            if (auto* label = qobject_cast<QLabel*>(c))
                EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
        }
        for (QToolButton* b : w->findChildren<QToolButton*>()) {
            if (b->isVisible())
                EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
        }
        // The window is drawn where it stands: its bars' bold captions are on the screen.
        testsupport::expectDrawnWhereItStands(shot, w, QPoint(w->width() / 2, w->height() / 2));
        w->hide();
    }
};

TEST_F(XvfbRecordInner, SupplierPartsAndEmployeeWindows)
{
    TFormSupplier* supplier = window(shopwork::createFormSupplier());
    TFormParts* parts = window(shopwork::createFormParts());
    TFormEmployee* employee = window(shopwork::createFormEmployee());
    FormMain->SpeedButton5Click();
    ASSERT_TRUE(DataModule1->Table21->locate("SUPPLIER_NAME", "ACME PARTS"));
    showAndLook(supplier, "supplier");

    FormMain->SpeedButton3Click();
    ASSERT_TRUE(DataModule1->Table4->locate("DESCRIPTION_PART", "BRAKE PAD"));
    showAndLook(parts, "parts");
    EXPECT_EQ(parts->EditSUPPLIER_NAME->text(), "ACME PARTS");

    ASSERT_TRUE(DataModule1->Table39->locate("EMP_NAME", "MILLER ANN"));
    showAndLook(employee, "employee");
}

} // namespace
