// The files the program writes in its shared program folder: a backup ended midway is never
// offered for a restore and goes at the next backup; the backup folder and its copies open
// the data to no more users than the database file; and no file is written through a link
// put in its place.

#include "BackupFixture.h"

#include "maintenance/RestorePassword.h"
#include "platform/db/Sqlite.h"
#include "platform/os/FileWrite.h"
#include "platform/os/IniFile.h"
#include "settings/InvoiceNotes.h"
#include "settings/UnitLogoConstructor.h"
#include "support/PeerProcess.h"
#include "support/ShareRules.h"

#include <QFileInfo>
#include <QImage>
#include <QTimer>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace backuptest;

namespace {

class ProgramFolderFilesTest : public BackupFixture {
protected:
    QStringList offered() const
    {
        QStringList names;
        for (int i = 0; i < form->FileListBox1->count(); ++i)
            names << form->FileListBox1->item(i)->text();
        return names;
    }
    static mode_t modeOf(const QString& path)
    {
        struct stat st = {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    }
};

} // namespace

TEST_F(ProgramFolderFilesTest, BackupEndedMidwayIsNotOfferedAndGoesAtTheNextBackup)
{
    backUp(); // the folder and a finished copy
    const QString finished = QFileInfo(todaysCopy()).fileName();
    // Another copy of the program makes the copy of another day, and ends midway.
    const QString stale = backupFolder() + "Kestrovane43-01022026.abs";
    {
        testsupport::PeerProcess peer("backuppeer", file, 2000);
        // Held after its first page (no file of that name is ever made) until it is ended.
        ASSERT_EQ(peer.send("slowbackup " + stale + " " + dir.file("never")), "copying") << "the copy never began";
        peer.kill();
    }
    ASSERT_TRUE(QFileInfo::exists(stale + ".tmp"));
    ASSERT_FALSE(QFileInfo::exists(stale));

    form->FormCreate(); // the list as the next start reads it
    EXPECT_EQ(offered(), QStringList{finished});

    // A copy still being written is no leftover: the clean-up leaves it alone.
    const QString running = backupFolder() + "Kestrovane43-01032026.abs";
    testsupport::PeerProcess writer("backuppeer", file, 2000);
    ASSERT_EQ(writer.send("slowbackup " + running + " " + dir.file("never")), "copying");
    EXPECT_EQ(maintenance::removeUnfinishedBackups(), 1);
    EXPECT_FALSE(QFileInfo::exists(stale + ".tmp"));
    EXPECT_TRUE(QFileInfo::exists(running + ".tmp"));
    writer.kill();

    // The next backup removes what the ended one left.
    backUp();
    EXPECT_FALSE(QFileInfo::exists(running + ".tmp"));
    EXPECT_FALSE(QFileInfo::exists(running + ".tmp-journal"));
    EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files), QStringList{finished});
}

// Two copies of the program back up to the same day's name at once, in either order. The
// one that comes second finds the first one's temporary copy held, never removes it, waits
// (the wait panel says so) and then makes its own: both report success, and the day's copy is
// whole; so too on a shared folder, whose locks need a descriptor open for writing. A first backup that outlasts the second one's wait refuses the second with a message
// that says so, and goes on to its end.
TEST_F(ProgramFolderFilesTest, TwoCopiesBackingUpToTheSameDaysNameTakeTurns)
{
    QDir().mkpath(backupFolder());
    const QString copy = todaysCopy();
    const QString work = copy + ".tmp";
    const struct {
        const char* what;
        bool otherFirst; // the other copy's backup is under way when this one's starts
        int waitMs;      // this copy's longest wait
        bool share;      // this copy sees the folder as a network share does
    } cases[] = {
        {"the other copy's backup first", true, 60000, false},
        {"the other copy's backup first, on a shared folder", true, 60000, true},
        {"this copy's backup first", false, 60000, false},
        // Last: the refused backup ends the program. The wait is shown after a tenth of a
        // second; three seconds leave a busy machine room to show it before it is over.
        {"the other copy's backup outlasts this one's wait", true, 3000, false},
    };
    int rows = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::script()->clear();
        QFile::remove(copy);
        module->ABSDatabase->setBusyTimeout(c.waitMs);
        testsupport::PeerProcess other("backuppeer", file, 60000);
        std::optional<testsupport::ShareRules> share;
        if (c.share)
            share.emplace();
        // The other copy's backup, once begun, goes on when this file is made: while this copy
        // waits for it, or after this copy has given up.
        const QString go = dir.file("go");
        QFile::remove(go);
        auto letTheOtherGoOn = [&] {
            QFile f(go);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        };
        const bool waitsItOut = c.waitMs >= 60000;
        QStringList waitShown;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (!form->LabelWaiting->isHidden() && !waitShown.contains(form->LabelWaiting->text())) {
                waitShown << form->LabelWaiting->text();
                if (c.otherFirst && waitsItOut && !QFileInfo::exists(go))
                    letTheOtherGoOn();
            }
        });
        look.start(20);
        if (c.otherFirst) {
            ASSERT_EQ(other.send("slowbackup " + copy + " " + go), "copying") << "the other backup never began";
            form->onCopyProgress = nullptr;
        } else {
            // The other copy asks for the same name while this one writes its copy, and this
            // one goes on once the other has begun to wait for it.
            module->ABSDatabase->setCopyStep(1);
            bool asked = false;
            form->onCopyProgress = [&](int, int) {
                if (asked)
                    return;
                asked = true;
                EXPECT_EQ(other.send("backup " + copy), "waiting");
            };
        }
        backUp();
        look.stop();
        form->onCopyProgress = nullptr;
        module->ABSDatabase->setCopyStep(4096);
        if (c.otherFirst && !waitsItOut)
            letTheOtherGoOn();

        // The other copy's answer: it waited when it came second, and never failed.
        EXPECT_EQ(other.answer(), c.otherFirst ? "ok" : "waited");
        if (c.waitMs < 60000) {
            ASSERT_TRUE(ui::script()->last());
            EXPECT_EQ(ui::script()->last()->text,
                      "The backup copy " + QDir::toNativeSeparators(copy)
                          + " is being made by another copy of the program, which has not finished it yet: "
                            "this copy was not made, and the other one goes on. Try again when it is finished.");
            EXPECT_EQ(ui::script()->last()->icon, ui::Icon::Warning);
            EXPECT_TRUE(shell::terminated());
        } else {
            ++rows;
            EXPECT_FALSE(shell::terminated());
            EXPECT_EQ(ui::script()->unexpected(), 0) << ui::script()->texts().join(" | ").toStdString();
            EXPECT_TRUE(allOpen());
        }
        if (c.otherFirst)
            EXPECT_FALSE(waitShown.isEmpty()) << "the wait was not shown";
        if (share)
            EXPECT_EQ(share->readOnlyRefused, 0);
        for (const QString& line : std::as_const(waitShown))
            EXPECT_TRUE(line.startsWith("Waiting for the backup copy that another copy of the program is making... "))
                << line.toStdString();
        EXPECT_TRUE(form->LabelWaiting->isHidden());
        EXPECT_EQ(fileValue("SELECT count(*) FROM Backup WHERE STATUS_BACKUP LIKE 'BACKUP FROM HARD DISK TO %'"),
                  QString::number(rows));
        // Whichever came last, the day's copy is whole, and nothing is left half-made.
        ASSERT_TRUE(QFileInfo::exists(copy));
        EXPECT_FALSE(QFileInfo::exists(work));
        db::SqliteConnection check;
        check.openReadOnly(copy);
        EXPECT_EQ(check.integrityProblems(), "");
        EXPECT_EQ(check.scalar("SELECT count(*) FROM Cust").toString(), fileValue("SELECT count(*) FROM Cust"));
    }
}

TEST_F(ProgramFolderFilesTest, BackupFolderAndCopiesAreNoWiderThanTheDatabaseFile)
{
    const mode_t savedMask = ::umask(022);
    const bool root = ::geteuid() == 0;
    const struct {
        mode_t file, folder;
    } cases[] = {{0600, 0700}, {0640, 0750}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QDir(backupFolder()).removeRecursively();
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.file), 0);
        if (root)
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 0, 100), 0); // group "users"
        backUp();
        ASSERT_TRUE(QFileInfo::exists(todaysCopy()));
        EXPECT_EQ(modeOf(todaysCopy()), c.file);
        EXPECT_EQ(modeOf(QDir::cleanPath(backupFolder())), c.folder);
        if (root) {
            struct stat st = {};
            ASSERT_EQ(::stat(QFile::encodeName(todaysCopy()).constData(), &st), 0);
            EXPECT_EQ(st.st_gid, gid_t(100));
            ASSERT_EQ(::stat(QFile::encodeName(QDir::cleanPath(backupFolder())).constData(), &st), 0);
            EXPECT_EQ(st.st_gid, gid_t(100));
        }
    }
    ::umask(savedMask);
}

// Each file the program writes in its folder (and the settings files) with a link in its
// place: the write is refused, and the file the link points to keeps every byte.
TEST_F(ProgramFolderFilesTest, NoFileIsWrittenThroughALink)
{
    const QString target = dir.file("victim.txt");
    const QByteArray original("root:x:0:0:keep me\n");
    auto resetTarget = [&] {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(original);
    };
    auto targetBytes = [&] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QDir().mkpath(backupFolder());
    const QString folder = os::programFolder();
    // The settings files of the computer, in the test's own folder.
    QDir().mkpath(dir.file("windows"));
    os::setWindowsFolder(dir.file("windows"));
    struct Reset {
        ~Reset() { os::setWindowsFolder(QString()); }
    } reset;
    struct Case {
        QString link;
        std::function<bool(QString*)> write; // false with the message when refused
    };
    const Case cases[] = {
        {folder + "KestrovaneShop.ini",
         [](QString* e) { return maintenance::setRestorePassword("Secret 1", e); }},
        {os::IniFile::pathFor("KestrovaneTools.ini"),
         [](QString* e) { return os::writeProfileString("KestrovaneTools.ini", "InvoiceTitle", "Title", "X", e); }},
        {os::IniFile::pathFor("KestrovaneSkin.ini"),
         [](QString* e) { return os::writeProfileString("KestrovaneSkin.ini", "Skin", "SkinFile", "", e); }},
        {folder + "INVNOTES.txt",
         [folder](QString* e) { return settings::writeNotesFile(folder + "INVNOTES.txt", {"A NOTE"}, e); }},
        {folder + "INVNOTESDEF.txt",
         [folder](QString* e) { return settings::writeNotesFile(folder + "INVNOTESDEF.txt", {"A NOTE"}, e); }},
        {folder + "logoheader.bmp",
         [folder](QString* e) {
             QImage picture(20, 10, QImage::Format_RGB32);
             picture.fill(Qt::red);
             return settings::writeBitmap(folder + "logoheader.bmp", picture, e);
         }},
        {folder + "1.txt", [folder](QString* e) { return os::writeFileAtomically(folder + "1.txt", "1", e); }},
        {todaysCopy(),
         [this](QString* e) {
             try {
                 module->ABSDatabase->backupTo(todaysCopy());
             } catch (const db::DbError& err) {
                 *e = err.text();
                 return false;
             }
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        resetTarget();
        QDir().mkpath(QFileInfo(c.link).absolutePath());
        QFile::remove(c.link);
        ASSERT_TRUE(QFile::link(target, c.link));
        QString error;
        EXPECT_FALSE(c.write(&error));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(c.link)) && error.contains("link")) << error.toStdString();
        EXPECT_EQ(targetBytes(), original);
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
        QFile::remove(c.link);
    }
}
