#pragma once
// The data module on a small shop file, with stand-ins for the windows that its table events
// switch: plain widgets registered under the windows' global names, holding controls with the
// object names those windows give them.

#include "data/DataModule1.h"
#include "data/ShopFile.h"
#include "data/WindowRegistry.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "support/TempDir.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace shopmodule {

class ShopModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::script()->clear();
        os::setProgramFolder(dir.path());
        os::setScreenWidthOverride(1280);
        file = os::programFolder() + "Kestrovane43.abs";
        shopfile::makeSmallShop(file);
        shopfile::exec(file, {
            // the register: 10 to 13 saved
            "INSERT INTO Last_Service (LAST_SERVICE, STATUS) VALUES (10, 'POST'), (11, 'NEW'), (12, 'POST'), (13, 'POST')",
        });
        module = std::make_unique<TDataModule1>();
        DataModule1 = module.get();
        module->ABSDatabase->setBusyTimeout(200);
        ASSERT_TRUE(module->DataModuleCreate());
    }

    void TearDown() override
    {
        windows.clear();
        SetOrderWindowOnScreen({});
        DataModule1 = nullptr;
        module.reset();
        os::setScreenWidthOverride(0);
        ui::script()->clear();
    }

    // A stand-in window registered under a global name.
    QWidget* window(const QString& name)
    {
        windows.push_back(std::make_unique<QWidget>());
        QWidget* w = windows.back().get();
        w->setObjectName(name);
        RegisterWindow(name, w);
        return w;
    }
    template <class T>
    T* add(QWidget* parent, const QString& name)
    {
        auto* c = new T(parent);
        c->setObjectName(name);
        return c;
    }
    // A service-order window on screen: number, percentages and discount edits, the five
    // panels.
    QWidget* orderWindow(const QString& name, const QString& number, const QString& taxParts = {},
                         const QString& taxLabor = {}, const QString& discount = {})
    {
        QWidget* w = window(name);
        add<QLineEdit>(w, "EditSERVICE_NUMBER")->setText(number);
        add<QLineEdit>(w, "EditPerTaxParts")->setText(taxParts);
        add<QLineEdit>(w, "EditPerTaxLabor")->setText(taxLabor);
        add<QLineEdit>(w, "EditDISCOUNT")->setText(discount);
        for (int i = 1; i <= 5; ++i)
            add<QLabel>(w, QString("Panel%1").arg(i))->setText("0.00");
        SetOrderWindowOnScreen(name);
        return w;
    }
    static QStringList panels(QWidget* w)
    {
        QStringList out;
        for (int i = 1; i <= 5; ++i)
            out << w->findChild<QLabel*>(QString("Panel%1").arg(i))->text();
        return out;
    }
    // The values of a field over every row of a dataset.
    static QStringList column(db::Dataset* ds, const QString& field)
    {
        QStringList out;
        for (ds->first(); !ds->eof(); ds->next())
            out << ds->fieldByName(field)->asString();
        return out;
    }
    // One value of a table of the file, read straight from it.
    QString fileValue(const QString& sql)
    {
        db::SqliteConnection c;
        c.open(file);
        QVariant v = c.scalar(sql);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    testsupport::TempDir dir;
    QString file;
    std::unique_ptr<TDataModule1> module;
    std::vector<std::unique_ptr<QWidget>> windows;
};

} // namespace shopmodule
