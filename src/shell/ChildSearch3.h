#pragma once
// The parts search bar: moves the parts grid to the first part whose number (or
// description) begins with the text, at every change of the text; the grid stays in
// description order.

#include "shell/ChildFrm.h"

#include <memory>

class QLabel;
class QLineEdit;
class QRadioButton;
class Ui_TFormSearchParts;

class TFormSearchParts : public TChildForm {
    Q_OBJECT
public:
    explicit TFormSearchParts(QWidget* owner = nullptr);
    ~TFormSearchParts() override;

    void startAgain() override;

    // The controls, under their own names.
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;

    void RadioButton1Click();
    void RadioButton2Click();
    void Edit1Change();
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui_TFormSearchParts> m_ui;
};
