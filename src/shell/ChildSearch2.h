#pragma once
// The supplier search bar: moves the supplier grid to the first supplier whose name begins
// with the text, at every change of the text.

#include "shell/ChildFrm.h"

#include <memory>

class QLabel;
class QLineEdit;
class Ui_TFormSearchSupplier;

class TFormSearchSupplier : public TChildForm {
    Q_OBJECT
public:
    explicit TFormSearchSupplier(QWidget* owner = nullptr);
    ~TFormSearchSupplier() override;

    void startAgain() override;

    // The controls, under their own names.
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;

    void Edit1Change();
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui_TFormSearchSupplier> m_ui;
};
