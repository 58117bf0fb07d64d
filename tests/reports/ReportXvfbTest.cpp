// The report window and a real two-page preview on an X11 display: the test program runs
// itself again under Xvfb at two screen sizes; the inner test leaves its screenshots in the
// build folder (xvfb-report-window-<size>.png, xvfb-report-preview-<size>.png) to be looked at.

#include "ReportsFixture.h"

#include "platform/report/OutputOptions.h"
#include "reports/UnitReport.h"
#include "support/XvfbRun.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

using testsupport::settle;

// The parameter is the screen size "widthxheight" that the outer test gives to Xvfb.
class ReportXvfb : public ::testing::TestWithParam<const char*> {};

TEST_P(ReportXvfb, WindowAndPreviewOnARealDisplay)
{
    // A non-empty reason means the outer test skips; an empty one means it goes on.
    const std::string why = testsupport::outerXvfbSkip("the window was not shown on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    // Runs the test program again under Xvfb, limited to the inner tests, on a screen with depth
    // 24 appended, e.g. "1280x768x24".
    testsupport::runUnderXvfb("ReportXvfbInner*", QString("%1x24").arg(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Screens, ReportXvfb, ::testing::Values("1280x768", "1920x1080"));

// Runs only inside the Xvfb display and adds enough customers for the preview to need a second
// page.
class ReportXvfbInner : public testsupport::XvfbInner<reportstest::ReportsFixture> {
protected:
    void makeFile() override
    {
        ShopworkFixture::makeFile();
        QStringList rows;
        // Sixty customers numbered 00 to 59, e.g. 'CUSTOMER 07' with phone '555-0107'.
        for (int i = 0; i < 60; ++i)
            rows << QStringLiteral("INSERT INTO Cust (CUST_NAME, CUST_ADDRESS, CUST_CITY, CUST_PHONE) VALUES "
                                   "('CUSTOMER %1', '%1 MAIN STREET', 'SPRINGFIELD', '555-01%1')")
                        .arg(i, 2, 10, QLatin1Char('0'));
        shopfile::exec(file, rows);
    }
};

TEST_F(ReportXvfbInner, WindowAndTwoPagePreview)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString size = QString("%1x%2").arg(screen.width()).arg(screen.height());
    TFormReport* form = reports::createFormReport();
    form->move(3, 75);
    form->show();
    form->raise();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, 60000));
    settle(500);
    // A fixed-size window has equal minimum and maximum sizes.
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "fixed size";
    // Each visible direct child must lie wholly inside the window, at either screen size.
    for (QWidget* c : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->isVisible())
            EXPECT_TRUE(form->rect().contains(c->geometry())) << c->objectName().toStdString();
    ASSERT_FALSE(testsupport::screenshot(QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-report-window-") + size + ".png").isNull());

    int pages = 0;
    // The output options dialog gets Preview as its destination and is accepted; any other widget
    // that reaches this handler is rejected.
    ui::script()->onModal([](QWidget* w) {
        auto* options = qobject_cast<report::OutputOptions*>(w);
        if (!options)
            return int(QDialog::Rejected);
        options->setDestination(report::Destination::Preview);
        return int(QDialog::Accepted);
    });
    // Handles the preview: sized to the available screen, shown, screenshotted and hidden. `pages`
    // stays 0 if the window is never exposed, becomes 1 if the title is "Report Preview" and -1
    // otherwise.
    ui::script()->onModal([&](QWidget* w) {
        // Maximised as the canvas asks; Xvfb has no window manager to do it.
        w->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        w->show();
        if (!QTest::qWaitForWindowExposed(w, 60000))
            return 0;
        settle(1000);
        testsupport::screenshot(QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-report-preview-") + size + ".png");
        pages = w->windowTitle() == "Report Preview" ? 1 : -1;
        w->hide();
        return 0;
    });
    form->RB[1]->setChecked(true);
    form->ButtonReportClick();
    EXPECT_EQ(pages, 1);
    // A separate recording of report 1 with the fixture's request checks that the data fills two
    // pages.
    EXPECT_EQ(reports::recordReport(request(1)).pages.size(), 2);
    delete form;
}
