#pragma once
// The supplier picker of the part returns window: the suppliers in name order
// (DataModule1.SupplierByName). A click on a data cell picks that supplier for the target the
// returns window gave when it opened the picker, and closes the picker; the close box picks
// nothing.

#include "shopwork/RecordWindow.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class DBGrid;
class Ui_TFormSuppRetSelect;

namespace shopwork {
// The supplier picked: its key, its key as the six digits the windows show, its name.
struct PickedSupplier {
    QVariant code;
    QString codeText;
    QString name;
};
} // namespace shopwork

class TFormSuppRetSelect : public shopwork::RecordWindow {
    Q_OBJECT
public:
    using Target = std::function<void(const shopwork::PickedSupplier&)>;

    explicit TFormSuppRetSelect(QWidget* parent = nullptr);
    ~TFormSuppRetSelect() override;

    DBGrid* DBGrid1 = nullptr;

    // Places the picker at the main window and shows it modally; a pick goes to the target.
    void pickFor(Target target);

    // A click on a data cell of the grid: the supplier of that row is picked.
    void DBGrid1CellClick();

private:
    std::unique_ptr<Ui_TFormSuppRetSelect> m_ui;
    Target m_target;
};

extern TFormSuppRetSelect* FormSuppRetSelect;

namespace shopwork {
// Creates the one picker (the start-up sequence calls this once).
TFormSuppRetSelect* createFormSuppRetSelect(QWidget* parent = nullptr);
} // namespace shopwork
