#pragma once
// The report window "REPORT OPTIONS": the user picks one of twelve reports (RB1..RB12),
// types a period and runs the report to the preview, the printer or a file.
//
// Each time the window becomes active on its own (it is shown, or the user comes back to it
// from another window of the program such as the preview or the output options) the period
// goes back to "01/01/2000" .. "01/01/2010", the date-order reminder follows the settings, and
// the report colour is taken from the settings window; coming back from a message box of its
// own resets nothing. Until it has become active once in a run, the colour is the system's
// button-text colour. A colour chosen in ComboBox1 lasts until the next reset.
//
// The selection is the current row of DataModule1's CustByName, SupplierByName and
// VehiclesByCust, shown by the data-aware labels; the navigators move those shared sources.
// A run hands the shown codes, the period texts and the colour to reports::executeReport.

#include "platform/widgets/GuardedDialog.h"

#include <QColor>

#include <memory>

class DBNavigator;
class DBText;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Ui_TFormReport;

class TFormReport : public widgets::GuardedDialog {
    Q_OBJECT
public:
    explicit TFormReport(QWidget* parent = nullptr);
    ~TFormReport() override;

    // Texts of the messages, padded as the window shows them.
    static QString dateRequiredText();   // "Date required!" to 55 characters
    static QString invalidDateText();    // "Invalid Date!" to 55 characters
    static QString selectText(const QString& what); // "Select 1 <what> on main screen!" to 53
    // The date checks of a run: a blank mask ("  /  /    ") is "Date required!", a text that is
    // no date "Invalid Date!", in a box of that caption, the focus on the edit at fault.
    static bool periodAccepted(QLineEdit* start, QLineEdit* end, const QString& caption);

    QRadioButton* RB[13] = {}; // RB[1]..RB[12]
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* EditStart = nullptr;
    QLineEdit* EditEnd = nullptr;
    DBText* EditCOD_CUST = nullptr;
    DBText* EditCustomer = nullptr;
    DBText* EditCOD_SUPPLIER = nullptr;
    DBText* EditSupplier = nullptr;
    DBText* EditCODSUPP = nullptr;
    DBText* EditSupp = nullptr;
    DBText* EditVin = nullptr;
    DBText* EditPlate = nullptr;
    DBNavigator* DBNavigator1 = nullptr;
    DBNavigator* DBNavigator2 = nullptr;
    DBNavigator* DBNavigator3 = nullptr;
    DBNavigator* DBNavigator4 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Panel7 = nullptr;
    QPushButton* ButtonReport = nullptr;
    QPushButton* Button1 = nullptr;

    // The report colour: the swatch's.
    QColor reportColour() const { return m_colour; }

    // Handlers.
    void FormActivate();
    void ComboBox1Change(int index);
    void ButtonReportClick();
    void RB4Click();
    void Button1Click();
    // Alt+F4 is dropped; everything else goes on.
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);

protected:
    bool mayClose() override { return true; }
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setColour(const QColor& c);
    void runChosenReport();
    std::unique_ptr<Ui_TFormReport> m_ui;
    QColor m_colour;
    bool m_leftForOther = false;
};

extern TFormReport* FormReport;

namespace reports {
TFormReport* createFormReport(QWidget* parent = nullptr);
}
