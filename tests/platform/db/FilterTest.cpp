// Filters of hostile depth and length: either the rows they select or the parser's own error,
// never a crash and never an error of the engine.

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Filter.h"
#include "platform/db/TestTables.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <functional>
#include <random>

using namespace db;

namespace {

class FilterTest : public ::testing::Test {
protected:
    // Ten rows aged 0 to 9 are appended, so every expected list can be built by agesWhere over
    // that same range.
    void SetUp() override
    {
        file = dir.file("shop.db");
        testtables::makeFile(file);
        database.setFileName(file);
        database.open();
        ds.setObjectName("people");
        ds.setDatabase(&database);
        ds.setTableDef(&testtables::person());
        ds.open();
        // Ten people aged 0 to 9.
        for (int age = 0; age < 10; ++age) {
            ds.append();
            ds.fieldByName("NAME")->setValue(QStringLiteral("P%1").arg(age));
            ds.fieldByName("AGE")->setValue(age);
            ds.post();
        }
    }

    // The ages the filter selects, walking the dataset; throws what the filter throws.
    QList<int> ages(const QString& filter)
    {
        ds.setFiltered(false);
        ds.setFilter(filter);
        ds.setFiltered(true);
        QList<int> out;
        // The walk goes from first to eof; recordCount is then checked against it, so a filter
        // that counting and walking read differently fails here.
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.fieldByName("AGE")->asInteger();
        EXPECT_EQ(ds.recordCount(), out.size()) << "counting agrees with walking";
        return out;
    }

    // The code and text of the error a filter gives; code 0 when it gives none.
    std::pair<int, QString> errorOf(const QString& filter)
    {
        // Only DbError is caught; any other exception leaves this helper and fails the test. A
        // filter that works is run once here and again by the caller.
        try {
            ages(filter);
        } catch (const DbError& e) {
            return {e.nativeCode(), e.message()};
        }
        return {0, QString()};
    }

    // The expected ages come out in ascending order, the order the rows were appended; comparing
    // them with ages() relies on the dataset walking in that order.
    static QList<int> agesWhere(const std::function<bool(int)>& selected)
    {
        QList<int> out;
        for (int age = 0; age < 10; ++age)
            if (selected(age))
                out << age;
        return out;
    }

    testsupport::TempDir dir;
    QString file;
    Database database;
    Dataset ds;
};

QString repeated(const QString& piece, int times) { return piece.repeated(times); }

// "AGE = 0 or AGE = 1 or ..." with n terms.
QString chain(const QString& op, int n, const QString& compare = "=")
{
    QStringList terms;
    // Values wrap at ten: chain("or", 12) gives AGE = 0 through AGE = 9, then AGE = 0 and AGE = 1
    // again.
    for (int i = 0; i < n; ++i)
        terms << QStringLiteral("AGE %1 %2").arg(compare).arg(i % 10);
    return terms.join(' ' + op + ' ');
}

// "(AGE = 1 or (AGE = 2 and (AGE = 3 or ...)))": n levels, AND and OR in turn.
QString alternating(int n)
{
    QString s = QStringLiteral("AGE = 0");
    for (int i = 0; i < n; ++i)
        s = QStringLiteral("(AGE = %1 %2 %3)").arg(i % 10).arg(i % 2 ? "and" : "or", s);
    return s;
}

bool alternatingSelects(int n, int age)
{
    bool selected = age == 0;
    // Evaluates from the innermost level out, as the text nests. For n = 2 and age 0: start true;
    // i = 0 (or) stays true; i = 1 (and) needs age 1, so false.
    for (int i = 0; i < n; ++i)
        selected = i % 2 ? (age == i % 10 && selected) : (age == i % 10 || selected);
    return selected;
}

TEST_F(FilterTest, HostileDepthsAndLongChains)
{
    const QString tooDeep = "nested more than 64 levels deep";
    struct Case {
        const char* name;
        QString filter;
        QList<int> ages;    // when it works
        QString error;      // a part of the parser's message when it does not
    };
    const QList<int> all = agesWhere([](int) { return true; });
    // An even count of nots cancels out and an odd one negates: 64 nots select {3}, 63 select
    // every other age. "nots inside parentheses" has 32 nots in 31 parentheses, so again {3}. In
    // "2000 ANDs of a range" the bounds run 0 to 9; the 9s become 1s, so the highest bound left is
    // 8 and only ages 8 and 9 pass. "3000 ANDs" excludes each age 0 to 9, so nothing is left.
    const std::vector<Case> cases = {
        {"64 parentheses", repeated("(", 64) + "AGE = 3" + repeated(")", 64), {3}, {}},
        {"65 parentheses", repeated("(", 65) + "AGE = 3" + repeated(")", 65), {}, tooDeep},
        {"20000 parentheses", repeated("(", 20000) + "AGE = 3" + repeated(")", 20000), {}, tooDeep},
        {"20000 unclosed parentheses", repeated("(", 20000), {}, tooDeep},
        {"64 nots", repeated("not ", 64) + "AGE = 3", {3}, {}},
        {"63 nots", repeated("not ", 63) + "AGE = 3", agesWhere([](int a) { return a != 3; }), {}},
        {"20000 nots", repeated("not ", 20000) + "AGE = 3", {}, tooDeep},
        {"nots inside parentheses", repeated("not (", 31) + "not AGE = 3" + repeated(")", 31), {3}, {}},
        {"too many nots inside parentheses", repeated("not (", 33) + "AGE = 3" + repeated(")", 33), {}, tooDeep},
        {"90 ORs", chain("or", 91), all, {}},
        // Past the engine's expression depth, had the chain been written as one flat run.
        {"3000 ORs", chain("or", 3000), all, {}},
        {"3000 ANDs", chain("and", 3000, "<>"), {}, {}},
        {"2000 ANDs of a range", chain("and", 2000, ">=").replace("AGE >= 9", "AGE >= 1"), agesWhere([](int a) { return a >= 8; }), {}},
        {"30001 values", chain("or", 30001), {}, "more than 30000 values"},
        {"AND and OR nested 30 deep", alternating(30), agesWhere([](int a) { return alternatingSelects(30, a); }), {}},
        {"AND and OR nested 64 deep", alternating(64), agesWhere([](int a) { return alternatingSelects(64, a); }), {}},
        {"AND and OR nested 65 deep", alternating(65), {}, tooDeep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filter is tried through errorOf first, so the EXPECT_EQ below never meets a throw;
        // ages() is called again only when no error came back.
        const auto [code, message] = errorOf(c.filter);
        if (c.error.isEmpty()) {
            EXPECT_EQ(code, 0) << message.toStdString();
            if (code == 0)
                EXPECT_EQ(ages(c.filter), c.ages);
        } else {
            EXPECT_EQ(code, code::FilterError) << message.toStdString();
            EXPECT_TRUE(message.contains(c.error)) << message.toStdString();
            // Even a 20000-parenthesis filter must give a short message.
            EXPECT_LT(message.size(), 300) << "a long filter is not quoted whole";
        }
    }
    // After every case, switching the filter off must bring back all ten rows.
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 10);
}

TEST_F(FilterTest, ChainsOfChainsKeepTheirMeaning)
{
    struct Case {
        const char* filter;
        std::function<bool(int)> selected;
    };
    // The fourth and fifth cases differ only in parentheses: "and" binds tighter than "or".
    const std::vector<Case> cases = {
        {"(AGE = 1 or AGE = 2) or AGE = 3", [](int a) { return a >= 1 && a <= 3; }},
        {"AGE = 1 or (AGE = 2 or (AGE = 3 or AGE = 4))", [](int a) { return a >= 1 && a <= 4; }},
        {"(AGE > 1 and AGE < 8) and (AGE <> 4 and (AGE <> 5))", [](int a) { return a > 1 && a < 8 && a != 4 && a != 5; }},
        {"AGE = 1 or AGE > 2 and AGE < 5", [](int a) { return a == 1 || (a > 2 && a < 5); }},
        {"(AGE = 1 or AGE > 2) and AGE < 5", [](int a) { return (a == 1 || a > 2) && a < 5; }},
        {"not (AGE = 1 or AGE = 2) and not AGE = 3", [](int a) { return a > 3 || a == 0; }},
        {"AGE < 3 and (AGE = 0 or AGE = 2) or AGE = 9 and (AGE > 8)", [](int a) { return a == 0 || a == 2 || a == 9; }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ages(c.filter), agesWhere(c.selected)) << c.filter;
}

// Random filters of every shape up to and past the limits: each selects the rows its meaning
// selects, or gets the parser's own error; the engine never refuses the SQL it is given.
TEST_F(FilterTest, RandomShapesNeverReachTheEngineLimits)
{
    // A fixed seed makes the 300 rounds the same filters on every run.
    std::mt19937 random(20261212);
    struct Expr {
        QString text;
        std::function<bool(int)> eval;
    };
    // Depth 0 always gives a single comparison; above it, kind picks a comparison, a not, an
    // and-chain or an or-chain, one in four each.
    std::function<Expr(int)> make = [&](int depth) -> Expr {
        const int kind = depth <= 0 ? 0 : int(random() % 4);
        if (kind == 0) {
            const int k = int(random() % 10);
            switch (random() % 3) {
            case 0: return {QStringLiteral("AGE = %1").arg(k), [k](int a) { return a == k; }};
            case 1: return {QStringLiteral("AGE <> %1").arg(k), [k](int a) { return a != k; }};
            default: return {QStringLiteral("AGE < %1").arg(k), [k](int a) { return a < k; }};
            }
        }
        if (kind == 1) {
            Expr e = make(depth - 1);
            // The evaluator is captured by value, since e is gone once this returns.
            return {"not (" + e.text + ")", [f = e.eval](int a) { return !f(a); }};
        }
        // A chain of 2 to 6 terms, one of them (at most two) nested further.
        const bool isAnd = kind == 2;
        const int n = 2 + int(random() % 5);
        QStringList texts;
        std::vector<std::function<bool(int)>> evals;
        for (int i = 0; i < n; ++i) {
            // The first term always goes one level deeper; each other term does so one time in
            // eight and is otherwise a single comparison, which keeps the filters' size bounded.
            Expr e = make(i == 0 || random() % 8 == 0 ? depth - 1 : 0);
            texts << "(" + e.text + ")";
            evals.push_back(e.eval);
        }
        // Stops at the first term that decides the chain: in an and-chain a false term gives
        // false, in an or-chain a true term gives true; if none decides, the and-chain gives true
        // and the or-chain false.
        auto eval = [isAnd, evals](int a) {
            for (const auto& f : evals)
                if (f(a) != isAnd)
                    return !isAnd;
            return isAnd;
        };
        return {texts.join(isAnd ? " and " : " or "), eval};
    };
    int worked = 0, refused = 0;
    for (int round = 0; round < 300; ++round) {
        // Depths of 0 to 69 fall on both sides of the 64-level limit.
        const Expr e = make(int(random() % 70));
        const auto [code, message] = errorOf(e.text);
        if (code == 0) {
            EXPECT_EQ(ages(e.text), agesWhere(e.eval)) << e.text.toStdString();
            ++worked;
        } else {
            EXPECT_EQ(code, code::FilterError) << message.toStdString();
            ++refused;
        }
    }
    // More than half of the 300 rounds must work, and at least one must be refused, so both
    // branches above are run.
    EXPECT_GT(worked, 150);
    EXPECT_GT(refused, 0);
}

} // namespace
