#pragma once
// A program folder and a configuration folder of their own for each test, and the scripted
// dialogs cleared.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <ostream>

#include "platform/db/Format.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "settings/Skin.h"
#include "support/TempDir.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A close request as the user makes it: on the window on screen.
template <class W> void closeWindow(W& w)
{
    w.show();
    w.close();
}

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        os::setProgramFolder(prog.path());
        os::setWindowsFolder(win.path());
        os::setDriveRoot(QString());
        ui::script()->clear();
        db::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
        settings::skinData().setSkinFile(QString());
        settings::skinData().setActive(true);
        settings::setLastChosenSkinFile(QString());
    }
    void TearDown() override { EXPECT_EQ(ui::script()->pending(), 0) << "scripted answers left unused"; }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString toolsIni() const { return win.file(QStringLiteral("KestrovaneTools.ini")); }
    QString skinIni() const { return win.file(QStringLiteral("KestrovaneSkin.ini")); }

    // Texts of the message boxes shown so far (error boxes and plain messages).
    static QStringList messages()
    {
        QStringList out;
        for (const ui::Request& r : ui::script()->requests())
            if (r.kind == ui::Kind::MessageBox || r.kind == ui::Kind::ShowMessage || r.kind == ui::Kind::MessageDlg)
                out << r.text;
        return out;
    }
    // The file dialogs asked so far.
    static QList<ui::Request> fileDialogs()
    {
        QList<ui::Request> out;
        for (const ui::Request& r : ui::script()->requests())
            if (r.kind == ui::Kind::OpenFile)
                out << r;
        return out;
    }

    testsupport::TempDir prog;
    testsupport::TempDir win;
};
