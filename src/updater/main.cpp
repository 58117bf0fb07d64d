// The updater: one window that checks for a newer main program and installs it.
#include "platform/ui/Dialogs.h"
#include "updater/BrellumMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::setApplicationTitle(QStringLiteral("Brellum"));
    updater::TBrellumForm BrellumForm;
    BrellumForm.show();
    return app.exec();
}
