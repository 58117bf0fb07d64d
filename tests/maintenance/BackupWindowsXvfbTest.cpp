// The backup window and the last-backup window on a real X11 display: the test program runs
// itself again under Xvfb, on a 1280 x 768 screen and on a larger one, where the
// inner test shows each window, takes a screenshot and checks that everything in it can be
// seen whole. The screenshots are left in the build folder (xvfb-backup-*.png). The last-
// backup window's labels follow the newest Backup row, also offscreen.

#include "BackupFixture.h"

#include "maintenance/UnitStatusBackup.h"
#include "platform/widgets/DBText.h"
#include "support/PeerProcess.h"
#include "support/XvfbRun.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>

using namespace backuptest;

namespace {

TEST(XvfbBackupWindows, OnARealDisplayOfTwoSizes)
{
    const std::string why = testsupport::outerXvfbSkip("the backup windows were not shown on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfbOn("XvfbBackupInner*", testsupport::kSmallAndLargeScreen);
}

class XvfbBackupInner : public testsupport::XvfbInner<BackupFixture> {
protected:
    // Shows the window, takes the screenshot, and checks that it lies on the screen and that
    // no control of it is cut.
    void showAndLook(QWidget* w, const QString& name)
    {
        w->move(40, 40);
        const QImage shot = testsupport::showAndShoot(w, QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-backup-") + name);
        ASSERT_FALSE(shot.isNull());
        const QSize screen = QGuiApplication::primaryScreen()->size();
        EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(w->frameGeometry())) << "on the screen";
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (!c->isVisibleTo(w) || !c->parentWidget())
                continue;
            EXPECT_TRUE(c->parentWidget()->rect().contains(c->geometry())) << c->objectName().toStdString();
            if (auto* label = qobject_cast<QLabel*>(c); label && !label->wordWrap() && label->pixmap().isNull())
                EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
            if (auto* b = qobject_cast<QAbstractButton*>(c))
                EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
        }
        testsupport::expectDrawnWhereItStands(shot, w, QPoint(w->width() / 2, 20));
    }
};

TEST_F(XvfbBackupInner, BackupAndLastBackupWindows)
{
    QDir().mkpath(backupFolder());
    backUp();
    form->FormCreate();
    form->Panel2->hide();
    form->Label4->show();
    showAndLook(form.get(), "help");
    EXPECT_FALSE(form->Panel1->isHidden());
    form->Button2->click();
    testsupport::settle(300);
    showAndLook(form.get(), "choices");
    EXPECT_EQ(form->FileListBox1->count(), 1);
    form->Panel2->show();
    form->close();

    // A backup from a program folder deep enough that its path alone fills the status: the
    // newest row still ends in " DONE!", and the window shows it whole.
    const QString deep = dir.path() + "/" + QString(40, 'k') + "/Kestrovane 4.3 of the shop/";
    ASSERT_TRUE(QDir().mkpath(deep));
    os::setProgramFolder(deep);
    QDir().mkpath(backupFolder());
    backUp();

    std::unique_ptr<TFormStatusBackup> status(maintenance::createFormStatusBackup());
    showAndLook(status.get(), "last");
    EXPECT_TRUE(status->DBText2->text().startsWith("BACKUP FROM HARD DISK TO ..."));
    EXPECT_TRUE(status->DBText2->text().endsWith("/Backup/ DONE!")) << status->DBText2->text().toStdString();
    status->close();
}

// A restore that waits for another copy's write lock: the wait panel says so, and the window
// is drawn as it stands while it waits.
TEST_F(XvfbBackupInner, RestoreWaitingForAnotherCopy)
{
    QDir().mkpath(backupFolder());
    backUp();
    form->Panel2->hide();
    form->move(40, 40);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 60000));
    // The other copy holds its lock until the shot is taken (a safety net of a minute).
    module->ABSDatabase->setBusyTimeout(60000);
    testsupport::PeerProcess peer("backuppeer", file, 10000);
    const QString release = dir.file("release");
    auto letGo = [&] {
        QFile mark(release);
        EXPECT_TRUE(mark.open(QIODevice::WriteOnly));
    };
    QImage shot, own;
    QRect label;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (shot.isNull() && form->LabelWaiting->isVisible() && form->LabelWaiting->text().endsWith("... 1 s")) {
            shot = testsupport::screenshotOfScreen(QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-backup-restore-waiting"));
            own = form->grab().toImage();
            label = QRect(form->LabelWaiting->mapTo(form.get(), QPoint(0, 0)), form->LabelWaiting->size());
            letGo();
        }
    });
    look.start(100);
    peer.sendOnly(QString("holdlockuntil %1 %2").arg(release).arg(300000));
    ASSERT_EQ(peer.answer(), "held");
    choose(QFileInfo(todaysCopy()).fileName());
    ui::script()->answerText(kGivenPassword);
    ui::script()->answer(ui::Yes);
    ui::script()->answer(ui::Ok);
    form->ButtonStartBackup->click();
    look.stop();
    letGo();
    EXPECT_EQ(peer.answer(), "ok");
    ASSERT_FALSE(shot.isNull()) << "the wait was not seen on the screen";
    // The screen shows the waiting text as the window paints it: ink and all.
    QSet<QRgb> colours;
    int differ = 0;
    for (int y = label.top(); y <= label.bottom(); y += 2)
        for (int x = label.left(); x <= label.right(); x += 2) {
            const QRgb onScreen = shot.pixel(form->mapToGlobal(QPoint(x, y)));
            colours.insert(onScreen);
            differ += onScreen != own.pixel(x, y);
        }
    EXPECT_GT(colours.size(), 1) << "no text drawn";
    EXPECT_EQ(differ, 0);
    EXPECT_TRUE(ui::script()->last()->text.startsWith("Informations transferred suscessfully from "));
}

class StatusBackupTest : public BackupFixture {};

TEST_F(StatusBackupTest, ShowsTheNewestRowAndDropsAltF4)
{
    auto& c = module->ABSDatabase->connection();
    c.exec("INSERT INTO Backup (DATE_TRANSACTION, STATUS_BACKUP, HOURS_BACKUP) VALUES "
           "('2026-01-02', 'OLD ONE', '08:00:00'), ('2026-01-03', NULL, NULL)");
    module->ABSDatabase->bumpGeneration();
    module->Table22->refresh();
    std::unique_ptr<TFormStatusBackup> status(maintenance::createFormStatusBackup());
    EXPECT_EQ(status->windowTitle(), "Last Backup");
    EXPECT_EQ(status->size(), QSize(815, 155));
    status->show();
    // The newest row is today's check row of the first show: no status, no time.
    EXPECT_EQ(module->Table22->fieldByName("DATE_TRANSACTION")->asDate(), QDate(2026, 1, 3));
    EXPECT_EQ(status->DBText2->text(), "");
    EXPECT_EQ(status->DBText3->text(), "");
    EXPECT_EQ(status->Label1->text(), "Processed date:");
    QKeyEvent altF4(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    QApplication::sendEvent(status.get(), &altF4);
    EXPECT_TRUE(altF4.isAccepted());
    EXPECT_TRUE(status->isVisible());
    status->hide();
}

} // namespace
