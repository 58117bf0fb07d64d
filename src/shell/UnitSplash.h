#pragma once
// The splash window shown while the program starts: two pictures, the version line and a
// progress bar that the start-up sequence advances.

#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class Ui_TSplashForm;

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);
    ~TSplashForm() override;

    // The controls, under their own names.
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;

    // Shows the splash and paints it: under a window manager the window is on the screen only
    // once the manager has mapped it, and whatever is painted before is lost, so this waits
    // (a few seconds at most) until the display reports it exposed.
    void showAndPaint();
    // Moves the progress bar and paints the splash at once (no message loop runs during
    // start-up, so the display's paint and expose requests are handled here too).
    void setProgress(int position);
    // Handles the display's pending paint and expose requests for the splash (never the
    // user's input) and sends what was painted to the display.
    void paintNow();

private:
    std::unique_ptr<Ui_TSplashForm> ui;
};

// Exists only while the program starts.
extern TSplashForm* SplashForm;
