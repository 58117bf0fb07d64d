#pragma once
// The customer search bar: a customer by name, a vehicle by its plate, and the panel that
// starts a new service order for the selected vehicle.

#include "shell/ChildFrm.h"

#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class Ui_TFormSearchCust;

class QTimer;

class TFormSearchCust : public TChildForm {
    Q_OBJECT
public:
    explicit TFormSearchCust(QWidget* owner = nullptr);
    ~TFormSearchCust() override;

    void startAgain() override;

    // The controls, under their own names.
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Panel1 = nullptr;
    QLabel* Button1 = nullptr;
    QFrame* Bevel1 = nullptr;

    // Enter with a text: the first customer whose name begins with it.
    void Edit1KeyPress(QChar& key);
    // Enter with a text: the owner of the last vehicle whose plate begins with it, and that
    // owner's first vehicle whose plate begins with it; "Licence plate not found" otherwise.
    void Edit2KeyPress(QChar& key);
    // ">>>  New Service Order  <<<": asks, then opens the order window on a new order.
    void Button1Click();
    void Button1MouseMove();
    // The new-order panel blinks.
    void Timer1Timer();
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);

    QTimer* Timer1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // On a bar narrower than its design (an 800-pixel screen) the hint takes two lines and
    // the new-order panel moves left, so that the panel stays whole; a wider bar has the
    // design's places again.
    void fitToWidth();

    std::unique_ptr<Ui_TFormSearchCust> m_ui;
    QRect m_hintPlace, m_bevelPlace, m_panelPlace;
};
