#pragma once
// Shortcuts to the program: desktop entries (".desktop" files), one on the user's desktop
// and one in the applications menu.

#include <QString>

namespace os {

enum class ShortcutPlace { Desktop = 0, StartMenu = 1 };

// The user's desktop folder and the folder of the applications menu (the "Programs" folder
// of the start menu). Tests set them ("" = the user's real folders again).
QString desktopFolder();
QString startMenuFolder();
void setShellFolders(const QString& desktop, const QString& startMenu);

// Writes (or rewrites) a shortcut named linkName that starts target with the arguments in
// the working folder. On the desktop the subfolder is not used; in the start menu the entry
// goes into the subfolder (backslashes or slashes; a leading "Programs" names the menu's own
// folder), whose last level is made when missing (the folder above it must exist). Returns
// the file written, or "" when a step failed; a failed step leaves no file behind.
QString createShortcut(const QString& target, const QString& arguments, const QString& workingFolder,
                       ShortcutPlace place, const QString& subfolder, const QString& linkName);

// The text of a desktop entry's Exec key for a program and its arguments (the program
// quoted as the desktop entry rules ask).
QString desktopExecLine(const QString& target, const QString& arguments);

} // namespace os
