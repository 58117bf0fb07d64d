#pragma once
// The display-mode list window: lists the display modes the system offers. The program
// creates it at start-up and never shows it.

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
class QListWidget;
class Ui_TFormvideoresolution;

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

class TFormvideoresolution : public QWidget {
    Q_OBJECT
public:
    explicit TFormvideoresolution(QWidget* parent = nullptr);
    ~TFormvideoresolution() override;

    // The controls, under their own names.
    QListWidget* ListBox1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label2 = nullptr;

    // The creation handler: fills both lists with the system's display modes.
    void FormCreate();

    // The display modes that the system reports (may be none).
    static QList<DisplayMode> systemDisplayModes();
    // "1024x768 65536 Colors": width, height and 2 to the power of the bits per pixel.
    static QString modeText(const DisplayMode& mode);
    // Adds the texts of the modes to both lists.
    void showModes(const QList<DisplayMode>& modes);

private:
    std::unique_ptr<Ui_TFormvideoresolution> ui;
};

extern TFormvideoresolution* Formvideoresolution;
