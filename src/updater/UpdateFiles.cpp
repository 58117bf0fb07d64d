/*
 * Locates the update's files, reads the version marker from a program file's bytes, compares
 * version keys, checks a detached release signature with libsodium and replaces the installed
 * program in one rename. Every install path is built on installFolder(); the download folder uses
 * the test override when it is set, otherwise the user's cache location. That override is the only
 * state kept between calls.
 */
#include "updater/UpdateFiles.h"

#include "platform/os/Paths.h"
#include "version/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

namespace {
// A function-local static, made on first use; it stays empty until setDownloadParentOverride sets
// it.
QString& downloadParentOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString installFolder()
{
    return os::driveRoot() + QStringLiteral("Kestrovane 4.3/");
}

QString installedProgramPath()
{
    return installFolder() + QString::fromLatin1(version::kProgramFileName);
}

QString databasePath()
{
    return installFolder() + QString::fromLatin1(version::kDatabaseFileName);
}

QString runLockPath()
{
    return installFolder() + QString::fromLatin1(version::kRunLockFileName);
}

void setDownloadParentOverride(const QString& folder)
{
    downloadParentOverride() = folder;
}

QString downloadFolder()
{
    QString parent = downloadParentOverride();
    if (parent.isEmpty())
        parent = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (parent.isEmpty())
        return {};
    const QString folder = os::joinPath(parent, QStringLiteral("kestrovane-updates"));
    const QByteArray name = QFile::encodeName(folder);
    // The parent may be made with default permissions; the update folder itself is made with mode
    // 0700, and when it already exists the failed mkdir is ignored and the checks below decide.
    QDir().mkpath(parent);
    ::mkdir(name.constData(), 0700);
    // A folder that someone else made, or a link, is not ours.
    struct stat st {};
    // lstat does not follow links, so a link in the folder's place fails the directory test.
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    // A folder of ours with looser permissions is tightened: mode 0755 becomes 0700.
    if ((st.st_mode & 0777) != 0700 && ::chmod(name.constData(), 0700) != 0)
        return {};
    return folder + QLatin1Char('/');
}

QString readVersionMarker(const QByteArray& fileBytes)
{
    static const QByteArray prefix(KV_MARKER_PREFIX);
    qsizetype from = 0;
    // Each match of the prefix is tried in turn, so a match not followed by a version lets the
    // search go on after it.
    while ((from = fileBytes.indexOf(prefix, from)) >= 0) {
        from += prefix.size();
        // A version is digits and dots, ended by ";". The prefix alone (as the updater's own
        // search text) does not count.
        qsizetype end = from;
        while (end < fileBytes.size() && end - from <= 32
               && (std::isdigit(static_cast<unsigned char>(fileBytes[end])) || fileBytes[end] == '.'))
            ++end;
        if (end > from && end < fileBytes.size() && fileBytes[end] == ';')
            return QString::fromLatin1(fileBytes.mid(from, end - from));
    }
    return {};
}

QString readVersionMarkerFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return readVersionMarker(f.readAll());
}

QByteArray versionKey(const QString& version)
{
    const QByteArray v = version.toLatin1();
    QByteArray key;
    // A shorter version gives a shorter key: "4.3" gives "43", which isNewer ranks below "4350".
    for (int i : {0, 2, 4, 6})
        if (i < v.size())
            key += v[i];
    return key;
}

bool isNewer(const QByteArray& installedKey, const QByteArray& downloadedKey)
{
    // QByteArray orders by unsigned bytes, a proper prefix first.
    return installedKey < downloadedKey;
}

bool verifyRelease(const QByteArray& bytes, const QByteArray& signature, const QByteArray& publicKey)
{
    // sodium_init must succeed before any other libsodium call; calling it again is harmless.
    if (sodium_init() < 0)
        return false;
    // A signature or key of the wrong size is refused before the library reads it.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.constData()),
               reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long long>(bytes.size()),
               reinterpret_cast<const unsigned char*>(publicKey.constData()))
        == 0;
}

bool replaceFile(const QString& target, const QByteArray& bytes, QString* error)
{
    // QSaveFile writes a temporary file in the target's folder, flushes it to the disk and
    // renames it over the target only on commit.
    QSaveFile out(target);
    // Without the direct-write fallback, open fails rather than writing into the target in place
    // when no temporary file can be made beside it.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    if (out.write(bytes) != bytes.size()) {
        if (error)
            *error = out.errorString();
        // cancelWriting drops the temporary file, leaving the target as it was.
        out.cancelWriting();
        return false;
    }
    // The new file gets mode 0755: only the owner may write, and everyone may read and run it.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                       | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                       | QFileDevice::ExeOther);
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace updater
