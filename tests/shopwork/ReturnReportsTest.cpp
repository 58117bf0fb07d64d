// The part-return reports: which rows each prints and in what order, the columns and their
// cuts, the page header, the page breaks around a full page, the counters of a run, the PDF,
// and the window's dataset left alone.

#include "reports/ReportsFixture.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/report/OutputOptions.h"
#include "reports/ReportQuery.h"
#include "shopwork/ReturnReports.h"

#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <optional>

namespace {

using reportstest::bodyLines;
using reportstest::pageLines;
using shopwork::ReturnReport;
using shopwork::ReturnReportInputs;

// The last column title of each layout: the body starts on the line after it.
QString lastTitle(ReturnReport which)
{
    // The layouts by period and by supplier end with REASON at L18 and put RETURNED at L16. The
    // layouts by part name and not returned have no REASON column, so RETURNED at L18 is their
    // last title.
    return which == ReturnReport::ByPeriod || which == ReturnReport::BySupplier ? "L18:REASON" : "L18:RETURNED";
}

// Only the period is set, and the other inputs keep their defaults. The dates are dd/mm/yyyy text,
// and a blank or impossible one prints no rows.
ReturnReportInputs period(const QString& from, const QString& until)
{
    ReturnReportInputs in;
    in.periodFrom = from;
    in.periodUntil = until;
    return in;
}
// The code is compared as text, so only the six-digit form matches: "000002" finds supplier 2,
// while "2" or "000002X" find nothing.
ReturnReportInputs supplier(const QString& code, const QString& name = "ACME")
{
    ReturnReportInputs in;
    in.supplierCode = code;
    in.supplierName = name;
    return in;
}
// Only the part-name text is set. It is matched as a literal, case-sensitive substring, and an
// empty text prints no rows.
ReturnReportInputs partName(const QString& text)
{
    ReturnReportInputs in;
    in.partName = text;
    return in;
}

// Reports are recorded against the fixture's shop file, which makeFile fills with the company's
// details and the returns the cases expect.
class ReturnReportsTest : public reportstest::ReportsFixture {
protected:
    void makeFile() override
    {
        // The base runs first because it creates the tables and row 1 (P-PAD of supplier 1). Of
        // the rows added below, 4 and 7 share 2005-06-15 to test writing order, row 4 has a NULL
        // mark, row 5 is lower case, and row 7 holds a percent sign, an underscore and a quote.
        ShopworkFixture::makeFile();
        // Row 1 of the small shop: part P-PAD of supplier 1, no description, date or mark.
        shopfile::exec(file, {
            "UPDATE My_Company SET COMPANY_ADDRESS = '1 MAIN', COMPANY_CITY = 'TOWN', COMPANY_STATE = 'ST', "
            "COMPANY_PHONE = '555-1', COMPANY_EMAIL = 'shop@mail'",
            "INSERT INTO \"Return\" (Cod, Cod_part, Description, Cod_Supplier, DateReturn, Returned, Qty, Reason) VALUES "
            "(2, 'C2', 'BRAKE PAD', 1, '2000-01-01', 0, 1, 'WRONG'),"
            "(3, 'C3', 'REAR BRAKE', 2, '2010-01-01', 1, 3, 'BROKEN'),"
            "(4, 'C4', 'DISC BRAKE SET', 1, '2005-06-15', NULL, 4, 'LATE'),"
            "(5, 'C5', 'brake hose', 2, '1999-12-31', 0, 5, 'EARLY'),"
            "(6, 'C6', 'BRAKEPAD', 2, '2010-01-02', 0, 6, 'AFTER'),"
            "(7, 'C7', '50% OFF_A''S', 1, '2005-06-15', 1, 7, 'ODD'),"
            "(8, 'C8', '50X OFFBAXS', 2, '2003-03-03', 1, 8, 'LIKE')",
        });
    }

    // Each call uses a new canvas, so no recording starts from a canvas an earlier call already
    // ran.
    static report::Recording record(ReturnReport which, const ReturnReportInputs& in)
    {
        report::Report canvas;
        shopwork::prepareReturnReport(canvas, which, in);
        return canvas.record();
    }

    // The part codes of the rows printed, in order, and the count line's number.
    static std::pair<QStringList, QString> rowsOf(ReturnReport which, const ReturnReportInputs& in)
    {
        // Each page's body is taken after the layout's last column title, so header lines are
        // never counted. For "L1:01/01/2010 | L3.5:3 | L4.5:C3 | ..." section 2 is "L4.5:C3" and
        // mid(5) gives "C3". For "L1:RECORDS QTY: 5" mid(16) gives "5".
        const report::Recording rec = record(which, in);
        QStringList codes;
        QString count;
        for (const report::Page& page : rec.pages) {
            for (const QString& line : bodyLines(page, lastTitle(which))) {
                // The count line is told apart by its prefix, and every other body line is read as
                // a row.
                if (line.startsWith("L1:RECORDS QTY: "))
                    count = line.mid(16);
                else
                    codes << line.section(" | ", 2, 2).mid(5); // "L4.5:<code>"
            }
        }
        return {codes, count};
    }

    // Every return is replaced with n rows R01..Rn of one date, supplier 1 and a false mark, so
    // the report not returned prints all n in Cod order. The code is padded to two digits: i = 7
    // gives "R07".
    void replaceRows(int n)
    {
        QStringList values;
        for (int i = 1; i <= n; ++i)
            values << QStringLiteral("(%1, 'R%2', 'PART', 1, '2024-01-01', 0, 1, 'X')").arg(i).arg(i, 2, 10, QChar('0'));
        shopfile::exec(file, {"DELETE FROM \"Return\"",
                              "INSERT INTO \"Return\" (Cod, Cod_part, Description, Cod_Supplier, DateReturn, Returned, Qty, Reason) VALUES "
                                  + values.join(',')});
    }

    // Gives the first text op whose text matches exactly, carrying its position and font, or
    // nullopt when no op matches.
    static std::optional<report::Op> findText(const report::Page& page, const QString& text)
    {
        for (const report::Op& op : page.ops())
            if (op.kind == report::Op::Text && op.text == text)
                return op;
        return std::nullopt;
    }
};

TEST_F(ReturnReportsTest, EachReportPrintsTheRowsOfItsTestInDateThenWritingOrder)
{
    // Each case pairs a report and its inputs with the part codes expected, in print order.
    struct Case {
        const char* name;
        ReturnReport which;
        ReturnReportInputs in;
        QStringList codes;
    } cases[] = {
        // Both bounds included; rows of one date in the order they were written.
        {"period", ReturnReport::ByPeriod, period("01/01/2000", "01/01/2010"), {"C2", "C8", "C4", "C7", "C3"}},
        {"one day", ReturnReport::ByPeriod, period("15/06/2005", "15/06/2005"), {"C4", "C7"}},
        {"start after end", ReturnReport::ByPeriod, period("01/01/2010", "01/01/2000"), {}},
        {"blank date", ReturnReport::ByPeriod, period("  /  /    ", "01/01/2010"), {}},
        {"impossible date", ReturnReport::ByPeriod, period("01/01/2000", "31/02/2007"), {}},
        // The six-digit code text, exactly; a row without a date comes first.
        {"supplier 2", ReturnReport::BySupplier, supplier("000002"), {"C5", "C8", "C3", "C6"}},
        {"supplier 1", ReturnReport::BySupplier, supplier("000001", "ZETA PARTS"), {"P-PAD", "C2", "C4", "C7"}},
        {"code not six digits", ReturnReport::BySupplier, supplier("2"), {}},
        {"code and a typed key", ReturnReport::BySupplier, supplier("000002X"), {}},
        {"no supplier", ReturnReport::BySupplier, supplier("", ""), {}},
        // A literal, case-sensitive substring.
        {"BRAKE", ReturnReport::ByPartName, partName("BRAKE"), {"C2", "C4", "C3", "C6"}},
        {"empty part name", ReturnReport::ByPartName, partName(""), {}},
        {"percent", ReturnReport::ByPartName, partName("%"), {"C7"}},
        {"underscore", ReturnReport::ByPartName, partName("OFF_A"), {"C7"}},
        {"quote", ReturnReport::ByPartName, partName("A'S"), {"C7"}},
        {"like pattern", ReturnReport::ByPartName, partName("%BRAKE%"), {}},
        {"lower case", ReturnReport::ByPartName, partName("brake"), {"C5"}},
        // False marks whatever the date; rows without a mark left out.
        {"not returned", ReturnReport::NotReturned, {}, {"C5", "C2", "C6"}},
    };
    // Worked example for "period": C2 (2000-01-01), C8 (2003-03-03), C4 then C7 by Cod
    // (2005-06-15) and C3 (2010-01-01) fall within the bounds. C5 of 1999-12-31, C6 of 2010-01-02
    // and the undated P-PAD do not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [codes, count] = rowsOf(c.which, c.in);
        EXPECT_EQ(codes, c.codes);
        // The count line is printed even when nothing matches, and it then reads "0".
        EXPECT_EQ(count, QString::number(c.codes.size()));
    }
}

TEST_F(ReturnReportsTest, ColumnsAtTheirPlacesCutByCharacters)
{
    // 26 characters, 27 UTF-16 units.
    const QString name = QString::fromUtf8("\xF0\x9D\x84\x9E") + "BCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Supplier 3's name starts with a character taking two UTF-16 units, so a cut by units would
    // split it. Every field of row 9 is longer than its column.
    shopfile::exec(file, {
        "INSERT INTO Suppliers (COD_SUPPLIER, SUPPLIER_NAME) VALUES (3, '" + name + "')",
        "INSERT INTO \"Return\" (Cod, Cod_part, Description, Cod_Supplier, DateReturn, Returned, Qty, Reason) VALUES "
        "(9, 'ABCDEFGHIJKL', 'NUT ABCDEFGHIJKLMNOPQRSTUVWXYZ', 3, '2024-02-03', 0, 12345, 'REASON TOO LONG')",
    });
    // These are the expected cuts: quantity 12345 to 4 characters, the code to 10, and the
    // description to 25 ("NUT " plus A to U). The date is shown as dd/mm/yyyy.
    const QString date = "03/02/2024", qty = "1234", code = "ABCDEFGHIJ", desc = "NUT ABCDEFGHIJKLMNOPQRSTU";
    // 19 characters is the supplier's width in the layouts that also print REASON.
    const QString cut19 = QString::fromUtf8("\xF0\x9D\x84\x9E") + "BCDEFGHIJKLMNOPQRS";
    // 25 characters is the supplier's width in the layouts without REASON.
    const QString cut25 = QString::fromUtf8("\xF0\x9D\x84\x9E") + "BCDEFGHIJKLMNOPQRSTUVWXY";
    // The first four columns are the same in every layout; only the supplier, the mark and the
    // reason differ.
    const QString common = "L1:" + date + " | L3.5:" + qty + " | L4.5:" + code + " | L8:" + desc;
    struct Case {
        ReturnReport which;
        ReturnReportInputs in;
        QString titles;
        QString row;
    } cases[] = {
        {ReturnReport::ByPeriod, period("01/01/2024", "31/12/2024"),
         "L1:DATE | L3.5:QTY | L4.5:PART CODE | L8:DESCRIPTION | L12:SUPPLIER | L16:RETURNED | L18:REASON",
         common + " | L12:" + cut19 + " | L16:False | L18:REASON TOO"},
        {ReturnReport::BySupplier, supplier("000003", name),
         "L1:DATE | L3.5:QTY | L4.5:PART CODE | L8:DESCRIPTION | L12:SUPPLIER | L16:RETURNED | L18:REASON",
         common + " | L12:" + cut19 + " | L16:False | L18:REASON TOO"},
        {ReturnReport::ByPartName, partName("NUT"),
         "L1:DATE | L3.5:QTY | L4.5:PART CODE | L8:DESCRIPTION | L12:SUPPLIER | L18:RETURNED",
         common + " | L12:" + cut25 + " | L18:False"},
        {ReturnReport::NotReturned, {},
         "L1:DATE | L3.5:QTY | L4.5:PART CODE | L8:DESCRIPTION | L12:SUPPLIER | L18:RETURNED",
         common + " | L12:" + cut25 + " | L18:False"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.which));
        const QStringList lines = pageLines(record(c.which, c.in).pages.at(0));
        EXPECT_TRUE(lines.contains(c.titles)) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains(c.row)) << lines.join('\n').toStdString();
    }
    // The report by supplier cuts the mark to 5: "True" and "False" are whole.
    const QStringList lines = pageLines(record(ReturnReport::BySupplier, supplier("000002")).pages.at(0));
    // Row C3 of supplier 2 prints "True" in full. Its reason BROKEN fits the 10-character cut that
    // turned "REASON TOO LONG" into "REASON TOO".
    EXPECT_TRUE(lines.contains("L1:01/01/2010 | L3.5:3 | L4.5:C3 | L8:REAR BRAKE | L12:ACME | L16:True | L18:BROKEN"));
}

TEST_F(ReturnReportsTest, PageHeaderInBlackWithoutPhoneCaptionOrMail)
{
    const report::Recording rec = record(ReturnReport::ByPeriod, period("01/01/2000", "01/01/2010"));
    // Five rows fit on one page.
    ASSERT_EQ(rec.pages.size(), 1);
    const QStringList lines = pageLines(rec.pages[0]);
    const QStringList head{
        "R20:Page: 1",
        "C:OUR SHOP",
        "C:1 MAIN / TOWN / ST",
        "C:555-1",
        "L1:PART RETURN BY PERIOD: 01/01/2000 until 01/01/2010 | R20:Date: " + db::formatDate(QDate::currentDate()),
        "L1:DATE | L3.5:QTY | L4.5:PART CODE | L8:DESCRIPTION | L12:SUPPLIER | L16:RETURNED | L18:REASON",
    };
    // The page number comes first, then the name, address line and phone centred, then the title
    // with the run's date, then the column titles.
    EXPECT_EQ(lines.mid(0, head.size()), head);
    EXPECT_EQ(lines.last(), "L1:RECORDS QTY: 5");
    // The company has both a phone and an e-mail, yet neither a phone caption nor the mail is
    // printed.
    for (const QString& l : lines)
        EXPECT_FALSE(l.contains("Phone") || l.contains("mail")) << l.toStdString();

    // Every op must be black, and exactly two rules are drawn, each 2 wide and running from 1 cm
    // inside each edge of the paper.
    int rules = 0;
    for (const report::Op& op : rec.pages[0].ops()) {
        EXPECT_EQ(op.color, QColor(Qt::black));
        if (op.kind == report::Op::Line) {
            ++rules;
            EXPECT_EQ(op.penWidth, 2);
            EXPECT_DOUBLE_EQ(op.x, 1.0);
            EXPECT_DOUBLE_EQ(op.x2, rec.paperCm.width() - 1.0);
        }
    }
    EXPECT_EQ(rules, 2);
    // The page number in the canvas's default font; the header in Courier New 8.
    const std::optional<report::Op> page = findText(rec.pages[0], "Page: 1");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->fontName, "Arial");
    EXPECT_EQ(page->fontSize, 10);
    EXPECT_FALSE(page->bold);
    const std::optional<report::Op> name = findText(rec.pages[0], "OUR SHOP");
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->fontName, "Courier New");
    EXPECT_EQ(name->fontSize, 8);
    EXPECT_TRUE(name->bold);
    // The count line is bold, while a row's text is not.
    EXPECT_TRUE(findText(rec.pages[0], "RECORDS QTY: 5")->bold);
    EXPECT_FALSE(findText(rec.pages[0], "BRAKE PAD")->bold);
}

TEST_F(ReturnReportsTest, PageBreaksAroundAFullPage)
{
    // The body's first line on the second page, below the column titles.
    double firstBodyOffset = 0;
    // 48 must run first, because it records the body offset that 46 and 47 are compared with
    // afterwards.
    for (int n : {48, 45, 46, 47}) {
        SCOPED_TRACE(n);
        replaceRows(n);
        const report::Recording rec = record(ReturnReport::NotReturned, {});
        const QString count = QStringLiteral("L1:RECORDS QTY: %1").arg(n);
        QStringList rows;
        for (int i = 1; i <= n; ++i)
            rows << QStringLiteral("L1:01/01/2024 | L3.5:1 | L4.5:R%1 | L8:PART | L12:ZETA PARTS | L18:False").arg(i, 2, 10, QChar('0'));
        const QStringList page1 = bodyLines(rec.pages.at(0), "L18:RETURNED");
        // Forty-five rows plus the count line exactly fill one page.
        if (n == 45) {
            ASSERT_EQ(rec.pages.size(), 1);
            EXPECT_EQ(page1, rows + QStringList{count});
            continue;
        }
        ASSERT_EQ(rec.pages.size(), 2);
        const QStringList all2 = pageLines(rec.pages[1]);
        ASSERT_FALSE(all2.isEmpty());
        EXPECT_EQ(all2[0], "R20:Page: 2");
        EXPECT_TRUE(all2.contains("C:OUR SHOP"));
        const QStringList page2 = bodyLines(rec.pages[1], "L18:RETURNED");
        // The first page keeps min(n, 47) rows. For 46 and 47 the count goes alone to page 2, and
        // for 48 both R48 and the count move over.
        EXPECT_EQ(page1, rows.mid(0, std::min(n, 47)));
        EXPECT_EQ(page2, rows.mid(47) + QStringList{count});

        // Where the second page's first text stands below its column titles.
        const std::optional<report::Op> titles = findText(rec.pages[1], "RETURNED");
        // With 48 rows the second page's body begins with row R48; with 46 or 47 it begins with
        // the count line.
        const std::optional<report::Op> first = findText(rec.pages[1], n == 48 ? "R48" : QStringLiteral("RECORDS QTY: %1").arg(n));
        ASSERT_TRUE(titles && first);
        const double offset = first->y - titles->y;
        if (n == 48)
            firstBodyOffset = offset;
        else if (n == 46)
            EXPECT_NEAR(offset, firstBodyOffset, 1e-6); // the break took the place of the advance
        else
            EXPECT_GT(offset, firstBodyOffset + 0.1);   // one advance after the break
        // The second page's number in the font the body left.
        const std::optional<report::Op> page = findText(rec.pages[1], "Page: 2");
        ASSERT_TRUE(page.has_value());
        EXPECT_EQ(page->fontName, "Courier New");
        EXPECT_EQ(page->fontSize, 8);
        EXPECT_FALSE(page->bold);
    }
}

TEST_F(ReturnReportsTest, EveryRunStartsAtPageOne)
{
    replaceRows(48);
    report::Report canvas;
    shopwork::prepareReturnReport(canvas, ReturnReport::NotReturned, {});
    EXPECT_EQ(canvas.caption(), "Report Preview");
    // Two recordings of one canvas must both number from 1, so the page counter is reset at the
    // start of each run.
    for (int run = 0; run < 2; ++run) {
        const report::Recording rec = canvas.record();
        ASSERT_EQ(rec.pages.size(), 2);
        EXPECT_EQ(pageLines(rec.pages[0]).value(0), "R20:Page: 1");
        EXPECT_EQ(pageLines(rec.pages[1]).value(0), "R20:Page: 2");
    }

    // A run that stops in the middle of its body (here at its second page) leaves its counters;
    // the next run starts at page 1 all the same.
    auto newPage = canvas.onNewPage;
    // The wrapper still calls the report's own page handler, then throws once page 2 has begun,
    // leaving that run half done.
    canvas.onNewPage = [newPage](report::Report& r) {
        newPage(r);
        if (r.pageNumber() == 2)
            throw std::runtime_error("stopped");
    };
    EXPECT_THROW(canvas.record(), std::runtime_error);
    // The original handler goes back before the last run, so only counters left by the aborted run
    // could disturb it.
    canvas.onNewPage = newPage;
    const report::Recording rec = canvas.record();
    ASSERT_EQ(rec.pages.size(), 2);
    EXPECT_EQ(pageLines(rec.pages[0]).value(0), "R20:Page: 1");
    // Page 2 holds R48 at index 0 and the count at index 1, the same split as a run that was never
    // aborted.
    EXPECT_EQ(bodyLines(rec.pages[1], "L18:RETURNED").value(1), "L1:RECORDS QTY: 48");
}

TEST_F(ReturnReportsTest, ReportByPeriodReadBackFromThePdfAfterACancelledRun)
{
    // The PDF is read back through pdftotext, so without it the test is skipped rather than
    // failed.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is missing";
    const ReturnReportInputs in = period("01/01/2000", "01/01/2010");

    // Cancelled at "Output Options": nothing is written.
    ui::script()->onModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Output Options");
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(shopwork::runReturnReport(ReturnReport::ByPeriod, in));

    const QString pdf = dir.path() + "/returns.pdf";
    // Only the OutputOptions dialog is accepted, with File as destination, and any other modal is
    // rejected.
    ui::script()->onModal([](QWidget* w) {
        auto* o = qobject_cast<report::OutputOptions*>(w);
        if (!o)
            return int(QDialog::Rejected);
        o->setDestination(report::Destination::File);
        return int(QDialog::Accepted);
    });
    // This text answers the file-name request that follows the options dialog.
    ui::script()->answerText(pdf);
    ASSERT_TRUE(shopwork::runReturnReport(ReturnReport::ByPeriod, in));
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    // -layout keeps each printed line together, so whole phrases such as the title can be matched.
    // The wait allows up to two minutes.
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* expected : {"Page: 1", "OUR SHOP", "1 MAIN / TOWN / ST", "PART RETURN BY PERIOD: 01/01/2000 until 01/01/2010",
                                 "PART CODE", "BRAKE PAD", "50% OFF_A'S", "REAR BRAKE", "True", "False", "RECORDS QTY: 5"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    // Five rows give a single page, so no second page number may appear.
    EXPECT_FALSE(text.contains("Page: 2"));
    EXPECT_FALSE(text.contains("Phone"));
}

TEST_F(ReturnReportsTest, ThePendingRowOfTheWindowsDatasetIsLeftAsItIs)
{
    // The dataset is put in Edit on row 4 with an unsaved reason before any report runs.
    db::Dataset* t = module->Table38;
    ASSERT_TRUE(t->locate("Cod", 4));
    t->edit();
    t->fieldByName("Reason")->setAsString("PENDING");
    const ReturnReportInputs inputs[] = {period("01/01/2000", "01/01/2010"), supplier("000001"), partName("BRAKE"), {}};
    const ReturnReport reports[] = {ReturnReport::ByPeriod, ReturnReport::BySupplier, ReturnReport::ByPartName,
                                    ReturnReport::NotReturned};
    // Each report must leave the state, the current row and the unsaved value as they were, so
    // none of the four moves or posts this dataset.
    for (int i = 0; i < 4; ++i) {
        record(reports[i], inputs[i]);
        EXPECT_EQ(t->state(), db::DataSetState::Edit);
        EXPECT_EQ(t->fieldByName("Cod")->value().toInt(), 4);
        EXPECT_EQ(t->fieldByName("Reason")->asString(), "PENDING");
    }
    // Cancel brings back row 4's stored reason LATE, which shows PENDING was never written.
    t->cancel();
    EXPECT_EQ(t->fieldByName("Cod")->value().toInt(), 4);
    EXPECT_EQ(t->fieldByName("Reason")->asString(), "LATE");

    // An appended row that has not been saved must also keep its Insert state and its typed value
    // through a report.
    t->append();
    t->fieldByName("Cod_part")->setAsString("NEW");
    record(ReturnReport::NotReturned, {});
    EXPECT_EQ(t->state(), db::DataSetState::Insert);
    EXPECT_EQ(t->fieldByName("Cod_part")->asString(), "NEW");
    t->cancel();
}

TEST_F(ReturnReportsTest, QueriesSearchAnIndexOrReadTheDateIndexInOrder)
{
    // The period and the supplier are searched in their indexes (the supplier's own rows then
    // sorted by date); the part name and the mark are tested on one scan in date order.
    struct Case {
        ReturnReport which;
        ReturnReportInputs in;
        const char* access;
        // True when the plan builds a temporary B-tree, that is, when it sorts after its index
        // search.
        bool sorted;
    } cases[] = {
        {ReturnReport::ByPeriod, period("01/01/2000", "01/01/2010"), "SEARCH r USING INDEX Return_ByDate (DateReturn>? AND DateReturn<?)", false},
        {ReturnReport::BySupplier, supplier("000001"), "SEARCH r USING INDEX Return_BySupplier (Cod_Supplier=?)", true},
        {ReturnReport::ByPartName, partName("BRAKE"), "SCAN r USING INDEX Return_ByDate", false},
        {ReturnReport::NotReturned, {}, "SCAN r USING INDEX Return_ByDate", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.which));
        // This is the same SQL and the same binds the report runs, built here without a canvas.
        const auto q = shopwork::returnReportQuery(c.which, c.in);
        ASSERT_TRUE(q);
        // SQLite's EXPLAIN QUERY PLAN yields one row per step, with the step's detail text in
        // column 3.
        db::Statement st = reports::query(reports::ReportRun::database(), "EXPLAIN QUERY PLAN " + q->sql, q->binds);
        QString plan;
        while (st.step())
            plan += st.column(3).toString() + "\n";
        EXPECT_TRUE(plan.contains(c.access)) << plan.toStdString();
        // Only the supplier query sorts: its index yields rows by supplier, so date order needs a
        // temporary B-tree, whereas the date index already orders the others.
        EXPECT_EQ(plan.contains("TEMP B-TREE"), c.sorted) << plan.toStdString();
    }
}

} // namespace
