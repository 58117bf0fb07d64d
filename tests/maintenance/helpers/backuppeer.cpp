// A second copy of the program on the shop database file during a backup or a restore,
// driven line by line from a test. The commands are those of support/PeerCommands.h, and
//   count TABLE                 the rows of the table as this copy reads them now
//   holdlockuntil FILE MS       takes the file's write lock, answers "held", keeps the lock
//                               until FILE exists (at most MS milliseconds), then commits
//                               and answers "ok"
//   slowbackup FILE GO          a backup to FILE, a page at a time; answers "copying" once
//                               the first page is copied (its temporary file is made and
//                               held), then waits until the file GO exists and goes on (the
//                               test may end this copy midway meanwhile)
//   backup FILE                 a backup to FILE; answers "waiting" once it has waited a
//                               moment for another copy's backup of the same name, and at its
//                               end "waited" when it had to wait for one, "ok" otherwise

#include "data/Schema.h"
#include "support/PeerCommands.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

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
              const QString go = w.value(2);
              bool first = true;
              database.backupTo(w.value(1), [&](int, int) {
                  if (!first)
                      return;
                  first = false;
                  std::cout << "copying" << std::endl;
                  while (!QFileInfo::exists(go))
                      QThread::msleep(5);
              });
              return QString();
          }},
         {QStringLiteral("backup"), [](db::Database& database, const QStringList& w) {
              bool waited = false;
              database.onWaiting = [&waited](int) {
                  if (!waited)
                      std::cout << "waiting" << std::endl;
                  waited = true;
              };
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
