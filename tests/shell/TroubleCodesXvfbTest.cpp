// The trouble-code window on real X displays of two sizes, opened from its menu item, and a
// page of its printout in the preview; screenshots beside the tests
// (xvfb-trouble-codes-*.png).

#include "MainWindowFixture.h"

#include "platform/report/OutputOptions.h"
#include "shell/UnitTroubleCodes.h"
#include "support/XvfbRun.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

using namespace shelltest;

namespace {

QString shotFile(const QString& name) { return QStringLiteral(KV_TEST_BINARY_DIR "/") + name; }

TEST(XvfbTroubleCodes, OnRealDisplays)
{
    if (testsupport::innerXvfbRun())
        GTEST_SKIP() << "this is the inner run";
    if (testsupport::xvfbMissing())
        GTEST_SKIP() << "xvfb-run is missing";
    for (const char* screen : {"1280x768x24", "1920x1080x24"}) {
        SCOPED_TRACE(screen);
        testsupport::runUnderXvfb("XvfbTroubleCodesInner*", screen);
    }
}

class XvfbTroubleCodesInner : public MainWindowFixture {
protected:
    void SetUp() override
    {
        if (!testsupport::innerXvfbRun())
            GTEST_SKIP() << "runs only on the display of the Xvfb test";
        MainWindowFixture::SetUp();
    }
    void TearDown() override
    {
        if (!testsupport::innerXvfbRun())
            return;
        delete FormTroubleCodes;
        MainWindowFixture::TearDown();
    }
};

TEST_F(XvfbTroubleCodesInner, WindowFromTheMenuAndAPreviewPage)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_SOURCE_DIR "/dist/TroubleCodes.txt"), folder + "TroubleCodes.txt"));
    addCompany("JOE'S GARAGE");
    os::setScreenWidthOverride(0);
    start();
    FormTroubleCodes = shell::createFormTroubleCodes();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormMain, 10000));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString size = QString("%1x%2").arg(screen.width()).arg(screen.height());

    bool shown = false;
    int previewPages = 0;
    ui::script()->clear();
    ui::script()->onModal([&](QWidget* w) {
        auto* form = qobject_cast<TFormTroubleCodes*>(w);
        if (!form)
            return 0;
        form->show();
        shown = QTest::qWaitForWindowExposed(form, 5000);
        testsupport::settle(800);
        EXPECT_FALSE(testsupport::screenshot(shotFile("xvfb-trouble-codes-" + size + ".png")).isNull());
        // The whole window on the screen, the memo scrolling through the list, the button below.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(available.contains(form->frameGeometry())) << size.toStdString();
        EXPECT_TRUE(form->Memo1->verticalScrollBar()->isVisible());
        EXPECT_GT(form->Memo1->verticalScrollBar()->maximum(), 0);
        EXPECT_TRUE(form->rect().contains(form->Button2->geometry().translated(form->Panel6->pos())));
        EXPECT_GT(form->Button2->y(), form->Memo1->geometry().bottom());
        form->Button2->click();
        form->hide();
        return 0;
    });
    ui::script()->onModal([](QWidget* w) {
        if (auto* o = qobject_cast<report::OutputOptions*>(w))
            o->setDestination(report::Destination::Preview);
        return int(QDialog::Accepted);
    });
    ui::script()->onModal([&](QWidget* w) {
        auto* d = qobject_cast<QPrintPreviewDialog*>(w);
        if (!d)
            return 0;
        d->show();
        testsupport::settle(1500);
        if (auto* pw = d->findChild<QPrintPreviewWidget*>())
            previewPages = pw->pageCount();
        EXPECT_FALSE(testsupport::screenshot(shotFile("xvfb-trouble-codes-preview-" + size + ".png")).isNull());
        d->close();
        return 0;
    });
    FormMain->findChild<QAction*>("CheckEngineLightCodes11")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(previewPages, 13);
    EXPECT_EQ(ui::script()->pending(), 0);
}

} // namespace
