#pragma once
// The main window. It is created first at start-up, so closing it ends the program; its
// creation handler sets the program folder that the data module opens the database in.

#include <QMainWindow>
#include <memory>

class QCloseEvent;
class Ui_TFormMain;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // The creation handler.
    void FormCreate();

protected:
    // Closing the main window ends the program.
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui_TFormMain> ui;
};

extern TFormMain* FormMain;
