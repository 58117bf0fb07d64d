#include "shopwork/ReturnReports.h"

#include "platform/report/Report.h"

namespace shopwork {

void prepareReturnReport(report::Report&, ReturnReport, const ReturnReportInputs&) {}

bool runReturnReport(ReturnReport, const ReturnReportInputs&) { return false; }

} // namespace shopwork
