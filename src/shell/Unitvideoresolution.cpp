/*
 * Fills a frameless, fixed-size window's two lists with the display modes the windowing system
 * reports. The constructor binds the form's controls and runs FormCreate, which passes
 * systemDisplayModes through modeText into showModes, so both lists get the same texts in the same
 * order. The global pointer is cleared only when it points at the window being destroyed.
 */
#include "shell/Unitvideoresolution.h"

#include "ui_Unitvideoresolution.h"

#include <QGuiApplication>
#include <QScreen>

TFormvideoresolution* Formvideoresolution = nullptr;

TFormvideoresolution::TFormvideoresolution(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), ui(new Ui_TFormvideoresolution)
{
    ui->setupUi(this);
    ListBox1 = ui->ListBox1;
    ListBox2 = ui->ListBox2;
    Panel1 = ui->Panel1;
    Label2 = ui->Label2;
    setFixedSize(737, 464);
    FormCreate();
}

TFormvideoresolution::~TFormvideoresolution()
{
    if (Formvideoresolution == this)
        Formvideoresolution = nullptr;
}

void TFormvideoresolution::FormCreate() { showModes(systemDisplayModes()); }

QList<DisplayMode> TFormvideoresolution::systemDisplayModes()
{
    // What the windowing system tells: the mode each screen is in now.
    QList<DisplayMode> modes;
    // Each screen gives one mode, its current size and depth, so two screens in the same mode give
    // two equal entries.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QSize size = screen->size();
        if (size.isEmpty())
            continue;
        modes.append({size.width(), size.height(), screen->depth()});
    }
    return modes;
}

QString TFormvideoresolution::modeText(const DisplayMode& mode)
{
    // The colour count is 2 to the power of the depth, for example 16 bits giving 65536; a depth
    // below 0 or of 64 and more would overflow the shift, so it shows as 0 Colors.
    const quint64 colors = mode.bitsPerPixel >= 0 && mode.bitsPerPixel < 64
        ? (quint64(1) << mode.bitsPerPixel) : 0;
    return QStringLiteral("%1x%2 %3 Colors").arg(mode.width).arg(mode.height).arg(colors);
}

void TFormvideoresolution::showModes(const QList<DisplayMode>& modes)
{
    for (const DisplayMode& m : modes) {
        const QString text = modeText(m);
        ListBox1->addItem(text);
        ListBox2->addItem(text);
    }
}
