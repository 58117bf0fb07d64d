#pragma once
// The data module: the database connection, one dataset component for every view of a
// table that the program needs, and the data sources that windows bind their grids and
// data-aware controls to. The components are declared as data in DataModule1.cpp (table,
// order, filter, master link, data source, field components) and built by one loop.

#include "data/ServiceTotals.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TDataModule1 : public QObject {
    Q_OBJECT
public:
    // Builds every component, closed. Nothing is read until DataModuleCreate.
    explicit TDataModule1(QObject* owner = nullptr);
    ~TDataModule1() override;

    // The creation handler: opens the database file of the program folder, then every
    // dataset in the fixed order. A file that another copy holds is waited for, up to
    // startWaitMs. On failure it has told the user (a missing file: "DataBase not Found,
    // Reinstall the program."; a file that cannot be read or written, a read-only folder, a
    // record lock file that cannot be written, a file that is not a database or one still
    // busy after the wait: a message naming the cause; a table or field the file lacks: the
    // engine's error naming it), has closed the database, and returns false: the program
    // then ends.
    bool DataModuleCreate();
    // The longest wait for a busy file while the data module is created, in milliseconds.
    int startWaitMs = 60000;
    // Called about every tenth of a second while the creation waits for the file, with the
    // milliseconds waited and startWaitMs (the start-up moves the splash's progress).
    std::function<void(int elapsedMs, int limitMs)> onStartWait;

    // Opens the datasets in the start-up order; a table or field the file lacks throws
    // db::DbError naming it.
    void openTables();
    // The component names in the start-up order of openTables.
    static QStringList openingOrder();

    // Components by name ("Table25", "CustByName"); nullptr when there is none.
    db::Dataset* dataSet(const QString& component) const;
    db::DataSource* dataSource(const QString& name) const;
    // Every dataset component, Table1 to Table49.
    const std::vector<db::Dataset*>& dataSets() const { return m_dataSets; }

    // ---- the database ----
    db::Database* ABSDatabase = nullptr;

    // ---- datasets ----
    db::Dataset* Table1 = nullptr;   // Account_Cust, invoices
    db::Dataset* Table2 = nullptr;   // Suppliers by name (lookup source)
    db::Dataset* Table4 = nullptr;   // Parts by name
    db::Dataset* Table5 = nullptr;   // Vehicles
    db::Dataset* Table6 = nullptr;   // Vehicles of the current customer
    db::Dataset* Table7 = nullptr;   // Services started (status NEW)
    db::Dataset* Table8 = nullptr;   // My_Company
    db::Dataset* Table9 = nullptr;   // Account_My_Company, money out
    db::Dataset* Table10 = nullptr;  // DeletedServices
    db::Dataset* Table11 = nullptr;  // Account_Cust, payments
    db::Dataset* Table12 = nullptr;  // To_Do_List
    db::Dataset* Table13 = nullptr;  // Account_Supp by date
    db::Dataset* Table14 = nullptr;  // Parts
    db::Dataset* Table15 = nullptr;  // Services of the current vehicle
    db::Dataset* Table16 = nullptr;  // Service_Group of the current order
    db::Dataset* Table17 = nullptr;  // Last_Service
    db::Dataset* Table18 = nullptr;  // Labor_By_Group of the current group
    db::Dataset* Table19 = nullptr;  // Parts_By_Group of the current group
    db::Dataset* Table20 = nullptr;  // Group by name
    db::Dataset* Table21 = nullptr;  // Suppliers by name
    db::Dataset* Table22 = nullptr;  // Backup
    db::Dataset* Table25 = nullptr;  // Cust by name
    db::Dataset* Table26 = nullptr;  // Account_Cust by date
    db::Dataset* Table27 = nullptr;  // Parts_By_Group, service-order totals
    db::Dataset* Table28 = nullptr;  // Labor_By_Group, service-order totals
    db::Dataset* Table29 = nullptr;  // Service_Group by group
    db::Dataset* Table31 = nullptr;  // Account_Supp, payments
    db::Dataset* Table32 = nullptr;  // Cust by code
    db::Dataset* Table33 = nullptr;  // Suppliers by name, report loops
    db::Dataset* Table34 = nullptr;  // Account_Supp, purchases
    db::Dataset* Table36 = nullptr;  // Account_My_Company, money in
    db::Dataset* Table37 = nullptr;  // Employee
    db::Dataset* Table38 = nullptr;  // Return
    db::Dataset* Table39 = nullptr;  // Employee by name
    db::Dataset* Table40 = nullptr;  // GroupAutoFill
    db::Dataset* Table41 = nullptr;  // GroupAutoFill part lines of the current group
    db::Dataset* Table42 = nullptr;  // GroupAutoFill labor lines of the current group
    db::Dataset* Table43 = nullptr;  // Cust by name, customer records report
    db::Dataset* Table44 = nullptr;  // Account_Cust by order
    db::Dataset* Table45 = nullptr;  // Cust by code, customer report
    db::Dataset* Table46 = nullptr;  // Service_Group
    db::Dataset* Table47 = nullptr;  // Labor_By_Group by group
    db::Dataset* Table48 = nullptr;  // Parts_By_Group by group
    db::Dataset* Table49 = nullptr;  // Vehicles by VIN

    // ---- data sources ----
    db::DataSource* AccountCust2 = nullptr;
    db::DataSource* Suppliers = nullptr;
    db::DataSource* PartsByNam = nullptr;
    db::DataSource* VehiclesByCust = nullptr;
    db::DataSource* StartedServices = nullptr;
    db::DataSource* MyCompany = nullptr;
    db::DataSource* AccountMyCompany2 = nullptr;
    db::DataSource* DeletedServices = nullptr;
    db::DataSource* AccountCust1 = nullptr;
    db::DataSource* ToDoList = nullptr;
    db::DataSource* Parts = nullptr;
    db::DataSource* Services = nullptr;
    db::DataSource* GroupByService = nullptr;
    db::DataSource* LastService = nullptr;
    db::DataSource* LaborByGroup = nullptr;
    db::DataSource* PartsByGroup = nullptr;
    db::DataSource* GroupByName = nullptr;
    db::DataSource* SupplierByName = nullptr;
    db::DataSource* Backup = nullptr;
    db::DataSource* CustByName = nullptr;
    db::DataSource* AccountSupplier1 = nullptr;
    db::DataSource* Cust = nullptr;
    db::DataSource* AccountSupplier2 = nullptr;
    db::DataSource* AccountMyCompany1 = nullptr;
    db::DataSource* Employee = nullptr;
    db::DataSource* Returns = nullptr;
    db::DataSource* EmployeeByName = nullptr;
    db::DataSource* GroupAutFill = nullptr;
    db::DataSource* GroupAutFillPart = nullptr;
    db::DataSource* GroupAutFillLab = nullptr;
    db::DataSource* CustbyNames = nullptr;

    // ---- the shared database error handlers, bound to every dataset (DataModuleEvents.cpp) ----
    // Each turns the engine's error for another user's lock, change or delete into a question
    // or notice and answers abort or retry, never fail.
    void Table1DeleteError(db::Dataset& dataSet, const db::DbError& error, db::DataAction& action);
    void Table1PostError(db::Dataset& dataSet, const db::DbError& error, db::DataAction& action);
    void Table1EditError(db::Dataset& dataSet, const db::DbError& error, db::DataAction& action);

private:
    void buildComponents();
    // The table events (calculated fields, navigator pairs, archive of deleted orders, ...)
    // and the shared database error handlers are bound to the datasets here
    // (DataModuleEvents.cpp).
    void bindTableEvents();

    // The archive of a deleted service order: the register's "DELETED", the archive row and
    // the delete of the order are one transaction, begun before the delete and ended after it.
    void archiveDeletedService(db::Dataset& services);
    void endArchive(bool commit);
    bool m_archiving = false;

    std::vector<db::Dataset*> m_dataSets;
    std::vector<db::DataSource*> m_dataSources;
    QHash<QString, db::Dataset*> m_dataSetByName;
    QHash<QString, db::DataSource*> m_dataSourceByName;
};

// The program's one data module (created at start-up).
extern TDataModule1* DataModule1;
