#pragma once
// The navigator bar: a row of buttons that move through and change the dataset of its data
// source. Each window chooses the buttons it shows and writes their captions (often in bold:
// the bar's font is the buttons' font). The hints are the standard ones.
//
// Pressing a button: the before-action handler runs first; a silent abort there
// (db::abort()) cancels the action without a message. Then the action is carried out on
// the data source's dataset, with no confirmation of the bar's own (a delete is never
// confirmed here: the windows ask their own questions). The click handler runs only after
// an action that was carried out. An engine error that the dataset's error handlers did not
// turn into an abort, or any other error of the action, is shown with the error icon.
//
// The bar is enabled or disabled as a whole (setEnabled); within an enabled bar each button
// follows the dataset: First/Prior off at the first record, Next/Last off at the last,
// Delete off on an empty dataset (unless the window keeps it on to say why there is nothing
// to delete, see setDeleteOnEmpty), Post and Cancel on only while a record is inserted or
// edited, Edit only while it is not.

#include "platform/widgets/DataLink.h"

#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QToolButton;

// The buttons, numbered as the windows' handlers test them: 4 Insert ("Add"), 5 Delete
// ("Erase"), 6 Edit, 7 Post ("Save"), 8 Cancel.
enum NavigateBtn {
    nbFirst = 0,
    nbPrior = 1,
    nbNext = 2,
    nbLast = 3,
    nbInsert = 4,
    nbDelete = 5,
    nbEdit = 6,
    nbPost = 7,
    nbCancel = 8,
    nbRefresh = 9,
};
constexpr int kNavigateBtnCount = 10;

class DBNavigator : public QWidget {
    Q_OBJECT
public:
    explicit DBNavigator(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_link.dataSource(); }

    // The buttons shown, left to right in the order of NavigateBtn; all at first.
    void setVisibleButtons(std::initializer_list<NavigateBtn> buttons);
    bool isButtonVisible(NavigateBtn button) const;
    void setCaption(NavigateBtn button, const QString& caption);
    QString caption(NavigateBtn button) const;
    // The standard hint of a button ("Insert record", "Post edit", ...).
    static QString standardHint(NavigateBtn button);
    QString hint(NavigateBtn button) const;
    // Keeps Delete pressable on an empty dataset, for a window whose before-action handler
    // answers it with a message (and aborts); off at first.
    void setDeleteOnEmpty(bool on);
    // Whether the button can be pressed now (bar enabled, shown, and the dataset allows it).
    bool isButtonEnabled(NavigateBtn button) const;
    QToolButton* button(NavigateBtn button) const { return m_buttons[button]; }

    // Presses a button as a click does.
    void btnClick(NavigateBtn button);

    std::function<void(NavigateBtn button)> beforeAction;
    std::function<void(NavigateBtn button)> onClick;

signals:
    void clicked(NavigateBtn button);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateButtons();
    void doAction(NavigateBtn button);

    FieldDataLink m_link;
    bool m_deleteOnEmpty = false;
    std::array<QToolButton*, kNavigateBtnCount> m_buttons{};
    std::array<bool, kNavigateBtnCount> m_visible{};
};
