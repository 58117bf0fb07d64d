/*
 * Gives each test a fresh temporary folder and finds the helper programs.
 */
#include "support/TempDir.h"
#include <QDir>

namespace testsupport {

// QTemporaryDir replaces the six X's with random characters.
TempDir::TempDir() : m_dir(QDir::tempPath() + "/kvtest-XXXXXX") {}

QString helperProgram(const QString& name)
{
#ifdef KV_TEST_BINARY_DIR
    return QStringLiteral(KV_TEST_BINARY_DIR) + "/test-helpers/" + name;
#else
    return QDir(qEnvironmentVariable("KV_TEST_HELPERS")).filePath(name);
#endif
}

} // namespace testsupport
