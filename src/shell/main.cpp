// Kestrovane 4.3: the records of a small automobile repair shop.

#include "maintenance/RestorePassword.h"
#include "platform/widgets/Application.h"
#include "shell/Startup.h"

#include <QCoreApplication>
#include <cstring>

int main(int argc, char** argv)
{
    // --set-restore-password: asks for the shop's restore password on the terminal, without
    // a window.
    if (argc == 2 && std::strcmp(argv[1], "--set-restore-password") == 0) {
        QCoreApplication app(argc, argv);
        return maintenance::setRestorePasswordFromTerminal();
    }
    widgets::Application app(argc, argv);
    return shell::programBlock(app);
}
