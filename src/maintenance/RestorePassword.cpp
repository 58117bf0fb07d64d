/*
 * Stores and checks the restore password as a PBKDF2-SHA256 hash in KestrovaneShop.ini in the
 * program folder. setRestorePassword draws a random salt and writes the "$"-joined record built by
 * hashRestorePassword. restorePasswordMatches parses that record back into scheme, iteration
 * count, salt and key, derives a key from the typed text with the stored salt and count, and
 * compares the two keys. An empty setting falls back to the built-in password; an unreadable file
 * makes every check fail. setRestorePasswordFromTerminal is the command-line path: it reads the
 * password twice with echo off.
 */
#include "maintenance/RestorePassword.h"

#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace maintenance {

namespace {

const QString kSection = QStringLiteral("Restore");
const QString kKey = QStringLiteral("PasswordHash");
const QString kScheme = QStringLiteral("pbkdf2-sha256");
// Used only for new hashes; a check uses the count stored with the hash, so changing this value
// leaves existing passwords valid.
constexpr int kIterations = 200000;
constexpr int kKeyBytes = 32;
// Sixteen bytes are filled as four 32-bit random words.
constexpr int kSaltBytes = 16;

// The password the program comes with, until the shop sets its own.
const QString kGivenPassword = QStringLiteral("Harbinmoor 1957");

QByteArray deriveKey(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // A stored key of the wrong length, for example from a damaged hex string, fails here.
    if (a.size() != b.size())
        return false;
    // The XOR of every byte pair is ORed together, so the loop runs over all bytes wherever the
    // first difference is.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Reads one line from the terminal without showing what is typed.
std::string readHidden(const char* prompt)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios saved {};
    // Echo is turned off only when stdin is a terminal whose settings could be read; piped input
    // is read as it comes.
    const bool tty = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter the user typed was not echoed, so a newline is written in its place.
        std::fputs("\n", stderr);
    }
    // A trailing CR from CRLF input would otherwise become part of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

QString shopSettingsFile() { return os::programFolder() + QStringLiteral("KestrovaneShop.ini"); }

QString hashRestorePassword(const QString& password, const QByteArray& salt, int iterations)
{
    // With 200000 iterations and a 16-byte salt: "pbkdf2-sha256$200000$" then 32 hex digits of
    // salt, "$", and 64 hex digits of key.
    return QStringList{kScheme, QString::number(iterations), QString::fromLatin1(salt.toHex()),
                       QString::fromLatin1(deriveKey(password, salt, iterations).toHex())}
        .join(QLatin1Char('$'));
}

bool restorePasswordMatches(const QString& typed)
{
    QString unreadable;
    const QString stored = os::readProfileString(shopSettingsFile(), kSection, kKey, QString(), &unreadable);
    if (!unreadable.isEmpty())
        return false;
    // No hash stored yet: only the built-in password matches.
    if (stored.isEmpty())
        return typed == kGivenPassword;
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = false;
    // value(1) gives an empty string when the field is missing, so ok stays false.
    const int iterations = parts.value(1).toInt(&ok);
    if (parts.size() != 4 || parts[0] != kScheme || !ok || iterations < 1)
        return false; // a damaged setting lets no password through
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromHex(parts[3].toLatin1());
    return sameBytes(deriveKey(typed, salt, iterations), key);
}

QString restorePasswordFileProblem()
{
    const os::IniFile ini(shopSettingsFile());
    if (ini.readFailure().isEmpty())
        return {};
    return os::IniFile::cannotBeRead(ini.fileName(), ini.readFailure())
        + QStringLiteral(" The restore password cannot be checked without it, so no backup can be restored.");
}

bool setRestorePassword(const QString& password, QString* error)
{
    if (password.isEmpty()) {
        if (error)
            *error = QStringLiteral("The restore password may not be empty.");
        return false;
    }
    QByteArray salt(kSaltBytes, '\0');
    // kSaltBytes / 4 = 4 words of 32 bits fill all 16 bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    return os::writeProfileString(shopSettingsFile(), kSection, kKey, hashRestorePassword(password, salt, kIterations),
                                  error);
}

int setRestorePasswordFromTerminal()
{
    const QString first = QString::fromStdString(readHidden("New restore password: "));
    const QString second = QString::fromStdString(readHidden("Type it again: "));
    // The two entries are compared before the empty check, so two empty entries reach
    // setRestorePassword, which refuses them.
    if (first != second) {
        std::fputs("The two passwords differ; nothing was changed.\n", stderr);
        return 1;
    }
    QString error;
    if (!setRestorePassword(first, &error)) {
        std::fprintf(stderr, "%s The restore password is unchanged.\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "The restore password is set in %s.\n", qPrintable(shopSettingsFile()));
    return 0;
}

} // namespace maintenance
