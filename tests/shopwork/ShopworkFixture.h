#pragma once
// The data module on a small shop file in a folder of its own, for the windows of the shop
// work: each test builds the windows it needs on DataModule1 (see data/ShopFile.h for the
// rows of the small shop).

#include "data/DataModule1.h"
#include "data/ShopFile.h"
#include "data/WindowRegistry.h"
#include "platform/db/Sqlite.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace shopworktest {

class ShopworkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::script()->clear();
        os::setProgramFolder(dir.path());
        file = os::programFolder() + "Kestrovane43.abs";
        makeFile();
        module = std::make_unique<TDataModule1>();
        DataModule1 = module.get();
        module->ABSDatabase->setBusyTimeout(300);
        ASSERT_TRUE(module->DataModuleCreate());
    }

    void TearDown() override
    {
        DataModule1 = nullptr;
        module.reset();
        ui::script()->clear();
    }

    // The file the data module opens; the small shop unless a test says otherwise.
    virtual void makeFile() { shopfile::makeSmallShop(file); }

    // One value read straight from the file ("<null>" for none).
    QString fileValue(const QString& sql) const
    {
        db::SqliteConnection c;
        c.open(file);
        const QVariant v = c.scalar(sql);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    // Shows a window and makes it the active one, as the window system does (the offscreen
    // platform moves the activation only when told).
    static bool showActive(QWidget* w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        return QApplication::activeWindow() == w;
    }

    testsupport::TempDir dir;
    QString file;
    std::unique_ptr<TDataModule1> module;
};

// Answers boxes with real message boxes that take the activation, as a user's boxes do.
class RealBoxes : public ui::Responder {
public:
    RealBoxes() : m_saved(ui::responder()) { ui::setResponder(this); }
    ~RealBoxes() override { ui::setResponder(m_saved); }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

    ui::Answer respond(const ui::Request& r) override
    {
        texts << r.text;
        QMessageBox box(QMessageBox::Information, r.caption, r.text, QMessageBox::Ok, QApplication::activeWindow());
        box.show();
        QApplication::setActiveWindow(&box);
        tookActivation = tookActivation && QApplication::activeWindow() == &box;
        box.close();
        QApplication::processEvents();
        return {};
    }
    QStringList texts;
    bool tookActivation = true;

private:
    ui::Responder* m_saved;
};

} // namespace shopworktest
