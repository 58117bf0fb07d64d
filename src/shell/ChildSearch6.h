#pragma once
// The service search bar: moves the started-services grid to a typed order number.

#include "shell/ChildFrm.h"

#include <memory>

class QLabel;
class QLineEdit;
class Ui_TFormSearchService;

class TFormSearchService : public TChildForm {
    Q_OBJECT
public:
    explicit TFormSearchService(QWidget* owner = nullptr);
    ~TFormSearchService() override;

    void startAgain() override;

    // The controls, under their own names.
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Panel1 = nullptr;

    // Digits, Backspace and Enter only. Enter with a number: the first started order whose
    // six-digit number reads as the text.
    void Edit1KeyPress(QChar& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui_TFormSearchService> m_ui;
};
