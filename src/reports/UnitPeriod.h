#pragma once
// The period dialog "PERIOD": the account windows and the service-order windows run one of
// the account reports through it, without the report window on screen.
//
// The opener sets the mode word (the caption of Label2, never seen: "Cust Account",
// "Supp Account" or "My Account"; SetControlText or PassToWindow with the word) and shows the
// dialog modally. OK checks the two dates as the report window does (caption "Period"),
// copies them into the report window's period edits and runs the report of the word with a
// first page of 50 line advances, the report window's colour and its current selection.
// Any other word runs nothing. An opener may also pass a map {"mode": word, "COD_CUST": code}:
// the customer account report then shows that customer (the order's) for this one run.

#include <QDialog>
#include <QVariant>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class Ui_TFormPeriod;

class TFormPeriod : public QDialog {
    Q_OBJECT
public:
    explicit TFormPeriod(QWidget* parent = nullptr);
    ~TFormPeriod() override;

    QLabel* Label5 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr; // the mode word
    QLineEdit* EditStart = nullptr;
    QLineEdit* EditEnd = nullptr;
    QPushButton* Button1 = nullptr;

    void FormActivate();
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runReport();
    std::unique_ptr<Ui_TFormPeriod> m_ui;
    QVariant m_custCode; // a customer handed over by the opener, for one run
};

extern TFormPeriod* FormPeriod;

namespace reports {
TFormPeriod* createFormPeriod(QWidget* parent = nullptr);
}
