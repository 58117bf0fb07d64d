// A second copy of the program on the shop database file during a backup or a restore,
// driven line by line from a test. The commands are those of support/PeerCommands.h, and
//   count TABLE                 the rows of the table as this copy reads them now
//   holdlock MS                 takes the file's write lock, answers "held", keeps the lock
//                               for MS milliseconds, then commits and answers "ok"
//   holdlockuntil FILE MS       takes the file's write lock, answers "held", keeps the lock
//                               until FILE exists (at most MS milliseconds), then commits
//                               and answers "ok"
//   slowbackup FILE             a backup to FILE, a page at a time with a pause after each,
//                               so that the test can end this copy midway
//   backup FILE                 a backup to FILE; answers "waited" when it had to wait for
//                               another copy's backup of the same name, "ok" otherwise

#include "data/Schema.h"
#include "support/PeerCommands.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <chrono>
#include <thread>

int main(int argc, char** argv)
{
    return testsupport::runPeerCommands(
        argc, argv, [](const QString& table) { return &schema::table(table); },
        {{QStringLiteral("count"),
          [](db::Database& database, const QStringList& w) {
              return database.connection()
                  .scalar(QStringLiteral("SELECT count(*) FROM %1").arg(db::quoteName(w.value(1))))
                  .toString();
          }},
         {QStringLiteral("holdlock"), [](db::Database& database, const QStringList& w) {
              database.startTransaction();
              std::cout << "held" << std::endl;
              QThread::msleep(w.value(1).toULong());
              database.commit();
              return QString();
          }},
         {QStringLiteral("holdlockuntil"), [](db::Database& database, const QStringList& w) {
              database.startTransaction();
              std::cout << "held" << std::endl;
              QElapsedTimer clock;
              clock.start();
              while (!QFileInfo::exists(w.value(1)) && clock.elapsed() < w.value(2).toLongLong())
                  QThread::msleep(5);
              database.commit();
              return QString();
          }},
         {QStringLiteral("slowbackup"), [](db::Database& database, const QStringList& w) {
              database.setCopyStep(1);
              database.backupTo(w.value(1), [](int, int) { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
              return QString();
          }},
         {QStringLiteral("backup"), [](db::Database& database, const QStringList& w) {
              bool waited = false;
              database.onWaiting = [&waited](int) { waited = true; };
              try {
                  database.backupTo(w.value(1));
              } catch (...) {
                  database.onWaiting = nullptr;
                  throw;
              }
              database.onWaiting = nullptr;
              return waited ? QStringLiteral("waited") : QString();
          }}});
}
