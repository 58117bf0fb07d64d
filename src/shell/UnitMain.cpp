#include "shell/UnitMain.h"

#include "ui_UnitMain.h"

#include "platform/os/Paths.h"

#include <QCloseEvent>
#include <QCoreApplication>

TFormMain* FormMain = nullptr;

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent), ui(new Ui_TFormMain)
{
    ui->setupUi(this);
    FormCreate();
}

TFormMain::~TFormMain()
{
    if (FormMain == this)
        FormMain = nullptr;
}

void TFormMain::FormCreate()
{
    // The folder of the running program file: the database and the data files are there.
    os::setProgramFolder(QCoreApplication::applicationDirPath());
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        QCoreApplication::exit(0);
}
