#pragma once
// The labor line dialog of a service order ("SERVICE LABOR", global name FormLaborServiceAdd):
// adds labor lines to the order's current group, or changes the current labor line. How the
// order window opens it, and its two modes: shopwork/LineDialog.h.

#include "shopwork/LineDialog.h"
#include "platform/db/Money.h"

#include <memory>

class Edit;
class QLabel;
class QPushButton;
class Ui_TFormLaborServiceAdd;

class TFormLaborServiceAdd : public shopwork::LineDialog {
    Q_OBJECT
public:
    explicit TFormLaborServiceAdd(QWidget* parent = nullptr);
    ~TFormLaborServiceAdd() override;

    Edit* EditLABOR_DESCRIPTION = nullptr;
    Edit* EditQTY_HOURS = nullptr;
    Edit* EditHOUR_PRICE = nullptr;
    QLabel* Label1 = nullptr;    // the description counter
    QLabel* Label14 = nullptr;   // the live total
    QPushButton* ButtonADD_LABOR = nullptr;
    QPushButton* ButtonEXIT = nullptr;

    // The live total's text for an amount: a blank, then the amount with thousands
    // separators and two decimals, right-aligned in at least 8 characters.
    static QString totalText(db::Currency amount);

protected:
    void checkLine() override;

private:
    // Run on every change of the hours or the price: the total, and the two limits' warnings.
    void liveTotal();

    std::unique_ptr<Ui_TFormLaborServiceAdd> m_ui;
};

extern TFormLaborServiceAdd* FormLaborServiceAdd;

namespace shopwork {
// Creates the one labor line dialog (the start-up sequence calls this once).
TFormLaborServiceAdd* createFormLaborServiceAdd(QWidget* parent = nullptr);
} // namespace shopwork
