#pragma once
// The other copy of the program in the two-process tests: a helper program started as a
// separate process and driven line by line over its standard input and output.

#include <QProcess>
#include <QString>

namespace testsupport {

// When the tests run as root, makes the process run as that user and its group (for files
// whose permissions root would ignore); otherwise leaves it as it is. False when there is no
// such user.
bool runAsUser(QProcess& process, const char* user);

class PeerProcess {
public:
    // Starts the helper program of that name (see helperProgram), waits for its "ready" and
    // opens the database file with that busy time-out in milliseconds.
    PeerProcess(const QString& helper, const QString& file, int busyMs = 200);
    // Starts the helper without opening a file. With asUser set and the tests running as
    // root, the helper runs as that user and its group (for files whose permissions root
    // would ignore).
    explicit PeerProcess(const QString& helper, const char* asUser = nullptr);
    // Asks the helper to quit, and kills it when it does not.
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Sends one command line and returns the helper's one-line answer ("<no answer>" after
    // two minutes of silence).
    QString send(const QString& line);
    // Sends one command line without waiting; answer() reads its answer later.
    void sendOnly(const QString& line);
    QString answer() { return readLine(); }
    // Ends the helper at once, as a copy of the program that crashed.
    void kill();

private:
    QString readLine();
    QProcess m_proc;
};

} // namespace testsupport
