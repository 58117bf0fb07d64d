// Another copy of the program writing the same INI file: iniwriter FILE PREFIX COUNT writes
// the keys PREFIX0 .. PREFIX<COUNT-1> of the section "Keys", each with one read-modify-write
// as the program does (every fifth one two keys in one save). Exits 1 when a write failed.

#include "platform/os/IniFile.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const QString file = args[1], prefix = args[2];
    const int count = args[3].toInt();
    const QString section = QStringLiteral("Keys");
    for (int i = 0; i < count; ++i) {
        const QString key = prefix + QString::number(i);
        if (i % 5 == 4) {
            os::IniFile ini(file);
            ini.writeString(section, key, QStringLiteral("value %1").arg(i));
            ini.writeString(prefix, QStringLiteral("Last"), QString::number(i));
            if (!ini.save())
                return 1;
        } else if (!os::writeProfileString(file, section, key, QStringLiteral("value %1").arg(i))) {
            return 1;
        }
    }
    return 0;
}
