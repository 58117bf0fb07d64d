// The daily backup and the restore of a copy on twenty busy years, against a plain copy of the
// same file.
//
//   kv_bench_backup [--cache DIR] [--scale F] [--repeat N] [--regenerate]
//
// 1. backup: the day's copy as the backup window makes it (the engine's online backup from the
//    open connection into a new file, the quick check of the copy, the rename to the day's
//    name), against the SQLite shell's `.backup` of the file into a new file followed by the
//    same quick check of that copy in the shell (the work a careful hand would do to get a
//    checked copy), and against `cp` of the database file.
// 2. restore: a copy restored as the backup window restores it (the copy checked: a database of
//    the program's schema that passes the integrity check; then copied into the open database
//    in one write transaction, through the rollback journal), against `cp` of the copy over the
//    database file.
// Under each, the part of it that the check takes, measured on its own (for the backup both
// the quick check it runs and the full integrity check it no longer runs). The
// program's own work is the copy in one transaction (journalled for the restore) and the check:
// what a plain copy does not do, and what makes the copy safe.

#include "BenchMain.h"
#include "BenchTiming.h"

#include "maintenance/BackupFiles.h"
#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"
#include "platform/os/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <stdexcept>

using namespace bench;

namespace {

void cp(const QString& from, const QString& to)
{
    QProcess p;
    p.start(QStringLiteral("cp"), {from, to});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("cp failed: " + p.readAllStandardError().toStdString());
}

// The SQLite shell: `.backup` of the file into a new file, then the quick check of the copy.
void shellBackup(const QString& from, const QString& to)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), from});
    if (!p.waitForStarted(-1))
        throw std::runtime_error("the sqlite3 shell does not start");
    p.write(QStringLiteral(".backup '%1'\n.open '%1'\nPRAGMA quick_check;\n").arg(to).toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("sqlite3 failed: " + p.readAllStandardError().toStdString());
    if (p.readAllStandardOutput().trimmed() != "ok")
        throw std::runtime_error("the shell's copy failed its quick check");
}

qint64 rows(const QString& file)
{
    db::SqliteConnection c;
    c.openReadOnly(file);
    return c.scalar(QStringLiteral("SELECT count(*) FROM Services")).toLongLong();
}

} // namespace

int main(int argc, char** argv)
{
    BenchOptions opt;
    opt.repeat = 5;
    PrintingResponder responder("kv_bench_backup");
    ui::setResponder(&responder);

    return benchMain(argc, argv, {"kv_bench_backup"}, opt, {}, [&](const ShopFile& shop) {
        const PrivateCopy folder(shop, opt.cache, QStringLiteral("backup"));
        os::setProgramFolder(folder.folder);
        const QString live = folder.fileName;
        const QString copy = folder.folder + QStringLiteral("Kestrovane43-copy.abs");
        const QString plain = folder.folder + QStringLiteral("plain-copy.abs");
        std::printf("database file: %.1f MB\n", double(QFileInfo(live).size()) / (1024 * 1024));

        db::Database database;
        database.setFileName(live);
        database.open();
        const qint64 orders = rows(live);

        // ---- 1. backup ----
        std::vector<double> ours, base, shell, check, full;
        const QString shellCopy = folder.folder + QStringLiteral("shell-copy.abs");
        for (int i = 0; i < opt.repeat; ++i) {
            QFile::remove(plain);
            base.push_back(timed([&] { cp(live, plain); }));
            // The copies of the last run go first, untimed; the two sides take turns at going
            // first, so that neither always finds the file's pages pushed out of memory by the
            // other's copy.
            QFile::remove(shellCopy);
            QFile::remove(copy);
            const auto shellSide = [&] { shell.push_back(timed([&] { shellBackup(live, shellCopy); })); };
            const auto ourSide = [&] { ours.push_back(timed([&] { database.backupTo(copy); })); };
            if (i % 2 == 0) {
                shellSide();
                ourSide();
            } else {
                ourSide();
                shellSide();
            }
            db::SqliteConnection c;
            c.openReadOnly(copy);
            check.push_back(timed([&] {
                if (!c.quickCheckProblems().isEmpty())
                    throw std::runtime_error("the copy failed its quick check");
            }));
            full.push_back(timed([&] {
                if (!c.integrityProblems().isEmpty())
                    throw std::runtime_error("the copy failed its integrity check");
            }));
        }
        if (rows(copy) != orders || rows(shellCopy) != orders)
            throw std::runtime_error("a copy does not hold every order");
        printRuns("backup: online copy + quick check (vs shell)", "backup", ours, "shell", shell);
        printRuns("backup: online copy + quick check (vs cp)", "backup", ours, "cp", base);
        printRuns("  of which the quick check", "check", check, "cp", base);
        printRuns("  the full integrity check, not run", "full", full, "quick", check);
        QFile::remove(shellCopy);

        // ---- 2. restore ----
        ours.clear();
        base.clear();
        check.clear();
        for (int i = 0; i < opt.repeat; ++i) {
            base.push_back(timed([&] { cp(copy, plain); }));
            ours.push_back(timed([&] {
                db::SqliteConnection source;
                const QString why = maintenance::openBackupForRestore(copy, source);
                if (!why.isEmpty())
                    throw std::runtime_error("the copy was refused: " + why.toStdString());
                database.restoreFrom(source);
            }));
            db::SqliteConnection c;
            c.openReadOnly(copy);
            check.push_back(timed([&] { c.integrityProblems(); }));
        }
        if (rows(live) != orders)
            throw std::runtime_error("the restored file does not hold every order");
        printRuns("restore: check + copy in one write (vs cp)", "restore", ours, "cp", base);
        printRuns("  of which the integrity check", "check", check, "cp", base);
        database.close();
        QFile::remove(copy);
        QFile::remove(plain);
        return responder.messages == 0 ? 0 : 1;
    });
}
