#pragma once
// The restore password: kept as a salted PBKDF2 hash in the program folder's settings file,
// which every computer of the shop shares. Until one is set, the password given with the
// program stands.

#include <QByteArray>
#include <QString>

namespace maintenance {

// The settings file in the program folder that holds the hash.
QString shopSettingsFile();

// The stored form of a password: "pbkdf2-sha256$<iterations>$<salt, hex>$<key, hex>".
QString hashRestorePassword(const QString& password, const QByteArray& salt, int iterations);

// Whether the typed text is the restore password (exactly, with case). No text is while the
// settings file cannot be read.
bool restorePasswordMatches(const QString& typed);

// The message when the settings file that holds the password cannot be read, which refuses
// the restore; "" when it can (or when there is none).
QString restorePasswordFileProblem();

// Stores the hash of a new restore password with a fresh salt. False with the reason in
// error when the settings file cannot be read or written (nothing is written then), or the
// password is empty.
bool setRestorePassword(const QString& password, QString* error = nullptr);

// The program's --set-restore-password: asks for the new password twice on the terminal
// (without echo when it is one) and stores it. Returns the process's exit code.
int setRestorePasswordFromTerminal();

} // namespace maintenance
