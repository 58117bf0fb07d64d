// The file's own indexes at work: an account window's screen of one supplier's or customer's
// ledger read in date order straight from an index (no sort of the account's rows), and a
// case-sensitive prefix that no row has told by one search of the exact names. A file without
// these indexes gives the same rows and answers.

#include "data/Schema.h"
#include "data/ShopFile.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/TempDir.h"

#include <sqlite3.h>

#include <memory>

namespace {

// The plans of the statements that a connection runs on one table, while it lives.
struct PlanRecorder {
    PlanRecorder(db::Database& database, const char* table) : database(database), table(table)
    {
        sqlite3_trace_v2(database.connection().handle(), SQLITE_TRACE_STMT, &PlanRecorder::traced, this);
    }
    ~PlanRecorder() { sqlite3_trace_v2(database.connection().handle(), 0, nullptr, nullptr); }
    static int traced(unsigned, void* self, void* st, void*)
    {
        auto* r = static_cast<PlanRecorder*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
        if (sql && QString::fromUtf8(sql).contains(QStringLiteral("FROM \"%1\"").arg(r->table)))
            r->statements << QString::fromUtf8(sql);
        return 0;
    }
    // Each statement run with its plan, one line each.
    QStringList plans()
    {
        sqlite3_trace_v2(database.connection().handle(), 0, nullptr, nullptr);
        QStringList out;
        for (const QString& sql : statements) {
            db::Statement st(database.connection(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
            QStringList lines;
            while (st.step())
                lines << st.column(3).toString();
            st.reset();
            out << sql + QStringLiteral("  =>  ") + lines.join(QStringLiteral(" / "));
        }
        sqlite3_trace_v2(database.connection().handle(), SQLITE_TRACE_STMT, &PlanRecorder::traced, this);
        return out;
    }
    db::Database& database;
    QString table;
    QStringList statements;
};

class OwnIndexes : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.path() + "/shop.abs";
        shopfile::makeEmpty(file);
    }
    void open()
    {
        database = std::make_unique<db::Database>();
        database->setFileName(file);
        database->open();
    }
    std::unique_ptr<db::Dataset> dataset(const char* table, const char* index)
    {
        auto ds = std::make_unique<db::Dataset>();
        ds->setObjectName(table);
        ds->setDatabase(database.get());
        ds->setTableDef(&schema::table(table));
        ds->setIndexName(index);
        return ds;
    }
    testsupport::TempDir dir;
    QString file;
    std::unique_ptr<db::Database> database;
};

QString joined(const QStringList& lines) { return lines.join(QStringLiteral("\n")); }

} // namespace

TEST_F(OwnIndexes, AnAccountScreenIsReadInDateOrderWithoutASort)
{
    // Two accounts of each ledger, their rows in no date order, both kinds mixed; 9 is the
    // account looked at.
    QStringList rows;
    for (int i = 0; i < 60; ++i) {
        const QString date = QStringLiteral("2020-%1-%2").arg(1 + (i * 7) % 12, 2, 10, QChar('0')).arg(1 + (i * 11) % 28, 2, 10, QChar('0'));
        const int account = i % 3 ? 9 : 4;
        rows << QStringLiteral("INSERT INTO Account_Supp (COD_SUPPLIER, TRANSACTION_DATE, TOTAL_VALUE, INVOICE_PAYM) "
                               "VALUES (%1, '%2', %3, %4)").arg(account).arg(date).arg(i).arg(i % 2)
             << QStringLiteral("INSERT INTO Account_Cust (COD_CUST, TRANSACTION_DATE, TOTAL_VALUE, INVOICE_PAYM) "
                               "VALUES (%1, '%2', %3, %4)").arg(account).arg(date).arg(i).arg(i % 2);
    }
    shopfile::exec(file, rows);

    struct Case {
        const char *table, *index, *filter, *ownIndex;
    };
    // The account windows' cursors: payments and purchases of a supplier, payments and
    // invoices of a customer, each with its window's filter.
    const Case cases[] = {
        {"Account_Supp", "byDATE", "(COD_SUPPLIER  = 9)and(INVOICE_PAYM = False)", "Account_Supp_BYSUPPDATE"},
        {"Account_Supp", "byDATE", "(COD_SUPPLIER  = 9)and(INVOICE_PAYM = True)", "Account_Supp_BYSUPPDATE"},
        {"Account_Cust", "byDate", "(COD_CUST  = 000009)and(INVOICE_PAYM = False)", "Account_Cust_BYCUST"},
        {"Account_Cust", "byDate", "(COD_CUST  = 000009)and(INVOICE_PAYM = True)", "Account_Cust_BYCUST"},
    };
    for (bool withIndexes : {true, false}) {
        if (!withIndexes)
            shopfile::exec(file, {"DROP INDEX Account_Supp_BYSUPPDATE", "DROP INDEX Account_Cust_BYCUST"});
        open();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.filter) + (withIndexes ? "" : ", file without the own index"));
            // The rows as a plain query orders them.
            QStringList expected;
            {
                const QString key = QString::fromLatin1(c.table) == "Account_Supp" ? "COD_SUPPLIER" : "COD_CUST";
                db::Statement st(database->connection(),
                                 QStringLiteral("SELECT TRANSACTION_DATE, TOTAL_VALUE FROM %1 WHERE %2 = 9 AND "
                                                "INVOICE_PAYM = %3 ORDER BY TRANSACTION_DATE, rowid")
                                     .arg(c.table, key, QString(c.filter).contains("True") ? "1" : "0"));
                while (st.step())
                    expected << st.column(0).toString() + ' ' + st.column(1).toString();
                st.reset();
            }
            ASSERT_EQ(expected.size(), 20);

            auto ds = dataset(c.table, c.index);
            ds->setFilter(c.filter);
            ds->setFiltered(true);
            PlanRecorder recorder(*database, c.table);
            ds->open();
            QStringList seen;
            for (int r = 0; const db::Record* rec = ds->rowAt(r); ++r)
                seen << rec->value(ds->fieldByName("TRANSACTION_DATE")->index()).toString() + ' '
                            + QString::number(rec->value(ds->fieldByName("TOTAL_VALUE")->index()).toDouble());
            EXPECT_EQ(seen, expected);
            ASSERT_TRUE(ds->locate("TOTAL_VALUE", expected.size() > 5 ? expected[5].section(' ', 1).toDouble() : 0.0));
            ds->next();
            const QStringList plans = recorder.plans();
            ASSERT_FALSE(plans.isEmpty());
            for (const QString& p : plans) {
                if (!withIndexes)
                    continue;
                EXPECT_TRUE(p.contains(c.ownIndex)) << p.toStdString();
                EXPECT_FALSE(p.contains("TEMP B-TREE")) << p.toStdString();
            }
        }
    }
}

TEST_F(OwnIndexes, ACaseSensitivePrefixThatNoNameHasIsToldByOneSearch)
{
    // Many names that match "smi" without case, one that matches "Smi" exactly, one in small
    // letters.
    QStringList rows;
    for (int i = 0; i < 300; ++i)
        rows << QStringLiteral("INSERT INTO Cust (CUST_NAME) VALUES ('SMITH %1')").arg(i, 3, 10, QChar('0'));
    rows << "INSERT INTO Cust (COD_CUST, CUST_NAME) VALUES (1000, 'Smithers')"
         << "INSERT INTO Cust (COD_CUST, CUST_NAME) VALUES (1001, 'smith jr')"
         << "INSERT INTO Cust (COD_CUST, CUST_NAME) VALUES (1002, 'ADAMS')";
    shopfile::exec(file, rows);

    struct Case {
        const char* prefix;
        int options;
        qint64 found; // the customer key, 0 when none; -1: the first SMITH
    };
    const Case cases[] = {
        {"smi", db::PartialKey, 1001},
        {"Smi", db::PartialKey, 1000},
        {"SMITH 2", db::PartialKey, -1},
        {"sMi", db::PartialKey, 0},
        {"smithe", db::PartialKey, 0},
        {"adams", db::PartialKey, 0},
        {"adams", db::PartialKey | db::CaseInsensitive, 1002},
        {"Smithers", db::PartialKey | db::FromEnd, 1000},
        {"%", db::PartialKey, 0},
    };
    for (bool withIndex : {true, false}) {
        if (!withIndex)
            shopfile::exec(file, {"DROP INDEX Cust_BYNAMEEXACT"});
        open();
        auto names = dataset("Cust", "BYNAME");
        names->open();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.prefix) + (withIndex ? "" : ", file without the exact index"));
            names->first();
            PlanRecorder recorder(*database, "Cust");
            const bool found = names->locate("CUST_NAME", QString::fromLatin1(c.prefix), c.options);
            const QStringList plans = recorder.plans();
            EXPECT_EQ(found, c.found != 0);
            if (c.found > 0)
                EXPECT_EQ(names->fieldByName("COD_CUST")->asInteger(), c.found);
            if (c.found < 0)
                EXPECT_TRUE(names->fieldByName("CUST_NAME")->asString().startsWith("SMITH 2"));
            if (withIndex && !found && !(c.options & db::CaseInsensitive)) {
                // A miss: one search of the exact names, and nothing else read.
                ASSERT_EQ(plans.size(), 1) << joined(plans).toStdString();
                EXPECT_TRUE(plans[0].contains("SEARCH Cust USING COVERING INDEX Cust_BYNAMEEXACT"))
                    << plans[0].toStdString();
            }
        }
    }
}
