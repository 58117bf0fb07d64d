// A second copy of the program on the same shop database file, driven line by line from a
// test. It opens the shop's tables as the program does (one dataset per table, every table
// of the schema). The commands are those of support/PeerCommands.h, and
//   rollback                    release the write lock of the file, undoing the changes

#include "data/Schema.h"
#include "support/PeerCommands.h"

int main(int argc, char** argv)
{
    return testsupport::runPeerCommands(
        argc, argv, [](const QString& table) { return &schema::table(table); },
        {{QStringLiteral("rollback"), [](db::Database& database) { database.rollback(); }}});
}
