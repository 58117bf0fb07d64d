#pragma once
// The part line dialog of a service order ("SERVICE PARTS", global name FormPartServiceAdd):
// adds part lines to the order's current group, or changes the current part line. How the
// order window opens it, and its two modes: shopwork/LineDialog.h.

#include "shopwork/LineDialog.h"

#include <memory>

class Edit;
class QLabel;
class QPushButton;
class Ui_TFormPartServiceAdd;

class TFormPartServiceAdd : public shopwork::LineDialog {
    Q_OBJECT
public:
    explicit TFormPartServiceAdd(QWidget* parent = nullptr);
    ~TFormPartServiceAdd() override;

    Edit* EditCOD_PART = nullptr;
    Edit* EditQTY_PART = nullptr;
    Edit* EditSELL_PRICE = nullptr;
    Edit* EditDESCRIPTION_PART = nullptr;
    Edit* EditSUPPLIER_NAME = nullptr;
    QLabel* Label6 = nullptr;   // the description counter
    QPushButton* ButtonADD_PART = nullptr;
    QPushButton* ButtonEXIT = nullptr;

protected:
    void checkLine() override;

private:
    std::unique_ptr<Ui_TFormPartServiceAdd> m_ui;
};

extern TFormPartServiceAdd* FormPartServiceAdd;

namespace shopwork {
// Creates the one part line dialog (the start-up sequence calls this once).
TFormPartServiceAdd* createFormPartServiceAdd(QWidget* parent = nullptr);
} // namespace shopwork
