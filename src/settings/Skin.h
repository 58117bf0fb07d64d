#pragma once
// The look of the program's windows. A skin is a file (extension ".skn") in the "skins" folder
// of the program folder, written as Qt style sheet rules; the plain look uses none. The skin
// choice is kept in KestrovaneSkin.ini, section "Skin", key "SkinFile": the chosen file's full
// path, or an empty value for the plain look.
//
// A skin changes colours only: its rules become the colours of the program's palette, so no
// window, control or text changes its size, and the fonts stay the windows' own. Colours a
// window gives a control of its own (a colour swatch, a title bar, the grids' cells) stay that
// control's under every skin. Switching back to the plain look puts back the palette the
// program had before its first skin, so every window looks as it did at its first show.
//
// What a rule's colours paint, by its selector:
//   QWidget, *, QMainWindow, QDialog, QFrame, QLabel: "background"/"background-color" the
//     windows and, under the more particular rules, every control; "color" every text;
//   QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QAbstractItemView and the list, table
//     and tree views: the background and text of edits, lists and grids;
//   QPushButton, QToolButton: the faces and captions of push buttons, and of tool buttons
//     (the navigator bars' buttons; the flat speed buttons draw only their captions, on the
//     window's colour);
//   QToolTip: the tool tips; QMenuBar, QMenu: the menus (with ::item:selected their chosen
//     item).
// "selection-background-color" and "selection-color" paint what is selected. A rule with
// ":disabled" gives the colours of disabled controls; without one a disabled text is drawn
// halfway between its enabled colour and its background, so disabled controls always look
// disabled. Other states (":hover", ":pressed", ...), sizes, borders and fonts are ignored.

#include <QPalette>
#include <QString>

namespace settings {

inline const QString kSkinIniFile = QStringLiteral("KestrovaneSkin.ini");

// The palettes of a look: the program's, and the menu bar's, menus', buttons' and check
// marks' own.
struct SkinPalettes {
    QPalette app;
    QPalette menuBar;
    QPalette menu;
    QPalette pushButton;
    QPalette toolButton;
    // Check boxes and radio buttons: their box is drawn in Base with its mark in Text. Where
    // a skin's edits are about as dark or light as its windows (Graphite), the box would not
    // stand out from the window; it then takes the windows' text colour, its mark the
    // windows' colour.
    QPalette checkMark;
};

// The palettes that a skin's rules give, on top of the plain look's palettes.
SkinPalettes skinPalettes(const QString& sheet, const SkinPalettes& plain);

// The main window's skin component: a skin file name, switched on and off.
class SkinData {
public:
    QString skinFile() const { return m_skinFile; }
    void setSkinFile(const QString& file);
    bool active() const { return m_active; }
    void setActive(bool active);
    // The skin's rules in force ("" for the plain look, or when the file can't be read).
    QString styleSheet() const { return m_styleSheet; }
    // Why the skin file could not be read when the skin was last switched or changed, naming
    // the file, for the user; "" when it was read, or when there is none to read.
    QString readError() const { return m_readError; }

private:
    void apply();
    QString m_skinFile;
    bool m_active = true;
    QString m_styleSheet;
    QString m_readError;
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
// An INI file or a skin file that cannot be read is named in a message.
void loadSkin();

} // namespace settings
