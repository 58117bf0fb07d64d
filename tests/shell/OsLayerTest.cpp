// What the main window asks of the operating system: server or client, shortcuts, the
// display size, close requests to other programs.

#include "platform/os/Display.h"
#include "platform/os/Paths.h"
#include "platform/os/Program.h"
#include "platform/os/Shortcuts.h"
#include "platform/os/StartedPrograms.h"
#include "platform/os/WindowClose.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <csignal>

namespace {

TEST(ServerOrClient, AProgramFolderOnAShareIsAClient)
{
    testsupport::TempDir dir;
    struct Case {
        QString folder;
        bool client;
    };
    const Case cases[] = {
        {"//shop-server/kestrovane/", true},
        {"\\\\SHOP-SERVER\\Kestrovane 4.3\\", true},
        {dir.path() + "/", false},          // a local folder
        {"/nonexistent/kestrovane/", false}, // a folder that cannot be looked at is no share
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::isClientFolder(c.folder), c.client) << c.folder.toStdString();
}

TEST(ServerOrClient, NetworkFileSystemsByTheirType)
{
    // "NFS4" and " cifs " pass, so case and surrounding spaces do not matter; plain "fuse" and
    // "fuseblk" are local, while "fuse.sshfs" counts as a network type.
    for (const char* t : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "NFS4", " cifs "})
        EXPECT_TRUE(os::isNetworkFileSystemType(t)) << t;
    for (const char* t : {"ext4", "xfs", "btrfs", "tmpfs", "overlay", "vfat", "fuse", "fuseblk", ""})
        EXPECT_FALSE(os::isNetworkFileSystemType(t)) << t;
}

TEST(ProgramFile, FolderOfAPathKeepsTheTrailingSlash)
{
    // folderOf keeps the text up to and including the last slash, so a bare file name gives the
    // empty string.
    EXPECT_EQ(os::folderOf("/opt/Kestrovane 4.3/Kestrovane43"), "/opt/Kestrovane 4.3/");
    EXPECT_EQ(os::folderOf("Kestrovane43"), "");
    os::setProgramFileOverride("/srv/shop/Kestrovane43");
    EXPECT_EQ(os::programFile(), "/srv/shop/Kestrovane43");
    // An empty override switches back to the real application path, and it must be cleared so
    // later tests do not see the fake one.
    os::setProgramFileOverride({});
    EXPECT_EQ(os::programFile(), QCoreApplication::applicationFilePath());
}

class ShortcutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop = dir.file("Desktop");
        menu = dir.file("applications");
        QDir().mkpath(desktop);
        QDir().mkpath(menu);
        // Shortcuts are aimed at two fresh folders under the temporary directory; TearDown sets
        // both back to empty so no later test inherits them.
        os::setShellFolders(desktop, menu);
    }
    void TearDown() override { os::setShellFolders({}, {}); }
    static QString read(const QString& path)
    {
        QFile f(path);
        // An empty string comes back when the file cannot be opened, so a missing entry fails the
        // content checks instead of stopping the test.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    testsupport::TempDir dir;
    QString desktop, menu;
};

TEST_F(ShortcutTest, DesktopAndMenuEntriesStartTheProgramInItsFolder)
{
    // On the desktop the subfolder argument, here "ignored", plays no part: the entry goes
    // straight into the desktop folder, named after the last argument plus ".desktop".
    const QString onDesktop = os::createShortcut("/opt/Kestrovane 4.3/Kestrovane43", {}, "/opt/Kestrovane 4.3",
                                                 os::ShortcutPlace::Desktop, "ignored", "Kestrovane 4.3");
    EXPECT_EQ(onDesktop, desktop + "/Kestrovane 4.3.desktop");
    const QString text = read(onDesktop);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("Type=Application\n"));
    EXPECT_TRUE(text.contains("Name=Kestrovane 4.3\n"));
    EXPECT_TRUE(text.contains("Exec=\"/opt/Kestrovane 4.3/Kestrovane43\"\n"));
    EXPECT_TRUE(text.contains("Path=/opt/Kestrovane 4.3\n"));
    EXPECT_TRUE(QFileInfo(onDesktop).isExecutable());

    // In the menu, the backslash path "Programs\Kestrovane 4.3" becomes a single folder
    // "Kestrovane 4.3" under the menu folder, without "Programs", and the entry's text must match
    // the desktop one exactly.
    const QString inMenu = os::createShortcut("/opt/Kestrovane 4.3/Kestrovane43", {}, "/opt/Kestrovane 4.3",
                                              os::ShortcutPlace::StartMenu, "Programs\\Kestrovane 4.3",
                                              "Kestrovane 4.3");
    EXPECT_EQ(inMenu, menu + "/Kestrovane 4.3/Kestrovane 4.3.desktop");
    EXPECT_EQ(read(inMenu), text);
}

TEST_F(ShortcutTest, ExecLineQuotesWhatTheDesktopEntryRulesAsk)
{
    struct Case {
        QString target, arguments, exec;
    };
    // Worked cases: each percent doubles to "%%"; a double quote, dollar or backtick inside the
    // quoted path gets two backslashes in front of it; one backslash becomes four; arguments stay
    // unquoted but still have their percents doubled.
    const Case cases[] = {
        {"/opt/k/Kestrovane43", "", "\"/opt/k/Kestrovane43\""},
        {"/opt/100% sure/k", "", "\"/opt/100%% sure/k\""},
        {"/opt/a\"b$c`d/k", "", "\"/opt/a\\\\\"b\\\\$c\\\\`d/k\""},
        {"/opt/back\\slash/k", "", "\"/opt/back\\\\\\\\slash/k\""},
        {"/opt/k/k", "--x 5%", "\"/opt/k/k\" --x 5%%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::desktopExecLine(c.target, c.arguments), c.exec) << c.target.toStdString();
}

TEST_F(ShortcutTest, FailuresLeaveNoTrace)
{
    // No desktop folder: nothing is written, nothing is made.
    os::setShellFolders(dir.file("NoDesktop"), menu);
    // A missing desktop folder makes createShortcut return an empty path, and the folder is not
    // created for it.
    EXPECT_TRUE(os::createShortcut("/opt/k/Kestrovane43", {}, "/opt/k", os::ShortcutPlace::Desktop, {}, "K").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.file("NoDesktop")));

    // The menu entry's folder is made one level deep only.
    EXPECT_TRUE(os::createShortcut("/opt/k/Kestrovane43", {}, "/opt/k", os::ShortcutPlace::StartMenu,
                                   "Programs\\Shop\\Kestrovane 4.3", "K")
                    .isEmpty());
    // After "Programs" only one folder level is accepted; "Shop\Kestrovane 4.3" is refused, and
    // its first level is not left behind.
    EXPECT_FALSE(QFileInfo::exists(menu + "/Shop"));

    // A folder in the way of the entry's file.
    QDir().mkpath(desktop + "/K.desktop");
    // A folder named K.desktop blocks the entry, and the failed attempt must leave no stray file
    // in the desktop folder.
    EXPECT_TRUE(os::createShortcut("/opt/k/Kestrovane43", {}, "/opt/k", os::ShortcutPlace::Desktop, {}, "K").isEmpty());
    EXPECT_EQ(QDir(desktop).entryList(QDir::Files).size(), 0);

    // A subfolder may not climb out of the menu.
    EXPECT_TRUE(os::createShortcut("/opt/k/Kestrovane43", {}, "/opt/k", os::ShortcutPlace::StartMenu, "..", "K")
                    .isEmpty());
    // ".." as the subfolder is refused, so nothing lands in the parent of the menu folder.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/K.desktop"));
}

TEST(DisplaySize, RefusedWithoutAnX11DisplayAndTheScreenStaysAsItWas)
{
    // On xcb the test would change a real screen, so it runs only on other platforms, where every
    // change must be refused.
    if (QGuiApplication::platformName() == "xcb")
        GTEST_SKIP() << "runs on a real display";
    const int width = os::screenWidth();
    EXPECT_NE(os::setScreenResolution(1280, 768), os::DisplayChangeSuccessful);
    EXPECT_EQ(os::screenWidth(), width);
    // A 0 by 0 mode is expected to give DisplayChangeBadMode itself, not merely some failure.
    EXPECT_EQ(os::setScreenResolution(0, 0), os::DisplayChangeBadMode);
}

TEST(CloseRequests, NothingHappensWithoutAnX11Display)
{
    if (QGuiApplication::platformName() == "xcb")
        GTEST_SKIP() << "runs on a real display";
    EXPECT_FALSE(os::closeWindowByTitle("Calculator"));
    EXPECT_FALSE(os::windowWithTitleExists("Calculator"));
}

TEST(StartedPrograms, OnlyProcessesWeStartedOrThatRunOurOwnFilesMayBeAskedToClose)
{
    // The list of started processes is cleared first, so processes from earlier tests cannot count
    // here.
    os::resetStartedPrograms();
    const QString sleep = QStandardPaths::findExecutable("sleep");
    ASSERT_FALSE(sleep.isEmpty());
    testsupport::TempDir dir;
    const QString updater = dir.file("Brellum");
    ASSERT_TRUE(QFile::copy(sleep, updater));
    // The copy of sleep under another name gets the original's permissions so it can run; its
    // process is ours only through the own-files list.
    QFile::setPermissions(updater, QFile::permissions(sleep));

    // Programs that run until they are ended here (the ten minutes only bound a leftover).
    const qint64 started = os::startProgram(sleep, {"600"});
    ASSERT_GT(started, 0);
    // This process runs the same sleep file but is started here directly, so sharing a program
    // file with a started process does not make it ours.
    QProcess foreign;
    foreign.start(sleep, {"600"});
    ASSERT_TRUE(foreign.waitForStarted(60000));
    QProcess ownFile;
    ownFile.start(updater, {"600"});
    ASSERT_TRUE(ownFile.waitForStarted(60000));
    // A path that does not exist sits in the list and must not disturb the checks for the others.
    os::setOwnProgramFiles({updater, dir.file("missing")});

    struct Case {
        const char* what;
        qint64 pid;
        bool started, own;
    };
    // Process 1 and id 0 must be neither started nor running an own file, so neither may be asked
    // to close.
    const Case cases[] = {
        {"started by us", started, true, false},
        {"same program, started by another", foreign.processId(), false, false},
        {"our own program file", ownFile.processId(), false, true},
        {"the system's first process", 1, false, false},
        {"no such process", 0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(os::isStartedProcess(c.pid), c.started) << c.what;
        EXPECT_EQ(os::runsOwnProgram(c.pid), c.own) << c.what;
        EXPECT_EQ(os::mayAskToClose(c.pid), c.started || c.own) << c.what;
    }
    // A process remembered afterwards counts; once it has ended, its id no longer does.
    os::rememberStartedProcess(foreign.processId());
    EXPECT_TRUE(os::isStartedProcess(foreign.processId()));
    foreign.kill();
    foreign.waitForFinished(60000);
    // Once the process is killed and reaped, its remembered id no longer counts as started.
    EXPECT_FALSE(os::isStartedProcess(foreign.processId())) << "an ended process is no longer ours";

    ownFile.kill();
    ownFile.waitForFinished(60000);
    ::kill(pid_t(started), SIGKILL);
    os::resetStartedPrograms();
}

} // namespace
