#pragma once
// The files of an update: where they lie, the version a program file carries, the release
// signature and the replacement of the installed program.

#include <QByteArray>
#include <QString>

namespace updater {

// The install folder both programs share: the drive root + "Kestrovane 4.3/".
QString installFolder();
QString installedProgramPath();
QString databasePath();
QString runLockPath();

// The updater's own download folder, private to the user (mode 0700), made when missing.
// Empty when it cannot be made private. Tests may set another parent folder.
QString downloadFolder();
void setDownloadParentOverride(const QString& folder);

// The version that a program file's marker carries ("" when the file has no marker).
QString readVersionMarker(const QByteArray& fileBytes);
QString readVersionMarkerFromFile(const QString& path);
// The characters at positions 1, 3, 5 and 7 of the version (those beyond its end give
// nothing): "4.3.5.0" gives "4350".
QByteArray versionKey(const QString& version);
// Whether the installed key is smaller than the downloaded one, byte by byte; a proper
// prefix is the smaller.
bool isNewer(const QByteArray& installedKey, const QByteArray& downloadedKey);

// The public key the releases are signed with (32 bytes), built into the updater.
QByteArray releasePublicKey();
// Whether the signature (64 bytes, Ed25519, detached) is the key's signature of the bytes.
bool verifyRelease(const QByteArray& bytes, const QByteArray& signature, const QByteArray& publicKey);

// Writes the bytes to a temporary file beside the target, flushes it to the disk, makes it
// executable and renames it over the target. On failure the target is untouched, the
// temporary file is gone and the error says why.
bool replaceFile(const QString& target, const QByteArray& bytes, QString* error);

} // namespace updater
