#pragma once
// The company window: the shop's own data, the one row of My_Company that every invoice and
// report prints in its header and whose name stands in the main window's caption. No
// navigator bars: "Save" and "EXIT". Once a change has begun, only a successful Save lets
// the user out (EXIT is disabled until then, and the window has no title-bar buttons).
//
// Save writes exactly one row: inside its write transaction it looks again, and begins
// COD_COMPANY 1 when the table is empty, or writes the typed values into the row that is
// there (another station may have saved one meanwhile).

#include "shopwork/RecordWindow.h"

#include <QString>
#include <array>
#include <memory>

class DBEdit;
class QPushButton;
class Ui_TFormMyCompany;

namespace shopwork {
// The sample company: Save refuses a record that still holds its values (in the pairs the
// window names).
struct SampleCompany {
    QString name, address, city, zipCode, phone, state, email;
};
const SampleCompany& sampleCompany();
} // namespace shopwork

class TFormMyCompany : public shopwork::RecordWindow {
    Q_OBJECT
public:
    explicit TFormMyCompany(QWidget* parent = nullptr);
    ~TFormMyCompany() override;

    DBEdit* EditCOMPANY_NAME = nullptr;
    DBEdit* EditCOMPANY_ADDRESS = nullptr;
    DBEdit* EditCOMPANY_CITY = nullptr;
    DBEdit* EDITCOMPANY_ZIP_CODE = nullptr;
    DBEdit* EditCOMPANY_STATE = nullptr;
    DBEdit* EDITCOMPANY_COUNTRY = nullptr;
    DBEdit* EditCOMPANY_PHONE = nullptr;
    DBEdit* EditCOMPANY_EMAIL = nullptr;
    QPushButton* ButtonOK = nullptr;   // "Save"
    QPushButton* ButtonExit = nullptr; // "EXIT"

    // Save and EXIT as their buttons run them.
    void ButtonOKClick();
    void ButtonExitClick();
    // Save on while the record is being changed, EXIT on otherwise.
    void setButtons();

    // Whether the typed record is refused: an empty edit, the sample name, or one of the
    // sample pairs.
    bool refused() const;

protected:
    void becameActive() override;
    bool mayClose() override;

private:
    std::array<DBEdit*, 8> edits() const;
    void save();
    void EditCOMPANY_EMAILKeyPress(QChar& key);

    std::unique_ptr<Ui_TFormMyCompany> m_ui;
    bool m_exiting = false;
};

extern TFormMyCompany* FormMyCompany;

namespace shopwork {
// Creates the one company window (the start-up sequence calls this once).
TFormMyCompany* createFormMyCompany(QWidget* parent = nullptr);
} // namespace shopwork
