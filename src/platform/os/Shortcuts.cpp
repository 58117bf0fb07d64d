#include "platform/os/Shortcuts.h"

#include "platform/os/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace os {

namespace {
QString g_desktop;
QString g_startMenu;

// A desktop entry's string value: no line breaks, backslashes doubled.
QString entryValue(QString s)
{
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    s.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return s;
}

// A file name made from a link name: no folder separators.
QString fileNameOf(QString linkName)
{
    linkName.replace(QLatin1Char('/'), QLatin1Char('_'));
    linkName.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return linkName.trimmed();
}
} // namespace

QString desktopFolder()
{
    if (!g_desktop.isEmpty())
        return g_desktop;
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString startMenuFolder()
{
    if (!g_startMenu.isEmpty())
        return g_startMenu;
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

void setShellFolders(const QString& desktop, const QString& startMenu)
{
    g_desktop = desktop;
    g_startMenu = startMenu;
}

QString desktopExecLine(const QString& target, const QString& arguments)
{
    // Inside double quotes the characters " ` $ \ take a backslash; a "%" is written "%%".
    QString quoted;
    for (QChar c : target) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    QString line = QLatin1Char('"') + quoted + QLatin1Char('"');
    if (!arguments.trimmed().isEmpty()) {
        QString args = arguments.trimmed();
        args.replace(QLatin1Char('%'), QLatin1String("%%"));
        line += QLatin1Char(' ') + args;
    }
    // The Exec value is itself a string value: its backslashes are doubled once more.
    return entryValue(line);
}

QString createShortcut(const QString& target, const QString& arguments, const QString& workingFolder,
                       ShortcutPlace place, const QString& subfolder, const QString& linkName)
{
    const QString name = fileNameOf(linkName);
    if (target.isEmpty() || name.isEmpty())
        return QString();

    QString folder;
    if (place == ShortcutPlace::Desktop) {
        folder = desktopFolder();
        if (folder.isEmpty() || !QDir(folder).exists())
            return QString();
    } else {
        const QString menu = startMenuFolder();
        if (menu.isEmpty())
            return QString();
        QStringList parts = QDir::fromNativeSeparators(QString(subfolder).replace(QLatin1Char('\\'), QLatin1Char('/')))
                                .split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The start menu's "Programs" folder is the applications menu itself.
        if (!parts.isEmpty() && parts.first().compare(QLatin1String("Programs"), Qt::CaseInsensitive) == 0)
            parts.removeFirst();
        for (const QString& p : parts)
            if (p == QLatin1String("..") || p == QLatin1String("."))
                return QString();
        folder = parts.isEmpty() ? menu : menu + QLatin1Char('/') + parts.join(QLatin1Char('/'));
        // One level only: the folder above the entry's own must be there already.
        const QString parent = parts.size() > 1 ? menu + QLatin1Char('/') + parts.mid(0, parts.size() - 1).join(QLatin1Char('/'))
                                                : menu;
        if (!QDir(parent).exists())
            return QString();
        if (!QDir(folder).exists() && !QDir(parent).mkdir(parts.isEmpty() ? QString() : parts.last()))
            return QString();
    }

    const QString path = QDir(folder).filePath(name + QStringLiteral(".desktop"));
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Version=1.0\n");
    text += QStringLiteral("Name=") + entryValue(linkName.trimmed()) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + desktopExecLine(target, arguments) + QLatin1Char('\n');
    if (!workingFolder.isEmpty())
        text += QStringLiteral("Path=") + entryValue(workingFolder) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("Categories=Office;\n");

    // Written whole or not at all.
    if (!writeFileAtomically(path, text.toUtf8()))
        return QString();
    // Desktops start only entries that may be executed.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeUser | QFileDevice::ExeOwner);
    return path;
}

} // namespace os
