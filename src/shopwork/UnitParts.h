#pragma once
// The parts window: the record window of table Parts (the price list), on the main window's
// parts cursor in description order (DataModule1.PartsByNam). The supplier of a part is
// chosen from the suppliers by name.

#include "shopwork/RecordWindow.h"

#include <memory>

class DBEdit;
class DBLookupComboBox;
class Ui_TFormParts;

class TFormParts : public shopwork::RecordWindow {
    Q_OBJECT
public:
    explicit TFormParts(QWidget* parent = nullptr);
    ~TFormParts() override;

    DBNavigator* DBNavigator1 = nullptr;
    DBNavigator* DBNavigator2 = nullptr;
    DBLookupComboBox* EditSUPPLIER_NAME = nullptr;
    DBEdit* EditCOD_PART = nullptr;
    DBEdit* EditDESCRIPTION_PART = nullptr;
    DBEdit* EditCOST_PRICE = nullptr;
    DBEdit* EditSELL_PRICE = nullptr;

protected:
    void validateRecord() override;
    void becameActive() override;
    void afterBrowseAction(NavigateBtn button) override;
    void afterSaveOrCancel(NavigateBtn button, bool wasNew) override;
    QString eraseQuestion() override;

private:
    std::unique_ptr<Ui_TFormParts> m_ui;
};

extern TFormParts* FormParts;

namespace shopwork {
// Creates the one parts window (the start-up sequence calls this once).
TFormParts* createFormParts(QWidget* parent = nullptr);
} // namespace shopwork
