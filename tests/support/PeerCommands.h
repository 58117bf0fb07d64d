#pragma once
// The command loop of the helper programs that the two-process tests start (through
// PeerProcess) as a second copy on the same database file, driven line by line:
//   open FILE [BUSY_MS]
//   edit TABLE FIELD VALUE      locate the row and start editing it (holds its record lock)
//   append TABLE                begin a new row of the table (then set and post it)
//   set FIELD VALUE | post | cancel
//   update TABLE FIELD VALUE SETFIELD SETVALUE
//   delete TABLE FIELD VALUE
//   begin | commit              hold or release the write lock of the file
//   exclusive | release         hold or release the file whole: no other copy reads either
//   postloop TABLE FIELD VALUE MS  append rows with FIELD = VALUE, one post after another,
//                               for MS milliseconds; the first error ends it
//   lasterror                   the text of the last error answered "err CODE"
//   quit
// and the helper's own commands. Each command answers one line: "ok", "notfound", "abort",
// "err CODE" or "unknown".
//
// Header only: each helper links just the library that knows its tables, not the tests'.

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace testsupport {

// The definition of a table named in a command.
using PeerTables = std::function<const db::TableDef*(const QString& name)>;
// The helper's own commands, given the command's words (the name first); each is answered
// with the text it returns, "ok" when that is empty, unless it throws.
using PeerExtraCommands = std::map<QString, std::function<QString(db::Database&, const QStringList& words)>>;

// Answers "ready", then runs the commands of standard input until "quit" or its end.
inline int runPeerCommands(int argc, char** argv, const PeerTables& tableDef,
                           const PeerExtraCommands& extra = {})
{
    QCoreApplication app(argc, argv);
    db::Database database;
    std::map<QString, std::unique_ptr<db::Dataset>> sets;
    db::Dataset* editing = nullptr;
    QString lastError;

    // One dataset per table, read afresh before each use.
    auto dataset = [&](const QString& table) -> db::Dataset& {
        auto& ds = sets[table.toLower()];
        if (!ds) {
            ds = std::make_unique<db::Dataset>();
            ds->setObjectName(table);
            ds->setDatabase(&database);
            ds->setTableDef(tableDef(table));
            ds->open();
        }
        ds->refresh();
        return *ds;
    };

    std::string line;
    std::cout << "ready" << std::endl;
    while (std::getline(std::cin, line)) {
        QStringList w = QString::fromStdString(line).split(' ', Qt::SkipEmptyParts);
        if (w.isEmpty())
            continue;
        const QString cmd = w[0];
        QString reply = QStringLiteral("ok");
        try {
            if (cmd == "open") {
                database.setFileName(w[1]);
                if (w.size() > 2)
                    database.setBusyTimeout(w[2].toInt());
                database.open();
            } else if (cmd == "edit") {
                db::Dataset& ds = dataset(w[1]);
                if (!ds.locate(w[2], w[3])) {
                    reply = "notfound";
                } else {
                    ds.edit();
                    editing = &ds;
                }
            } else if (cmd == "append") {
                db::Dataset& ds = dataset(w[1]);
                ds.append();
                editing = &ds;
            } else if (cmd == "set") {
                editing->fieldByName(w[1])->setAsString(w[2]);
            } else if (cmd == "post") {
                editing->post();
            } else if (cmd == "cancel") {
                editing->cancel();
            } else if (cmd == "update") {
                db::Dataset& ds = dataset(w[1]);
                if (!ds.locate(w[2], w[3])) {
                    reply = "notfound";
                } else {
                    ds.edit();
                    ds.fieldByName(w[4])->setAsString(w[5]);
                    ds.post();
                }
            } else if (cmd == "delete") {
                db::Dataset& ds = dataset(w[1]);
                if (!ds.locate(w[2], w[3]))
                    reply = "notfound";
                else
                    ds.deleteRecord();
            } else if (cmd == "postloop") {
                db::Dataset& ds = dataset(w[1]);
                QElapsedTimer clock;
                clock.start();
                while (clock.elapsed() < w[4].toInt()) {
                    ds.append();
                    ds.fieldByName(w[2])->setAsString(w[3]);
                    ds.post();
                }
            } else if (cmd == "begin") {
                database.startTransaction();
            } else if (cmd == "commit") {
                database.commit();
            } else if (cmd == "exclusive") {
                database.connection().exec(QStringLiteral("BEGIN EXCLUSIVE"));
            } else if (cmd == "release") {
                database.connection().exec(QStringLiteral("COMMIT"));
            } else if (cmd == "lasterror") {
                reply = lastError;
            } else if (cmd == "quit") {
                std::cout << "ok" << std::endl;
                return 0;
            } else if (const auto own = extra.find(cmd); own != extra.end()) {
                const QString answer = own->second(database, w);
                if (!answer.isEmpty())
                    reply = answer;
            } else {
                reply = "unknown";
            }
        } catch (const db::DbError& e) {
            reply = QStringLiteral("err %1").arg(e.nativeCode());
            lastError = e.text();
            lastError.replace(QLatin1Char('\n'), QLatin1Char(' '));
        } catch (const db::AbortException&) {
            reply = "abort";
        }
        std::cout << reply.toStdString() << std::endl;
    }
    return 0;
}

} // namespace testsupport
