/*
 * Builds the start-up splash from its designed form, with a black background, centred on the
 * primary screen, and paints it on demand because no message loop runs while it is up.
 * showAndPaint comes first and waits until the display exposes the window; setProgress and
 * paintNow then push each change straight to the screen. SplashForm is cleared when the window it
 * points at is destroyed.
 */
#include "shell/UnitSplash.h"

#include "version/Version.h"
#include "ui_UnitSplash.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWindow>

TSplashForm* SplashForm = nullptr;

// The pictures live in the program library; a static library's resources are registered
// by hand (outside any namespace).
static void registerPictures() { Q_INIT_RESOURCE(splash); }

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), ui(new Ui_TSplashForm)
{
    // Registered before setupUi, so the form's pictures can be found among the resources.
    registerPictures();
    ui->setupUi(this);
    Image1 = ui->Image1;
    Image2 = ui->Image2;
    Memo1 = ui->Memo1;
    Memo1->setPlainText(QStringLiteral("Version ") + QString::fromLatin1(version::kVersion)
                        + QStringLiteral(" Multi-User"));
    ProgressBar1 = ui->ProgressBar1;
    Panel1 = ui->Panel1;
    Label1 = ui->Label1;

    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    Panel1->setPalette(black);
    Panel1->setAutoFillBackground(true);

    QFont memoFont = Memo1->font();
    memoFont.setPixelSize(12);
    Memo1->setFont(memoFont);
    QFont titleFont = Label1->font();
    titleFont.setPixelSize(24);
    Label1->setFont(titleFont);

    // The size is fixed before centring, so rect() below is already final and the window's centre
    // lands on the screen's centre.
    setFixedSize(559, 372);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TSplashForm::~TSplashForm()
{
    if (SplashForm == this)
        SplashForm = nullptr;
}

void TSplashForm::showAndPaint()
{
    show();
    raise();
    QElapsedTimer waited;
    waited.start();
    // Polls every 10 ms and gives up after 5000 ms, so a display that never reports the window
    // exposed cannot hold up start-up.
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if ((windowHandle() && windowHandle()->isExposed()) || waited.elapsed() > 5000)
            break;
        QThread::msleep(10);
    }
    paintNow();
}

void TSplashForm::setProgress(int position)
{
    ProgressBar1->setValue(position);
    paintNow();
}

void TSplashForm::paintNow()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (isVisible())
        repaint();
    QGuiApplication::sync();
}
