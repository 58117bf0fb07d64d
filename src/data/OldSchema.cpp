/*
 * Builds the previous version's table list once from this version's definitions: each table named
 * in kOrder is taken from schema::table, trimmed or narrowed where it differed, and cached;
 * findOldTable searches that cache and makeOldDatabaseFile passes it to makeDatabaseFile.
 */
#include "data/OldSchema.h"

#include "data/Schema.h"

namespace schema {

namespace {

std::vector<db::TableDef> buildOldTables()
{
    // The order here is the order oldTables returns.
    static const char* const kOrder[] = {
        "Cust",          "Suppliers",   "Parts",          "Vehicles",       "Services", "My_Company",
        "Account_Supp",  "Account_Cust", "To_Do_List",    "Group",          "Service_Group",
        "Last_Service",  "Labor_By_Group", "Parts_By_Group", "Backup",      "Account_My_Company",
        "Return",
    };
    std::vector<db::TableDef> out;
    for (const char* name : kOrder) {
        db::TableDef t = table(QString::fromLatin1(name));
        auto drop = [&t](const char* field) {
            // Removes every field of that name, matched without regard to case; a name not present
            // leaves the table unchanged.
            std::erase_if(t.fields, [field](const db::FieldDef& f) {
                return f.name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0;
            });
        };
        // Sets the size of each matching field; an absent name changes nothing.
        auto width = [&t](const char* field, int size) {
            for (db::FieldDef& f : t.fields)
                if (f.name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                    f.size = size;
        };
        if (t.name == QLatin1String("Services")) {
            drop("INVOICE_TITLE");
            // Index names are global to a file: the previous version's file is its own file.
        } else if (t.name == QLatin1String("My_Company")) {
            drop("COMPANY_ZIP_CODE");
            drop("COMPANY_COUNTRY");
            width("COMPANY_ADDRESS", 30);
            width("COMPANY_PHONE", 20);
        }
        out.push_back(std::move(t));
    }
    return out;
}

} // namespace

const std::vector<db::TableDef>& oldTables()
{
    // Built on the first call only; later calls return the same vector, so findOldTable's pointers
    // stay valid.
    static const std::vector<db::TableDef> all = buildOldTables();
    return all;
}

const db::TableDef* findOldTable(const QString& name)
{
    for (const auto& t : oldTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString makeOldDatabaseFile(const QString& fileName, bool overwrite)
{
    return makeDatabaseFile(fileName, overwrite, oldTables());
}

} // namespace schema
