#pragma once
// What the part line and labor line dialogs of a service order share.
//
// How the order window opens a line dialog (its parts or labor "Add" and "Edit" buttons and the
// double click on a line grid), once its own conditions hold (the order is being inserted or
// edited; a group with a name is selected; for a change, the selected line has a part number,
// or a labor description):
//
//     // the chosen line is the current row of DataModule1->Table19 (parts) or Table18 (labor)
//     PassToWindow("FormPartServiceAdd", QVariant::fromValue(shopwork::LineDialogMode::Change));
//     if (QWidget* d = FindWindow("FormPartServiceAdd"))
//         d->move(213, 350);          // the wide window; the compact one: its own left + 5, top + 445
//     windows::showModal("FormPartServiceAdd");
//
// The labor dialog is "FormLaborServiceAdd", placed at left 213, top 178 by the wide window.
// The mode passed is the dialog's state for that showing; its main button's caption shows it.
// Add clears the dialog's edits; Change fills them from the current line of the line cursor
// (amounts with two decimals, no grouping). The dialog then works on the open order of
// data/OpenOrder.h (its number and current group) and the line cursors alone: it writes the
// line, refreshes the line cursor (so the order window's grid shows it) and recomputes the
// order's totals; it reads nothing from the order window's controls.

#include "shopwork/RecordWindow.h"
#include "data/OtherWindows.h"

#include <QMetaType>
#include <QString>
#include <vector>

class Edit;
class QLabel;
class QPushButton;

namespace shopwork {

enum class LineDialogMode {
    Add,    // a new line of the order's current group; the dialog stays open for the next one
    Change, // the current line of the line cursor; the dialog closes after the change
};

// The base of the two dialogs: the mode and its caption, the edits and the field each one
// writes, the main button (checks, numbers, one post), Exit and the description counter.
// The dialogs' plain edits are written into the line only by the main button.
class LineDialog : public RecordWindow {
    Q_OBJECT
public:
    explicit LineDialog(QWidget* parent = nullptr);

    LineDialogMode mode() const { return m_mode; }
    // The mode for the next showing: the main button's caption follows; Add empties the
    // edits, Change fills them from the current line.
    void setMode(LineDialogMode mode);

    // The main button and Exit, as their clicks run them.
    void confirm();
    void exitDialog();

protected:
    // One edit of the dialog and the line field it writes.
    struct LineEdit {
        Edit* edit = nullptr;
        const char* field = nullptr;
        bool amount = false;
        int enterMax = 0;    // the length passed to EnterAsTab
        int most = 0;        // the most characters typed; 0: no limit
    };
    struct Captions {
        QString add, change;
    };
    // From the dialog's constructor, once its controls exist. The first edit gets the focus
    // on activation and after each line added; the counter shows counterBase minus the
    // description's length.
    void setupLineDialog(const QString& globalName, db::DataSource* lines, QPushButton* mainButton,
                         QPushButton* exitButton, const Captions& captions, std::vector<LineEdit> edits,
                         Edit* description, QLabel* counter, int counterBase);

    // The dialog's own checks of the main button (refuse() ends it), before the numbers are
    // read; it may fill defaults into the edits.
    virtual void checkLine() = 0;
    // After each line written (add or change), before the dialog closes or clears.
    virtual void lineWritten() {}

    void becameActive() override;

    db::Dataset* lines() const;
    const std::vector<LineEdit>& lineEdits() const { return m_edits; }

private:
    void fillFromLine();
    void clearEdits();
    void writeLine();
    void showCounter();

    QString m_globalName;
    QPointer<db::DataSource> m_lines;
    QPushButton* m_main = nullptr;
    Captions m_captions;
    std::vector<LineEdit> m_edits;
    Edit* m_description = nullptr;
    QLabel* m_counter = nullptr;
    int m_counterBase = 0;
    LineDialogMode m_mode = LineDialogMode::Add;
};

} // namespace shopwork

Q_DECLARE_METATYPE(shopwork::LineDialogMode)
