#include "support/PeerProcess.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace testsupport {

namespace {
// The longest silence of the helper before it counts as hung: a safety net only, since every
// wait ends as soon as the helper answers (or ends), however busy the machine is.
constexpr int kSilenceMs = 120000;
} // namespace

bool runAsUser(QProcess& process, const char* user)
{
    if (::geteuid() != 0)
        return true;
    const struct passwd* pw = ::getpwnam(user);
    if (!pw)
        return false;
    const uid_t uid = pw->pw_uid;
    const gid_t gid = pw->pw_gid;
    process.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(127);
    });
    return true;
}

PeerProcess::PeerProcess(const QString& helper, const QString& file, int busyMs) : PeerProcess(helper)
{
    EXPECT_EQ(send(QString("open %1 %2").arg(file).arg(busyMs)), "ok");
}

PeerProcess::PeerProcess(const QString& helper, const char* asUser)
{
    m_proc.setProgram(helperProgram(helper));
    if (asUser)
        EXPECT_TRUE(runAsUser(m_proc, asUser)) << asUser;
    m_proc.start();
    EXPECT_TRUE(m_proc.waitForStarted(kSilenceMs));
    EXPECT_EQ(readLine(), "ready");
}

PeerProcess::~PeerProcess()
{
    if (m_proc.state() != QProcess::NotRunning) {
        m_proc.write("quit\n");
        if (!m_proc.waitForFinished(3000))
            m_proc.kill();
        m_proc.waitForFinished(3000);
    }
}

QString PeerProcess::send(const QString& line)
{
    sendOnly(line);
    return readLine();
}

void PeerProcess::sendOnly(const QString& line)
{
    m_proc.write((line + "\n").toUtf8());
    m_proc.waitForBytesWritten(kSilenceMs); // on its way now, not when this peer is next waited for
}

void PeerProcess::kill()
{
    m_proc.kill();
    m_proc.waitForFinished(5000);
}

QString PeerProcess::readLine()
{
    while (!m_proc.canReadLine())
        if (!m_proc.waitForReadyRead(kSilenceMs))
            return QStringLiteral("<no answer>");
    return QString::fromUtf8(m_proc.readLine()).trimmed();
}

} // namespace testsupport
