// The updater: one window that checks for a newer main program and installs it.
#include "platform/os/StartedPrograms.h"
#include "platform/ui/Dialogs.h"
#include "updater/BrellumMain.h"
#include "updater/UpdateFiles.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::setApplicationTitle(QStringLiteral("Brellum"));
    // Only the installed main program's window is asked to close.
    os::setOwnProgramFiles({updater::installedProgramPath()});
    updater::TBrellumForm BrellumForm;
    BrellumForm.show();
    return app.exec();
}
