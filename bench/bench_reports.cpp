// kv_bench_reports: reports of the report window on a shop database of twenty busy years,
// against the raw SQLite queries each needs.
//
//   kv_bench_reports [--cache DIR] [--scale F] [--repeat N]
//
//   - the customer account report of the customer with the most ledger rows, over all
//     years: its run recorded (header, rows, totals, page breaks) against the raw reads of the
//     customer by key and of the customer's ledger rows by date, each row's date and amount
//     formatted as the report prints them;
//   - the not-received report over the busiest year: its run recorded against the raw grouped
//     query of the customers' balances, each balance formatted as the report prints it.
// Each figure is the median of N runs. The raw queries' plans are printed.
//
// Runs on a private copy of the cached shop file, on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include "BenchMain.h"
#include "BenchModule.h"
#include "BenchTiming.h"
#include "RawSqlite.h"
#include "ShopGenerator.h"

#include "data/DataModule1.h"
#include "platform/db/Format.h"
#include "platform/db/Money.h"
#include "platform/os/Paths.h"
#include "platform/report/Report.h"
#include "reports/CustomerReports.h"
#include "reports/ReportRun.h"

#include <QRegularExpression>

#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace bench;

namespace {

const char* const kProgram = "kv_bench_reports";

void printPlan(sqlite3* db, const char* sql)
{
    std::printf("  %s\n", sql);
    RawStatement plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(sql));
    while (plan.step())
        std::printf("    plan: %s\n", plan.text(3).c_str());
}

// Rows a raw query reads, every column touched.
int rawRows(RawStatement& st)
{
    int rows = 0;
    while (st.step()) {
        for (int c = 0; c < sqlite3_column_count(st.st()); ++c)
            sqlite3_column_text(st.st(), c);
        ++rows;
    }
    st.reset();
    return rows;
}

// The listed rows of a recording: texts at 1 cm that are dates (report 4), or balances at
// 20 cm of lines that carry a name at 1 cm (report 9) counted by the closing count.
int datedRows(const report::Recording& rec)
{
    static const QRegularExpression date(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d\\d\\d$"));
    int n = 0;
    for (const report::Page& p : rec.pages)
        for (const report::Op& op : p.ops())
            if (op.kind == report::Op::Text && op.align == report::Align::Left && op.x == 1 && date.match(op.text).hasMatch())
                ++n;
    return n;
}

int closingCount(const report::Recording& rec, const QString& label)
{
    for (const report::Page& p : rec.pages)
        for (const report::Op& op : p.ops())
            if (op.kind == report::Op::Text && op.text.startsWith(label))
                return op.text.mid(label.size()).toInt();
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    BenchOptions opt;
    opt.repeat = 9;

    return benchMain(argc, argv, {kProgram}, opt, {}, [&](const ShopFile& shop) {
        const PrivateCopy copy(shop, opt.cache, QStringLiteral("reports"));
        RawDb raw(copy.fileName);
        long long customer = 0, ledgerRows = 0;
        {
            RawStatement st(raw.handle(), QStringLiteral("SELECT COD_CUST, count(*) AS n FROM Account_Cust "
                                                         "GROUP BY COD_CUST ORDER BY n DESC LIMIT 1"));
            if (!st.step())
                throw std::runtime_error("the shop has no ledger row");
            customer = st.integer(0);
            ledgerRows = st.integer(1);
        }
        QString year;
        {
            RawStatement st(raw.handle(), QStringLiteral("SELECT substr(TRANSACTION_DATE, 1, 4) AS y, count(*) AS n "
                                                         "FROM Account_Cust GROUP BY y ORDER BY n DESC LIMIT 1"));
            if (!st.step())
                throw std::runtime_error("the shop has no ledger row");
            year = QString::fromStdString(st.text(0));
        }
        std::printf("customer %lld with %lld ledger rows; busiest year %s; median of %d runs\n", customer, ledgerRows,
                    qPrintable(year), opt.repeat);

        os::setProgramFolder(copy.folder);
        db::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
        BenchModule module;
        bool same = true;

        // Customer account, all years.
        printPlan(raw.handle(), reports::kCustomerByCodeSql);
        printPlan(raw.handle(), reports::kCustomerLedgerSql);
        reports::ReportRequest account;
        account.number = 4;
        account.startText = QStringLiteral("01/01/1900");
        account.endText = QStringLiteral("31/12/2100");
        account.custCode = QStringLiteral("%1").arg(customer, 6, 10, QLatin1Char('0'));
        RawStatement byCode(raw.handle(), QString::fromLatin1(reports::kCustomerByCodeSql));
        RawStatement ledger(raw.handle(), QString::fromLatin1(reports::kCustomerLedgerSql));
        // The ledger rows read, each row's date and amount formatted as the report prints them.
        qsizetype shownChars = 0;
        auto rawAccount = [&] {
            byCode.bind(1, customer);
            rawRows(byCode);
            ledger.bind(1, customer);
            ledger.bind(2, std::string("1900-01-01"));
            ledger.bind(3, std::string("2100-12-31"));
            int rows = 0;
            while (ledger.step()) {
                const auto* date = reinterpret_cast<const char*>(sqlite3_column_text(ledger.st(), 0));
                sqlite3_column_int(ledger.st(), 1);
                sqlite3_column_text(ledger.st(), 2);
                const QString shownDate =
                    db::formatDate(QDate::fromString(QLatin1String(date ? date : ""), Qt::ISODate));
                const QString shownAmount =
                    db::formatNumber(db::Currency::fromDouble(sqlite3_column_double(ledger.st(), 3)));
                shownChars += shownDate.size() + shownAmount.size();
                ++rows;
            }
            ledger.reset();
            return rows;
        };
        const report::Recording rec4 = reports::recordReport(account);
        const int raw4 = rawAccount();
        if (datedRows(rec4) != raw4) {
            std::fprintf(stderr, "%s: the account report lists %d rows, the raw query reads %d\n", kProgram,
                         datedRows(rec4), raw4);
            same = false;
        }
        std::printf("account report: %d rows on %d pages\n", raw4, int(rec4.pages.size()));
        std::vector<double> mine, base;
        for (int r = 0; r < opt.repeat; ++r) {
            mine.push_back(timed([&] { reports::recordReport(account); }));
            base.push_back(timed([&] { rawAccount(); }));
        }
        printRuns("Customer account report, busiest customer:", "report", mine, "raw", base);

        // Not received, the busiest year.
        printPlan(raw.handle(), reports::kNotReceivedSql);
        reports::ReportRequest notReceived;
        notReceived.number = 9;
        notReceived.startText = QStringLiteral("01/01/") + year;
        notReceived.endText = QStringLiteral("31/12/") + year;
        RawStatement grouped(raw.handle(), QString::fromLatin1(reports::kNotReceivedSql));
        // The balances read and formatted as the report prints them.
        auto rawGrouped = [&] {
            grouped.bind(1, (year + QStringLiteral("-01-01")).toStdString());
            grouped.bind(2, (year + QStringLiteral("-12-31")).toStdString());
            int rows = 0;
            while (grouped.step()) {
                for (int c = 0; c < 3; ++c)
                    sqlite3_column_text(grouped.st(), c);
                shownChars += db::formatNumber(db::Currency::fromUnits(sqlite3_column_int64(grouped.st(), 3))).size();
                ++rows;
            }
            grouped.reset();
            return rows;
        };
        const report::Recording rec9 = reports::recordReport(notReceived);
        const int raw9 = rawGrouped();
        if (closingCount(rec9, QStringLiteral("CUSTOMER QTY: ")) != raw9) {
            std::fprintf(stderr, "%s: the not-received report counts %d customers, the raw query %d\n", kProgram,
                         closingCount(rec9, QStringLiteral("CUSTOMER QTY: ")), raw9);
            same = false;
        }
        std::printf("not-received report: %d customers on %d pages\n", raw9, int(rec9.pages.size()));
        mine.clear();
        base.clear();
        for (int r = 0; r < opt.repeat; ++r) {
            mine.push_back(timed([&] { reports::recordReport(notReceived); }));
            base.push_back(timed([&] { rawGrouped(); }));
        }
        printRuns("Not-received report, busiest year:", "report", mine, "raw", base);

        module.reset();
        return same ? 0 : 1;
    });
}
