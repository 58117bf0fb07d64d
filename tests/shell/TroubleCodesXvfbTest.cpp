// The trouble-code window on real X displays of two sizes, opened from its menu item, and a
// page of its printout in the preview; screenshots beside the tests
// (xvfb-trouble-codes-*.png).

#include "MainWindowFixture.h"

#include "platform/report/OutputOptions.h"
#include "platform/report/Preview.h"
#include "shell/UnitTroubleCodes.h"
#include "support/XvfbRun.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

using namespace shelltest;

namespace {

// Outer test: a non-empty reason from outerXvfbSkip skips it; otherwise the XvfbTroubleCodesInner
// tests run again under Xvfb on each screen size in kSmallAndLargeScreen.
TEST(XvfbTroubleCodes, OnRealDisplays)
{
    const std::string why = testsupport::outerXvfbSkip("the trouble-code window was not shown on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfbOn("XvfbTroubleCodesInner*", testsupport::kSmallAndLargeScreen);
}

// The main window's fixture that also deletes the trouble-code window the test creates.
class TroubleCodesWindowFixture : public MainWindowFixture {
protected:
    // Deletes FormTroubleCodes, which the test sets from createFormTroubleCodes, before the main
    // window fixture's own tear-down runs.
    void TearDown() override
    {
        delete FormTroubleCodes;
        MainWindowFixture::TearDown();
    }
};

class XvfbTroubleCodesInner : public testsupport::XvfbInner<TroubleCodesWindowFixture> {};

TEST_F(XvfbTroubleCodesInner, WindowFromTheMenuAndAPreviewPage)
{
    // The trouble-code list must be in the fixture's folder before start(). QFile::copy fails when
    // the target already exists, and that failure stops the test here.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_SOURCE_DIR "/dist/TroubleCodes.txt"), folder + "TroubleCodes.txt"));
    addCompany("JOE'S GARAGE");
    os::setScreenWidthOverride(0);
    start();
    FormTroubleCodes = shell::createFormTroubleCodes();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormMain, 60000));
    // A text such as "1024x768", used only to name the screen in the geometry check's failure
    // message.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString size = QString("%1x%2").arg(screen.width()).arg(screen.height());

    bool shown = false;
    int previewPages = 0;
    ui::script()->clear();
    // First handler: any window that is not a TFormTroubleCodes returns 0 unchecked. For the form,
    // it takes the screenshot, checks the layout, clicks Button2 and hides the form so its modal
    // show ends. The two handlers below expect the windows that follow the click.
    ui::script()->onModal([&](QWidget* w) {
        auto* form = qobject_cast<TFormTroubleCodes*>(w);
        if (!form)
            return 0;
        // shown becomes true only when showAndShoot returned a non-null picture.
        shown = !testsupport::showAndShoot(form, QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-trouble-codes")).isNull();
        // The whole window on the screen, the memo scrolling through the list, the button below.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(available.contains(form->frameGeometry())) << size.toStdString();
        EXPECT_TRUE(form->Memo1->verticalScrollBar()->isVisible());
        EXPECT_GT(form->Memo1->verticalScrollBar()->maximum(), 0);
        // Button2's geometry is relative to Panel6, so it is moved by Panel6's position into form
        // coordinates. For example, a button at (10, 5) in a panel at (0, 400) is tested at (10,
        // 405).
        EXPECT_TRUE(form->rect().contains(form->Button2->geometry().translated(form->Panel6->pos())));
        EXPECT_GT(form->Button2->y(), form->Memo1->geometry().bottom());
        form->Button2->click();
        form->hide();
        return 0;
    });
    // Returns Accepted for any window, and sets the Preview destination only when that window is
    // an OutputOptions.
    ui::script()->onModal([](QWidget* w) {
        if (auto* o = qobject_cast<report::OutputOptions*>(w))
            o->setDestination(report::Destination::Preview);
        return int(QDialog::Accepted);
    });
    // The preview is shown and given 1500 ms to settle before its page count is read and the whole
    // screen is captured.
    ui::script()->onModal([&](QWidget* w) {
        auto* d = qobject_cast<report::PreviewDialog*>(w);
        if (!d)
            return 0;
        d->show();
        testsupport::settle(1500);
        previewPages = d->pageCount();
        const QString stem = QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-trouble-codes-preview");
        EXPECT_FALSE(testsupport::screenshotOfScreen(stem).isNull());
        d->close();
        return 0;
    });
    // The checks below are read as soon as trigger returns, so the whole chain of modal handlers
    // has run inside this call.
    FormMain->findChild<QAction*>("CheckEngineLightCodes11")->trigger();
    EXPECT_TRUE(shown);
    // Thirteen pages is the printout of the list copied above. A pending count of 0 shows that
    // every queued handler was used.
    EXPECT_EQ(previewPages, 13);
    EXPECT_EQ(ui::script()->pending(), 0);
}

} // namespace
