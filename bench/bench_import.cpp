// The import of the previous version's data on twenty busy years.
//
//   kv_bench_import [--cache DIR] [--scale F] [--repeat N] [--regenerate]
//
// An old-version file is derived from the cached shop (its rows copied into an empty file of
// the previous version's schema). Each run imports it into a program folder whose target
// tables were emptied beforehand (untimed):
//   - the import as the window runs it (file check, attach, one write with the customer check,
//     the emptying and the copies, detach), against the raw INSERT ... SELECT statements alone
//     in one transaction on a plain SQLite connection, as a ratio;
//   - the whole import as the user waits for it: the above and every dataset of the data
//     module read again.
// Both sides are first checked to leave the same number of rows in every target table.

#include "BenchMain.h"
#include "BenchModule.h"
#include "BenchTiming.h"
#include "RawSqlite.h"
#include "ShopGenerator.h"

#include "data/DataModule1.h"
#include "data/DatasetReopen.h"
#include "data/OldSchema.h"
#include "data/Schema.h"
#include "maintenance/OldDataImport.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace bench;

namespace {

// The previous version's file holding the shop's rows.
void deriveOldFile(const QString& shopFile, const QString& oldFile)
{
    const QString error = schema::makeOldDatabaseFile(oldFile, true);
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    RawConnection raw(oldFile);
    raw.exec(QStringLiteral("ATTACH DATABASE '%1' AS shop").arg(shopFile).toUtf8().constData());
    raw.exec("BEGIN");
    for (const db::TableDef& t : schema::oldTables()) {
        QStringList cols;
        for (const db::FieldDef& f : t.fields)
            cols << db::quoteName(f.name);
        raw.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM shop.%1")
                     .arg(db::quoteName(t.name), cols.join(QStringLiteral(", ")))
                     .toUtf8()
                     .constData());
    }
    raw.exec("COMMIT");
    raw.exec("DETACH DATABASE shop");
}

QStringList targetNames()
{
    QStringList names;
    for (const db::TableDef& t : schema::oldTables())
        if (t.name != QLatin1String("Return"))
            names << t.name;
    return names;
}

void emptyTargets(sqlite3* handle)
{
    for (const QString& t : targetNames())
        sqlite3_exec(handle, QStringLiteral("DELETE FROM %1").arg(db::quoteName(t)).toUtf8().constData(), nullptr,
                     nullptr, nullptr);
}

QString counts(sqlite3* handle)
{
    QStringList out;
    for (const QString& t : targetNames()) {
        RawStatement st(handle, QStringLiteral("SELECT count(*) FROM %1").arg(db::quoteName(t)));
        st.step();
        out << QStringLiteral("%1 %2").arg(t).arg(sqlite3_column_int64(st.st(), 0));
    }
    return out.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char** argv)
{
    BenchOptions opt;
    opt.repeat = 5;
    PrintingResponder responder("kv_bench_import");
    ui::setResponder(&responder);

    return benchMain(argc, argv, {"kv_bench_import"}, opt, {}, [&](const ShopFile& shop) {
        const ShopFile target = emptyDatabase(opt.cache);
        const QString oldFile = target.folder + QStringLiteral("Kestrovane42.Abs");
        const double deriveSeconds = timed([&] { deriveOldFile(shop.fileName, oldFile); });
        char buf[32];
        std::printf("old-version file derived from the shop in %s (%.1f MB)\n",
                    formatDuration(deriveSeconds, buf, sizeof buf), QFileInfo(oldFile).size() / 1e6);

        os::setProgramFolder(target.folder);
        BenchModule module;
        sqlite3* handle = module->ABSDatabase->connection().handle();

        // The raw side: the same statements, one transaction, a plain connection.
        RawConnection raw(target.fileName);
        const QStringList statements = maintenance::importStatements();
        auto rawImport = [&] {
            raw.exec(QStringLiteral("ATTACH DATABASE '%1' AS old").arg(oldFile).toUtf8().constData());
            raw.exec("BEGIN IMMEDIATE");
            for (const QString& sql : statements)
                raw.exec(sql.toUtf8().constData());
            raw.exec("COMMIT");
            raw.exec("DETACH DATABASE old");
        };

        // Both sides leave the same rows.
        maintenance::importOldDatabase(*module->ABSDatabase, oldFile);
        const QString ours = counts(handle);
        emptyTargets(raw.handle());
        rawImport();
        const QString base = counts(raw.handle());
        if (ours != base) {
            std::fprintf(stderr, "kv_bench_import: the import leaves %s; the raw statements %s\n", qPrintable(ours),
                         qPrintable(base));
            return 1;
        }
        std::printf("rows: %s\nmedian of %d runs each\n\n", qPrintable(ours), opt.repeat);
        std::fflush(stdout);

        std::vector<double> engine, plain, whole;
        for (int i = 0; i < opt.repeat; ++i) {
            emptyTargets(raw.handle());
            engine.push_back(timed([&] { maintenance::importOldDatabase(*module->ABSDatabase, oldFile); }));
            emptyTargets(raw.handle());
            plain.push_back(timed(rawImport));
            emptyTargets(raw.handle());
            whole.push_back(timed([&] {
                maintenance::importOldDatabase(*module->ABSDatabase, oldFile);
                data::reopenAllDatasets(*module);
            }));
        }
        printRuns("import of the old-version file:", "import", engine, "raw INSERT...SELECT", plain);
        char low[32];
        std::printf("%-44s %s; minimum %s\n", "whole import, datasets read again:",
                    formatDuration(median(whole), buf, sizeof buf), formatDuration(minimum(whole), low, sizeof low));
        module.reset();
        removeProgramFolder(target);
        return responder.messages ? 1 : 0;
    });
}
