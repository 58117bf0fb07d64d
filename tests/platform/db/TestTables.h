#pragma once
// Small tables of our own for the dataset layer's tests.

#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TableDef.h"

namespace testtables {

using db::FieldType;

inline const db::TableDef& person()
{
    static const db::TableDef t{
        "Person",
        {{"ID", FieldType::AutoInc, 0},
         {"NAME", FieldType::String, 20},
         {"CITY", FieldType::String, 10},
         {"AGE", FieldType::Integer, 0},
         {"PAID", FieldType::Currency, 0},
         {"ACTIVE", FieldType::Boolean, 0},
         {"BORN", FieldType::Date, 0}},
        {{"idxPrimaryKey", "ID", true, false},
         {"BYNAME", "NAME", false, true},
         {"ByCity", "CITY", false, false}}};
    return t;
}

inline const db::TableDef& car()
{
    static const db::TableDef t{
        "Car",
        {{"COD", FieldType::AutoInc, 0},
         {"OWNER", FieldType::Integer, 0},
         {"VIN", FieldType::String, 10},
         {"AUTO", FieldType::Boolean, 0}},
        {{"idxPrimaryKey", "COD", true, false},
         {"BYOWNER", "OWNER", false, true},
         {"BYVIN", "VIN", false, true}}};
    return t;
}

inline const db::TableDef& job()
{
    static const db::TableDef t{
        "Job",
        {{"JOB", FieldType::Integer, 0},
         {"VIN", FieldType::String, 10},
         {"PRICE", FieldType::Currency, 0},
         {"QTY", FieldType::Currency, 0}},
        {{"BYVIN", "VIN", false, true}}};
    return t;
}

inline const db::TableDef* byName(const QString& name)
{
    for (const db::TableDef* t : {&person(), &car(), &job()})
        if (t->name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return nullptr;
}

// Makes a file holding the three tables.
inline void makeFile(const QString& file)
{
    db::SqliteConnection c;
    c.open(file, true);
    for (const db::TableDef* t : {&person(), &car(), &job()})
        for (const QString& sql : db::createTableSql(*t))
            c.exec(sql);
}

// Makes that file and points the database component at it, with a short busy time-out for
// the tests of two copies; the database is not opened.
inline void makeFileFor(db::Database& database, const QString& file, int busyMs = 200)
{
    makeFile(file);
    database.setFileName(file);
    database.setBusyTimeout(busyMs);
}

} // namespace testtables
