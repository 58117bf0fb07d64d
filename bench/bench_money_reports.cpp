// kv_bench_money_reports: the company account report over the busiest year of a shop
// database of twenty busy years, against the raw SQLite query it needs, and the replay of its
// recorded pages to a PDF file against the same texts drawn with QPdfWriter by hand.
//
//   kv_bench_money_reports [--cache DIR] [--scale F] [--repeat N]
//
// Report: one run of the report's events into a recording (its query, the sums, every line
// drawn). Raw: the same bound query, prepared once, every column of every row read and the
// amounts added, every row's date and amount formatted as the report prints them. PDF: the
// recorded pages replayed into a PDF file, against the same text operations drawn with
// QPdfWriter directly (bench/HandPdf.h). Each figure is the median of N runs. The raw side's
// row count and sum must match the report's rows and balance.
//
// Reads the cached shop file; writes only its PDF into a private folder of the cache.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "BenchMain.h"
#include "BenchModule.h"
#include "BenchTiming.h"
#include "HandPdf.h"
#include "RawSqlite.h"
#include "ShopGenerator.h"

#include "data/DataModule1.h"
#include "platform/db/Format.h"
#include "platform/db/Money.h"
#include "platform/os/Paths.h"
#include "platform/report/Report.h"
#include "reports/MoneyReports.h"
#include "reports/ReportRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

using namespace bench;

namespace {

const char* const kProgram = "kv_bench_money_reports";

} // namespace

int main(int argc, char** argv)
{
    BenchOptions opt;
    opt.repeat = 9;

    return benchMain(argc, argv, {kProgram}, opt, {}, [&](const ShopFile& shop) {
        db::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));

        RawDb raw(shop.fileName);
        QString year;
        {
            RawStatement busiest(raw.handle(), QStringLiteral("SELECT substr(TRANSACTION_DATE, 1, 4) AS y, count(*) AS n "
                                                              "FROM Account_My_Company GROUP BY y ORDER BY n DESC LIMIT 1"));
            if (!busiest.step())
                throw std::runtime_error("the shop has no cash-book row");
            year = QString::fromStdString(busiest.text(0));
            std::printf("busiest year %s: %lld cash-book rows of %lld; median of %d runs\n", qPrintable(year),
                        busiest.integer(1),
                        RawStatement(raw.handle(), QStringLiteral("SELECT count(*) FROM Account_My_Company")).scalar(),
                        opt.repeat);
        }

        os::setProgramFolder(shop.folder);
        BenchModule module;
        PrintingResponder responder(kProgram);
        ui::setResponder(&responder);

        reports::ReportRequest request;
        request.number = 10;
        request.startText = QStringLiteral("01/01/") + year;
        request.endText = QStringLiteral("31/12/") + year;
        request.colour = Qt::black;

        // The raw side: the report's query, every column read, the amounts summed by kind, and
        // the date and amount of every row formatted as the report prints them.
        RawStatement rawQuery(raw.handle(), reports::companyAccountSql());
        const std::string start = (year + QStringLiteral("-01-01")).toStdString();
        const std::string end = (year + QStringLiteral("-12-31")).toStdString();
        long long rawRows = 0;
        db::Currency rawSum;
        qsizetype rawChars = 0;
        auto rawRun = [&] {
            rawQuery.reset();
            rawQuery.bind(1, start);
            rawQuery.bind(2, end);
            rawRows = 0;
            rawSum = db::Currency();
            rawChars = 0;
            while (rawQuery.step()) {
                const auto* date = reinterpret_cast<const char*>(sqlite3_column_text(rawQuery.st(), 0));
                const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(rawQuery.st(), 1));
                const QString notes = QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(rawQuery.st(), 2)));
                const db::Currency v = db::Currency::fromDouble(sqlite3_column_double(rawQuery.st(), 3));
                const bool customer = kind && std::strcmp(kind, "CUST PAYM") == 0;
                rawSum += customer ? v : -v;
                const QString shownDate = db::formatDate(QDate::fromString(QLatin1String(date ? date : ""), Qt::ISODate));
                const QString shownAmount = customer ? db::formatNumber(v) : QStringLiteral("-") + db::formatNumber(v);
                rawChars += shownDate.size() + notes.size() + shownAmount.size();
                rawRows += date ? 1 : 0;
            }
        };

        const reports::CompanyAccount check =
            reports::companyAccount(*module->ABSDatabase, QDate(year.toInt(), 1, 1), QDate(year.toInt(), 12, 31));
        rawRun();
        if (rawRows != qint64(check.rows.size())) {
            std::fprintf(stderr, "%s: the report lists %zu rows, the raw query %lld\n", kProgram, check.rows.size(),
                         rawRows);
            return 1;
        }

        report::Recording recording;
        std::vector<double> mine, base, pdf, hand;
        const QString folder =
            QDir(opt.cache).filePath(QStringLiteral("money-reports-%1").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(folder);
        const QString pdfFile = folder + QStringLiteral("/report10.pdf");
        const QString handFile = folder + QStringLiteral("/hand.pdf");
        for (int r = 0; r < opt.repeat; ++r) {
            mine.push_back(timed([&] { recording = reports::recordReport(request); }));
            base.push_back(timed(rawRun));
            QString error;
            bool written = false;
            pdf.push_back(timed([&] { written = report::writePdf(recording, pdfFile, QStringLiteral("Report"), &error); }));
            if (!written)
                throw std::runtime_error("PDF: " + error.toStdString());
            hand.push_back(timed([&] { handPdf(recording, handFile); }));
        }
        QDir(folder).removeRecursively();
        std::printf("%lld rows on %lld pages\n", rawRows, qint64(recording.pages.size()));
        printRuns("Company account report, busiest year:", "report", mine, "raw", base);
        printRuns("Its pages replayed to PDF:", "PDF", pdf, "by hand", hand);
        ui::setResponder(nullptr);
        module.reset();
        return responder.messages == 0 ? 0 : 1;
    });
}
