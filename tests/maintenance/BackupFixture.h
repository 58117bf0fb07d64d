#pragma once
// The backup window on the data module of a small shop in a program folder of its own.

#include "data/ShopModule.h"
#include "maintenance/BackupFiles.h"
#include "maintenance/UnitCopiaBackup.h"
#include "shell/Startup.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRadioButton>
#include <memory>

namespace backuptest {

// The password the program comes with.
inline const QString kGivenPassword = QStringLiteral("Harbinmoor 1957");

class BackupFixture : public shopmodule::ShopModuleTest {
protected:
    void SetUp() override
    {
        shell::resetTermination();
        ShopModuleTest::SetUp();
        form.reset(maintenance::createFormBackup32());
    }
    void TearDown() override
    {
        form.reset();
        ShopModuleTest::TearDown();
        shell::resetTermination();
    }

    QString backupFolder() const { return maintenance::backupFolder(); }
    QString todaysCopy() const { return maintenance::backupCopyFile(maintenance::backupDateTag(QDate::currentDate())); }

    // "Start" on the backup choice, answered Yes.
    void backUp()
    {
        form->R3->setChecked(true);
        ui::script()->answer(ui::Yes);
        form->ButtonStartBackup->click();
    }
    // Lists the backup folder again (as the next start of the program does) and chooses a file.
    void choose(const QString& name)
    {
        form->FormCreate();
        form->R4->setChecked(true);
        const auto items = form->FileListBox1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        form->FileListBox1->setCurrentItem(items.first());
    }
    // "Start" on the restore choice with the password, Yes to the question and OK to the
    // message that follows.
    void restore(const QString& password = kGivenPassword)
    {
        ui::script()->answerText(password);
        ui::script()->answer(ui::Yes);
        ui::script()->answer(ui::Ok);
        form->ButtonStartBackup->click();
    }

    // The live file's bytes, as a digest.
    QByteArray fileDigest(const QString& path) const
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    // Whether every dataset of the data module is open.
    bool allOpen() const
    {
        for (db::Dataset* ds : module->dataSets())
            if (!ds->active())
                return false;
        return true;
    }
    // The customers' names as the data module shows them, by name.
    QStringList customers() { return column(module->Table25, "CUST_NAME"); }

    std::unique_ptr<TFormBackup32> form;
};

} // namespace backuptest
