// A small program that shows one window with the title given as its argument (and the window
// role given as its second, if any), writes "shown" once the window is on the display, and
// ends when the window is closed.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Window"));
    if (argc > 2)
        w.setWindowRole(QString::fromLocal8Bit(argv[2]));
    w.resize(240, 120);
    w.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (w.windowHandle() && w.windowHandle()->isExposed()) {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            poll.stop();
        }
    });
    poll.start(20);
    return app.exec();
}
