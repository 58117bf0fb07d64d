#include "support/PeerProcess.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace testsupport {

PeerProcess::PeerProcess(const QString& helper, const QString& file, int busyMs)
{
    m_proc.setProgram(helperProgram(helper));
    m_proc.start();
    EXPECT_TRUE(m_proc.waitForStarted(5000));
    EXPECT_EQ(readLine(), "ready");
    EXPECT_EQ(send(QString("open %1 %2").arg(file).arg(busyMs)), "ok");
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
    m_proc.write((line + "\n").toUtf8());
    return readLine();
}

void PeerProcess::kill()
{
    m_proc.kill();
    m_proc.waitForFinished(5000);
}

QString PeerProcess::readLine()
{
    while (!m_proc.canReadLine())
        if (!m_proc.waitForReadyRead(10000))
            return QStringLiteral("<no answer>");
    return QString::fromUtf8(m_proc.readLine()).trimmed();
}

} // namespace testsupport
