#include "shopwork/ReturnReports.h"

#include "platform/db/Format.h"
#include "platform/db/TextWidth.h"
#include "platform/report/Report.h"
#include "platform/widgets/DataLink.h"
#include "reports/ReportQuery.h"
#include "reports/ReportRun.h"

#include <memory>
#include <optional>
#include <vector>

namespace shopwork {

namespace {

// Line advances of a body page before the next one becomes a page break; the page break takes
// the place of the 47th.
constexpr int kReturnLinesPerPage = 46;

// The columns of the row query, in its order.
enum Col { ColDate, ColQty, ColPart, ColDescription, ColSupplier, ColReturned, ColReason };

struct Column {
    const char* title;
    Col field;
    double x;   // cm
    int maxChars;
};

// The rows of one report: the returns with their supplier's name, in date order, then in the
// order they were written. The test of each report is a bound condition.
QString rowsSql(const char* test)
{
    return QStringLiteral("SELECT r.DateReturn, r.Qty, r.Cod_part, r.Description, s.SUPPLIER_NAME, r.Returned, r.Reason"
                          " FROM \"Return\" r LEFT JOIN Suppliers s ON s.COD_SUPPLIER = r.Cod_Supplier"
                          " WHERE %1 ORDER BY r.DateReturn, r.Cod")
        .arg(QLatin1String(test));
}

std::vector<Column> columnsOf(ReturnReport which)
{
    switch (which) {
    case ReturnReport::ByPeriod:
    case ReturnReport::BySupplier:
        return {{"DATE", ColDate, 1, 10},
                {"QTY", ColQty, 3.5, 4},
                {"PART CODE", ColPart, 4.5, 10},
                {"DESCRIPTION", ColDescription, 8, 25},
                {"SUPPLIER", ColSupplier, 12, 19},
                {"RETURNED", ColReturned, 16, which == ReturnReport::ByPeriod ? 10 : 5},
                {"REASON", ColReason, 18, 10}};
    case ReturnReport::ByPartName:
    case ReturnReport::NotReturned:
        break;
    }
    return {{"DATE", ColDate, 1, 10},
            {"QTY", ColQty, 3.5, 4},
            {"PART CODE", ColPart, 4.5, 10},
            {"DESCRIPTION", ColDescription, 8, 25},
            {"SUPPLIER", ColSupplier, 12, 25},
            {"RETURNED", ColReturned, 18, 10}};
}

QString titleOf(ReturnReport which, const ReturnReportInputs& in)
{
    switch (which) {
    case ReturnReport::ByPeriod:
        return QStringLiteral("PART RETURN BY PERIOD: ") + in.periodFrom + QStringLiteral(" until ") + in.periodUntil;
    case ReturnReport::BySupplier: return QStringLiteral("PART RETURN BY SUPPLIER - ") + in.supplierName;
    case ReturnReport::ByPartName: return QStringLiteral("PART RETURN BY PART NAME");
    case ReturnReport::NotReturned: return QStringLiteral("PART NOT RETURNED");
    }
    return QString();
}

// The supplier code a six-digit code text stands for: the code whose text, as the code field
// shows it, is exactly this text.
std::optional<qint64> supplierCodeOf(const QString& text)
{
    const std::optional<qint64> code = db::parseInteger(text);
    if (!code || db::formatFloat(double(*code), QStringLiteral("000000")) != text)
        return std::nullopt;
    return code;
}

// The value a printed column shows, cut to its width in characters.
QString cell(const db::Statement& st, const Column& c)
{
    QString text;
    switch (c.field) {
    case ColDate: text = reports::dateText(st.column(ColDate)); break;
    case ColReturned:
        if (!st.columnIsNull(ColReturned))
            text = st.columnInt64(ColReturned) != 0 ? QStringLiteral("True") : QStringLiteral("False");
        break;
    default: text = reports::text(st, c.field); break;
    }
    return db::leftChars(text, c.maxChars);
}

// One run of a report: its inputs and its counters. The counters are set when the run starts
// (the first page's new-page handler and the start of the body), so every run starts at page 1
// whatever an earlier run, finished or not, left behind.
struct ReturnRun {
    ReturnReport which;
    ReturnReportInputs inputs;
    int ReturnLinesLeft = kReturnLinesPerPage;
    int ReturnPageNumber = 0;
    int ReturnRecordCount = 0;
};

// The line advance of the bodies: a page break once the page's advances are spent.
void ReturnReportNextLine(ReturnRun& run, report::Report& canvas)
{
    if (run.ReturnLinesLeft != 0) {
        --run.ReturnLinesLeft;
        canvas.newLine();
    } else {
        canvas.newPage(); // runs the new-page and header handlers before it returns
        run.ReturnLinesLeft = kReturnLinesPerPage;
    }
}

// The page number, in the font in effect: the canvas's default on the first page, the body's
// font on the following ones.
void newPageHandler(ReturnRun& run, report::Report& canvas)
{
    if (canvas.pageNumber() == 1) {
        run.ReturnPageNumber = 0;
        run.ReturnLinesLeft = kReturnLinesPerPage;
        run.ReturnRecordCount = 0;
    }
    ++run.ReturnPageNumber;
    canvas.printRight(20, QStringLiteral("Page: %1").arg(run.ReturnPageNumber));
}

// The page header; its line advances are plain ones and do not count against the page.
void printHeaderHandler(const ReturnRun& run, report::Report& canvas)
{
    canvas.setFontColor(Qt::black);
    reports::printCompanyLines(canvas, [&canvas] { canvas.newLine(); }, reports::PhoneLine::NumberOnly);
    canvas.newLine();
    canvas.newLine();
    canvas.setBold(true);
    canvas.printLeft(1, titleOf(run.which, run.inputs));
    canvas.printRight(20, QStringLiteral("Date: ") + db::formatDate(QDate::currentDate()));
    reports::printRule(canvas, 0.3, Qt::black);
    canvas.newLine();
    canvas.newLine();
    for (const Column& c : columnsOf(run.which))
        canvas.printLeft(c.x, QString::fromLatin1(c.title));
    reports::printRule(canvas, 0.2, Qt::black);
    canvas.newLine();
    canvas.newLine();
    canvas.setBold(false);
}

void printHandler(ReturnRun& run, report::Report& canvas)
{
    run.ReturnRecordCount = 0;
    run.ReturnLinesLeft = kReturnLinesPerPage;
    if (const auto q = returnReportQuery(run.which, run.inputs)) {
        db::Statement st = reports::query(reports::ReportRun::database(), q->sql, q->binds);
        const std::vector<Column> columns = columnsOf(run.which);
        while (st.step()) {
            for (const Column& c : columns)
                canvas.printLeft(c.x, cell(st, c));
            ReturnReportNextLine(run, canvas);
            ++run.ReturnRecordCount;
        }
    }
    ReturnReportNextLine(run, canvas);
    canvas.setBold(true);
    canvas.printLeft(1, QStringLiteral("RECORDS QTY: %1").arg(run.ReturnRecordCount));
    run.ReturnPageNumber = 0;
}

} // namespace

std::optional<ReturnReportQuery> returnReportQuery(ReturnReport which, const ReturnReportInputs& inputs)
{
    switch (which) {
    case ReturnReport::ByPeriod: {
        const std::optional<QDate> from = db::parseDate(inputs.periodFrom);
        const std::optional<QDate> until = db::parseDate(inputs.periodUntil);
        if (!from || !until)
            return std::nullopt;
        return ReturnReportQuery{rowsSql("r.DateReturn BETWEEN ?1 AND ?2"),
                                 {from->toString(Qt::ISODate), until->toString(Qt::ISODate)}};
    }
    case ReturnReport::BySupplier: {
        const std::optional<qint64> code = supplierCodeOf(inputs.supplierCode);
        if (!code)
            return std::nullopt;
        return ReturnReportQuery{rowsSql("r.Cod_Supplier = ?1"), {*code}};
    }
    case ReturnReport::ByPartName:
        if (inputs.partName.isEmpty())
            return std::nullopt;
        return ReturnReportQuery{rowsSql("instr(r.Description, ?1) > 0"), {inputs.partName}};
    case ReturnReport::NotReturned: return ReturnReportQuery{rowsSql("r.Returned = 0"), {}};
    }
    return std::nullopt;
}

void prepareReturnReport(report::Report& canvas, ReturnReport which, const ReturnReportInputs& inputs)
{
    auto run = std::make_shared<ReturnRun>(ReturnRun{which, inputs});
    canvas.setCaption(QStringLiteral("Report Preview"));
    canvas.setCopies(1);
    canvas.onNewPage = [run](report::Report& c) { newPageHandler(*run, c); };
    canvas.onPrintHeader = [run](report::Report& c) { printHeaderHandler(*run, c); };
    canvas.onPrint = [run](report::Report& c) { printHandler(*run, c); };
}

bool runReturnReport(ReturnReport which, const ReturnReportInputs& inputs)
{
    try {
        report::Report canvas;
        prepareReturnReport(canvas, which, inputs);
        return canvas.execute();
    } catch (const std::exception& e) {
        widgets::showError(e);
        return false;
    }
}

} // namespace shopwork
