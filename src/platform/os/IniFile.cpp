#include "platform/os/IniFile.h"

#include "platform/os/FileWrite.h"
#include "platform/os/Paths.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

// The text of a stored line without its line ending.
QByteArray bare(const QByteArray& raw)
{
    QByteArray b = raw;
    if (b.endsWith('\n'))
        b.chop(1);
    if (b.endsWith('\r'))
        b.chop(1);
    return b;
}

bool hasEnding(const QByteArray& raw) { return raw.endsWith('\n'); }

QString unquote(QString v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

// Blanks and tabs around a name or value.
QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.mid(b, e - b);
}

bool isSectionLine(const QString& t, QString* name)
{
    if (!t.startsWith('['))
        return false;
    const qsizetype close = t.indexOf(']');
    *name = trimBlanks(close < 0 ? t.mid(1) : t.mid(1, close - 1));
    return true;
}

bool isKeyLine(const QString& t, QString* key, QString* value)
{
    if (t.isEmpty() || t.startsWith(';'))
        return false;
    const qsizetype eq = t.indexOf('=');
    if (eq < 0)
        return false;
    *key = trimBlanks(t.left(eq));
    if (value)
        *value = unquote(trimBlanks(t.mid(eq + 1)));
    return true;
}

// An exclusive advisory lock on "<file>.lock", held while the object lives. The lock is not on
// the file itself, since saving replaces the file by a new one. Without a lock file (a folder
// that cannot be written, where saving fails anyway) nothing is locked. A link in the lock
// file's place is never followed: it would make the program create a file elsewhere, and a
// lock taken on another file locks out no other copy, so isLink() tells the save to refuse.
class ChangeLock {
public:
    explicit ChangeLock(const QString& file)
    {
        const QByteArray path = QFile::encodeName(file + QStringLiteral(".lock"));
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (m_fd < 0 && errno == ELOOP) {
            m_link = true;
            return;
        }
        if (m_fd < 0)
            m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~ChangeLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

    bool isLink() const { return m_link; }

private:
    int m_fd = -1;
    bool m_link = false;
};

} // namespace

QString IniFile::pathFor(const QString& fileName)
{
    if (fileName.contains('/') || fileName.contains('\\'))
        return fileName;
    return joinPath(windowsFolder(), fileName);
}

IniFile::IniFile(const QString& fileName) : m_path(pathFor(fileName)) { reload(); }

void IniFile::reload()
{
    m_changes.clear();
    read();
}

QString IniFile::cannotBeRead(const QString& path, const QString& reason)
{
    return QStringLiteral("The settings file %1 cannot be read: %2.").arg(QDir::toNativeSeparators(path), reason);
}

QString readBoundedFile(const QString& path, qint64 most, QByteArray* all, bool* missing)
{
    *missing = false;
    all->clear();
    // Without waiting: a pipe put in its place must not hold the program up.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            *missing = true;
            return {};
        }
        return QString::fromLocal8Bit(std::strerror(err));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? QStringLiteral("it is a folder") : QStringLiteral("it is not a regular file");
    const QString tooLarge = QStringLiteral("it is larger than %1 bytes").arg(most);
    if (st.st_size > most)
        return tooLarge;
    // A file that grows while it is read is cut off one byte past the limit.
    QByteArray buf(qsizetype(most) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < buf.size()) {
        const ssize_t n = ::read(fd, buf.data() + got, size_t(buf.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return QString::fromLocal8Bit(std::strerror(errno));
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > most)
        return tooLarge;
    buf.truncate(got);
    *all = buf;
    return {};
}

void IniFile::read()
{
    m_lines.clear();
    m_eol = "\r\n";
    m_error.clear();
    m_readError.clear();
    m_readFailure.clear();
    QByteArray all;
    bool missing = false;
    const QString why = readBoundedFile(m_path, kMostBytes, &all, &missing);
    if (!why.isEmpty()) {
        m_readFailure = why;
        m_readError = cannotBeRead(m_path, why) + QStringLiteral(" The program goes on with its default settings.");
        return;
    }
    qsizetype start = 0;
    while (start < all.size()) {
        const qsizetype nl = all.indexOf('\n', start);
        const qsizetype end = nl < 0 ? all.size() : nl + 1;
        m_lines.append(all.mid(start, end - start));
        start = end;
    }
    // New lines follow the ending the file already uses.
    for (const QByteArray& l : m_lines) {
        if (hasEnding(l)) {
            m_eol = l.endsWith("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
            break;
        }
    }
}

QString IniFile::decode(const QByteArray& line)
{
    QString s = QString::fromUtf8(line);
    // A file in a single-byte code page reads as Latin-1.
    if (s.contains(QChar::ReplacementCharacter) && !line.contains("\xEF\xBF\xBD"))
        s = QString::fromLatin1(line);
    return s;
}

IniFile::Found IniFile::find(const QString& section, const QString& key) const
{
    Found f;
    bool inside = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        QByteArray raw = bare(m_lines[i]);
        if (i == 0 && raw.startsWith("\xEF\xBB\xBF"))
            raw = raw.mid(3);
        const QString t = trimBlanks(decode(raw));
        QString name;
        if (isSectionLine(t, &name)) {
            if (inside)
                break; // only the first section of a name counts
            if (name.compare(section, Qt::CaseInsensitive) == 0) {
                inside = true;
                f.sectionLine = i;
                f.lastLine = i;
            }
            continue;
        }
        if (!inside)
            continue;
        if (!t.isEmpty())
            f.lastLine = i;
        QString k;
        if (f.keyLine < 0 && !key.isEmpty() && isKeyLine(t, &k, nullptr)
            && k.compare(key, Qt::CaseInsensitive) == 0)
            f.keyLine = i;
    }
    return f;
}

bool IniFile::sectionExists(const QString& section) const { return find(section, QString()).sectionLine >= 0; }

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return find(section, key).keyLine >= 0;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    Found f = find(section, key);
    if (f.keyLine < 0)
        return defaultValue;
    QString k, v;
    isKeyLine(trimBlanks(decode(bare(m_lines[f.keyLine]))), &k, &v);
    return v;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    QString v = value;
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace('\r', ' ');
    v.replace('\n', ' ');
    const QByteArray line = (key + '=' + v).toUtf8();
    apply(section, key, line);
    m_changes.append({section, key, line});
}

void IniFile::apply(const QString& section, const QString& key, const QByteArray& line)
{
    Found f = find(section, key);
    if (f.keyLine >= 0) {
        QByteArray& old = m_lines[f.keyLine];
        QByteArray ending = old.mid(bare(old).size());
        old = line + ending;
        return;
    }
    auto endLine = [this](qsizetype i) {
        if (i >= 0 && i < m_lines.size() && !hasEnding(m_lines[i]))
            m_lines[i] += m_eol;
    };
    if (f.sectionLine >= 0) {
        endLine(f.lastLine);
        m_lines.insert(f.lastLine + 1, line + m_eol);
        return;
    }
    endLine(m_lines.size() - 1);
    m_lines.append('[' + section.toUtf8() + ']' + m_eol);
    m_lines.append(line + m_eol);
}

QByteArray IniFile::contents() const
{
    QByteArray all;
    for (const QByteArray& l : m_lines)
        all += l;
    return all;
}

bool IniFile::save()
{
    if (isSymbolicLink(m_path)) {
        m_error = symbolicLinkRefusal(m_path);
        return false;
    }
    ChangeLock lock(m_path);
    if (lock.isLink()) {
        m_error = symbolicLinkRefusal(m_path + QStringLiteral(".lock"));
        return false;
    }
    // What another copy saved since this one read the file stays: the changes made here are
    // made again to the file as it is now.
    const QList<Change> changes = m_changes;
    read();
    const QString why = m_readFailure;
    for (const Change& c : changes)
        apply(c.section, c.key, c.line);
    m_changes = changes;
    m_error.clear();
    // Keys that could not be read would be lost: nothing is written.
    if (!why.isEmpty()) {
        m_error = cannotBeRead(m_path, why) + QStringLiteral(" Nothing was saved.");
        return false;
    }
    if (writeFileAtomically(m_path, contents())) {
        m_changes.clear();
        return true;
    }
    m_error = isSymbolicLink(m_path) ? symbolicLinkRefusal(m_path) : QStringLiteral("Unable to write to %1").arg(m_path);
    return false;
}

QString readProfileString(const QString& fileName, const QString& section, const QString& key,
                          const QString& defaultValue, QString* readError)
{
    const IniFile ini(fileName);
    if (readError)
        *readError = ini.readError();
    return ini.readString(section, key, defaultValue);
}

bool writeProfileString(const QString& fileName, const QString& section, const QString& key,
                        const QString& value, QString* error)
{
    IniFile ini(fileName);
    ini.writeString(section, key, value);
    bool ok = ini.save();
    if (error)
        *error = ini.errorString();
    return ok;
}

} // namespace os
