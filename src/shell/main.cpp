// Kestrovane 4.3: the records of a small automobile repair shop.

#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return shell::programBlock(app);
}
