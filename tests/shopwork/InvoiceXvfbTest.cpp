// A real two-page invoice preview on X displays: maximised, at 100 %, under its caption,
// with both pages rendered from the one run; screenshots beside the tests.

#include "platform/report/OutputOptions.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "shopwork/InvoicePrintout.h"
#include "support/XvfbRun.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

TEST(XvfbInvoicePreview, OnRealDisplays)
{
    // An empty reason means Xvfb can be used; any other text is reported as the skip reason.
    const std::string why = testsupport::outerXvfbSkip();
    if (!why.empty())
        GTEST_SKIP() << why;
    // Re-runs every test matching the Inner pattern under Xvfb, once per screen size in
    // kSmallAndLargeScreen.
    testsupport::runUnderXvfbOn("XvfbInvoicePreviewInner*", testsupport::kSmallAndLargeScreen);
}

TEST(XvfbInvoicePreviewInner, TwoPagePreview)
{
    // Run directly, this test only skips; it does its work when the outer test launches it under
    // Xvfb.
    if (!testsupport::innerXvfbRun())
        GTEST_SKIP() << "runs only under Xvfb";
    shopwork::InvoiceData d;
    d.number = 7;
    d.date = "03/01/2024";
    d.custName = "ADAMS";
    d.companyName = "OUR SHOP";
    shopwork::InvoiceGroup g;
    g.name = "BRAKES";
    // Sixty part lines overflow one page, so the preview is expected to have exactly two pages.
    for (int i = 1; i <= 60; ++i)
        g.parts << shopwork::InvoicePartLine{QString("P%1").arg(i), "PADS", 1, 20};
    d.groups << g;
    shopwork::InvoiceShown s;
    s.title = "INVOICE";
    s.colour = QColor(0, 0, 255);
    s.dueTotal = "1,200.00";
    report::Report r;
    shopwork::setUpInvoice(r, d, s, {});
    int headers = 0;
    auto header = r.onPrintHeader;
    // Wraps the configured header callback so each call is counted and the original header still
    // prints.
    r.onPrintHeader = [&](report::Report& rep) { ++headers; header(rep); };

    ui::script()->clear();
    // For the output options dialog, the destination is set to Preview; the box is then accepted.
    ui::script()->onModal([](QWidget* w) {
        if (auto* o = qobject_cast<report::OutputOptions*>(w))
            o->setDestination(report::Destination::Preview);
        return int(QDialog::Accepted);
    });
    int pages = 0;
    double zoom = 0;
    QString title;
    QSize size;
    ui::script()->onModal([&](QWidget* w) {
        auto* d = qobject_cast<report::PreviewDialog*>(w);
        // Any other modal widget is ignored by this handler.
        if (!d) return 0;
        d->show();
        // Waits for the dialog to lay out and render before its page count, zoom and size are
        // read.
        testsupport::settle(1200);
        pages = d->pageCount();
        zoom = d->zoomFactor();
        title = d->windowTitle();
        size = d->size();
        const QSize sc = QGuiApplication::primaryScreen()->size();
        testsupport::screenshot(QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-invoice-preview-%1x%2.png")
                                    .arg(sc.width()).arg(sc.height()));
        d->close();
        return 0;
    });
    r.execute();
    EXPECT_EQ(title, "Service Preview");
    EXPECT_EQ(pages, 2);
    EXPECT_DOUBLE_EQ(zoom, 1.0);
    EXPECT_EQ(headers, 2);
    const QSize sc = QGuiApplication::primaryScreen()->availableSize();
    // Maximised means at least nine tenths of the available width; for example, 1024 available
    // pixels require at least 921.
    EXPECT_GE(size.width(), sc.width() * 9 / 10);
}

} // namespace
