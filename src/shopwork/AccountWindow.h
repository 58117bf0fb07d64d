#pragma once
// The base of the two-tab account windows (the supplier account, the cash book). Both have a
// tab page with two sheets, each run by an AccountTab on its own cursor: sheet 1 on
// DBGrid1, DBNavigator1 and DBNavigator2, EditTRANSACTION_DATE1, EditTOTAL_VALUE1; sheet 2 on
// DBGrid2, DBNavigator3 and DBNavigator4, EditTRANSACTION_DATE2, EditTOTAL_VALUE2. What the
// two windows do alike is done here: the tabs' set-up with the window's caption and Save
// messages, the grids' three columns (date, the row's text, total), the second sheet shown
// first, the registration under the window's global name, the close refusal while a tab's
// row is pending, and the dates shown again when the window becomes active.

#include "platform/widgets/DBGrid.h"
#include "shopwork/AccountTab.h"
#include "shopwork/RecordWindow.h"

#include <QString>
#include <vector>

class DBEdit;
class MaskEdit;
class QLabel;
class QTabWidget;

namespace shopwork {

class AccountWindow : public RecordWindow {
    Q_OBJECT
public:
    ~AccountWindow() override;

    // The controls in pairs: sheet 1's, then sheet 2's.
    QTabWidget* PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr;
    DBGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr;
    DBNavigator *DBNavigator1 = nullptr, *DBNavigator2 = nullptr; // sheet 1: browse, save
    DBNavigator *DBNavigator3 = nullptr, *DBNavigator4 = nullptr; // sheet 2: browse, save
    MaskEdit *EditTRANSACTION_DATE1 = nullptr, *EditTRANSACTION_DATE2 = nullptr;
    QLabel* Label6 = nullptr; // sheet 2's date order
    DBEdit *EditTOTAL_VALUE1 = nullptr, *EditTOTAL_VALUE2 = nullptr;

protected:
    // The window's global name and the caption of its messages.
    AccountWindow(QWidget* parent, const QString& globalName, const QString& caption);

    // Takes the controls above from the window's form (and each sheet's date field edit).
    template <class Form>
    void takeSheetControls(const Form& form)
    {
        PageControl1 = form.PageControl1;
        TabSheet1 = form.TabSheet1;
        TabSheet2 = form.TabSheet2;
        DBGrid1 = form.DBGrid1;
        DBGrid2 = form.DBGrid2;
        DBNavigator1 = form.DBNavigator1;
        DBNavigator2 = form.DBNavigator2;
        DBNavigator3 = form.DBNavigator3;
        DBNavigator4 = form.DBNavigator4;
        EditTRANSACTION_DATE1 = form.EditTRANSACTION_DATE1;
        EditTRANSACTION_DATE2 = form.EditTRANSACTION_DATE2;
        Label6 = form.Label6;
        EditTOTAL_VALUE1 = form.EditTOTAL_VALUE1;
        EditTOTAL_VALUE2 = form.EditTOTAL_VALUE2;
        m_dateFields[0] = form.EditTRANSACTION_DAT1;
        m_dateFields[1] = form.EditTRANSACTION_DAT2;
    }

    // What a sheet has of its own.
    struct Sheet {
        db::DataSource* source = nullptr;
        QLabel* dateOrder = nullptr;
        DBEdit* text = nullptr;
        QString textField;
        std::vector<QWidget*> locked;
        DBGridColumn textColumn;       // the grid's middle column
        QString emptyListMessage;
        QString eraseQuestion;
    };
    // Builds the tab of sheet 1 or 2, with the window's caption and these Save messages.
    AccountTab* addTab(int sheet, const Sheet& own, const DateAmountMessages& messages);

    // The end of the window's set-up: its caption, the second sheet shown, the window found
    // by its global name.
    void finishSetup(const QString& title);

    // A tab's row is being inserted or edited.
    bool tabPending() const;
    // Each tab shows its row's date (and the order) again.
    void showDates();
    // Refused, with the pending tab's message, while a tab's row is being inserted or edited.
    bool mayClose() override;

    const QString& caption() const { return m_caption; }

private:
    QString m_globalName;
    QString m_caption;
    DBEdit* m_dateFields[2] = {};
    AccountTab* m_tabs[2] = {};
};

} // namespace shopwork
