// The programs the menu starts: absolute paths from KestrovaneTools.ini or their defaults,
// a missing file passed over, a path with blanks or shell signs started whole, no shell.

#include "MainWindowFixture.h"

#include "platform/os/IniFile.h"
#include "platform/os/StartedPrograms.h"
#include "settings/UnitSettings.h"
#include "shell/StartedTools.h"
#include "support/XvfbRun.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

using namespace shelltest;

namespace {

// Waits until the file holds something (the tool has written its line). The two minutes are
// a safety net: the wait ends as soon as the tool has written.
bool waitForFile(const QString& path, int ms = 120000)
{
    return testsupport::waitFor([&] { return QFileInfo(path).size() > 0; }, ms);
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class StartedToolsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        os::resetStartedPrograms();
        savedPath = qgetenv("PATH");
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        MainWindowFixture::TearDown();
    }
    // A program that writes the number of its arguments and its own path into the marker
    // file, then ends.
    QString makeTool(const QString& path, const QString& marker)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s %s' \"$#\" \"$0\" > '%1'\n").arg(marker).toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
        return path;
    }
    void configure(shell::Tool tool, const QString& path)
    {
        QDir().mkpath(os::windowsFolder());
        os::IniFile ini(settings::kToolsIniFile);
        ini.writeString(shell::kToolsSection, shell::toolKey(tool), path);
        ASSERT_TRUE(ini.save());
    }
    QByteArray savedPath;
};

TEST_F(StartedToolsTest, PathsWithBlanksAndShellSignsStartWholeWithoutAShell)
{
    const QString names[] = {
        "my tools/the calculator",
        "tool; touch INJECTED",
        "$(touch INJECTED) `touch INJECTED` & tool",
        "quote ' and \" tool",
    };
    int n = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString marker = dir.file(QStringLiteral("marker%1").arg(++n));
        const QString tool = makeTool(dir.file(name), marker);
        EXPECT_EQ(os::startTool("Calculator", tool), os::StartOutcome::Started);
        ASSERT_TRUE(waitForFile(marker));
        // No arguments; the program is the whole path.
        EXPECT_EQ(readAll(marker), "0 " + tool);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file("INJECTED")));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("INJECTED")));
}

TEST_F(StartedToolsTest, MissingRelativeOrPlainFilesArePassedOver)
{
    const QString marker = dir.file("marker");
    const QString tool = makeTool(dir.file("tool"), marker);
    QFile plain(dir.file("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\ntouch marker\n");
    plain.close();
    QDir().mkpath(dir.file("folder"));
    const QString cases[] = {
        "",
        dir.file("missing"),
        "tool",                  // relative: never looked for in the working folder
        "./tool",
        dir.file("plain"),       // not executable
        dir.file("folder"),      // a folder
        dir.file("tool") + " ",  // the name with a blank is another file
    };
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    for (const QString& path : cases)
        EXPECT_EQ(os::startTool("Calculator", path), os::StartOutcome::Missing) << path.toStdString();
    QDir::setCurrent(saved);
    // A tool started after them has run: one of them that had started would have had its turn.
    ASSERT_EQ(os::startTool("Calculator", makeTool(dir.file("later"), dir.file("later ran"))), os::StartOutcome::Started);
    ASSERT_TRUE(waitForFile(dir.file("later ran")));
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_FALSE(QFileInfo::exists(dir.file("folder/marker")));
}

TEST_F(StartedToolsTest, PathsComeFromTheIniFileOrTheirDefaults)
{
    // Nothing configured: the updater beside the program, a calculator from PATH, no others.
    const QString bin = dir.file("bin");
    makeTool(bin + "/xcalc", dir.file("x"));
    makeTool(bin + "/kcalc", dir.file("k"));
    qputenv("PATH", (bin + ":" + dir.file("nowhere")).toUtf8());
    start();
    EXPECT_EQ(shell::toolPath(shell::Tool::Updater), folder + "Brellum");
    EXPECT_EQ(shell::toolPath(shell::Tool::Calculator), bin + "/kcalc") << "the first of the list found";
    EXPECT_EQ(shell::toolPath(shell::Tool::IntegrityCheckup), "");
    EXPECT_EQ(shell::toolPath(shell::Tool::MechanicalDesign), "");

    // Configured paths win, an empty one included.
    configure(shell::Tool::Updater, "/opt/kestrovane/Brellum");
    configure(shell::Tool::Calculator, "");
    configure(shell::Tool::MechanicalDesign, "/opt/orvanta/auto cad");
    EXPECT_EQ(shell::toolPath(shell::Tool::Updater), "/opt/kestrovane/Brellum");
    EXPECT_EQ(shell::toolPath(shell::Tool::Calculator), "");
    EXPECT_EQ(shell::toolPath(shell::Tool::MechanicalDesign), "/opt/orvanta/auto cad");
}

TEST_F(StartedToolsTest, MenuItemsStartTheirConfiguredPrograms)
{
    addCompany("SHOP");
    struct Case {
        const char* item;
        shell::Tool tool;
        const char* message;
    };
    const Case cases[] = {
        {"Calculator1", shell::Tool::Calculator, nullptr},
        {"MechanicalDesign1", shell::Tool::MechanicalDesign, nullptr},
        {"CrombeltCheckup1", shell::Tool::IntegrityCheckup, nullptr},
        {"Brellum1", shell::Tool::Updater,
         "This operation will contact the server. Be patient, in couple minutes this operation will be completed!"},
    };
    for (const Case& c : cases) {
        const QString marker = dir.file(QString("ran-") + c.item);
        configure(c.tool, makeTool(dir.file(QString("tools dir/") + c.item), marker));
    }
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ui::script()->clear();
        FormMain->findChild<QAction*>(c.item)->trigger();
        EXPECT_TRUE(waitForFile(dir.file(QString("ran-") + c.item)));
        const QStringList expected = c.message ? QStringList{c.message} : QStringList{};
        EXPECT_EQ(ui::script()->texts(), expected);
    }
    // A tool whose file is gone is passed over without a message.
    QFile::remove(dir.file("tools dir/Calculator1"));
    QFile::remove(dir.file("ran-Calculator1"));
    ui::script()->clear();
    FormMain->findChild<QAction*>("Calculator1")->trigger();
    // A tool started after it has run: the missing one, had it started, would have had its turn.
    QFile::remove(dir.file("ran-MechanicalDesign1"));
    FormMain->findChild<QAction*>("MechanicalDesign1")->trigger();
    ASSERT_TRUE(waitForFile(dir.file("ran-MechanicalDesign1")));
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.file("ran-Calculator1")));
}

} // namespace
