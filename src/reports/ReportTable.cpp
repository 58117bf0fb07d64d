#include "reports/CustomerReports.h"
#include "reports/DeletedServicesReport.h"
#include "reports/MoneyReports.h"
#include "reports/RecordListReports.h"
#include "reports/ReportRun.h"
#include "reports/SupplierReports.h"

namespace reports {

namespace {

// The reports by number; index 0 is unused. An empty entry runs nothing.
const ReportRunner kRunners[13] = {
    {},
    {customerRecordsHeader, customerRecordsBody},       // 1 CUSTOMER RECORDS
    {supplierRecordsHeader, supplierRecordsBody},       // 2 SUPPLIER RECORDS
    {partRecordsHeader, partRecordsBody},               // 3 PART RECORDS
    {customerAccountHeader, customerAccountBody},       // 4 CUSTOMERS ACCOUNT
    {moneyStatementHeader, moneyStatementBody},         // 5 MONEY STATEMENT IN MY AUTOSHOP
    {supplierAccountHeader, supplierAccountBody},       // 6 SUPPLIER ACCOUNT
    {suppliersNotPaidHeader, suppliersNotPaidBody},     // 7 HOW MUCH NOT PAID
    {vehicleHistoryHeader, vehicleHistoryBody, true},   // 8 SERVICE HISTORY BY VEHICLE
    {notReceivedHeader, notReceivedBody},               // 9 HOW MUCH NOT RECEIVED
    {companyAccountHeader, companyAccountBody},         // 10 MY COMPANY ACCOUNT
    {supplierPurchasesHeader, supplierPurchasesBody},   // 11 SUPPLIER PURCHASES
    {deletedServicesHeader, deletedServicesBody},       // 12 DELETED SERVICES REPORT
};

} // namespace

const ReportRunner& reportRunner(int number)
{
    static const ReportRunner none;
    return number >= 1 && number <= 12 ? kRunners[number] : none;
}

} // namespace reports
