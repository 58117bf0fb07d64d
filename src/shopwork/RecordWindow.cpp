/*
 * Ties a record window to one data source and two navigator bars: each bar's before-action runs
 * the window's checks (validation on Save; the delete guard, erase question and confirmation on
 * Erase), and each click runs follow-up hooks while the window switches between its browse and
 * new-record captions. Free helpers show a message by kind, read a control's text, and delete a
 * record while asking its refusal again inside the delete's write step. Activation calls
 * becameActive when the window is shown, or comes back after leaving for another window, unless a
 * record is pending. While shown, an application-wide key filter hands each key to formKeyDown
 * once, before the focused control. Closing is refused while the dataset inserts or edits.
 */
#include "shopwork/RecordWindow.h"

#include "data/UnitProcedureFunction.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "platform/widgets/WindowHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace shopwork {

namespace {

// Runs a window handler inside a bar's before-action: a refusal (silent abort) or an engine
// error goes on to the bar, which cancels the action; any other error is shown and cancels
// the action too.
template <class F>
void refusable(F&& f)
{
    try {
        f();
    } catch (const db::AbortException&) {
        // Aborts and engine errors are rethrown unchanged, so the bar cancels the action; other
        // standard exceptions are shown here first, then become a silent abort so the action is
        // still cancelled.
        throw;
    } catch (const db::DbError&) {
        throw;
    } catch (const std::exception& e) {
        widgets::showError(e);
        db::abort();
    }
}

// The keypad flag is masked off, so Ctrl+Delete on the keypad counts; Ctrl together with Shift or
// Alt does not.
bool isCtrlDelete(int key, Qt::KeyboardModifiers shift)
{
    return key == Qt::Key_Delete && (shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Walks up the parent chain, so a control placed inside a grid also counts as in the grid.
bool inGrid(QObject* o)
{
    for (; o; o = o->parent())
        if (qobject_cast<DBGrid*>(o))
            return true;
    return false;
}

} // namespace

// Returns true only for Ok (Yes for Confirmation); PlainMessage always returns true, and a kind
// outside the switch shows nothing and returns false.
bool say(MessageKind kind, const QString& text, const QString& caption)
{
    switch (kind) {
    case MessageKind::MessageBox:
        return ui::messageBox(text, caption, ui::Icon::Information, ui::Ok) == ui::Ok;
    case MessageKind::InformationDialog:
        return ui::messageDlg(text, ui::Icon::Information, ui::Ok) == ui::Ok;
    case MessageKind::Confirmation:
        return ui::messageDlg(text, ui::Icon::Question, ui::Yes | ui::No) == ui::Yes;
    case MessageKind::PlainMessage:
        ui::showMessage(text);
        return true;
    }
    return false;
}

// The casts are tried in this order and the first match wins; any other control falls back to its
// "text" property, and null gives an empty text.
QString text(const QWidget* control)
{
    if (auto* l = qobject_cast<const DBLookupComboBox*>(control))
        return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(control))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(control))
        return c->currentText();
    return control ? control->property("text").toString() : QString();
}

// Counts code points, not UTF-16 units: "a😀" is 2, not 3, so Enter limits count each character
// once.
int textLength(const QString& text) { return int(text.toUcs4().size()); }

void refusableAction(const std::function<void()>& handler) { refusable(handler); }

QString insertingCloseText()
{
    return QStringLiteral("You are inserting informations. Please click save our cancel and then exit");
}

// The check stays installed for this object's lifetime; the destructor clears the hook to nullptr
// and does not restore an earlier one.
PostWriteCheck::PostWriteCheck(db::Dataset* dataset, std::function<void(db::Dataset&)> check) : m_dataset(dataset)
{
    if (m_dataset)
        m_dataset->beforePostWrite = std::move(check);
}

PostWriteCheck::~PostWriteCheck()
{
    if (m_dataset)
        m_dataset->beforePostWrite = nullptr;
}

namespace {

// Thrown from inside the delete's write transaction when the record may not go by then.
struct StillRefused {
    QString refusal;
};

} // namespace

QString deleteUnlessRefused(db::Dataset& dataset, const std::function<QString(db::Dataset&)>& refusalFor)
{
    // A hook the dataset had already runs after the check, and is its hook again after.
    struct Hook {
        QPointer<db::Dataset> ds;
        db::Dataset::Event previous;
        ~Hook()
        {
            if (ds)
                ds->beforeDeleteWrite = previous;
        }
    } hook{&dataset, dataset.beforeDeleteWrite};
    // The refusal is asked again inside the delete's write step, so rows added since an earlier
    // check still stop the delete. StillRefused leaves deleteRecord and is caught below; an empty
    // return means the delete went through. The lambda holds refusalFor by reference, and Hook
    // restores the previous hook on every way out, so the lambda is never left installed after
    // this call.
    dataset.beforeDeleteWrite = [&refusalFor, previous = hook.previous](db::Dataset& d) {
        QString refusal = refusalFor(d);
        if (!refusal.isEmpty())
            throw StillRefused{std::move(refusal)};
        if (previous)
            previous(d);
    };
    try {
        dataset.deleteRecord();
    } catch (const StillRefused& refused) {
        return refused.refusal;
    }
    return {};
}

QString ownedRefusal(db::Dataset& dataset, const QString& keyField, const std::vector<OwnedRows>& owned)
{
    // The dataset must have a database. The first entry whose rows exist for the key gives the
    // refusal, so the vector's order decides which message wins; none gives an empty text.
    db::Database& database = *dataset.database();
    const QVariant key = dataset.fieldValue(keyField);
    for (const OwnedRows& rows : owned)
        if (rows.exist(database, key))
            return rows.refusal;
    return {};
}

RecordWindow::RecordWindow(QWidget* parent) : GuardedDialog(parent) {}

RecordWindow::~RecordWindow() { qApp->removeEventFilter(this); }

void RecordWindow::setupRecord(db::DataSource* source, DBNavigator* browseBar, DBNavigator* saveBar)
{
    m_source = source;
    m_browse = browseBar;
    m_save = saveBar;
    if (m_browse) {
        m_browse->setDataSource(source);
        m_browse->beforeAction = [this](NavigateBtn b) { browseBefore(b); };
        m_browse->onClick = [this](NavigateBtn b) { browseClicked(b); };
    }
    if (m_save) {
        m_save->setDataSource(source);
        m_save->beforeAction = [this](NavigateBtn b) { saveBefore(b); };
        m_save->onClick = [this](NavigateBtn b) { saveClicked(b); };
    }
    // The default flags include the close button; setNoTitleBarButtons drops it. setFixedSize
    // locks the size the window has at this call.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
}

void RecordWindow::setupBars(bool moveButtons)
{
    for (DBNavigator* bar : {m_browse.data(), m_save.data()}) {
        if (!bar)
            continue;
        QFont f = bar->font();
        f.setBold(true);
        bar->setFont(f);
    }
    if (m_browse) {
        // Captions are set for all seven buttons, even those left hidden when moveButtons is
        // false.
        if (moveButtons)
            m_browse->setVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit});
        else
            m_browse->setVisibleButtons({nbInsert, nbDelete, nbEdit});
        m_browse->setCaption(nbFirst, QStringLiteral("First"));
        m_browse->setCaption(nbPrior, QStringLiteral("Prior"));
        m_browse->setCaption(nbNext, QStringLiteral("Next"));
        m_browse->setCaption(nbLast, QStringLiteral("Last"));
        m_browse->setCaption(nbInsert, QStringLiteral("Add"));
        m_browse->setCaption(nbDelete, QStringLiteral("Erase"));
        m_browse->setCaption(nbEdit, QStringLiteral("Edit"));
    }
    if (m_save) {
        m_save->setVisibleButtons({nbPost, nbCancel});
        m_save->setCaption(nbPost, QStringLiteral("Save"));
        m_save->setCaption(nbCancel, QStringLiteral("Cancel"));
    }
}

void RecordWindow::setCaptions(const QString& browseCaption, const QString& newRecordCaption)
{
    m_browseCaption = browseCaption;
    m_newCaption = newRecordCaption;
    setWindowTitle(m_newMode ? m_newCaption : m_browseCaption);
}

void RecordWindow::setValidation(MessageKind kind, const QString& caption)
{
    m_validationKind = kind;
    m_validationCaption = caption;
}

void RecordWindow::setCloseMessages(const QString& closeCaption, const QString& editText)
{
    m_closeCaption = closeCaption;
    m_editCloseText = editText;
}

void RecordWindow::setNoTitleBarButtons()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
}

db::Dataset* RecordWindow::dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

bool RecordWindow::pending() const
{
    // True only while an active dataset inserts or edits; a window without a source is never
    // pending, so activate always reaches becameActive.
    db::Dataset* ds = dataSet();
    return ds && ds->active() && ds->isEditing();
}

void RecordWindow::setNewRecordMode(bool on)
{
    m_newMode = on;
    setWindowTitle(on ? m_newCaption : m_browseCaption);
}

// ---- keys ----

void RecordWindow::enterKey(const QWidget* edit, QChar& key, int enterMax)
{
    EnterAsTab(this, key, textLength(edit), enterMax);
}

void RecordWindow::amountKey(const QString& current, QChar& key)
{
    // Only ASCII digits pass; Backspace (8) and Enter (13) pass too. With "12" a point is taken,
    // with "12.5" a second point is not, and with an empty text a point is not taken, so an amount
    // never starts with one. A rejected key becomes 0, which swallows it.
    if (key.isDigit() && key.unicode() < 128)
        return;
    if (key == QChar(8) || key == QChar(13))
        return;
    if (key == QLatin1Char('.') && !current.isEmpty() && !current.contains(QLatin1Char('.')))
        return;
    key = QChar(0);
}

void RecordWindow::bindEnter(DBEdit* edit, int enterMax)
{
    edit->onKeyPress = [this, edit, enterMax](QChar& key) { enterKey(edit, key, enterMax); };
}

void RecordWindow::bindAmount(DBEdit* edit, int enterMax)
{
    edit->setPlainAmount(true);
    edit->onKeyPress = [this, edit, enterMax](QChar& key) {
        amountKey(edit->text(), key);
        enterKey(edit, key, enterMax);
    };
}

// ---- checks ----

void RecordWindow::refuse(QWidget* control, const QString& message, const QString& caption)
{
    // The caption falls back to the window's validation caption; after the focus moves, the silent
    // abort means this never returns normally.
    say(m_validationKind, message, caption.isEmpty() ? m_validationCaption : caption);
    if (control)
        control->setFocus(Qt::OtherFocusReason);
    db::abort();
}

void RecordWindow::refuseOwnedDelete(const std::function<QString(db::Dataset&)>& refusalFor, MessageKind kind,
                                     const QString& caption)
{
    db::Dataset* ds = dataSet();
    // With no current record or no database, the delete is stopped silently, without a message.
    if (!ds || !ds->hasCurrent() || !ds->database())
        db::abort();
    const QString refusal = refusalFor(*ds);
    if (!refusal.isEmpty()) {
        say(kind, refusal, caption);
        db::abort();
    }
}

bool RecordWindow::deleteUnlessOwned(const std::function<QString(db::Dataset&)>& refusalFor, MessageKind kind,
                                     const QString& caption)
{
    // dataSet() is dereferenced, so the window needs a source with a dataset.
    const QString refusal = deleteUnlessRefused(*dataSet(), refusalFor);
    if (refusal.isEmpty())
        return true;
    say(kind, refusal, caption);
    return false;
}

void RecordWindow::runChecks(const std::vector<Check>& checks)
{
    // The first failing check refuses and aborts, so later checks do not run; a check with no
    // fails function is skipped.
    for (const Check& c : checks)
        if (c.fails && c.fails())
            refuse(c.control, c.message, c.caption);
}

// ---- the bars ----

void RecordWindow::browseBefore(NavigateBtn button)
{
    refusable([&] {
        // beforeBrowseAction runs for every button; only Erase goes on to the guard and the
        // question. An empty question skips the confirmation, and a No aborts before
        // eraseConfirmed.
        beforeBrowseAction(button);
        if (button != nbDelete)
            return;
        deleteGuard();
        const QString question = eraseQuestion();
        if (!question.isEmpty() && !say(MessageKind::Confirmation, question))
            db::abort();
        eraseConfirmed();
    });
}

void RecordWindow::browseClicked(NavigateBtn button)
{
    widgets::guarded([&] {
        if (button == nbInsert) {
            // The bar began an insert at the position; the new record goes to the end.
            if (m_appendOnAdd) {
                if (db::Dataset* ds = dataSet())
                    ds->append();
            }
            setNewRecordMode(true);
        }
        afterBrowseAction(button);
    });
}

void RecordWindow::saveBefore(NavigateBtn button)
{
    if (button == nbPost)
        refusable([&] { validateRecord(); });
}

void RecordWindow::saveClicked(NavigateBtn button)
{
    if (button != nbPost && button != nbCancel)
        return;
    // The new-record flag is read before the handler and cleared even when the handler fails,
    // because guarded keeps the failure inside.
    const bool wasNew = m_newMode;
    widgets::guarded([&] { afterSaveOrCancel(button, wasNew); });
    setNewRecordMode(false);
}

// ---- activation, closing, key preview ----

void RecordWindow::activate()
{
    if (pending())
        return;
    widgets::guarded([&] { becameActive(); });
}

bool RecordWindow::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        // m_leftForOther is set only when activation moved to another window, so returning from
        // that window runs becameActive again; other activations do not.
        if (m_leftForOther) {
            m_leftForOther = false;
            activate();
        }
        break;
    case QEvent::WindowDeactivate:
        if (widgets::activationLeftForOtherWindow(this))
            m_leftForOther = true;
        break;
    case QEvent::WindowStateChange:
        // A modal window has no minimise button; a window manager that offers one anyway
        // would leave the program with its windows blocked and nothing to click: the window
        // comes back at once.
        if (windowState() & Qt::WindowMinimized)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The state is checked again when the queued call runs, because it may have
                    // been restored in between.
                    if (!(windowState() & Qt::WindowMinimized))
                        return;
                    setWindowState(windowState() & ~Qt::WindowMinimized);
                    raise();
                    activateWindow();
                },
                Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QDialog::event(e);
}

bool RecordWindow::mayClose()
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active())
        return true;
    // An insert shows the fixed inserting text and an edit shows the window's own text; either one
    // keeps the window open.
    if (ds->state() == db::DataSetState::Insert) {
        say(MessageKind::MessageBox, insertingCloseText(), m_closeCaption);
        return false;
    }
    if (ds->state() == db::DataSetState::Edit) {
        say(MessageKind::MessageBox, m_editCloseText, m_closeCaption);
        return false;
    }
    return true;
}

void RecordWindow::noDefaultButtons()
{
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

void RecordWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    noDefaultButtons();
    // Removing the filter before installing it keeps repeated shows from installing it twice.
    // Spontaneous shows and hides, which come from the window system, change nothing.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    m_leftForOther = false;
    activate();
}

void RecordWindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    qApp->removeEventFilter(this);
    m_leftForOther = false;
}

bool RecordWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // The filter sees the same key once for each widget it passes through; only the pass to the
    // focused control, or to the window when nothing of it has focus, is handled.
    if (!w || w->window() != this)
        return false;
    // A key goes first to the focused control, then up through its parents: the window sees
    // it once, before the control.
    QWidget* first = QApplication::focusWidget();
    if (!first || first->window() != this)
        first = this;
    if (w != first)
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    // Alt+F4 is eaten, and so is Ctrl+Delete inside a grid, so neither reaches the window or the
    // control.
    if (widgets::isAltF4(ke->key(), ke->modifiers()))
        return true;
    if (isCtrlDelete(ke->key(), ke->modifiers()) && inGrid(w))
        return true;
    int key = ke->key();
    // formKeyDown clears key to 0 to swallow it. If formKeyDown throws, swallowed stays true, so
    // the key is eaten.
    bool swallowed = true;
    widgets::guarded([&] {
        formKeyDown(key, ke->modifiers());
        swallowed = key == 0;
    });
    if (swallowed)
        return true;
    // Enter on a focused push button presses it, as the platform's buttons do: no button is a
    // default one, so without this a button reached by Enter (the company window's Save)
    // could be pressed only with the mouse or the space bar.
    auto* button = qobject_cast<QPushButton*>(first);
    if (button && (key == Qt::Key_Return || key == Qt::Key_Enter)
        && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (button->isEnabled())
            button->click();
        return true;
    }
    return false;
}

} // namespace shopwork
