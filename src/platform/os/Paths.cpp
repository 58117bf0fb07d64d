/*
 * Answers folder and screen questions from overrides held in file-local globals, falling back to
 * the Qt application, the environment or the primary screen when an override is empty or zero.
 * Folder results pass through withSlash so callers can append names directly. The program folder
 * is kept after its first successful read, while the other getters recompute on each call.
 */
#include "platform/os/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

namespace os {

namespace {
QString g_programFolder;
QString g_windowsFolder;
QString g_driveRoot;
int g_screenWidth = 0;

// Adds "/" only to a non-empty path that lacks one, so "" stays "" and "a/" stays "a/".
QString withSlash(QString f)
{
    if (!f.isEmpty() && !f.endsWith('/'))
        f += '/';
    return f;
}
} // namespace

QString programFolder()
{
    // Without a QCoreApplication nothing is cached, so a call made after the application exists
    // still fills the folder in.
    if (g_programFolder.isEmpty() && QCoreApplication::instance())
        g_programFolder = withSlash(QCoreApplication::applicationDirPath());
    return g_programFolder;
}

void setProgramFolder(const QString& folder) { g_programFolder = withSlash(folder); }

QString windowsFolder()
{
    if (!g_windowsFolder.isEmpty())
        return g_windowsFolder;
    QString env = qEnvironmentVariable("KV_WINDOWS_FOLDER");
    QString f = !env.isEmpty() ? env
        : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Kestrovane");
    QDir().mkpath(f);
    return withSlash(f);
}

void setWindowsFolder(const QString& folder) { g_windowsFolder = withSlash(folder); }

QString driveRoot()
{
    if (!g_driveRoot.isEmpty())
        return g_driveRoot;
    QString env = qEnvironmentVariable("KV_DRIVE_ROOT");
    return env.isEmpty() ? QStringLiteral("/") : withSlash(env);
}

void setDriveRoot(const QString& root) { g_driveRoot = withSlash(root); }

int screenWidth()
{
    if (g_screenWidth > 0)
        return g_screenWidth;
    if (auto* s = QGuiApplication::primaryScreen())
        return s->geometry().width();
    return 0;
}

int screenHeight()
{
    if (auto* s = QGuiApplication::primaryScreen())
        return s->geometry().height();
    return 0;
}

void setScreenWidthOverride(int width) { g_screenWidth = width; }

QSize workArea()
{
    // For example, an override of 1024 gives 1024 x 768, since 1024 * 3 / 4 is 768 in integer
    // arithmetic.
    if (g_screenWidth > 0)
        return QSize(g_screenWidth, g_screenWidth * 3 / 4);
    if (auto* s = QGuiApplication::primaryScreen())
        return s->availableGeometry().size();
    return QSize();
}

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}

} // namespace os
