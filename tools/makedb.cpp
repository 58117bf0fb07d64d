// kv_makedb: makes an empty shop database file from the schema.
//
//   kv_makedb <file>               makes the file; refuses when it exists already
//   kv_makedb --force <file>       replaces an existing file with an empty one
//   kv_makedb --if-missing <file>  makes the file only when there is none (the build uses
//                                  this, so a program folder's data survives a rebuild)
//   kv_makedb --old ... <file>     makes an empty file of the previous version's schema
//                                  instead (the file that the data import reads)

#include "data/OldSchema.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: kv_makedb [--old] [--force | --if-missing] <file>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool force = false, ifMissing = false, old = false;
    QString file;
    for (const QString& a : args) {
        if (a == QLatin1String("--force"))
            force = true;
        else if (a == QLatin1String("--old"))
            old = true;
        else if (a == QLatin1String("--if-missing"))
            ifMissing = true;
        else if (a.startsWith(QLatin1String("--")) || !file.isEmpty())
            return usage();
        else
            file = a;
    }
    if (file.isEmpty() || (force && ifMissing))
        return usage();

    if (ifMissing && QFileInfo::exists(file))
        return 0;
    const QString error = old ? schema::makeOldDatabaseFile(file, force)
                              : schema::makeDatabaseFile(file, force);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "kv_makedb: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("kv_makedb: made %s\n", qPrintable(file));
    return 0;
}
