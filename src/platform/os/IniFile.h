#pragma once
// INI files with the plain private-profile rules of the program's configuration files.
//
// Reading: section and key names match without regard to case; the first section and the
// first key of a name count; a value is the text after the first "=", without the blanks
// around it and without one pair of matching quotes around the whole value. A missing key
// gives the caller's default; a key that is present with an empty value gives "".
// Lines that start with ";" are comments.
//
// Writing changes only the line of the key (or adds it at the end of its section, or adds
// the section at the end of the file); every other line stays byte for byte as it was,
// with the file's own line endings. The file is written to a temporary file beside it and
// then renamed over it, so a failed write leaves the former file whole.
//
// Only a regular file is read, and at most kMostBytes of it: a file that is larger, that is
// not a regular file (a folder, a device, a pipe) or that cannot be read reads as empty, and
// readError() says why, so that the caller can say so and go on with its defaults. A missing
// file is no error. A file that is a symbolic link is never written (see FileWrite.h).
//
// Several copies of the program may write one file at once: saving takes an advisory lock
// on "<file>.lock" beside it, reads the file again, applies this object's changes to what it
// finds and writes the result before letting go, so no copy loses another's keys. A save
// whose read fails writes nothing: writing then would replace the keys that could not be
// read by this object's changes alone. A lock file that is a link refuses the save.

#include <QByteArray>
#include <QList>
#include <QString>

namespace os {

class IniFile {
public:
    // A bare file name ("KestrovaneTools.ini") lies in windowsFolder(); a name with a folder
    // is taken as it is. The file is read now; a missing file reads as empty.
    explicit IniFile(const QString& fileName);

    // Far above any real settings file of the program.
    static constexpr qint64 kMostBytes = 1024 * 1024;

    QString fileName() const { return m_path; }
    // Reads the file again, dropping unsaved changes.
    void reload();

    // Why the file could not be read as it stood at the last read: "" when it was read, or
    // when there is none; otherwise a message naming the file, for the user.
    QString readError() const { return m_readError; }
    // The reason alone ("it is a folder", ...), "" when the file was read or there is none.
    QString readFailure() const { return m_readFailure; }
    // The start of every message about a settings file that cannot be read, naming the file
    // and the reason: "The settings file <file> cannot be read: <reason>."
    static QString cannotBeRead(const QString& path, const QString& reason);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;

    // Sets a value in memory. Line breaks in the value become blanks, so a value can never
    // start a line of its own.
    void writeString(const QString& section, const QString& key, const QString& value);

    // Writes the file (through a temporary file and a rename), as it is on disk now with this
    // object's changes made to it. On failure returns false and errorString() says why: the
    // file (or its lock file) is a link, the file cannot be read now ("... Nothing was
    // saved."), or "Unable to write to <file>". The file on disk is then unchanged, and the
    // changes stay in the object for a later save.
    bool save();
    QString errorString() const { return m_error; }

    // The whole text as it would be written.
    QByteArray contents() const;

    // The path a bare INI file name stands for.
    static QString pathFor(const QString& fileName);

private:
    struct Found { qsizetype sectionLine = -1; qsizetype lastLine = -1; qsizetype keyLine = -1; };
    Found find(const QString& section, const QString& key) const;
    static QString decode(const QByteArray& line);
    void read();
    void apply(const QString& section, const QString& key, const QByteArray& line);

    // A change made since the file was read: applied again to the file as saving finds it.
    struct Change { QString section, key; QByteArray line; };

    QString m_path;
    QList<QByteArray> m_lines;     // without line endings
    QByteArray m_eol = "\r\n";
    bool m_finalEol = true;
    QString m_error;
    QString m_readError;
    QString m_readFailure;
    QList<Change> m_changes;
};

// The whole of a regular file of at most `most` bytes, read as the INI files are: opened
// without waiting (a pipe in its place does not hold the program up), refused unless it is a
// regular file, and refused when it is larger. Returns "" and sets *all, or the reason it was
// not read ("it is a folder", "it is not a regular file", "it is larger than N bytes", or the
// system's reason). A missing file gives "" with *missing set and *all empty.
QString readBoundedFile(const QString& path, qint64 most, QByteArray* all, bool* missing);

// One read or one write, each on the file itself, as the private-profile functions do. A file
// that cannot be read gives the default, and readError its message when given.
QString readProfileString(const QString& fileName, const QString& section, const QString& key,
                          const QString& defaultValue, QString* readError = nullptr);
bool writeProfileString(const QString& fileName, const QString& section, const QString& key,
                        const QString& value, QString* error = nullptr);

} // namespace os
