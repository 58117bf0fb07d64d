// The menu bar and the to-do window on a real X11 display, on two screen sizes: the test
// program runs itself again under Xvfb, where the inner tests open a menu and the to-do
// window and take screenshots (left in the build folder as xvfb-menus-*.png).

#include "MainWindowFixture.h"

#include "platform/os/IniFile.h"
#include "platform/os/StartedPrograms.h"
#include "platform/os/WindowClose.h"
#include "platform/widgets/DBMemo.h"
#include "settings/UnitSettings.h"
#include "shell/UnitToDoList.h"
#include "support/XvfbRun.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>

using namespace shelltest;

namespace {

QString shotFile(const QString& name) { return QStringLiteral(KV_TEST_BINARY_DIR "/") + name; }

TEST(XvfbMenus, MenusAndToDoWindowOnRealDisplays)
{
    const std::string why = testsupport::outerXvfbSkip();
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfbOn("XvfbMenusInner*", testsupport::kSmallAndLargeScreen);
}

class XvfbMenusInner : public testsupport::XvfbInner<MainWindowFixture> {};

TEST_F(XvfbMenusInner, MenuBarAndToDoWindow)
{
    addCompany("JOE'S GARAGE");
    addCustomer("ADAMS JOHN");
    addBackupRow(QDate::currentDate(), "BACKUP DONE!");
    sql("INSERT INTO To_Do_List (DESCRIPTION) VALUES ('ORDER BRAKE PADS FOR THE BLUE VAN. CALL MR. BAKER ABOUT HIS "
        "INVOICE.')");
    os::setScreenWidthOverride(0);
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormMain, 60000));
    FormMain->SpeedButton2Click();
    const QString size = QString::number(os::screenWidth());

    // Each menu opened in turn; the screenshot of the first and of the last.
    QMenuBar* bar = FormMain->MainMenu1;
    ASSERT_TRUE(bar->isVisible());
    EXPECT_GE(bar->height(), 15);
    const QList<QAction*> menus = bar->actions();
    ASSERT_EQ(menus.size(), 8);
    for (int i : {0, 7}) {
        QMenu* menu = menus[i]->menu();
        menu->popup(bar->mapToGlobal(bar->actionGeometry(menus[i]).bottomLeft()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 60000));
        testsupport::settle(600);
        EXPECT_FALSE(testsupport::screenshot(shotFile(QString("xvfb-menus-%1-%2.png").arg(size).arg(i))).isNull());
        // Every item fits in the menu, captions not cut.
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                EXPECT_LE(menu->fontMetrics().horizontalAdvance(a->text()), menu->width()) << a->text().toStdString();
        menu->hide();
    }

    // The to-do window, placed as the menu places it.
    TFormToDoList todo;
    todo.move(FormMain->x() + 3, FormMain->y() + 75);
    todo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&todo, 60000));
    testsupport::settle(800);
    EXPECT_FALSE(testsupport::screenshot(shotFile(QString("xvfb-menus-%1-todo.png").arg(size))).isNull());
    EXPECT_TRUE(todo.DBMemo1->toPlainText().startsWith("ORDER BRAKE PADS"));
    EXPECT_EQ(todo.size(), QSize(274, 447));
}

using testsupport::processRuns;
using testsupport::waitFor;

TEST_F(XvfbMenusInner, ASecondCalculatorClickClosesTheFirstCalculatorsWindow)
{
    const QString helper = QStringLiteral(KV_TEST_BINARY_DIR "/test-helpers/titledwindow");
    ASSERT_TRUE(QFile::exists(helper));
    os::resetStartedPrograms();
    // The calculator: a program in a folder with a blank that notes its process id and shows
    // a window titled "Calculator".
    const QString pids = dir.file("pids");
    const QString calculator = dir.file("desk tools/calc");
    QDir().mkpath(dir.file("desk tools"));
    {
        QFile f(calculator);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("#!/bin/sh\necho $$ >> '%1'\nexec '%2' Calculator\n").arg(pids, helper).toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    QDir().mkpath(os::windowsFolder());
    os::IniFile ini(settings::kToolsIniFile);
    ini.writeString("Programs", "Calculator", calculator);
    ASSERT_TRUE(ini.save());
    addCompany("SHOP");
    start();
    auto started = [&] {
        QFile f(pids);
        QList<qint64> out;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    out << line.trimmed().toLongLong();
        return out;
    };

    FormMain->findChild<QAction*>("Calculator1")->trigger();
    ASSERT_TRUE(waitFor([&] { return started().size() == 1 && os::windowWithTitleExists("Calculator"); }, 60000));
    const qint64 first = started()[0];
    FormMain->findChild<QAction*>("Calculator1")->trigger();
    ASSERT_TRUE(waitFor([&] { return started().size() == 2; }, 60000));
    EXPECT_TRUE(waitFor([&] { return !processRuns(first); }, 60000)) << "the first calculator's window stayed";
    const qint64 second = started()[1];
    EXPECT_TRUE(processRuns(second));
    // The main window's close asks the calculator to close as well.
    ASSERT_TRUE(waitFor([&] { return os::windowWithTitleExists("Calculator"); }, 60000));
    FormMain->close();
    EXPECT_TRUE(waitFor([&] { return !processRuns(second); }, 60000));
    os::resetStartedPrograms();
}

} // namespace
