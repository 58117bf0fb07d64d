// Kestrovane 4.3: the records of a small automobile repair shop.

#include "platform/widgets/Application.h"
#include "shell/Startup.h"

int main(int argc, char** argv)
{
    widgets::Application app(argc, argv);
    return shell::programBlock(app);
}
