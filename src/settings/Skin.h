#pragma once
// The look of the program's windows. A skin is a Qt style sheet file (extension ".skn") in
// the "skins" folder of the program folder; the plain look uses none. The skin choice is kept
// in KestrovaneSkin.ini, section "Skin", key "SkinFile": the chosen file's full path, or an
// empty value for the plain look.

#include <QString>

namespace settings {

inline const QString kSkinIniFile = QStringLiteral("KestrovaneSkin.ini");

// The main window's skin component: a skin file name, switched on and off.
class SkinData {
public:
    QString skinFile() const { return m_skinFile; }
    void setSkinFile(const QString& file);
    bool active() const { return m_active; }
    void setActive(bool active);
    // The style sheet in force ("" for the plain look, or when the file can't be read).
    QString styleSheet() const { return m_styleSheet; }

private:
    void apply();
    QString m_skinFile;
    bool m_active = true;
    QString m_styleSheet;
};

// The one skin component of the program.
SkinData& skinData();

// The skin file last chosen in the skin dialog during this run ("" when none yet).
QString lastChosenSkinFile();
void setLastChosenSkinFile(const QString& file);

// The folder of the skins shipped with the program: program folder + "skins".
QString skinsFolder();

// The part of a skin path that the settings window shows: the 20 characters after the
// skins folder of the standard install folder, which for a skin kept there is its name.
QString skinExcerpt(const QString& skinPath);

// The main window's start-up step: reads "SkinFile" from the skin INI file (the skin
// component's current file as the default) into the skin component and switches it on.
void loadSkin();

} // namespace settings
