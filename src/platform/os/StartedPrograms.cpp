#include "platform/os/StartedPrograms.h"

#include "platform/os/WindowClose.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <map>

namespace os {

namespace {

QMutex g_mutex;
// Process id -> the start time the system gave it, so that a reused id is not taken for ours.
std::map<qint64, quint64> g_started;
QStringList g_ownFiles; // canonical paths

struct ProcessFacts {
    qint64 parent = 0;
    quint64 startTime = 0;
};

// The parent and the start time of a running process, from /proc/<pid>/stat.
bool processFacts(qint64 pid, ProcessFacts* facts)
{
    if (pid <= 0)
        return false;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = f.readAll();
    // "pid (name) state ppid ... starttime ...": the name may hold blanks and parentheses.
    const int close = int(line.lastIndexOf(')'));
    if (close < 0)
        return false;
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    // After the name: state (field 3), ppid (4), ..., starttime (22).
    if (fields.size() < 20)
        return false;
    bool ok1 = false, ok2 = false;
    facts->parent = fields[1].toLongLong(&ok1);
    facts->startTime = fields[19].toULongLong(&ok2);
    return ok1 && ok2;
}

QString canonical(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QString() : c;
}

} // namespace

qint64 startProgram(const QString& file, const QStringList& arguments)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(file, arguments, QString(), &pid) || pid <= 0)
        return 0;
    rememberStartedProcess(pid);
    return pid;
}

StartOutcome startTool(const QString& closeTitle, const QString& path)
{
    if (!closeTitle.isEmpty())
        closeWindowByTitle(closeTitle);
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isAbsolute() || !file.isFile() || !file.isExecutable())
        return StartOutcome::Missing;
    return startProgram(path, {}) > 0 ? StartOutcome::Started : StartOutcome::Refused;
}

QString findOnPath(const QStringList& names)
{
    for (const QString& name : names) {
        // A bare name only: a name with a folder is no search of PATH.
        if (name.isEmpty() || name.contains(QLatin1Char('/')))
            continue;
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

void rememberStartedProcess(qint64 pid)
{
    ProcessFacts facts;
    if (!processFacts(pid, &facts))
        return;
    QMutexLocker lock(&g_mutex);
    g_started[pid] = facts.startTime;
}

bool isStartedProcess(qint64 pid)
{
    QMutexLocker lock(&g_mutex);
    // The process itself or one of its forebears, a few generations up (a program may show
    // its window from a child process).
    for (int depth = 0; depth < 8 && pid > 1; ++depth) {
        ProcessFacts facts;
        if (!processFacts(pid, &facts))
            return false;
        const auto it = g_started.find(pid);
        if (it != g_started.end() && it->second == facts.startTime)
            return true;
        pid = facts.parent;
    }
    return false;
}

void setOwnProgramFiles(const QStringList& files)
{
    QStringList own;
    for (const QString& f : files) {
        const QString c = canonical(f);
        if (!c.isEmpty())
            own << c;
    }
    QMutexLocker lock(&g_mutex);
    g_ownFiles = own;
}

bool runsOwnProgram(qint64 pid)
{
    if (pid <= 0)
        return false;
    // The program file of another user's process cannot be read: it is not ours.
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (exe.isEmpty())
        return false;
    const QString file = canonical(exe);
    QMutexLocker lock(&g_mutex);
    return !file.isEmpty() && g_ownFiles.contains(file);
}

bool mayAskToClose(qint64 pid) { return isStartedProcess(pid) || runsOwnProgram(pid); }

void resetStartedPrograms()
{
    QMutexLocker lock(&g_mutex);
    g_started.clear();
    g_ownFiles.clear();
}

} // namespace os
