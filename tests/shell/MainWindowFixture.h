#pragma once
// A program folder of its own with a shop database, the main window and the data module made
// as the start-up makes them, and stand-ins for the windows of other units that the main
// window opens (each a plain window with the controls the main window touches).

#include "data/DataModule1.h"
#include "data/Schema.h"
#include "data/WindowRegistry.h"
#include "platform/db/Format.h"
#include "platform/db/Sqlite.h"
#include "platform/os/Display.h"
#include "platform/os/Paths.h"
#include "platform/os/Program.h"
#include "platform/os/Shortcuts.h"
#include "platform/ui/Dialogs.h"
#include "data/OtherWindows.h"
#include "shell/Startup.h"
#include "shell/UnitMain.h"
#include "support/TempDir.h"

#include <QDate>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace shelltest {

// The windows of other units, by their global names, and the controls of theirs that the
// main window and the bars set.
inline const std::map<QString, QStringList>& standInWindows()
{
    static const std::map<QString, QStringList> w = {
        {"FormMyCompany", {}},
        {"FormBackup32", {"Label4", "Panel2"}},
        {"FormCust", {}},
        {"FormSupplier", {}},
        {"FormParts", {}},
        {"FormVehicles", {}},
        {"FormServices", {"Label12"}},
        {"FormServicesWideScreen", {"Label12"}},
        {"FormImportData", {}},
    };
    return w;
}

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFolder = os::programFolder();
        savedDateFormat = db::shortDateFormat();
        folder = dir.path() + "/";
        database = folder + "Kestrovane43.abs";
        ASSERT_TRUE(schema::makeDatabaseFile(database, false).isEmpty());
        // The program file of this run: not under the installed name, so no shortcuts.
        os::setProgramFileOverride(folder + "test-program");
        os::setWindowsFolder(dir.file("windows"));
        QDir().mkpath(dir.file("Desktop"));
        QDir().mkpath(dir.file("applications"));
        os::setShellFolders(dir.file("Desktop"), dir.file("applications"));
        os::setScreenWidthOverride(1280);
        os::setDisplayChanger([this](int w, int h) {
            displayCalls.push_back({w, h});
            return int(os::DisplayChangeFailed);
        });
        ui::script()->clear();
        shell::resetTermination();

        for (const auto& [name, controls] : standInWindows()) {
            auto w = std::make_unique<QWidget>();
            w->setObjectName(name);
            for (const QString& c : controls) {
                auto* label = new QLabel(w.get());
                label->setObjectName(c);
                if (c == "Label4")
                    label->hide();
                if (c == "Label12") {
                    label->setText("SERVICES");
                    // The order windows take their mode from the opener.
                    RegisterReceiver(name, [label](const QVariant& v) { label->setText(v.toString()); });
                }
            }
            RegisterWindow(name, w.get());
            standIns[name] = std::move(w);
        }
    }

    void TearDown() override
    {
        delete FormMain;
        delete DataModule1;
        for (const auto& [name, controls] : standInWindows()) {
            UnregisterWindow(name);
            RegisterReceiver(name, nullptr);
        }
        standIns.clear();
        shell::resetTermination();
        os::setProgramFileOverride({});
        os::setProgramFolder(savedFolder);
        os::setWindowsFolder({});
        os::setShellFolders({}, {});
        os::setScreenWidthOverride(0);
        os::setDisplayChanger(nullptr);
        db::setShortDateFormat(savedDateFormat);
        ui::script()->clear();
    }

    // ---- the shop's data, written before the program opens the file ----
    db::SqliteConnection& conn()
    {
        if (!m_conn.isOpen())
            m_conn.open(database);
        return m_conn;
    }
    void sql(const QString& statement, const QVariantList& binds = {}) { conn().exec(statement, binds); }
    qint64 addCustomer(const QString& name)
    {
        sql("INSERT INTO Cust (CUST_NAME, CUST_CITY) VALUES (?, 'TOWN')", {name});
        return conn().lastInsertRowId();
    }
    void addCompany(const QString& name) { sql("INSERT INTO My_Company (COD_COMPANY, COMPANY_NAME) VALUES (1, ?)", {name}); }
    void addVehicle(qint64 customer, const QString& vin, const QString& plate)
    {
        sql("INSERT INTO Vehicles (VEHICLE_VIN, VEHICLE_PLATE, VEHICLE_MODEL, COD_CUST) VALUES (?, ?, 'MODEL', ?)",
            {vin, plate, customer});
    }
    void addService(int number, qint64 customer, const QString& customerName, const QString& vin, const QString& plate,
                    const QString& status)
    {
        sql("INSERT INTO Services (COD_SERVICE, COD_CUST, CUST_NAME, VEHICLE_VIN, VEHICLE_PLATE, STATUS_BILL, "
            "SERVICE_DATE) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {number, customer, customerName, vin, plate, status, QDate(2024, 3, 1).toString(Qt::ISODate)});
    }
    void addSupplier(const QString& name) { sql("INSERT INTO Suppliers (SUPPLIER_NAME) VALUES (?)", {name}); }
    void addPart(const QString& code, const QString& description)
    {
        sql("INSERT INTO Parts (COD_PART, DESCRIPTION_PART, COST_PRICE, SELL_PRICE) VALUES (?, ?, 1, 2)",
            {code, description});
    }
    void addBackupRow(const QDate& date, const QString& status)
    {
        sql("INSERT INTO Backup (DATE_TRANSACTION, STATUS_BACKUP) VALUES (?, ?)", {date.toString(Qt::ISODate), status});
    }
    qint64 count(const QString& table) { return conn().scalar("SELECT COUNT(*) FROM " + table).toLongLong(); }

    // ---- the start-up, as far as these windows go ----
    // Creates the main window and the data module (in that order); the first show follows
    // with show().
    void create()
    {
        FormMain = new TFormMain;
        DataModule1 = new TDataModule1;
        ASSERT_TRUE(DataModule1->DataModuleCreate());
        ASSERT_EQ(ui::script()->requests().size(), 0);
    }
    void start()
    {
        create();
        FormMain->show();
    }
    // Ends this run as the program's end would, so that another start can follow.
    void endRun()
    {
        delete FormMain;
        delete DataModule1;
        shell::resetTermination();
    }

    // The names of the windows shown modally, in order.
    QStringList modalWindows() const
    {
        QStringList out;
        for (const ui::Request& r : ui::script()->requests())
            if (r.kind == ui::Kind::Modal)
                out << r.windowName;
        return out;
    }
    QWidget* standIn(const QString& name) { return standIns.at(name).get(); }
    QLabel* standInLabel(const QString& window, const QString& control)
    {
        return standIn(window)->findChild<QLabel*>(control);
    }

    testsupport::TempDir dir;
    QString folder, database;
    std::vector<std::pair<int, int>> displayCalls;
    std::map<QString, std::unique_ptr<QWidget>> standIns;

private:
    QString savedFolder, savedDateFormat;
    db::SqliteConnection m_conn;
};

} // namespace shelltest
