#pragma once
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh folder for one test; removed with the object.
class TempDir {
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    bool isValid() const { return m_dir.isValid(); }
private:
    QTemporaryDir m_dir;
};

// Path of a program that the build puts beside the tests (second copies on one file).
QString helperProgram(const QString& name);

} // namespace testsupport
