/*
 * Holds one process-wide executor and hands each report request to it; with none set, nothing
 * starts.
 */
#include "reports/ReportRequest.h"

namespace reports {

namespace {
ReportExecutor& executor()
{
    static ReportExecutor e;
    return e;
}
} // namespace

void setReportExecutor(ReportExecutor e) { executor() = std::move(e); }

void executeReport(const ReportRequest& request)
{
    if (executor())
        executor()(request);
}

} // namespace reports
