/*
 * Resolves and starts the menu's external programs. toolPath reads the program's key from the
 * tools INI file and falls back to defaultPath. startTool hands the program's window title and
 * that path to the platform starter.
 */
#include "shell/StartedTools.h"

#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "settings/UnitSettings.h"

namespace shell {

const char* const kToolsSection = "Programs";

QString toolKey(Tool tool)
{
    switch (tool) {
    case Tool::Updater: return QStringLiteral("Updater");
    case Tool::IntegrityCheckup: return QStringLiteral("IntegrityCheckup");
    case Tool::Calculator: return QStringLiteral("Calculator");
    case Tool::MechanicalDesign: return QStringLiteral("MechanicalDesign");
    }
    // Reached only for a value outside the four enumerators.
    return QString();
}

QString toolWindowTitle(Tool tool)
{
    switch (tool) {
    case Tool::Updater: return QStringLiteral("Kestrovane 4.3 Automatic Updates");
    case Tool::IntegrityCheckup: return QStringLiteral("Kestrovane 43 Database integrity");
    case Tool::Calculator: return QStringLiteral("Calculator");
    case Tool::MechanicalDesign: return QStringLiteral("Auto Orvanta for Windows");
    }
    return QString();
}

const QStringList& desktopCalculators()
{
    // Built once, on the first call, and returned by reference after that.
    static const QStringList names = {
        QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),         QStringLiteral("galculator"),
        QStringLiteral("mate-calc"),        QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc"),
    };
    return names;
}

namespace {

QString defaultPath(Tool tool)
{
    switch (tool) {
    case Tool::Updater: return os::joinPath(os::programFolder(), QStringLiteral("Brellum"));
    case Tool::Calculator: return os::findOnPath(desktopCalculators());
    case Tool::IntegrityCheckup:
    // These two have no default, so without an INI entry their path stays empty.
    case Tool::MechanicalDesign: break;
    }
    return QString();
}

} // namespace

QString toolPath(Tool tool)
{
    const os::IniFile ini(settings::kToolsIniFile);
    const QString section = QString::fromLatin1(kToolsSection);
    // The default is looked for only when the file names no path (a search of PATH).
    if (ini.valueExists(section, toolKey(tool)))
        return ini.readString(section, toolKey(tool), QString());
    return defaultPath(tool);
}

// The path is read afresh from the INI file at every start, so edits to the file take effect
// without a restart.
os::StartOutcome startTool(Tool tool) { return os::startTool(toolWindowTitle(tool), toolPath(tool)); }

} // namespace shell
