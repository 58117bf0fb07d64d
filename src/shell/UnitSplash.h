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

    // Moves the progress bar and paints it at once (no message loop runs during start-up).
    void setProgress(int position);

private:
    std::unique_ptr<Ui_TSplashForm> ui;
};

// Exists only while the program starts.
extern TSplashForm* SplashForm;
