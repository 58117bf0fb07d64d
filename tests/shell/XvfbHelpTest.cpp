// The help window and the what's-new window on a real X11 display, on two screen sizes, with
// the pictures that the build made: the test program runs itself again under Xvfb, where the
// inner test clicks through the help window and takes screenshots (left in the build folder
// as xvfb-help-*.png).

#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "shell/UnitHelpNew.h"
#include "shell/UnitWhatNew.h"
#include "support/XvfbRun.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(XvfbHelp, HelpWindowOnRealDisplays)
{
    const std::string why = testsupport::outerXvfbSkip("the help window was not shown on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfbOn("XvfbHelpInner*", testsupport::kSmallAndLargeScreen);
}

// The program folder that the build laid out, with its help pictures, for the time of a test.
class BuiltProgramFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFolder = os::programFolder();
        os::setProgramFolder(QStringLiteral(KV_TEST_BINARY_DIR "/Kestrovane4.3/"));
        ui::script()->clear();
    }
    void TearDown() override
    {
        if (!savedFolder.isNull())
            os::setProgramFolder(savedFolder);
        ui::script()->clear();
    }
    QString savedFolder;
};

class XvfbHelpInner : public testsupport::XvfbInner<BuiltProgramFolder> {};

TEST_F(XvfbHelpInner, HelpWindowWithThePicturesOfTheBuild)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QString shots = QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-help-") + QString::number(screen.width());

    TFormHelp help;
    help.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help, 60000));
    testsupport::settle(800);
    // Centred, and whole on the screen.
    EXPECT_TRUE(screen.contains(help.frameGeometry())) << help.frameGeometry().width();
    EXPECT_LE(qAbs(help.frameGeometry().center().x() - screen.center().x()), 2);
    EXPECT_FALSE(testsupport::screenshot(shots + "-main.png").isNull());
    EXPECT_EQ(help.PageControl1->currentIndex(), 0);
    EXPECT_FALSE(help.image("Image1")->pixmap().isNull());

    // A click on "Vehicles" with the mouse.
    QTest::mouseClick(help.SpeedButton[4], Qt::LeftButton, {}, QPoint(80, 11));
    testsupport::settle(600);
    EXPECT_EQ(help.PageControl1->currentIndex(), 4);
    EXPECT_EQ(help.SpeedButton[4]->color(), TFormHelp::kSkyBlue);
    EXPECT_EQ(help.SpeedButton[0]->color(), TFormHelp::kMoneyGreen);
    for (const char* image : {"Image5", "Image6", "Image7"})
        EXPECT_FALSE(help.image(image)->pixmap().isNull()) << image;
    EXPECT_FALSE(testsupport::screenshot(shots + "-vehicles.png").isNull());

    // A click on the "Customers" tab.
    QTabBar* tabs = help.PageControl1->tabBar();
    help.loadLog.clear();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    testsupport::settle(600);
    EXPECT_EQ(help.PageControl1->currentIndex(), 2);
    EXPECT_EQ(help.loadLog.size(), 3);
    EXPECT_EQ(help.SpeedButton[2]->color(), TFormHelp::kSkyBlue);

    // The network page, with its drawing.
    QTest::mouseClick(help.SpeedButton[14], Qt::LeftButton, {}, QPoint(80, 11));
    testsupport::settle(600);
    EXPECT_FALSE(help.image("Image31")->pixmap().isNull());
    EXPECT_FALSE(testsupport::screenshot(shots + "-network.png").isNull());
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    help.close();

    // The what's-new window beside it.
    TFormWhatNew whatsNew;
    whatsNew.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&whatsNew, 60000));
    testsupport::settle(600);
    EXPECT_TRUE(screen.contains(whatsNew.frameGeometry()));
    EXPECT_FALSE(testsupport::screenshot(shots + "-whatsnew.png").isNull());
    whatsNew.Button1Click();
    EXPECT_FALSE(whatsNew.isVisible());
}

} // namespace
