// A second copy on the same database file of the test tables, driven line by line from a
// test (the commands are those of support/PeerCommands.h).

#include "platform/db/TestTables.h"
#include "support/PeerCommands.h"

int main(int argc, char** argv)
{
    return testsupport::runPeerCommands(argc, argv, [](const QString& table) { return testtables::byName(table); });
}
