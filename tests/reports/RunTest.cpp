// The run shared by every report: page budgets, page numbers, colour, the common header.

#include "ReportsFixture.h"

namespace {

using reportstest::pageLines;

class RunTest : public reportstest::ReportsFixture {
protected:
    void makeFile() override
    {
        ShopworkFixture::makeFile();
        QStringList rows;
        for (int i = 0; i < 100; ++i)
            rows << QStringLiteral("INSERT INTO Cust (CUST_NAME) VALUES ('N%1')").arg(i, 3, 10, QLatin1Char('0'));
        shopfile::exec(file, rows);
        shopfile::exec(file, {"UPDATE My_Company SET COMPANY_ADDRESS = 'MAIN ST', COMPANY_CITY = 'TOWN', "
                              "COMPANY_STATE = 'ST', COMPANY_PHONE = '555', COMPANY_EMAIL = 'a@b'"});
    }
    static int customerRows(const report::Page& page)
    {
        int n = 0;
        for (const QString& l : pageLines(page))
            if ((l.startsWith("L1:N0") ) || l.startsWith("L1:ADAMS") || l.startsWith("L1:BAKER") || l.startsWith("L1:carter"))
                ++n;
        return n;
    }
};

TEST_F(RunTest, PageBudgetsFirstPageThenFortySixAndNoAdvanceAtABreak)
{
    // 103 customers. The header takes 9 advances of the first page's budget; after a break the
    // page gets the header and then a whole budget of 46.
    struct Case {
        int firstPage;
        int rowsOnPage1, rowsOnPage2;
    } cases[] = {{46, 38, 47}, {50, 42, 47}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstPage);
        auto r = request(1);
        r.firstPageLines = c.firstPage;
        const report::Recording rec = reports::recordReport(r);
        ASSERT_GE(rec.pages.size(), 3);
        EXPECT_EQ(customerRows(rec.pages[0]), c.rowsOnPage1);
        EXPECT_EQ(customerRows(rec.pages[1]), c.rowsOnPage2);
        // The break takes the place of the advance: the first row of page 2 stands on the line
        // right after the header, where the first row of page 1 stood.
        const QStringList p1 = pageLines(rec.pages[0]), p2 = pageLines(rec.pages[1]);
        EXPECT_EQ(p1.indexOf(QRegularExpression("^L1:ADAMS.*")), p2.indexOf(QRegularExpression("^L1:N0.*")));
        EXPECT_TRUE(p2[0].contains("R20:Page: 2")) << p2[0].toStdString();
    }
}

TEST_F(RunTest, EveryRunStartsAtPageOneAndDrawsInTheReportColour)
{
    for (int run = 0; run < 2; ++run) {
        const report::Recording rec = reports::recordReport(request(2));
        ASSERT_EQ(rec.pages.size(), 1);
        EXPECT_TRUE(pageLines(rec.pages[0])[0].contains("R20:Page: 1"));
        for (const report::Op& op : rec.pages[0].ops()) {
            EXPECT_EQ(op.color, QColor(0, 0, 255)) << op.text.toStdString();
            if (op.kind == report::Op::Text) {
                EXPECT_EQ(op.fontName, "Courier New");
                EXPECT_EQ(op.fontSize, 8);
            }
            if (op.kind == report::Op::Line)
                EXPECT_EQ(op.penWidth, 2);
        }
    }
}

TEST_F(RunTest, CommonHeaderCompanyLinesTitleAndDate)
{
    const QStringList lines = pageLines(reports::recordReport(request(2)).pages[0]);
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], "R20:Page: 1");
    EXPECT_EQ(lines[1], "C:OUR SHOP");
    EXPECT_EQ(lines[2], "C:MAIN ST / TOWN / ST");
    EXPECT_EQ(lines[3], "C:Phone: 555     /     email: a@b");
    EXPECT_EQ(lines[4], "L1:SUPPLIER RECORDS | R20:Date: " + db::formatDate(QDate::currentDate()));
    EXPECT_EQ(lines[5], "L1:Name | L7:Phone");
}

TEST_F(RunTest, StoredTextsPrintLiterally)
{
    addRows({"INSERT INTO Suppliers (SUPPLIER_NAME, SUPPLIER_PHONE) VALUES ('<b>%p \"Q\"</b>', 'x&amp;y')"});
    const QStringList lines = pageLines(reports::recordReport(request(2)).pages[0]);
    EXPECT_TRUE(lines.contains("L1:<b>%p \"Q\"</b> | L7:x&amp;y")) << lines.join("\n").toStdString();
}

} // namespace
