// The service-order window on twenty busy years.
//
//   kv_bench_orders [--cache DIR] [--scale F] [--repeat N] [--regenerate]
//
// 1. Opening an existing order of 60 lines (4 groups; 30 part lines, 30 labor lines) in the
//    wide window, shown and painted: the line filters, the three grids' visible rows and the
//    totals, against the raw queries that read the same rows (the order, its groups, the
//    current group's lines as many as the grids show, the two sums) filled into a plain window
//    of the window's size and controls (plain grids in the places of the three grids, plain
//    labels for the totals, the order's fields in plain edits), shown and painted. Each side
//    is closed between openings. Then the opening handler alone (with the window shown, so
//    that it computes the totals too) against the raw queries alone, the two sums included.
// 2. Its Save as "CLOSED" (the order's post, the register's mark, the invoice row), against
//    the same writes in one raw transaction.
// The order is added to a private copy of the cached shop file. Both sides are first checked
// to show the same rows and to leave the same invoice row.

#include "BenchMain.h"
#include "BenchModule.h"
#include "BenchTiming.h"
#include "PlainGrids.h"
#include "RawSqlite.h"
#include "ShopGenerator.h"

#include "data/DataModule1.h"
#include "data/ServiceTotals.h"
#include "platform/db/Format.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/MaskEdit.h"
#include "shopwork/UnitServicesWideScreen.h"

#include <QLabel>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

using namespace bench;

namespace {

// Steps a bound statement to its end, reading every column; the rows it gave.
int rows(sqlite3_stmt* st)
{
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sqlite3_column_text(st, c);
        ++n;
    }
    sqlite3_reset(st);
    return n;
}

// Reads every cell of the rows a grid shows.
int readGrid(DBGrid* grid)
{
    const int rows = grid->rowCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            grid->cellText(r, c);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    BenchOptions opt;
    opt.repeat = 15;
    PrintingResponder responder("kv_bench_orders");
    ui::setResponder(&responder);

    return benchMain(argc, argv, {"kv_bench_orders"}, opt, {}, [&](const ShopFile& shop) {
        const PrivateCopy copy(shop, opt.cache, QStringLiteral("orders"));

        // ---- the order of 60 lines, on the first vehicle of the shop ----
        long long order = 0, cust = 0;
        QString vin;
        {
            RawConnection raw(copy.fileName);
            order = raw.integer("SELECT max(LAST_SERVICE) FROM Last_Service") + 1;
            vin = raw.text("SELECT VEHICLE_VIN FROM Vehicles WHERE COD_CUST IS NOT NULL AND VEHICLE_VIN <> '' ORDER BY rowid LIMIT 1");
            cust = raw.integer("SELECT COD_CUST FROM Vehicles WHERE COD_CUST IS NOT NULL AND VEHICLE_VIN <> '' ORDER BY rowid LIMIT 1");
            raw.exec("BEGIN");
            sqlite3_stmt* reg = raw.prepare("INSERT INTO Last_Service (LAST_SERVICE, STATUS) VALUES (?, 'POST')");
            sqlite3_bind_int64(reg, 1, order);
            sqlite3_step(reg);
            sqlite3_stmt* svc = raw.prepare(
                "INSERT INTO Services (COD_SERVICE, COD_CUST, VEHICLE_VIN, VEHICLE_MILES, STATUS_BILL, SERVICE_DATE, "
                "TAX_PAR_PERC, TAX_LAB_PERC, DISCOUNT) VALUES (?, ?, ?, 1000, 'NEW', '2024-06-01', 7.5, 5, 10)");
            sqlite3_bind_int64(svc, 1, order);
            sqlite3_bind_int64(svc, 2, cust);
            const QByteArray vinUtf8 = vin.toUtf8();
            sqlite3_bind_text(svc, 3, vinUtf8.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(svc);
            sqlite3_stmt* grp = raw.prepare("INSERT INTO Service_Group (COD_SERVICE, COD_GROUP) VALUES (?, ?)");
            for (int g = 1; g <= 4; ++g) {
                sqlite3_bind_int64(grp, 1, order);
                sqlite3_bind_int64(grp, 2, g);
                sqlite3_step(grp);
                sqlite3_reset(grp);
            }
            addOrderLines(raw, order);
            raw.exec("COMMIT");
        }
        std::printf("order %lld of vehicle %s: 4 groups, 30 part lines and 30 labor lines\n", order, qPrintable(vin));
        std::printf("median of %d runs each\n\n", opt.repeat);
        std::fflush(stdout);

        // ---- the program's side: the data module and the wide window ----
        os::setProgramFolder(copy.folder);
        os::setScreenWidthOverride(1280);
        db::setShortDateFormat(QStringLiteral("mm/dd/yyyy"));
        BenchModule module;
        auto window = std::make_unique<TFormServicesWideScreen>();
        TFormServicesWideScreen* w = window.get();
        int shownParts = 0, shownLabor = 0, shownGroups = 0;
        // The main window has put its cursors on the customer, the vehicle and the order.
        if (!module->Table25->locate(QStringLiteral("COD_CUST"), cust)
            || !module->Table6->locate(QStringLiteral("VEHICLE_VIN"), vin)
            || !module->Table15->locate(QStringLiteral("COD_SERVICE"), order))
            throw std::runtime_error("the order was not found through the main window's cursors");
        auto open = [&] {
            w->show();
            shownGroups = readGrid(w->DBGrid1);
            shownParts = readGrid(w->DBGrid4);
            shownLabor = readGrid(w->DBGrid3);
        };

        // ---- the raw side of the opening ----
        RawConnection raw(copy.fileName);
        // The window reaches the order through its vehicle; the raw side by its row id, found
        // once (Services has no index by number).
        const long long orderRowid =
            raw.integer(QStringLiteral("SELECT rowid FROM Services WHERE COD_SERVICE = %1").arg(order).toUtf8().constData());
        sqlite3_stmt* orderRow = raw.prepare("SELECT * FROM Services WHERE rowid = ?");
        sqlite3_stmt* groups = raw.prepare(
            "SELECT sg.COD_GROUP, g.GROUP_NAME FROM Service_Group sg LEFT JOIN \"Group\" g ON g.COD_GROUP = sg.COD_GROUP "
            "WHERE sg.COD_SERVICE = ? ORDER BY sg.COD_SERVICE");
        sqlite3_stmt* parts = raw.prepare(
            "SELECT COD_PART, DESCRIPTION_PART, QTY_PART, SELL_PRICE, SELL_PRICE * QTY_PART, SUPPLIER_NAME "
            "FROM Parts_By_Group WHERE COD_GROUP = ? AND COD_SERVICE = ?");
        sqlite3_stmt* labors = raw.prepare(
            "SELECT LABOR_DESCRIPTION, QTY_HOURS, HOUR_PRICE, QTY_HOURS * HOUR_PRICE FROM Labor_By_Group "
            "WHERE COD_GROUP = ? AND COD_SERVICE = ?");
        sqlite3_stmt* partSum = raw.prepare("SELECT total(SELL_PRICE * QTY_PART) FROM Parts_By_Group WHERE COD_SERVICE = ?");
        sqlite3_stmt* laborSum = raw.prepare("SELECT total(HOUR_PRICE * QTY_HOURS) FROM Labor_By_Group WHERE COD_SERVICE = ?");
        int rawGroups = 0, rawParts = 0, rawLabor = 0;
        double rawPartSum = 0, rawLaborSum = 0;
        auto rawOpen = [&] {
            sqlite3_bind_int64(orderRow, 1, orderRowid);
            rows(orderRow);
            sqlite3_bind_int64(groups, 1, order);
            long long firstGroup = 0;
            rawGroups = 0;
            while (sqlite3_step(groups) == SQLITE_ROW) {
                if (rawGroups++ == 0)
                    firstGroup = sqlite3_column_int64(groups, 0);
                sqlite3_column_text(groups, 1);
            }
            sqlite3_reset(groups);
            for (sqlite3_stmt* st : {parts, labors}) {
                sqlite3_bind_int64(st, 1, firstGroup);
                sqlite3_bind_int64(st, 2, order);
            }
            rawParts = rows(parts);
            rawLabor = rows(labors);
            for (auto [st, into] : {std::pair{partSum, &rawPartSum}, std::pair{laborSum, &rawLaborSum}}) {
                sqlite3_bind_int64(st, 1, order);
                *into = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
                sqlite3_reset(st);
            }
        };

        open();
        rawOpen();
        if (shownGroups != rawGroups || shownParts != rawParts || shownLabor != rawLabor
            || w->Panel2->text() != db::formatNumber(rawPartSum) || w->Panel3->text() != db::formatNumber(rawLaborSum)) {
            std::fprintf(stderr,
                         "kv_bench_orders: the window shows %d groups, %d part and %d labor lines, parts %s, labor %s; "
                         "the raw queries read %d, %d, %d, %s, %s\n",
                         shownGroups, shownParts, shownLabor, qPrintable(w->Panel2->text()), qPrintable(w->Panel3->text()),
                         rawGroups, rawParts, rawLabor, qPrintable(db::formatNumber(rawPartSum)),
                         qPrintable(db::formatNumber(rawLaborSum)));
            return 1;
        }
        std::printf("opened: %d groups, first group %d part and %d labor lines; parts %s, labor %s, due %s\n", shownGroups,
                    shownParts, shownLabor, qPrintable(w->Panel2->text()), qPrintable(w->Panel3->text()),
                    qPrintable(w->Panel5->text()));
        w->close();

        std::vector<double> ours, base;
        // Between two openings the line cursors are left on another order, as after a
        // window showed another one: every opening reads its lines afresh.
        auto elsewhere = [&] {
            for (db::Dataset* lines : {module->Table18, module->Table19})
                lines->setFilter(QStringLiteral("COD_SERVICE = 1"));
        };

        // ---- the painted baseline: a plain window of the order window's controls ----
        // The order row into the edits bound to the order, the groups and the first group's
        // lines (as many as the grids show) into plain grids in the places of the window's
        // three, the totals computed from the two sums and the order's percentages and
        // discount into plain labels in the places of the total panels.
        PlainWindow plain(w, PlainWindow::MirrorControls{});
        std::printf("window %dx%d, its grids' rows shown: groups %d, parts %d, labor %d\n", w->width(), w->height(),
                    plain.grid(w->DBGrid1).rows(), plain.grid(w->DBGrid4).rows(), plain.grid(w->DBGrid3).rows());
        PlainGrid& plainGroups = plain.grid(w->DBGrid1);
        PlainGrid& plainParts = plain.grid(w->DBGrid4);
        PlainGrid& plainLabor = plain.grid(w->DBGrid3);
        for (PlainGrid* g : {&plainGroups, &plainParts, &plainLabor})
            g->showLikeGrid();
        QLabel* const plainPanels[] = {plain.label(w->Panel1), plain.label(w->Panel2), plain.label(w->Panel3),
                                       plain.label(w->Panel4), plain.label(w->Panel5)};
        plain.setVisible(false);
        RawQuery orderShown(raw.handle(), QStringLiteral("SELECT * FROM Services WHERE rowid = ?"));
        const int taxParts = orderShown.column(QStringLiteral("TAX_PAR_PERC")),
                  taxLabor = orderShown.column(QStringLiteral("TAX_LAB_PERC")),
                  discount = orderShown.column(QStringLiteral("DISCOUNT"));
        RawQuery groupsShown(raw.handle(), QStringLiteral(
            "SELECT sg.COD_GROUP, g.GROUP_NAME FROM Service_Group sg LEFT JOIN \"Group\" g ON g.COD_GROUP = sg.COD_GROUP "
            "WHERE sg.COD_SERVICE = ?1 ORDER BY sg.COD_SERVICE LIMIT ?2"));
        RawQuery partsShown(raw.handle(), QStringLiteral(
            "SELECT rowid, COD_PART, DESCRIPTION_PART, QTY_PART, SELL_PRICE, SELL_PRICE * QTY_PART AS PART_TOTAL, "
            "SUPPLIER_NAME FROM Parts_By_Group WHERE COD_GROUP = ?1 AND COD_SERVICE = ?2 ORDER BY rowid LIMIT ?3"));
        RawQuery laborShown(raw.handle(), QStringLiteral(
            "SELECT rowid, LABOR_DESCRIPTION, QTY_HOURS, HOUR_PRICE, QTY_HOURS * HOUR_PRICE AS LABOR_TOTAL "
            "FROM Labor_By_Group WHERE COD_GROUP = ?1 AND COD_SERVICE = ?2 ORDER BY rowid LIMIT ?3"));
        db::DataSource* const orderSource = w->EditSERVICE_NUMBER->dataSource();
        auto rawShown = [&] {
            plain.setVisible(true);
            QString percentParts, percentLabor, discountText;
            orderShown.bind(1, orderRowid);
            if (orderShown.step()) {
                plain.fillEdits(orderSource, orderShown);
                percentParts = orderShown.textOf(taxParts);
                percentLabor = orderShown.textOf(taxLabor);
                discountText = orderShown.textOf(discount);
            }
            orderShown.reset();
            groupsShown.bind(1, order);
            const long long firstGroup = plainGroups.fill(groupsShown, 2);
            for (auto [lines, grid] : {std::pair{&partsShown, &plainParts}, std::pair{&laborShown, &plainLabor}}) {
                lines->bind(1, firstGroup);
                lines->bind(2, order);
                grid->fill(*lines, 3);
            }
            double sums[2] = {};
            for (int k = 0; k < 2; ++k) {
                sqlite3_stmt* st = k ? laborSum : partSum;
                sqlite3_bind_int64(st, 1, order);
                sums[k] = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
                sqlite3_reset(st);
            }
            const ServiceTotals t = ComputeServiceTotals(db::Currency::fromDouble(sums[0]), db::Currency::fromDouble(sums[1]),
                                                         percentParts, percentLabor, discountText);
            const db::Currency shown[] = {t.total, t.parts, t.labor, t.tax, t.total};
            for (int p = 0; p < 5; ++p)
                plainPanels[p]->setText(db::formatNumber(shown[p]));
        };
        // Both sides show the same rows and totals, or the ratio means nothing.
        {
            elsewhere();
            w->show();
            rawShown();
            settle();
            bool sameShown = sameTexts("kv_bench_orders", w->DBGrid1, plainGroups)
                             && sameTexts("kv_bench_orders", w->DBGrid4, plainParts)
                             && sameTexts("kv_bench_orders", w->DBGrid3, plainLabor);
            const QLabel* const panels[] = {w->Panel1, w->Panel2, w->Panel3, w->Panel4, w->Panel5};
            for (int p = 0; p < 5 && sameShown; ++p)
                if (panels[p]->text() != plainPanels[p]->text()) {
                    std::fprintf(stderr, "kv_bench_orders: %s shows %s, its plain label %s\n",
                                 qPrintable(panels[p]->objectName()), qPrintable(panels[p]->text()),
                                 qPrintable(plainPanels[p]->text()));
                    sameShown = false;
                }
            w->close();
            plain.setVisible(false);
            settle();
            if (!sameShown)
                return 1;
        }
        for (int i = 0; i < opt.repeat; ++i) {
            elsewhere();
            ours.push_back(timedOpenings(1, [&] { w->show(); }, [&] { w->close(); }));
            base.push_back(timedOpenings(1, rawShown, [&] { plain.setVisible(false); }));
        }
        printRuns("Opening a 60-line order, wide window:", "window", ours, "raw+paint", base);
        std::printf("  (shown and painted; raw+paint: the same rows and totals read raw into a plain window of the "
                    "window's controls, plain grids and labels, shown and painted; each side closed between openings)\n");
        // The raw side's reads alone, for the handler's figure below.
        base.clear();
        for (int i = 0; i < opt.repeat; ++i)
            base.push_back(timed(rawOpen));
        // Where the time goes: the statements of one opening, and the opening without the
        // window system's show (the handler alone). The handler runs with the window shown, as
        // when it opens, so that it does all of an opening's work: the line filters, the grids'
        // rows and the totals with their two sums, as the raw side does. The total panels are
        // emptied before each run (untimed): each run must fill them again.
        {
            elsewhere();
            const std::vector<std::string> statements = statementsOf(module->ABSDatabase->connection().handle(), open);
            settle();
            if (!w->isVisible() || OrderWindowOnScreen() != w->globalName()) {
                std::fprintf(stderr, "kv_bench_orders: the order window is not on screen for the handler's figure\n");
                return 1;
            }
            QLabel* const panels[] = {w->Panel1, w->Panel2, w->Panel3, w->Panel4, w->Panel5};
            std::vector<QString> totals;
            for (QLabel* p : panels)
                totals.push_back(p->text());
            std::vector<double> handler;
            for (int i = 0; i < opt.repeat; ++i) {
                elsewhere();
                for (QLabel* p : panels)
                    p->clear();
                handler.push_back(timed([&] {
                    w->FormActivate();
                    readGrid(w->DBGrid1);
                    readGrid(w->DBGrid4);
                    readGrid(w->DBGrid3);
                }));
                for (size_t p = 0; p < totals.size(); ++p)
                    if (panels[p]->text() != totals[p]) {
                        std::fprintf(stderr, "kv_bench_orders: after the handler %s shows \"%s\", not %s\n",
                                     qPrintable(panels[p]->objectName()), qPrintable(panels[p]->text()),
                                     qPrintable(totals[p]));
                        return 1;
                    }
            }
            w->close();
            printRuns("  the opening handler alone:", "handler", handler, "raw queries", base);
            std::printf("  (the handler run with the window already shown, the show untimed: line filters, the grids' cell texts and "
                        "the totals with their two sums; raw: the order, its groups, the first group's lines and the "
                        "two sums)\n");
            std::printf("  statements of one opening: %zu\n", statements.size());
            for (const std::string& sql : statements)
                std::printf("    %s\n", sql.substr(0, 140).c_str());
            std::fflush(stdout);
        }

        // ---- Save as CLOSED ----
        open();
        auto save = [&] {
            w->DBNavigator1->btnClick(nbEdit);
            module->Table15->fieldByName(QStringLiteral("STATUS_BILL"))->setAsString(QStringLiteral("CLOSED"));
            w->DBNavigator2->btnClick(nbPost);
            if (module->Table15->isEditing())
                throw std::runtime_error("the order was not saved");
        };
        sqlite3_stmt* upd = raw.prepare(
            "UPDATE Services SET STATUS_BILL = 'CLOSED', SERVICE_DATE = ?, TAX_TOTAL = ?, PARTS_TOTAL = ?, LABOR_TOTAL = ?, "
            "DUE_TOTAL = ?, SERVICE_TOTAL = ? WHERE rowid = ?");
        sqlite3_stmt* mark = raw.prepare("UPDATE Last_Service SET STATUS = 'POST' WHERE LAST_SERVICE = ?");
        sqlite3_stmt* find = raw.prepare(
            "SELECT COD_TRANSACTION FROM Account_Cust WHERE COD_SERVICE = ? ORDER BY TRANSACTION_DATE COLLATE NOCASE, rowid LIMIT 1");
        sqlite3_stmt* book = raw.prepare(
            "UPDATE Account_Cust SET COD_CUST = ?, VEHICLE_VIN = ?, TOTAL_VALUE = ?, TRANSACTION_DATE = ?, CASH_CHECK_CARD = ?, "
            "INVOICE_PAYM = 1 WHERE COD_TRANSACTION = ?");
        const double due = db::parseNumber(w->Panel1->text()).value_or(0);
        const QByteArray vinUtf8 = vin.toUtf8();
        auto rawSave = [&] {
            raw.exec("BEGIN IMMEDIATE");
            sqlite3_bind_text(upd, 1, "2024-06-01", -1, SQLITE_STATIC);
            for (int c = 2; c <= 6; ++c)
                sqlite3_bind_double(upd, c, due);
            sqlite3_bind_int64(upd, 7, orderRowid);
            sqlite3_step(upd);
            sqlite3_reset(upd);
            sqlite3_bind_int64(mark, 1, order);
            sqlite3_step(mark);
            sqlite3_reset(mark);
            sqlite3_bind_int64(find, 1, order);
            const long long key = sqlite3_step(find) == SQLITE_ROW ? sqlite3_column_int64(find, 0) : 0;
            sqlite3_reset(find);
            sqlite3_bind_int64(book, 1, cust);
            sqlite3_bind_text(book, 2, vinUtf8.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_double(book, 3, due);
            sqlite3_bind_text(book, 4, "2024-06-01", -1, SQLITE_STATIC);
            sqlite3_bind_text(book, 5, "INVOICE", -1, SQLITE_STATIC);
            sqlite3_bind_int64(book, 6, key);
            sqlite3_step(book);
            sqlite3_reset(book);
            raw.exec("COMMIT");
        };
        save();
        const QString invoiceCheck = QStringLiteral("SELECT count(*) || '/' || total(TOTAL_VALUE) FROM Account_Cust WHERE COD_SERVICE = %1")
                                         .arg(order);
        const QString afterOurs = raw.text(invoiceCheck.toUtf8().constData());
        rawSave();
        const QString afterRaw = raw.text(invoiceCheck.toUtf8().constData());
        const QString expected = QStringLiteral("1/%1").arg(db::floatToText(due));
        if (afterOurs != afterRaw || !afterOurs.startsWith(QStringLiteral("1/"))
            || raw.text(QStringLiteral("SELECT STATUS FROM Last_Service WHERE LAST_SERVICE = %1").arg(order).toUtf8().constData())
                   != QStringLiteral("POST")) {
            std::fprintf(stderr, "kv_bench_orders: after Save the invoice rows read %s, after the raw writes %s (expected %s)\n",
                         qPrintable(afterOurs), qPrintable(afterRaw), qPrintable(expected));
            return 1;
        }
        std::printf("saved as CLOSED: invoice rows (count/total) %s, both sides\n", qPrintable(afterOurs));
        ours.clear();
        base.clear();
        for (int i = 0; i < opt.repeat; ++i) {
            // The raw writes changed the order row under the window's cursor: read it again.
            module->Table15->refresh();
            ours.push_back(timed(save));
            base.push_back(timed(rawSave));
        }
        printRuns("Save as CLOSED (post, register, invoice):", "window", ours, "raw transaction", base);

        w->close();
        window.reset();
        module.reset();
        if (responder.messages > 0) {
            std::fprintf(stderr, "kv_bench_orders: %d message boxes appeared\n", responder.messages);
            return 1;
        }
        return 0;
    });
}
