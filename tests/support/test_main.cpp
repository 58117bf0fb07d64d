#include <gtest/gtest.h>
#include <QLocale>

#include "platform/ui/Dialogs.h"
#include "platform/widgets/Application.h"

int main(int argc, char** argv)
{
    // Widgets run on the offscreen platform; no test ever needs a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    // The program's own application: an exception that leaves an event handler is shown,
    // as in the program, and the run goes on.
    widgets::Application app(argc, argv);
    // Every message box and modal window answers from the test script, never from a person.
    ui::ScriptedResponder responder;
    ui::setResponder(&responder);
    int rc = RUN_ALL_TESTS();
    ui::setResponder(nullptr);
    return rc;
}
