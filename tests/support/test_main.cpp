#include <gtest/gtest.h>
#include <QApplication>
#include <QLocale>

#include "platform/ui/Dialogs.h"

int main(int argc, char** argv)
{
    // Widgets run on the offscreen platform; no test ever needs a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Every message box and modal window answers from the test script, never from a person.
    ui::ScriptedResponder responder;
    ui::setResponder(&responder);
    int rc = RUN_ALL_TESTS();
    ui::setResponder(nullptr);
    return rc;
}
