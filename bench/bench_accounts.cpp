// kv_bench_accounts: the customer account window on a shop database of twenty busy years,
// against the raw SQLite statements that do the same work.
//
//   kv_bench_accounts [--cache DIR] [--scale F] [--repeat N] [--payments P]
//
// On the customer with the most ledger rows:
//   - opening the account as the user does: the window shown (header, both filters, both
//     grids' rows) and painted; raw+paint: the name by key and the two filtered, dated selects
//     of the rows the grids show, filled into a plain window of the same controls (plain
//     grids, labels, edits and buttons in their places, the same tab in view), shown and
//     painted; each side is hidden between openings;
//   - the same opening as reads and cell texts alone: the window's activation and every cell
//     text of both grids' first screens (20 rows); raw: the name and the two selects;
//   - saving a new payment with its mirror (Add, date, amount, Save); raw: one transaction
//     with the two inserts;
//   - saving it after an edit (Edit, amount, Save); raw: the two updates, the mirror found by
//     its link;
//   - erasing it (Erase answered Yes); raw: the two deletes.
// Each figure is the median of N runs of P payments. The raw statements' plans are printed
// for the file as the program makes it (with its own indexes of the ledger by customer and of
// the cash book's links) and for a file without them, which still works, only slower.
//
// Runs on private copies of the cached shop file, on Qt's offscreen platform unless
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
#include "platform/db/Dataset.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/MaskEdit.h"
#include "shopwork/UnitAccountCust.h"

#include <QLabel>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

using namespace bench;

namespace {

const char* const kProgram = "kv_bench_accounts";
constexpr int kScreenRows = 20;

struct Options : BenchOptions {
    int payments = 50;
};


// The program's own indexes, as a file it makes has them; without ownIndexes, none of them.
void prepareCopy(const QString& fileName, bool ownIndexes)
{
    RawDb db(fileName, SQLITE_OPEN_READWRITE);
    if (ownIndexes) {
        execSql(db.handle(), "CREATE INDEX IF NOT EXISTS \"Account_Cust_BYCUST\" ON Account_Cust (COD_CUST, INVOICE_PAYM, TRANSACTION_DATE)");
        execSql(db.handle(), "CREATE INDEX IF NOT EXISTS \"Account_My_Company_BYTRANSCUST\" ON Account_My_Company (COD_TRANS_CUST)");
        execSql(db.handle(), "CREATE INDEX IF NOT EXISTS \"Account_My_Company_BYTRANSSUPP\" ON Account_My_Company (COD_TRANS_SUPP)");
    } else {
        execSql(db.handle(), "DROP INDEX IF EXISTS \"Account_Cust_BYCUST\"");
        execSql(db.handle(), "DROP INDEX IF EXISTS \"Account_My_Company_BYTRANSCUST\"");
        execSql(db.handle(), "DROP INDEX IF EXISTS \"Account_My_Company_BYTRANSSUPP\"");
    }
}

const char* const kName = "SELECT CUST_NAME FROM Cust WHERE COD_CUST = ?1";
const char* const kScreen =
    "SELECT COD_TRANSACTION, TRANSACTION_DATE, CASH_CHECK_CARD, TOTAL_VALUE FROM Account_Cust "
    "WHERE COD_CUST = ?1 AND INVOICE_PAYM = ?2 ORDER BY TRANSACTION_DATE, COD_TRANSACTION LIMIT ?3";
// The screen with what the grid and the edits show of its rows: the notes are made from the
// text and the kind.
const char* const kScreenShown =
    "SELECT COD_TRANSACTION, TRANSACTION_DATE, CASH_CHECK_CARD, TOTAL_VALUE, INVOICE_PAYM FROM Account_Cust "
    "WHERE COD_CUST = ?1 AND INVOICE_PAYM = ?2 ORDER BY TRANSACTION_DATE, COD_TRANSACTION LIMIT ?3";
const char* const kInsertPayment =
    "INSERT INTO Account_Cust (COD_CUST, TRANSACTION_DATE, COD_SERVICE, VEHICLE_VIN, INVOICE_PAYM, CASH_CHECK_CARD, "
    "TOTAL_VALUE) VALUES (?1, '2024-12-31', 0, '000000', 0, 'CASH', 12.34)";
const char* const kInsertMirror =
    "INSERT INTO Account_My_Company (TRANSACTION_DATE, TOTAL_VALUE, \"TRANSACTION\", NOTES, DEPOSIT_DRAWL, "
    "COD_TRANS_CUST, COD_TRANS_SUPP) VALUES ('2024-12-31', 12.34, 'CUST PAYM', 'CASH NAME', 1, ?1, 0)";
const char* const kUpdatePayment = "UPDATE Account_Cust SET TOTAL_VALUE = 13 WHERE COD_TRANSACTION = ?1";
const char* const kUpdateMirror =
    "UPDATE Account_My_Company SET TRANSACTION_DATE = '2024-12-31', TOTAL_VALUE = 13, \"TRANSACTION\" = 'CUST PAYM', "
    "NOTES = 'CASH NAME', DEPOSIT_DRAWL = 1 WHERE COD_TRANS_CUST = ?1";
const char* const kDeleteMirror = "DELETE FROM Account_My_Company WHERE COD_TRANS_CUST = ?1";
const char* const kDeletePayment = "DELETE FROM Account_Cust WHERE COD_TRANSACTION = ?1";

void printPlans(sqlite3* db)
{
    for (const char* sql : {kScreen, kUpdateMirror, kDeleteMirror}) {
        std::printf("  %s\n", sql);
        RawStatement plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(sql));
        while (plan.step())
            std::printf("    plan: %s\n", plan.text(3).c_str());
    }
}

// The raw side, each statement prepared once.
class RawAccount {
public:
    explicit RawAccount(sqlite3* db)
        : m_db(db), m_name(db, kName), m_screen(db, kScreen), m_insertPayment(db, kInsertPayment),
          m_insertMirror(db, kInsertMirror), m_updatePayment(db, kUpdatePayment), m_updateMirror(db, kUpdateMirror),
          m_deleteMirror(db, kDeleteMirror), m_deletePayment(db, kDeletePayment)
    {
    }
    // The rows of both screens, as many as each grid holds (payments, then invoices).
    int open(long long customer, int paymentRows, int invoiceRows)
    {
        m_name.bind(1, customer);
        int rows = m_name.step() ? 1 : 0;
        m_name.reset();
        for (int invoices : {0, 1}) {
            m_screen.bind(1, customer);
            m_screen.bind(2, invoices);
            m_screen.bind(3, invoices ? invoiceRows : paymentRows);
            while (m_screen.step())
                ++rows;
            m_screen.reset();
        }
        return rows - 1;
    }
    long long add(long long customer)
    {
        execSql(m_db, "BEGIN IMMEDIATE");
        run(m_insertPayment, customer);
        const long long key = sqlite3_last_insert_rowid(m_db);
        run(m_insertMirror, key);
        execSql(m_db, "COMMIT");
        return key;
    }
    void edit(long long key)
    {
        execSql(m_db, "BEGIN IMMEDIATE");
        run(m_updatePayment, key);
        run(m_updateMirror, key);
        execSql(m_db, "COMMIT");
    }
    void erase(long long key)
    {
        execSql(m_db, "BEGIN IMMEDIATE");
        run(m_deleteMirror, key);
        run(m_deletePayment, key);
        execSql(m_db, "COMMIT");
    }

private:
    static void run(RawStatement& st, long long value)
    {
        st.bind(1, value);
        st.step();
        st.reset();
    }
    sqlite3* m_db;
    RawStatement m_name, m_screen, m_insertPayment, m_insertMirror, m_updatePayment, m_updateMirror, m_deleteMirror,
        m_deletePayment;
};

// The first screen of a grid, as it paints: every cell's text.
int paintScreen(DBGrid* grid)
{
    const int rows = std::min(grid->rowCount(), kScreenRows);
    int chars = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            chars += int(grid->cellText(r, c).size());
    return rows;
}

long long countOf(sqlite3* db, const char* sql)
{
    RawStatement st(db, QString::fromLatin1(sql));
    return st.step() ? st.integer(0) : -1;
}

bool run(const char* title, const PrivateCopy& copy, const Options& opt, long long customer)
{
    std::printf("\n%s\n", title);
    RawDb raw(copy.fileName, SQLITE_OPEN_READWRITE);
    printPlans(raw.handle());
    RawAccount rawAccount(raw.handle());

    os::setProgramFolder(copy.folder);
    BenchModule module;
    TFormAccountCust* form = shopwork::createFormAccountCust();
    ui::ScriptedResponder script;
    ui::setResponder(&script);
    if (!module->Table25->locate(QStringLiteral("COD_CUST"), customer))
        throw std::runtime_error("the customer is not found");
    db::Dataset* payments = module->Table11;

    bool same = true;
    // Opening; the window's own statements on the ledger, with their plans. With the
    // program's indexes each screen is read in its order from one, without a sort.
    std::printf("  the window's statements on the ledger while it opens:\n");
    for (const std::string& line :
         plansOfStatementsRun(module->ABSDatabase->connection().handle(), "Account_Cust", [&] {
             form->activate();
             paintScreen(form->DBGrid2);
             paintScreen(form->DBGrid1);
         })) {
        std::printf("    %s\n", line.c_str());
        if (std::strstr(title, "without") == nullptr && line.find("TEMP B-TREE") != std::string::npos) {
            std::fprintf(stderr, "%s: the account's screen is sorted, not read in an index's order\n", kProgram);
            same = false;
        }
    }
    // The grids hold the rows around their current one, about as many as they show: the raw
    // side reads as many.
    const int paymentRows = paintScreen(form->DBGrid2), invoiceRows = paintScreen(form->DBGrid1);
    const int windowRows = paymentRows + invoiceRows;
    const int rawRows = rawAccount.open(customer, paymentRows, invoiceRows);
    if (windowRows != rawRows) {
        std::fprintf(stderr, "%s: the window shows %d rows, the raw selects %d\n", kProgram, windowRows, rawRows);
        same = false;
    }
    std::vector<double> openMine, openBase;
    for (int r = 0; r < opt.repeat; ++r) {
        openMine.push_back(timedPerCall(opt.payments, [&] {
            form->activate();
            paintScreen(form->DBGrid2);
            paintScreen(form->DBGrid1);
        }));
        openBase.push_back(timedPerCall(opt.payments, [&] { rawAccount.open(customer, paymentRows, invoiceRows); }));
    }

    // Opening as the user does: the window shown, both sheets' screens read and the sheet in
    // view painted; it is closed between openings. Raw: the name by key and the two screens
    // into plain grids in a plain window of the same controls, shown and painted, hidden
    // between openings too.
    // The plain controls take their places from the window shown (its bars laid out).
    form->show();
    settle();
    PlainWindow plain(form, PlainWindow::MirrorControls{});
    PlainGrid& plainPayments = plain.grid(form->DBGrid2);
    PlainGrid& plainInvoices = plain.grid(form->DBGrid1);
    RawQuery nameRow(raw.handle(), QString::fromLatin1(kName));
    RawQuery screenRows(raw.handle(), QString::fromLatin1(kScreenShown));
    for (PlainGrid* g : {&plainPayments, &plainInvoices}) {
        g->showLikeGrid();
        g->setColumnText(1, [](const RawQuery& q) { return data::notesCompleteText(q.integer(4) != 0, q.textOf(2)); });
    }
    QLabel* plainCode = plain.label(form->EditCOD_CUST);
    QLabel* plainName = plain.label(form->Label1);
    auto rawShown = [&] {
        plain.setVisible(true);
        nameRow.bind(1, customer);
        plainName->setText(nameRow.step() ? nameRow.textOf(0) : QString());
        nameRow.reset();
        plainCode->setText(QStringLiteral("%1").arg(customer, 6, 10, QLatin1Char('0')));
        for (int invoices : {0, 1}) {
            screenRows.bind(1, customer);
            screenRows.bind(2, invoices);
            if (invoices)
                plainInvoices.fill(screenRows, 3);
            else
                plainPayments.fill(screenRows, 3, [&] { plain.fillEdits(module->AccountCust1, screenRows); });
        }
    };
    same = comparePaintedOpenings(kProgram, "Opening the account, shown and painted:", opt.repeat, opt.payments, form,
                                  plain, rawShown, {{form->DBGrid2, &plainPayments}, {form->DBGrid1, &plainInvoices}})
        && same;
    printRuns("  reads and cell texts alone:", "window", openMine, "raw", openBase);

    // Add, Edit and Erase, each timed on its own.
    const long long ledgerBefore = countOf(raw.handle(), "SELECT count(*) FROM Account_Cust");
    const long long bookBefore = countOf(raw.handle(), "SELECT count(*) FROM Account_My_Company");
    auto fillNew = [&] {
        form->EditTRANSACTION_DATE->setText(QStringLiteral("31/12/2024"));
        form->EditTOTAL->setText(QStringLiteral("12.34"));
    };
    auto fillEdit = [&] { form->EditTOTAL->setText(QStringLiteral("13")); };
    CycleRuns mine, base;
    for (int r = 0; r < opt.repeat; ++r) {
        CycleSeconds seconds;
        for (int i = 0; i < opt.payments; ++i) {
            if (!timeWindowCycle(form, script, payments, kProgram, fillNew, fillEdit, seconds)) {
                same = false;
                break;
            }
        }
        mine.push(seconds, opt.payments);
        base.push(timeRawCycles(rawAccount, customer, opt.payments), opt.payments);
    }
    if (countOf(raw.handle(), "SELECT count(*) FROM Account_Cust") != ledgerBefore
        || countOf(raw.handle(), "SELECT count(*) FROM Account_My_Company") != bookBefore) {
        std::fprintf(stderr, "%s: the ledger or the cash book did not come back to its rows\n", kProgram);
        same = false;
    }
    printCycleFigures(mine, base);

    ui::setResponder(nullptr);
    delete form;
    module.reset();
    return same;
}

} // namespace

int main(int argc, char** argv)
{
    Options opt;
    opt.repeat = 9;

    return benchMain(argc, argv, {kProgram}, opt,
                     {{"--payments", "P", "payments added, edited and erased per run", &opt.payments}},
                     [&](const ShopFile& shop) {
        long long customer = 0;
        {
            RawDb db(shop.fileName);
            RawStatement st(db.handle(), QStringLiteral("SELECT COD_CUST, count(*) AS n FROM Account_Cust "
                                                        "GROUP BY COD_CUST ORDER BY n DESC LIMIT 1"));
            if (!st.step())
                throw std::runtime_error("the shop has no ledger row");
            customer = st.integer(0);
            std::printf("customer %lld with %lld ledger rows; %lld ledger rows, %lld cash-book rows; "
                        "median of %d runs of %d payments\n",
                        customer, st.integer(1), countOf(db.handle(), "SELECT count(*) FROM Account_Cust"),
                        countOf(db.handle(), "SELECT count(*) FROM Account_My_Company"), opt.repeat, opt.payments);
        }
        const bool same = withAndWithoutOwnIndexes(
            shop, opt.cache, QStringLiteral("accounts"), "A file without the own indexes of the ledger and the cash book:",
            prepareCopy, [&](const char* title, const PrivateCopy& copy) { return run(title, copy, opt, customer); });
        return same ? 0 : 1;
    });
}
