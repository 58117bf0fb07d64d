// The service-order totals on twenty busy years.
//
//   kv_bench_totals [--cache DIR] [--scale F] [--repeat N] [--regenerate]
//
// RecalcServiceTotals on an order of 60 lines (30 part lines, 30 labor lines) in the large
// shop, against the two raw SQLite sums over the same rows. The order is added to a private
// copy of the cached shop file, so the cache stays as generated. Both sides are first checked
// to give the same parts and labor totals.

#include "BenchMain.h"
#include "BenchModule.h"
#include "BenchTiming.h"
#include "RawSqlite.h"
#include "ShopGenerator.h"

#include "data/DataModule1.h"
#include "data/ServiceTotals.h"
#include "data/WindowRegistry.h"
#include "platform/db/Money.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

using namespace bench;

namespace {

// One sum of price × quantity over an order's lines.
double sum(sqlite3_stmt* st, long long order)
{
    sqlite3_bind_int64(st, 1, order);
    return RawConnection::real(st);
}

} // namespace

int main(int argc, char** argv)
{
    BenchOptions opt;
    opt.repeat = 15;
    PrintingResponder responder("kv_bench_totals");
    ui::setResponder(&responder);

    return benchMain(argc, argv, {"kv_bench_totals"}, opt, {}, [&](const ShopFile& shop) {
        const PrivateCopy copy(shop, opt.cache, QStringLiteral("totals"));

        // ---- the order of 60 lines, the newest of the shop ----
        long long order = 0;
        long long partRows = 0, laborRows = 0;
        {
            RawConnection raw(copy.fileName);
            order = raw.integer("SELECT max(COD_SERVICE) FROM Services") + 1;
            partRows = raw.integer("SELECT count(*) FROM Parts_By_Group");
            laborRows = raw.integer("SELECT count(*) FROM Labor_By_Group");
            raw.exec("BEGIN");
            sqlite3_stmt* svc = raw.prepare("INSERT INTO Services (COD_SERVICE, VEHICLE_VIN, STATUS_BILL) VALUES (?, 'BENCH', 'NEW')");
            sqlite3_bind_int64(svc, 1, order);
            sqlite3_step(svc);
            addOrderLines(raw, order);
            raw.exec("COMMIT");
        }
        std::printf("order %lld with 30 part lines and 30 labor lines, among %lld part lines and %lld labor lines\n",
                    order, partRows + 30, laborRows + 30);
        std::printf("median of %d runs each\n\n", opt.repeat);
        std::fflush(stdout);

        // ---- the program's side: the data module and the wide order window's controls ----
        os::setProgramFolder(copy.folder);
        os::setScreenWidthOverride(1280);
        BenchModule module;
        QWidget window;
        RegisterWindow(QStringLiteral("FormServicesWideScreen"), &window);
        SetOrderWindowOnScreen(QStringLiteral("FormServicesWideScreen"));
        auto edit = [&](const char* name, const QString& text) {
            auto* e = new QLineEdit(&window);
            e->setObjectName(QString::fromLatin1(name));
            e->setText(text);
        };
        edit("EditSERVICE_NUMBER", QStringLiteral("%1").arg(order, 6, 10, QChar('0')));
        edit("EditPerTaxParts", QStringLiteral("7.50"));
        edit("EditPerTaxLabor", QStringLiteral("5.00"));
        edit("EditDISCOUNT", QStringLiteral("10.00"));
        for (int i = 1; i <= 5; ++i) {
            auto* p = new QLabel(QStringLiteral("0.00"), &window);
            p->setObjectName(QStringLiteral("Panel%1").arg(i));
        }
        auto panel = [&](int i) { return window.findChild<QLabel*>(QStringLiteral("Panel%1").arg(i))->text(); };

        // ---- the raw side: the two sums ----
        RawConnection raw(copy.fileName);
        sqlite3_stmt* partSum = raw.prepare("SELECT total(SELL_PRICE * QTY_PART) FROM Parts_By_Group WHERE COD_SERVICE = ?");
        sqlite3_stmt* laborSum = raw.prepare("SELECT total(HOUR_PRICE * QTY_HOURS) FROM Labor_By_Group WHERE COD_SERVICE = ?");
        double rawParts = 0, rawLabor = 0;
        auto rawTotals = [&] {
            rawParts = sum(partSum, order);
            rawLabor = sum(laborSum, order);
        };

        // Both sides must read the same lines.
        RecalcServiceTotals();
        rawTotals();
        if (panel(2) != db::formatNumber(rawParts) || panel(3) != db::formatNumber(rawLabor)) {
            std::fprintf(stderr, "kv_bench_totals: the routine shows parts %s, labor %s; the raw sums are %s, %s\n",
                         qPrintable(panel(2)), qPrintable(panel(3)), qPrintable(db::formatNumber(rawParts)),
                         qPrintable(db::formatNumber(rawLabor)));
            return 1;
        }
        std::printf("totals of the order: parts %s, labor %s, tax %s, due %s\n", qPrintable(panel(2)),
                    qPrintable(panel(3)), qPrintable(panel(4)), qPrintable(panel(1)));

        std::vector<double> ours, base;
        for (int i = 0; i < opt.repeat; ++i) {
            ours.push_back(timed([] { RecalcServiceTotals(); }));
            base.push_back(timed(rawTotals));
        }
        printRuns("RecalcServiceTotals, order of 60 lines:", "routine", ours, "raw sums", base);

        // Where the time goes: the statements of one call.
        const std::vector<std::string> statements =
            statementsOf(module->ABSDatabase->connection().handle(), [] { RecalcServiceTotals(); });
        std::printf("\nstatements of one call: %zu\n", statements.size());
        for (const std::string& sql : statements)
            std::printf("  %s\n", sql.substr(0, 150).c_str());

        ClearOrderWindowOnScreen(QStringLiteral("FormServicesWideScreen"));
        UnregisterWindow(QStringLiteral("FormServicesWideScreen"));
        module.reset();
        if (responder.messages > 0) {
            std::fprintf(stderr, "kv_bench_totals: %d message boxes appeared\n", responder.messages);
            return 1;
        }
        return 0;
    });
}
