// kv_bench_report_preview: the company account report over every year of a shop database of
// twenty busy years, shown in the report preview and written as a PDF file.
//
//   kv_bench_report_preview [--cache DIR] [--scale F] [--repeat N] [--pdf-runs P]
//
// First page: the report run into a recording, the preview opened on it and its first page
// painted (as the user waits for it after "Output Options"), against recording the pages
// alone. PDF: the recorded pages written as a PDF file, against the same text operations
// drawn with QPdfWriter directly by hand (one QFont a style, one drawText a text). Peak
// memory: the most the process held while the report was recorded, shown, paged to its last
// page and written, above what it held before. Each time is given as the median and the
// minimum of N runs (of the first P runs for the PDF figure: a PDF of twenty years takes a
// minute or more).
//
// Reads the cached shop file; writes only its PDF into a private folder of the cache.

#include "BenchMain.h"
#include "BenchModule.h"
#include "BenchTiming.h"
#include "HandPdf.h"
#include "RawSqlite.h"
#include "ShopGenerator.h"

#include "data/DataModule1.h"
#include "platform/db/Format.h"
#include "platform/os/Paths.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "reports/ReportRun.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

using namespace bench;

namespace {

const char* const kProgram = "kv_bench_report_preview";

// A line "Name:   1234 kB" of /proc/self/status, in MB.
double statusMb(const char* name)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(name) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

// Starts a new peak of the resident set (Linux: "5" to clear_refs).
void resetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
}

void printTimes(const char* what, const char* oursLabel, const std::vector<double>& ours, const char* baseLabel,
                const std::vector<double>& base)
{
    printFigure(what, oursLabel, median(ours), baseLabel, median(base));
    char a[32], b[32];
    const double minOurs = *std::min_element(ours.begin(), ours.end());
    const double minBase = *std::min_element(base.begin(), base.end());
    std::printf("%-44s %s %s, %s %s, ratio %.2f\n", "  minimum:", oursLabel, formatDuration(minOurs, a, sizeof a),
                baseLabel, formatDuration(minBase, b, sizeof b), minBase > 0 ? minOurs / minBase : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    BenchOptions opt;
    opt.repeat = 5;
    int pdfRuns = 3;

    return benchMain(argc, argv, {kProgram}, opt, {{"--pdf-runs", "P", "runs of the PDF figure", &pdfRuns}},
                     [&](const ShopFile& shop) {
        db::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));

        RawDb raw(shop.fileName);
        QString first, last;
        long long rows = 0;
        {
            RawStatement range(raw.handle(), QStringLiteral("SELECT min(TRANSACTION_DATE), max(TRANSACTION_DATE), count(*) "
                                                            "FROM Account_My_Company"));
            if (!range.step() || range.integer(2) == 0)
                throw std::runtime_error("the shop has no cash-book row");
            first = QString::fromStdString(range.text(0)).left(10);
            last = QString::fromStdString(range.text(1)).left(10);
            rows = range.integer(2);
        }
        const QDate from = QDate::fromString(first, Qt::ISODate), to = QDate::fromString(last, Qt::ISODate);
        if (!from.isValid() || !to.isValid())
            throw std::runtime_error("the cash book's dates are not ISO dates");

        os::setProgramFolder(shop.folder);
        BenchModule module;
        PrintingResponder responder(kProgram);
        ui::setResponder(&responder);

        reports::ReportRequest request;
        request.number = 10;
        request.startText = db::formatDate(from);
        request.endText = db::formatDate(to);
        request.colour = Qt::black;

        const QString folder =
            QDir(opt.cache).filePath(QStringLiteral("report-preview-%1").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(folder);
        const QString pdfFile = folder + QStringLiteral("/report10.pdf");
        const QString handFile = folder + QStringLiteral("/hand.pdf");

        // Peak memory: one whole use of the report, as the user makes it.
        const double before = statusMb("VmRSS");
        resetPeak();
        qsizetype pages = 0, ops = 0, chars = 0, styles = 0;
        {
            const report::Recording rec = reports::recordReport(request);
            pages = rec.pages.size();
            for (const report::Page& p : rec.pages) {
                ops += p.size();
                chars += p.text.size();
            }
            styles = rec.pages.isEmpty() ? 0 : rec.pages.first().tables->styles.size();
            report::PreviewDialog preview(rec);
            preview.resize(1280, 768);
            preview.show();
            QApplication::processEvents();
            preview.pages()->viewport()->repaint();
            preview.findChild<QAction*>(QStringLiteral("Last page"))->trigger();
            preview.pages()->viewport()->repaint();
            if (preview.pages()->paintedPages().value(0) == 0)
                throw std::runtime_error("the preview painted no page");
            preview.hide();
            QString error;
            if (!report::writePdf(rec, pdfFile, QStringLiteral("Report"), &error))
                throw std::runtime_error("PDF: " + error.toStdString());
        }
        const double peak = statusMb("VmHWM");
        std::printf("cash book %s to %s: %lld rows; %lld pages, %lld operations, %lld characters, %lld styles\n",
                    qPrintable(first), qPrintable(last), rows, qint64(pages), qint64(ops), qint64(chars),
                    qint64(styles));
        std::printf("%-44s %.0f MB (before the report %.0f MB, the report's own %.0f MB)\n",
                    "Peak memory, record + preview + PDF:", peak, before, peak - before);
        std::fflush(stdout);

        std::vector<double> recordT, shownT, pdfT, handT;
        for (int r = 0; r < opt.repeat; ++r) {
            recordT.push_back(timed([&] { const report::Recording rec = reports::recordReport(request); }));
            int painted = 0;
            report::Recording kept;
            shownT.push_back(timed([&] {
                kept = reports::recordReport(request);
                report::PreviewDialog preview(kept);
                preview.resize(1280, 768);
                preview.show();
                QApplication::processEvents();
                preview.pages()->viewport()->repaint();
                painted = preview.pages()->paintedPages().value(0);
                preview.hide();
            }));
            if (painted != 1)
                throw std::runtime_error("the preview did not paint its first page");
            if (r >= pdfRuns)
                continue;
            QString error;
            bool written = false;
            pdfT.push_back(timed([&] { written = report::writePdf(kept, pdfFile, QStringLiteral("Report"), &error); }));
            if (!written)
                throw std::runtime_error("PDF: " + error.toStdString());
            handT.push_back(timed([&] { handPdf(kept, handFile); }));
        }
        const qint64 pdfSize = QFile(pdfFile).size(), handSize = QFile(handFile).size();
        QDir(folder).removeRecursively();
        printTimes("First page shown in the preview:", "shown", shownT, "recording", recordT);
        if (!pdfT.empty())
            printTimes("Pages written as PDF:", "PDF", pdfT, "by hand", handT);
        std::printf("PDF files: %lld bytes, by hand %lld bytes\n", pdfSize, handSize);
        ui::setResponder(nullptr);
        module.reset();
        return responder.messages == 0 ? 0 : 1;
    });
}
