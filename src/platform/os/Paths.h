#pragma once
// Folders and screen facts that the program asks of the operating system.

#include <QSize>
#include <QString>

namespace os {

// The folder of the running program file, with a trailing "/". Tests may set it.
QString programFolder();
void setProgramFolder(const QString& folder);

// The folder that holds the program's INI files: the user's configuration folder
// (one per computer and user). KV_WINDOWS_FOLDER or setWindowsFolder override it.
QString windowsFolder();
void setWindowsFolder(const QString& folder);

// The root of the program's drive, with a trailing "/": "/" unless the setting
// KV_DRIVE_ROOT or setDriveRoot says otherwise.
QString driveRoot();
void setDriveRoot(const QString& root);

// The primary screen's width in pixels. Every screen-width rule of the program reads it here.
int screenWidth();
int screenHeight();
// Tests set a width (0 = read the real screen again).
void setScreenWidthOverride(int width);
// The primary screen's work area (the screen less the desktop's own panels), in the windows'
// own pixels. Under a width override: a 4:3 screen of that width.
QSize workArea();

// Joins a folder and a name with exactly one "/".
QString joinPath(const QString& folder, const QString& name);

} // namespace os
