#pragma once
// The supplier window: the record window of table Suppliers, on the main window's supplier
// cursor (DataModule1.SupplierByName). A supplier that still has parts in the catalogue,
// ledger rows or part returns cannot be erased; the delete itself asks again inside its
// write transaction, so a row recorded meanwhile by another station is never orphaned.

#include "shopwork/RecordWindow.h"

#include <memory>

class DBEdit;
class Ui_TFormSupplier;

class TFormSupplier : public shopwork::RecordWindow {
    Q_OBJECT
public:
    explicit TFormSupplier(QWidget* parent = nullptr);
    ~TFormSupplier() override;

    DBNavigator* DBNavigator1 = nullptr;
    DBNavigator* DBNavigator2 = nullptr;
    DBEdit* EditCOD_SUPPLIER = nullptr;
    DBEdit* EditSUPPLIER_NAME = nullptr;
    DBEdit* EditSUPPLIER_ADDRESS = nullptr;
    DBEdit* EditSUPPLIER_CITY = nullptr;
    DBEdit* EditSUPPLIER_ZIP_CODE = nullptr;
    DBEdit* EditSUPPLIER_PHONE = nullptr;

protected:
    void validateRecord() override;
    void afterBrowseAction(NavigateBtn button) override;
    void afterSaveOrCancel(NavigateBtn button, bool wasNew) override;
    void deleteGuard() override;
    QString eraseQuestion() override;
    void eraseConfirmed() override;

private:
    std::unique_ptr<Ui_TFormSupplier> m_ui;
};

extern TFormSupplier* FormSupplier;

namespace shopwork {
// Creates the one supplier window (the start-up sequence calls this once).
TFormSupplier* createFormSupplier(QWidget* parent = nullptr);
} // namespace shopwork
