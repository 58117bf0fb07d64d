/*
 * Builds a database file holding four people and two cars, then opens a dataset over each table
 * with a data source, and sizes a window for the controls under test. SetUp writes the rows
 * through a raw connection first, and only then opens the database and the datasets over the
 * filled file. The grid fixture builds on this by adding a grid over the people and showing the
 * window. TearDown clears the ui script so its recorded requests do not carry into the next test.
 */
#pragma once
// A file with a few people and their cars, a dataset over each with a data source, and a
// window to put the controls in.

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/TestTables.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBGrid.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace peoplefixture {

class PeopleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::script()->clear();
        file = dir.file("shop.db");
        testtables::makeFile(file);
        {
            db::SqliteConnection c;
            c.open(file);
            // The IDs are given explicitly so the car owner keys below point at known names: 2 is
            // ANN and 3 is CARL.
            c.exec("INSERT INTO Person (ID, NAME, CITY) VALUES "
                   "(1, 'DORA', 'ROME'), (2, 'ANN', 'OSLO'), (3, 'CARL', 'BERN'), (4, 'BOB', 'LIMA')");
            // Car VIN-1 belongs to person 2 and VIN-2 to person 3.
            c.exec("INSERT INTO Car (COD, OWNER, VIN) VALUES (1, 2, 'VIN-1'), (2, 3, 'VIN-2')");
        }
        database.setFileName(file);
        database.open();
        for (auto [ds, def, name] : {std::tuple{&people, &testtables::person(), "people"},
                                     std::tuple{&cars, &testtables::car(), "cars"}}) {
            ds->setObjectName(name);
            ds->setDatabase(&database);
            ds->setTableDef(def);
        }
        // The index name is set before open, alongside the other settings.
        people.setIndexName("BYNAME");
        people.open();
        cars.open();
        peopleSource.setDataSet(&people);
        carsSource.setDataSet(&cars);
        window.resize(500, 400);
    }
    void TearDown() override { ui::script()->clear(); }

    QString name() const { return people.fieldByName("NAME")->asString(); }

    testsupport::TempDir dir;
    QString file;
    db::Database database;
    db::Dataset people, cars;
    db::DataSource peopleSource, carsSource;
    QWidget window;
};

// The same, with a grid over the people filling the window, shown.
class PeopleGridFixture : public PeopleFixture {
protected:
    void SetUp() override
    {
        PeopleFixture::SetUp();
        grid = new DBGrid(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        grid->setDataSource(&peopleSource);
        window.show();
    }

    DBGrid* grid = nullptr;
};

} // namespace peoplefixture
