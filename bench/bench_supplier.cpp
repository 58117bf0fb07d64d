// kv_bench_supplier: the supplier window's erase guard on a shop database of twenty busy
// years, against the raw SQLite queries it needs.
//
//   kv_bench_supplier [--cache DIR] [--scale F] [--repeat N] [--presses P]
//
// Erase is pressed in the supplier window (the guard's queries, its refusal or its question,
// answered No) on four suppliers: one with parts in the catalogue, one with ledger rows
// only, one with a part return only, and one that owns nothing (all three queries run). The
// raw side runs the same bound queries, prepared once, in the same order. Each figure is the
// median of N runs of P presses. The plans of the three queries are printed for the file as
// the program makes it, and for a file without the program's own index of parts by supplier,
// which still works, only slower (its figures follow).
//
// Runs on private copies of the cached shop file, on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include "BenchMain.h"
#include "BenchModule.h"
#include "BenchTiming.h"
#include "RawSqlite.h"
#include "ShopGenerator.h"

#include "data/DataModule1.h"
#include "data/SupplierQueries.h"
#include "platform/db/Dataset.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBNavigator.h"
#include "shopwork/UnitSupplier.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

using namespace bench;

namespace {

const char* const kProgram = "kv_bench_supplier";

struct Options : BenchOptions {
    int presses = 200;
};

// The suppliers the benchmark adds to its copy, each owning one kind of row.
const char* const kLedgerOnly = "BENCH LEDGER ONLY";
const char* const kReturnOnly = "BENCH RETURN ONLY";
const char* const kNothing = "BENCH OWNS NOTHING";



// Adds the benchmark's suppliers; without ownIndex, drops the program's own index of parts
// by supplier, as in a file the program did not make.
void prepareCopy(const QString& fileName, bool ownIndex)
{
    RawDb db(fileName, SQLITE_OPEN_READWRITE);
    execSql(db.handle(), "BEGIN");
    for (const char* name : {kLedgerOnly, kReturnOnly, kNothing})
        execSql(db.handle(), std::string("INSERT INTO Suppliers (SUPPLIER_NAME) VALUES ('") + name + "')");
    execSql(db.handle(), std::string("INSERT INTO Account_Supp (COD_SUPPLIER, TRANSACTION_DATE, TOTAL_VALUE, INVOICE_PAYM) "
                                     "SELECT COD_SUPPLIER, '2024-12-31', 10, 1 FROM Suppliers WHERE SUPPLIER_NAME = '")
                             + kLedgerOnly + "'");
    execSql(db.handle(), std::string("INSERT INTO \"Return\" (Cod_part, Cod_Supplier, Qty) "
                                     "SELECT 'X', COD_SUPPLIER, 1 FROM Suppliers WHERE SUPPLIER_NAME = '")
                             + kReturnOnly + "'");
    if (!ownIndex)
        execSql(db.handle(), "DROP INDEX IF EXISTS \"Parts_BYSUPPLIER\"");
    execSql(db.handle(), "COMMIT");
}

void printPlans(sqlite3* db)
{
    for (const QString& sql : {records::supplierPartsSql(), records::supplierLedgerSql(), records::supplierReturnsSql()}) {
        std::printf("  %s\n", qPrintable(sql));
        RawStatement plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        while (plan.step())
            std::printf("    plan: %s\n", plan.text(3).c_str());
    }
}

// The raw side: the guard's three queries, prepared once; what the guard would answer
// (0 erasable, 1 parts, 2 ledger or returns).
class RawGuard {
public:
    explicit RawGuard(sqlite3* db)
        : m_parts(db, records::supplierPartsSql()), m_ledger(db, records::supplierLedgerSql()),
          m_returns(db, records::supplierReturnsSql())
    {
    }
    int answer(long long supplier)
    {
        if (ask(m_parts, supplier))
            return 1;
        if (ask(m_ledger, supplier) || ask(m_returns, supplier))
            return 2;
        return 0;
    }

private:
    static bool ask(RawStatement& st, long long supplier)
    {
        st.bind(1, supplier);
        return st.scalar() != 0;
    }
    RawStatement m_parts, m_ledger, m_returns;
};

struct Case {
    const char* what;
    QString supplier;  // its name
    int answer;        // what the guard answers
};

// The guard's answer read from what the window asked.
int windowAnswer(const QString& asked)
{
    if (asked.contains(QStringLiteral("sold some parts")))
        return 1;
    if (asked.contains(QStringLiteral("Exist purchases")))
        return 2;
    return 0;
}

// One run of the figures on a file; false when the window and the raw queries disagree.
bool run(const char* title, const PrivateCopy& copy, const Options& opt, const QString& partsSupplier)
{
    std::printf("\n%s\n", title);
    RawDb raw(copy.fileName);
    printPlans(raw.handle());
    RawGuard rawGuard(raw.handle());

    os::setProgramFolder(copy.folder);
    BenchModule module;
    TFormSupplier* form = shopwork::createFormSupplier();
    db::Dataset* suppliers = module->Table21;
    db::Dataset* parts = module->Table4;
    ui::ScriptedResponder script;
    ui::setResponder(&script);

    const Case cases[] = {
        {"supplier with parts", partsSupplier, 1},
        {"supplier with ledger rows only", QString::fromLatin1(kLedgerOnly), 2},
        {"supplier with a part return only", QString::fromLatin1(kReturnOnly), 2},
        {"supplier that owns nothing", QString::fromLatin1(kNothing), 0},
    };
    bool same = true;
    for (const Case& c : cases) {
        if (!suppliers->locate(QStringLiteral("SUPPLIER_NAME"), c.supplier))
            throw std::runtime_error("no supplier " + c.supplier.toStdString());
        const long long key = suppliers->fieldValue(QStringLiteral("COD_SUPPLIER")).toLongLong();
        parts->last();
        const qint64 partRow = parts->currentRowId();
        script.clear();
        form->DBNavigator1->btnClick(nbDelete);
        const int ours = script.requests().size() == 1 ? windowAnswer(script.requests().first().text) : -1;
        const int theirs = rawGuard.answer(key);
        if (ours != c.answer || theirs != c.answer || parts->currentRowId() != partRow) {
            std::fprintf(stderr, "%s: %s: the window answers %d, the raw queries %d, expected %d%s\n", kProgram,
                         c.what, ours, theirs, c.answer,
                         parts->currentRowId() != partRow ? "; the parts cursor moved" : "");
            same = false;
            continue;
        }
        std::vector<double> mine, base;
        for (int r = 0; r < opt.repeat; ++r) {
            mine.push_back(timedPerCall(opt.presses, [&] {
                script.clear();
                form->DBNavigator1->btnClick(nbDelete);
            }));
            int sink = 0;
            base.push_back(timedPerCall(opt.presses, [&] { sink += rawGuard.answer(key); }));
            if (sink != c.answer * opt.presses)
                same = false;
        }
        printRuns((std::string("Erase guard, ") + c.what + ":").c_str(), "window", mine, "raw", base);
    }
    ui::setResponder(nullptr);
    delete FormSupplier;
    module.reset();
    return same;
}

} // namespace

int main(int argc, char** argv)
{
    Options opt;
    opt.repeat = 9;

    return benchMain(argc, argv, {kProgram}, opt,
                     {{"--presses", "P", "Erase presses per run of each figure", &opt.presses}},
                     [&](const ShopFile& shop) {
        QString partsSupplier;
        {
            RawDb db(shop.fileName);
            RawStatement st(db.handle(), QStringLiteral("SELECT s.SUPPLIER_NAME, count(*) AS n FROM Parts p "
                                                        "JOIN Suppliers s ON s.COD_SUPPLIER = p.COD_SUPPLIER "
                                                        "GROUP BY s.COD_SUPPLIER ORDER BY n DESC LIMIT 1"));
            if (!st.step())
                throw std::runtime_error("the shop has no part of a supplier");
            partsSupplier = QString::fromStdString(st.text(0));
            RawStatement rows(db.handle(), QStringLiteral("SELECT (SELECT count(*) FROM Parts), "
                                                          "(SELECT count(*) FROM Account_Supp), "
                                                          "(SELECT count(*) FROM \"Return\")"));
            rows.step();
            std::printf("%lld parts, %lld supplier ledger rows, %lld part returns; median of %d runs of %d presses\n",
                        rows.integer(0), rows.integer(1), rows.integer(2), opt.repeat, opt.presses);
        }
        const bool same = withAndWithoutOwnIndexes(
            shop, opt.cache, QStringLiteral("supplier"), "A file without the index of parts by supplier:", prepareCopy,
            [&](const char* title, const PrivateCopy& copy) { return run(title, copy, opt, partsSupplier); });
        return same ? 0 : 1;
    });
}
