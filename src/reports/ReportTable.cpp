#include "reports/ReportRun.h"

namespace reports {

namespace {

// The reports by number; index 0 is unused. An empty entry runs nothing.
const ReportRunner kRunners[13] = {
    {},
    {}, // 1 CUSTOMER RECORDS
    {}, // 2 SUPPLIER RECORDS
    {}, // 3 PART RECORDS
    {}, // 4 CUSTOMERS ACCOUNT
    {}, // 5 MONEY STATEMENT IN MY AUTOSHOP
    {}, // 6 SUPPLIER ACCOUNT
    {}, // 7 HOW MUCH NOT PAID - ALL SUPPLIERS SEARCH
    {}, // 8 SERVICE HISTORY BY VEHICLE
    {}, // 9 HOW MUCH NOT RECEIVED - ALL CUSTOMERS SEARCH
    {}, // 10 MY COMPANY ACCOUNT
    {}, // 11 SUPPLIER PURCHASES
    {}, // 12 DELETED SERVICES REPORT
};

} // namespace

const ReportRunner& reportRunner(int number)
{
    static const ReportRunner none;
    return number >= 1 && number <= 12 ? kRunners[number] : none;
}

} // namespace reports
