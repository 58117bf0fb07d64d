/*
 * Builds the navigator's ten tool buttons from three tables indexed by NavigateBtn and routes each
 * click to btnClick. updateButtons derives every button's enabled state from the dataset. It runs
 * on each data or state change of the link, on a new data source, on a change of the shown buttons
 * or of delete-on-empty, when the bar is enabled or disabled, and after every action. btnClick
 * runs beforeAction and then doAction. It calls onClick and emits clicked only when neither threw.
 */
#include "platform/widgets/DBNavigator.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

// The three tables follow the order of NavigateBtn, so index i gives button i's caption, hint and
// object name.
const char* const kDefaultCaptions[kNavigateBtnCount] = {
    "First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel", "Refresh",
};

const char* const kHints[kNavigateBtnCount] = {
    "First record", "Prior record", "Next record", "Last record", "Insert record",
    "Delete record", "Edit record", "Post edit", "Cancel edit", "Refresh data",
};

const char* const kObjectNames[kNavigateBtnCount] = {
    "nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit", "nbPost", "nbCancel", "nbRefresh",
};

} // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent), m_link(this)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kObjectNames[i]));
        b->setText(QString::fromLatin1(kDefaultCaptions[i]));
        b->setToolTip(QString::fromLatin1(kHints[i]));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The buttons take no focus: pressing one leaves the focus in the field being typed in.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        m_buttons[i] = b;
        m_visible[i] = true;
        const NavigateBtn nb = NavigateBtn(i);
        // The index is captured by value, so each button reports its own action.
        connect(b, &QToolButton::clicked, this, [this, nb] { btnClick(nb); });
    }
    connect(&m_link, &FieldDataLink::dataChanged, this, &DBNavigator::updateButtons);
    connect(&m_link, &FieldDataLink::stateChanged, this, &DBNavigator::updateButtons);
    // With no data source yet, every button starts disabled.
    updateButtons();
}

void DBNavigator::setDataSource(db::DataSource* source)
{
    m_link.setDataSource(source);
    updateButtons();
}

void DBNavigator::setVisibleButtons(std::initializer_list<NavigateBtn> buttons)
{
    // Buttons left out of the list are hidden, and btnClick and isButtonEnabled refuse them as
    // well. The layout keeps NavigateBtn order whatever order the list has.
    m_visible.fill(false);
    for (NavigateBtn b : buttons)
        m_visible[b] = true;
    for (int i = 0; i < kNavigateBtnCount; ++i)
        m_buttons[i]->setVisible(m_visible[i]);
    updateButtons();
}

void DBNavigator::setDeleteOnEmpty(bool on)
{
    m_deleteOnEmpty = on;
    updateButtons();
}

bool DBNavigator::isButtonVisible(NavigateBtn button) const { return m_visible[button]; }

void DBNavigator::setCaption(NavigateBtn button, const QString& caption) { m_buttons[button]->setText(caption); }
QString DBNavigator::caption(NavigateBtn button) const { return m_buttons[button]->text(); }

QString DBNavigator::standardHint(NavigateBtn button) { return QString::fromLatin1(kHints[button]); }
QString DBNavigator::hint(NavigateBtn button) const { return m_buttons[button]->toolTip(); }

bool DBNavigator::isButtonEnabled(NavigateBtn button) const
{
    return isEnabled() && m_visible[button] && m_buttons[button]->isEnabled();
}

void DBNavigator::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Recomputes the buttons after the bar as a whole is enabled or disabled, so they match the
    // dataset again.
    if (event->type() == QEvent::EnabledChange)
        updateButtons();
}

void DBNavigator::updateButtons()
{
    db::Dataset* ds = m_link.dataSet();
    const bool active = ds && ds->active();
    const bool editing = active && ds->isEditing();
    // Nothing to act on means a closed dataset, or a browsed one with no current row. A record
    // being inserted counts as current. Example: on an empty table, First to Last are off, and
    // Delete is off unless m_deleteOnEmpty is set. After Insert, editing is true, so empty is
    // false.
    const bool empty = !active || (!editing && !ds->hasCurrent());
    // bof and eof are taken as the dataset reports them. At the first record, First and Prior turn
    // off; at the last, Next and Last do.
    const bool up = active && !ds->bof() && !empty;
    const bool down = active && !ds->eof() && !empty;
    const bool on[kNavigateBtnCount] = {
        up, up, down, down,
        active,                 // Insert
        active && (!empty || m_deleteOnEmpty), // Delete
        active && !editing,     // Edit
        editing,                // Post
        editing,                // Cancel
        active,                 // Refresh
    };
    for (int i = 0; i < kNavigateBtnCount; ++i)
        m_buttons[i]->setEnabled(on[i]);
}

void DBNavigator::btnClick(NavigateBtn button)
{
    // This is the same test as isButtonEnabled, so a call from code for a hidden or disabled
    // button does nothing.
    if (!isEnabled() || !m_visible[button] || !m_buttons[button]->isEnabled())
        return;
    try {
        if (beforeAction)
            beforeAction(button);
        doAction(button);
    } catch (const db::AbortException&) {
        // An abort, whether from beforeAction or from the action, is silent. The buttons are still
        // brought up to date, and neither onClick nor clicked runs.
        updateButtons();
        return;
    } catch (const std::exception& e) {
        // An engine error the error handlers left, or any other failure of the action or
        // of the window's handler: shown, and the action counts as not carried out.
        updateButtons();
        widgets::showError(e);
        return;
    }
    // This is reached only when the action was carried out, so onClick and clicked follow only
    // success.
    updateButtons();
    if (onClick)
        onClick(button);
    emit clicked(button);
}

void DBNavigator::doAction(NavigateBtn button)
{
    db::Dataset* ds = m_link.dataSet();
    if (!ds)
        return;
    switch (button) {
    case nbFirst: ds->first(); break;
    case nbPrior: ds->prior(); break;
    case nbNext: ds->next(); break;
    case nbLast: ds->last(); break;
    case nbInsert: ds->insert(); break;
    case nbDelete: ds->deleteRecord(); break;
    case nbEdit: ds->edit(); break;
    case nbPost:
        // The post writes first what the edits hold and their fields have not taken yet.
        ds->post();
        break;
    case nbCancel: ds->cancel(); break;
    case nbRefresh: ds->refresh(); break;
    }
}
