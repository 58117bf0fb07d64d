#pragma once
// The four part-return reports started from the Search tab of the part returns window: by
// period, by supplier, by part name, and the parts not yet returned.
//
// The window hands over the texts of its search controls; the reports read the returns through
// their own bound query and never touch the window's dataset, so a row pending on the first tab
// stays as it is and the grid keeps its row. The counters belong to the run.

#include <QString>
#include <QVariantList>
#include <optional>

namespace report {
class Report;
}

namespace shopwork {

enum class ReturnReport { ByPeriod, BySupplier, ByPartName, NotReturned };

// The texts of the Search tab's controls as they stand when "Start" is clicked.
struct ReturnReportInputs {
    QString periodFrom;   // MaskEdit1
    QString periodUntil;  // MaskEdit2
    QString supplierCode; // Edit2
    QString supplierName; // Label8
    QString partName;     // Edit1
};

// The read-only query of a report's rows, with its bound values; nullopt when no row can pass
// the report's test (a period date that does not convert, a supplier text that is not a
// six-digit code, an empty part name).
struct ReturnReportQuery {
    QString sql;
    QVariantList binds;
};
std::optional<ReturnReportQuery> returnReportQuery(ReturnReport which, const ReturnReportInputs& inputs);

// Gives the canvas the report's settings and its three handlers (new page, page header, body).
// The period's dates are checked by the caller; a date that does not convert lists no rows.
// Every run of the canvas starts at page 1 with its own counters.
void prepareReturnReport(report::Report& canvas, ReturnReport which, const ReturnReportInputs& inputs);

// Runs the report: the output options dialog, then the preview, the printer or a file.
// False when the user cancelled.
bool runReturnReport(ReturnReport which, const ReturnReportInputs& inputs);

} // namespace shopwork
