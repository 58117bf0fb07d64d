#pragma once
// The previous version's database file, declared once as data: the tables that the import
// brings over, with the fields that file holds. It is derived from this version's tables,
// with the differences the previous version had: Services without INVOICE_TITLE, My_Company
// without COMPANY_ZIP_CODE and COMPANY_COUNTRY, its address 30 characters and its phone 20.

#include "platform/db/TableDef.h"

#include <QString>
#include <vector>

namespace schema {

// The previous version's tables, in the order in which the import copies them (Return last:
// it is part of the file but is never copied).
const std::vector<db::TableDef>& oldTables();

// The previous version's table of that name (matched without regard to case), or nullptr.
const db::TableDef* findOldTable(const QString& name);

// Makes a new, empty file of the previous version's schema; as makeDatabaseFile.
QString makeOldDatabaseFile(const QString& fileName, bool overwrite);

} // namespace schema
