#include "settings/Skin.h"

#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QFile>

namespace settings {

namespace {
QString g_lastChosen;
}

void SkinData::setSkinFile(const QString& file)
{
    m_skinFile = file;
    apply();
}

void SkinData::setActive(bool active)
{
    m_active = active;
    apply();
}

void SkinData::apply()
{
    QString sheet;
    if (m_active && !m_skinFile.isEmpty()) {
        QFile f(m_skinFile);
        if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            const QByteArray bytes = f.readAll();
            // A skin file of another kind (binary) leaves the plain look.
            if (!bytes.contains('\0'))
                sheet = QString::fromUtf8(bytes);
        }
    }
    if (sheet == m_styleSheet)
        return;
    m_styleSheet = sheet;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(sheet);
}

SkinData& skinData()
{
    static SkinData sd;
    return sd;
}

QString lastChosenSkinFile() { return g_lastChosen; }
void setLastChosenSkinFile(const QString& file) { g_lastChosen = file; }

QString skinsFolder() { return os::joinPath(os::programFolder(), QStringLiteral("skins")); }

QString skinExcerpt(const QString& skinPath)
{
    const QString standard = os::driveRoot() + QStringLiteral("Kestrovane 4.3/skins/");
    return skinPath.mid(standard.size(), 20);
}

void loadSkin()
{
    SkinData& sd = skinData();
    os::IniFile ini(kSkinIniFile);
    // A file that cannot be read: its message, and the skin as it is.
    if (!ini.readError().isEmpty())
        ui::messageBox(ini.readError(), ui::applicationTitle(), ui::Icon::Error, ui::Ok);
    sd.setSkinFile(ini.readString(QStringLiteral("Skin"), QStringLiteral("SkinFile"), sd.skinFile()));
    sd.setActive(true);
}

} // namespace settings
