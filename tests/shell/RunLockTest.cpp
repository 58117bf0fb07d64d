// Every running copy of the program holds its folder's run lock shared: other copies may
// run beside it, the updater (which takes it exclusively) may not install.
#include "shell/UnitMain.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

int flockExit(const QStringList& args)
{
    QProcess p;
    p.start("flock", args);
    if (!p.waitForFinished(120000))
        return -1;
    return p.exitCode();
}

TEST(RunLock, HeldSharedWhileTheProgramRuns)
{
    testsupport::TempDir dir;
    const QString lock = dir.path() + "/Kestrovane43.lock";
    ASSERT_TRUE(shell::holdRunLock(dir.path() + "/"));
    EXPECT_NE(flockExit({"-n", "-x", lock, "true"}), 0); // an installer is refused
    EXPECT_EQ(flockExit({"-n", "-s", lock, "true"}), 0); // another copy runs beside it
}

} // namespace
