#pragma once
// The four part-return reports started from the Search tab of the part returns window: by
// period, by supplier, by part name, and the parts not yet returned.
//
// The window hands over the texts of its search controls; the reports read the returns through
// their own bound query and never touch the window's dataset, so a row pending on the first tab
// stays as it is and the grid keeps its row. The counters belong to the run.

#include <QString>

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

// Gives the canvas the report's settings and its three handlers (new page, page header, body).
// The period's dates must have been checked by the caller.
void prepareReturnReport(report::Report& canvas, ReturnReport which, const ReturnReportInputs& inputs);

// Runs the report: the output options dialog, then the preview, the printer or a file.
// False when the user cancelled.
bool runReturnReport(ReturnReport which, const ReturnReportInputs& inputs);

} // namespace shopwork
