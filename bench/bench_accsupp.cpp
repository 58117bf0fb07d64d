// kv_bench_accsupp: the supplier account on a shop database of twenty busy years, against the
// raw SQLite statements that do the same work.
//
//   kv_bench_accsupp [--cache DIR] [--scale F] [--repeat N] [--cycles C]
//
// On the supplier with the most ledger rows:
//   - opening the account as the user does: the window shown (header, both filters, both
//     grids' rows) and painted; raw+paint: the supplier by key and the two filtered, ordered
//     queries of the rows the grids show, filled into a plain window of the same controls
//     (plain grids, labels, edits and buttons in their places, the same tab in view), shown
//     and painted; each side is hidden between openings;
//   - the same opening as reads and cell texts alone: the window's activation and every cell
//     text of both grids' first screens (20 rows); raw: the supplier's name and the two
//     filtered, ordered queries;
//   - saving a new payment with its cash-book mirror (one transaction); raw: the two inserts
//     in one transaction;
//   - saving it after an edit (the mirror rewritten); raw: the two updates;
//   - erasing it (the mirror with it); raw: the two deletes.
// Each figure is the median of N runs of C cycles (add, edit, erase: the file keeps its size).
// The plans of the account's filter and of the mirror's search are printed.
//
// Runs on a private copy of the cached shop file, on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include "BenchMain.h"
#include "BenchModule.h"
#include "BenchTiming.h"
#include "PaymentCycle.h"
#include "PlainGrids.h"
#include "RawSqlite.h"
#include "ShopGenerator.h"

#include "data/DataModule1.h"
#include "data/LedgerTexts.h"
#include "platform/db/Format.h"
#include "platform/db/Dataset.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/MaskEdit.h"
#include "shopwork/UnitAccountSupplier.h"

#include <QLabel>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

using namespace bench;

namespace {

const char* const kProgram = "kv_bench_accsupp";
constexpr int kScreen = 20;

struct Options : BenchOptions {
    int cycles = 50;
};

const char* const kFilterSql = "SELECT TRANSACTION_DATE, BILL_NOTES, TOTAL_VALUE, INVOICE_PAYM, COD_TRANSACTION "
                               "FROM Account_Supp WHERE COD_SUPPLIER = ? AND INVOICE_PAYM = ? "
                               "ORDER BY TRANSACTION_DATE, COD_TRANSACTION LIMIT 20";
// The screen with what the grid and the edits show of its rows: the notes are made from the
// kind and the text.
const char* const kScreenShownSql = "SELECT COD_TRANSACTION, TRANSACTION_DATE, BILL_NOTES, TOTAL_VALUE, INVOICE_PAYM "
                                    "FROM Account_Supp WHERE COD_SUPPLIER = ?1 AND INVOICE_PAYM = ?2 "
                                    "ORDER BY TRANSACTION_DATE, COD_TRANSACTION LIMIT ?3";
const char* const kMirrorFindSql = "SELECT COD_TRANSACTION FROM Account_My_Company WHERE COD_TRANS_SUPP = ?";

void printPlan(sqlite3* db, const char* sql)
{
    std::printf("  %s\n", sql);
    RawStatement plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(sql));
    while (plan.step())
        std::printf("    plan: %s\n", plan.text(3).c_str());
}

void run1(RawStatement& st)
{
    while (st.step()) {
    }
    st.reset();
}

// The raw side, prepared once.
class Raw {
public:
    explicit Raw(sqlite3* db)
        : m_db(db), m_name(db, "SELECT SUPPLIER_NAME FROM Suppliers WHERE COD_SUPPLIER = ?"), m_rows(db, kFilterSql),
          m_begin(db, "BEGIN IMMEDIATE"), m_commit(db, "COMMIT"),
          m_insRow(db, "INSERT INTO Account_Supp (COD_SUPPLIER, TRANSACTION_DATE, TOTAL_VALUE, INVOICE_PAYM, BILL_NOTES) "
                       "VALUES (?, '2024-03-05', 12.34, 0, 'CASH 1')"),
          m_insMirror(db, "INSERT INTO Account_My_Company (TOTAL_VALUE, DEPOSIT_DRAWL, TRANSACTION_DATE, \"TRANSACTION\", "
                          "NOTES, COD_TRANS_CUST, COD_TRANS_SUPP) VALUES (12.34, 0, '2024-03-05', 'SUPP PAYM', "
                          "'PAYMENT - CASH 1 - X', 0, ?)"),
          m_updRow(db, "UPDATE Account_Supp SET TOTAL_VALUE = 56.78 WHERE COD_TRANSACTION = ?"),
          m_updMirror(db, "UPDATE Account_My_Company SET TOTAL_VALUE = 56.78, TRANSACTION_DATE = '2024-03-05', "
                          "\"TRANSACTION\" = 'SUPP PAYM', NOTES = 'PAYMENT - CASH 1 - X', DEPOSIT_DRAWL = 0 "
                          "WHERE COD_TRANS_SUPP = ?"),
          m_delMirror(db, "DELETE FROM Account_My_Company WHERE COD_TRANS_SUPP = ?"),
          m_delRow(db, "DELETE FROM Account_Supp WHERE COD_TRANSACTION = ?")
    {
    }
    void open(long long supplier)
    {
        m_name.bind(1, supplier);
        run1(m_name);
        for (long long kind : {0, 1}) {
            m_rows.bind(1, supplier);
            m_rows.bind(2, kind);
            run1(m_rows);
        }
    }
    long long add(long long supplier)
    {
        run1(m_begin);
        m_insRow.bind(1, supplier);
        run1(m_insRow);
        const long long key = sqlite3_last_insert_rowid(m_db);
        m_insMirror.bind(1, key);
        run1(m_insMirror);
        run1(m_commit);
        return key;
    }
    void edit(long long key) { twice(m_updRow, m_updMirror, key); }
    void erase(long long key) { twice(m_delMirror, m_delRow, key); }

private:
    void twice(RawStatement& a, RawStatement& b, long long key)
    {
        run1(m_begin);
        a.bind(1, key);
        run1(a);
        b.bind(1, key);
        run1(b);
        run1(m_commit);
    }
    sqlite3* m_db;
    RawStatement m_name, m_rows, m_begin, m_commit, m_insRow, m_insMirror, m_updRow, m_updMirror, m_delMirror, m_delRow;
};

// The first screen of a grid, as it paints: every cell's text; the rows.
int paintScreen(DBGrid* grid)
{
    const int rows = std::min(grid->rowCount(), kScreen);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            grid->cellText(r, c);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    Options opt;
    opt.repeat = 9;

    return benchMain(argc, argv, {kProgram}, opt,
                     {{"--cycles", "C", "add, edit and erase cycles per run", &opt.cycles}},
                     [&](const ShopFile& shop) {
        const PrivateCopy copy(shop, opt.cache, QStringLiteral("accsupp"));
        long long supplier = 0, rows = 0;
        {
            RawDb db(copy.fileName);
            RawStatement st(db.handle(), QStringLiteral("SELECT COD_SUPPLIER, count(*) AS n FROM Account_Supp "
                                                        "GROUP BY COD_SUPPLIER ORDER BY n DESC LIMIT 1"));
            if (!st.step())
                throw std::runtime_error("the shop has no supplier ledger rows");
            supplier = st.integer(0);
            rows = st.integer(1);
            RawStatement all(db.handle(), QStringLiteral("SELECT (SELECT count(*) FROM Account_Supp), "
                                                         "(SELECT count(*) FROM Account_My_Company)"));
            all.step();
            std::printf("%lld supplier ledger rows (%lld of the supplier), %lld cash-book rows; median of %d runs of "
                        "%d cycles\n",
                        all.integer(0), rows, all.integer(1), opt.repeat, opt.cycles);
            printPlan(db.handle(), kFilterSql);
            printPlan(db.handle(), kMirrorFindSql);
        }

        os::setProgramFolder(copy.folder);
        BenchModule module;
        TFormAccountSupplier* form = shopwork::createFormAccountSupplier();
        ui::ScriptedResponder script;
        ui::setResponder(&script);
        if (!module->Table21->locate(QStringLiteral("COD_SUPPLIER"), supplier))
            throw std::runtime_error("the supplier is not found");
        db::Dataset* payments = module->Table31;

        RawDb rawDb(copy.fileName, SQLITE_OPEN_READWRITE);
        Raw raw(rawDb.handle());
        bool same = true;

        // The window's own statements on the ledger while it opens, with their plans: each
        // screen is read in its order from an index, without a sort of the supplier's rows.
        std::printf("the window's statements on the ledger while it opens:\n");
        for (const std::string& line : plansOfStatementsRun(module->ABSDatabase->connection().handle(), "Account_Supp", [&] {
                 form->activate();
                 paintScreen(form->DBGrid1);
                 paintScreen(form->DBGrid2);
             })) {
            std::printf("  %s\n", line.c_str());
            if (line.find("TEMP B-TREE") != std::string::npos) {
                std::fprintf(stderr, "%s: the account's screen is sorted, not read in an index's order\n", kProgram);
                same = false;
            }
        }

        // Opening as the user does: the window shown, both sheets' screens read and the
        // sheet in view painted; it is closed between openings (each opening reads the
        // screens from the first rows: the payments below move the cursor, and the window
        // opened again on the same supplier keeps its place). Raw: the supplier by key and
        // the two screens into plain grids in a plain window of the same controls, shown and
        // painted, hidden between openings too.
        {
            // The plain controls take their places from the window shown (its bars laid out).
            form->show();
            settle();
            PlainWindow plain(form, PlainWindow::MirrorControls{});
            PlainGrid& plainPayments = plain.grid(form->DBGrid1);
            PlainGrid& plainPurchases = plain.grid(form->DBGrid2);
            const QStringList kinds =
                payments->fieldByName(QStringLiteral("INVOICE_PAYM"))->displayValues().split(QLatin1Char(';'));
            for (PlainGrid* g : {&plainPayments, &plainPurchases}) {
                g->showLikeGrid();
                g->setColumnText(1, [kinds](const RawQuery& q) {
                    return data::invoicPaymText(kinds.value(q.integer(4) ? 0 : 1), q.textOf(2));
                });
            }
            const QString codeFormat = module->Table21->fieldByName(QStringLiteral("COD_SUPPLIER"))->displayFormat();
            QLabel* plainCode = plain.label(form->EditCOD_SUPPLIER);
            QLabel* plainName = plain.label(form->Label7);
            RawQuery supplierRow(rawDb.handle(), QStringLiteral("SELECT COD_SUPPLIER, SUPPLIER_NAME FROM Suppliers "
                                                                "WHERE COD_SUPPLIER = ?"));
            RawQuery screenRows(rawDb.handle(), QString::fromLatin1(kScreenShownSql));
            auto rawShown = [&] {
                plain.setVisible(true);
                supplierRow.bind(1, supplier);
                if (supplierRow.step()) {
                    plainCode->setText(codeFormat.isEmpty() ? QString::number(supplierRow.integer(0))
                                                            : db::formatFloat(double(supplierRow.integer(0)), codeFormat));
                    plainName->setText(supplierRow.textOf(1));
                }
                supplierRow.reset();
                for (auto [kind, grid, source] : {std::tuple{0, &plainPayments, module->AccountSupplier1},
                                                  std::tuple{1, &plainPurchases, module->AccountSupplier2}}) {
                    screenRows.bind(1, supplier);
                    screenRows.bind(2, kind);
                    grid->fill(screenRows, 3, [&, source = source] { plain.fillEdits(source, screenRows); });
                }
            };
            same = comparePaintedOpenings(kProgram, "Opening the account, shown and painted:", opt.repeat, opt.cycles,
                                          form, plain, rawShown,
                                          {{form->DBGrid1, &plainPayments}, {form->DBGrid2, &plainPurchases}})
                && same;
        }
        std::vector<double> openMine, openRaw;
        CycleRuns mine, base;
        for (int r = 0; r < opt.repeat; ++r) {
            openMine.push_back(timedPerCall(opt.cycles, [&] {
                form->activate();
                paintScreen(form->DBGrid1);
                paintScreen(form->DBGrid2);
            }));
            openRaw.push_back(timedPerCall(opt.cycles, [&] { raw.open(supplier); }));

            auto fillNew = [&] {
                form->EditTRANSACTION_DATE1->setText(QStringLiteral("05/03/2024"));
                payments->fieldByName(QStringLiteral("TOTAL_VALUE"))->setAsFloat(12.34);
            };
            auto fillEdit = [&] { payments->fieldByName(QStringLiteral("TOTAL_VALUE"))->setAsFloat(56.78); };
            CycleSeconds seconds;
            for (int i = 0; i < opt.cycles; ++i)
                same = timeWindowCycle(form, script, payments, kProgram, fillNew, fillEdit, seconds) && same;
            mine.push(seconds, opt.cycles);
            base.push(timeRawCycles(raw, supplier, opt.cycles), opt.cycles);
        }
        printRuns("  reads and cell texts alone:", "window", openMine, "raw", openRaw);
        printCycleFigures(mine, base);

        // The window and the raw side left the file as they found it.
        RawStatement left(rawDb.handle(), QStringLiteral("SELECT (SELECT count(*) FROM Account_Supp WHERE COD_SUPPLIER = ?),"
                                                          " (SELECT count(*) FROM Account_My_Company WHERE COD_TRANS_SUPP > 0 "
                                                          "AND COD_TRANS_SUPP NOT IN (SELECT COD_TRANSACTION FROM Account_Supp))"));
        left.bind(1, supplier);
        left.step();
        if (left.integer(0) != rows || left.integer(1) != 0) {
            std::fprintf(stderr, "%s: the ledger or the cash book did not come back as they were\n", kProgram);
            same = false;
        }
        left.reset();
        ui::setResponder(nullptr);
        delete FormAccountSupplier;
        module.reset();
        if (!same)
            return 1;
        return 0;
    });
}
