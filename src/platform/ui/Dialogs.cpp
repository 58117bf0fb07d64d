/*
 * Sends every dialog request through one function, ask(), which passes it to a responder installed
 * by a test, to a logging responder when KV_UI_LOG=1, or to the Qt responder that shows real
 * dialogs. The public helpers each fill a Request and return the Answer's button or text. ask()
 * counts the boxes being answered, but not modal shows, for boxShowing(). ScriptedResponder
 * answers from a first-in, first-out queue whose front must match the kind of request, and it logs
 * every request it gets.
 */
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace ui {

namespace {

// Set by setResponder(). When it is null, askResponder() falls back to the log responder or the Qt
// responder.
Responder* g_responder = nullptr;
// When empty, applicationTitle() uses Qt's application name.
QString g_title;

// Icon::None and any unmatched value become NoIcon, a box without an icon.
QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Links each Button bit to a Qt standard button. It is walked both ways: to add the requested
// buttons to a box and to map the clicked one back.
struct ButtonText { int button; QMessageBox::StandardButton qt; };
const ButtonText kButtons[] = {
    {Yes, QMessageBox::Yes}, {No, QMessageBox::No}, {Ok, QMessageBox::Ok},
    {Cancel, QMessageBox::Cancel}, {Abort, QMessageBox::Abort},
    {Retry, QMessageBox::Retry}, {Ignore, QMessageBox::Ignore},
};

// The real dialogs of the platform.
class QtResponder : public Responder {
public:
    // Shows one dialog per kind, modally, parented to the active window, which may be null.
    Answer respond(const Request& r) override
    {
        Answer a;
        QWidget* parent = QApplication::activeWindow();
        switch (r.kind) {
        case Kind::MessageBox:
        case Kind::MessageDlg:
        case Kind::ShowMessage: {
            // The box starts with no buttons, so only the requested bits appear. For example,
            // buttons = Yes|No (0x0C) adds exactly Yes and No.
            QMessageBox box(qtIcon(r.icon), r.caption, r.text, QMessageBox::NoButton, parent);
            for (const auto& b : kButtons)
                if (r.buttons & b.button)
                    box.addButton(b.qt);
            fitCaption(&box);
            box.exec();
            // A box closed with Escape or its title bar may report no standard button, and then
            // nothing in the table matches.
            auto clicked = box.standardButton(box.clickedButton());
            a.button = NoButton;
            for (const auto& b : kButtons)
                if (b.qt == clicked)
                    a.button = b.button;
            // A box closed without a choice answers Cancel if it was offered, else No, else Ok.
            // For example, a Yes|No box closed from its title bar answers No.
            if (a.button == NoButton)
                a.button = (r.buttons & Cancel) ? Cancel : (r.buttons & No) ? No : Ok;
            return a;
        }
        case Kind::InputBox: {
            QInputDialog box(parent);
            box.setInputMode(QInputDialog::TextInput);
            box.setWindowTitle(r.caption);
            box.setLabelText(r.text);
            box.setTextEchoMode(r.masked ? QLineEdit::Password : QLineEdit::Normal);
            box.setTextValue(r.defaultText);
            box.minimumSizeHint(); // the input box lays itself out only when first measured
            fitCaption(&box);
            a.accepted = box.exec() == QDialog::Accepted;
            if (a.accepted)
                a.text = box.textValue();
            return a;
        }
        case Kind::OpenFile:
            // An empty name means the dialog was cancelled, so accepted is derived from it.
            a.text = QFileDialog::getOpenFileName(parent, r.caption, r.defaultText, r.filter);
            a.accepted = !a.text.isEmpty();
            return a;
        case Kind::SaveFile:
            a.text = QFileDialog::getSaveFileName(parent, r.caption, r.defaultText, r.filter);
            a.accepted = !a.text.isEmpty();
            return a;
        case Kind::Modal: {
            QWidget* w = r.window;
            // A QDialog runs its own exec(), and its result code becomes the answer's button.
            if (auto* dlg = qobject_cast<QDialog*>(w)) {
                a.button = dlg->exec();
                return a;
            }
            // A plain widget shown as an application-modal window until it is hidden.
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
            // A nested event loop runs until the widget hides. The result then comes from its
            // "modalResult" property, and a missing property reads as 0.
            while (w->isVisible())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            a.button = w->property("modalResult").toInt();
            return a;
        }
        }
        return a;
    }
};

QtResponder g_qt;

// With KV_UI_LOG=1 and no responder installed, every request is written to stderr as one
// line ("KV_UI " and a JSON object) and answered as an unscripted test answers it: a
// program run as a child process by a test shows no dialog and never blocks.
class LogResponder : public ScriptedResponder {
public:
    Answer respond(const Request& r) override
    {
        // These arrays are indexed by enum value, so their order must follow the declaration order
        // of Kind and Icon.
        static const char* const kinds[] = {"MessageBox", "MessageDlg", "ShowMessage", "InputBox",
                                            "OpenFile", "SaveFile", "Modal"};
        static const char* const icons[] = {"None", "Information", "Warning", "Error", "Question"};
        QJsonObject o;
        o.insert(QStringLiteral("kind"), QLatin1String(kinds[int(r.kind)]));
        o.insert(QStringLiteral("caption"), r.caption);
        o.insert(QStringLiteral("text"), r.text);
        o.insert(QStringLiteral("icon"), QLatin1String(icons[int(r.icon)]));
        o.insert(QStringLiteral("buttons"), r.buttons);
        if (r.kind == Kind::Modal)
            o.insert(QStringLiteral("window"), r.windowName);
        // Each request becomes one compact JSON line so that a parent process can read the
        // requests line by line.
        const QByteArray line = "KV_UI " + QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
        // Nothing ever fills this responder's queue, so every request gets the scripted default
        // answer and is counted as unexpected.
        return ScriptedResponder::respond(r);
    }
};

// The number of boxes being answered right now, nested ones included. boxShowing() reads it.
int g_boxes = 0;

Answer askResponder(const Request& r)
{
    if (g_responder)
        return g_responder->respond(r);
    // The environment is read once, on the first request made without a responder, so later
    // changes to it have no effect.
    static const bool logged = qEnvironmentVariableIntValue("KV_UI_LOG") == 1;
    if (logged) {
        static LogResponder log;
        return log.respond(r);
    }
    return g_qt.respond(r);
}

Answer ask(const Request& r)
{
    // Modal shows bypass the counter, so boxShowing() stays false while a modal window runs.
    if (r.kind == Kind::Modal)
        return askResponder(r);
    // The counter goes up on entry and down when the scope ends, including when the responder
    // throws.
    struct Count {
        Count() { ++g_boxes; }
        ~Count() { --g_boxes; }
    } count;
    return askResponder(r);
}

// An open or save file dialog: the chosen file, or "" when it was cancelled.
QString askFileName(Kind kind, const QString& caption, const QString& folder, const QString& filter)
{
    Request r;
    r.kind = kind;
    r.caption = caption;
    r.defaultText = folder;
    r.filter = filter;
    Answer a = ask(r);
    // A cancelled dialog gives an empty string, whatever text the answer carries.
    return a.accepted ? a.text : QString();
}

} // namespace

void setResponder(Responder* responder) { g_responder = responder; }
// Never returns null: the Qt responder stands in when none is installed, even when requests are
// actually being logged.
Responder* responder() { return g_responder ? g_responder : &g_qt; }
// Null both when no responder is installed and when the installed one is not a ScriptedResponder.
ScriptedResponder* script() { return dynamic_cast<ScriptedResponder*>(g_responder); }

void setApplicationTitle(const QString& title) { g_title = title; }
QString applicationTitle() { return g_title.isEmpty() ? QCoreApplication::applicationName() : g_title; }

QString standardCaption(Icon icon)
{
    switch (icon) {
    case Icon::Warning: return QStringLiteral("Warning");
    case Icon::Error: return QStringLiteral("Error");
    case Icon::Information: return QStringLiteral("Information");
    case Icon::Question: return QStringLiteral("Confirm");
    case Icon::None: break;
    }
    return applicationTitle();
}

int messageBox(const QString& text, const QString& caption, Icon icon, int buttons)
{
    Request r;
    r.kind = Kind::MessageBox;
    r.caption = caption;
    r.text = text;
    r.icon = icon;
    r.buttons = buttons;
    return ask(r).button;
}

int messageDlg(const QString& text, Icon icon, int buttons)
{
    Request r;
    r.kind = Kind::MessageDlg;
    r.caption = standardCaption(icon);
    r.text = text;
    r.icon = icon;
    r.buttons = buttons;
    return ask(r).button;
}

void showErrorBox(const QString& message)
{
    QString m = message;
    // The last character's code point is compared with '.'. For example, "File not found" becomes
    // "File not found.", while "Done." and "(see log)" stay as they are.
    if (!m.isEmpty() && m.back() > QChar('.'))
        m += '.';
    messageBox(m, applicationTitle(), Icon::Error, Ok);
}

void showMessage(const QString& text)
{
    Request r;
    r.kind = Kind::ShowMessage;
    r.caption = applicationTitle();
    r.text = text;
    r.buttons = Ok;
    ask(r);
}

namespace {
// The current value is offered as the default text and is overwritten only when the box is
// accepted.
bool askText(const QString& caption, const QString& prompt, QString& value, bool masked)
{
    Request r;
    r.masked = masked;
    r.kind = Kind::InputBox;
    r.caption = caption;
    r.text = prompt;
    r.defaultText = value;
    r.buttons = Ok | Cancel;
    Answer a = ask(r);
    if (!a.accepted)
        return false;
    value = a.text;
    return true;
}
} // namespace

bool inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    return askText(caption, prompt, value, false);
}

bool passwordQuery(const QString& caption, const QString& prompt, QString& value)
{
    return askText(caption, prompt, value, true);
}

QString inputBox(const QString& caption, const QString& prompt, const QString& defaultValue)
{
    QString v = defaultValue;
    // On cancel this returns defaultValue, so a caller cannot tell a cancel from accepting the
    // unchanged default.
    return inputQuery(caption, prompt, v) ? v : defaultValue;
}

QString openFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return askFileName(Kind::OpenFile, caption, folder, filter);
}

QString saveFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return askFileName(Kind::SaveFile, caption, folder, filter);
}

void fitCaption(QWidget* dialog)
{
    // A title bar's icon, its three buttons and its margins, in pixels.
    constexpr int kTitleBarRoom = 140;
    QFont titleFont = dialog->font();
    titleFont.setBold(true);
    // The width is the caption's advance in bold plus fixed room. For example, a caption 200 px
    // wide needs 340 px.
    const int needed = QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle()) + kTitleBarRoom;
    QLayout* layout = dialog->layout();
    if (!layout) {
        dialog->setMinimumWidth(std::max(dialog->minimumWidth(), needed));
        return;
    }
    // Message and input boxes size themselves from their layout, whatever the window's own
    // minimum says: an empty strut as wide as the caption needs widens the layout itself.
    const QMargins m = layout->contentsMargins();
    // The margins are subtracted so that the layout's total width comes out at exactly the needed
    // width. The layout owns the spacer once it is added.
    auto* strut = new QSpacerItem(needed - m.left() - m.right(), 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    // In a grid, the strut goes in a new last row that spans every column.
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->addItem(strut, grid->rowCount(), 0, 1, -1);
    else
        layout->addItem(strut);
}

bool boxShowing() { return g_boxes > 0; }

int showModal(QWidget* window)
{
    Request r;
    r.kind = Kind::Modal;
    r.window = window;
    // A null window gives an empty name and caption in the request.
    r.windowName = window ? window->objectName() : QString();
    r.caption = window ? window->windowTitle() : QString();
    return ask(r).button;
}

// ---- scripted responder ----

Answer ScriptedResponder::respond(const Request& request)
{
    // Every request is logged before matching, unexpected ones included.
    m_log.append(request);
    Answer a;
    const bool wantsText = request.kind == Kind::InputBox || request.kind == Kind::OpenFile
        || request.kind == Kind::SaveFile;
    const bool isModal = request.kind == Kind::Modal;
    // A queued entry of the wrong type (modal, box or text) is left in the queue for a later
    // request of its own type.
    if (m_queue.empty()
        || (isModal != m_queue.front().isModal)
        || (!isModal && wantsText != m_queue.front().isText)) {
        // Not scripted: answer safely and never block. A modal window answered without a
        // handler counts as shown and closed; it is not an unexpected request.
        if (isModal) {
            // An unscripted modal show answers 0 and is not counted as unexpected.
            a.button = 0;
            return a;
        }
        ++m_unexpected;
        if (wantsText) {
            a.accepted = false;
            return a;
        }
        // The default answer prefers Ok, then No, then Cancel among the offered buttons, and falls
        // back to Ok when none of them is offered.
        a.button = (request.buttons & Ok) ? Ok : (request.buttons & No) ? No
            : (request.buttons & Cancel) ? Cancel : Ok;
        return a;
    }
    Queued q = std::move(m_queue.front());
    m_queue.pop_front();
    if (isModal) {
        // The handler gets the window being shown. An entry without a handler answers 0.
        a.button = q.modal ? q.modal(request.window) : 0;
        return a;
    }
    if (q.isText) {
        // A queued cancel answers not accepted with empty text.
        a.accepted = !q.cancelled;
        a.text = q.text;
        return a;
    }
    a.button = q.button;
    return a;
}

void ScriptedResponder::answer(int button)
{
    Queued q;
    q.button = button;
    // A box answer is an entry that is neither text nor modal.
    m_queue.push_back(q);
}

void ScriptedResponder::answerText(const QString& text)
{
    Queued q;
    q.isText = true;
    q.text = text;
    m_queue.push_back(q);
}

void ScriptedResponder::cancelText()
{
    Queued q;
    q.isText = true;
    q.cancelled = true;
    m_queue.push_back(q);
}

void ScriptedResponder::onModal(ModalHandler handler)
{
    Queued q;
    q.isModal = true;
    q.modal = std::move(handler);
    m_queue.push_back(q);
}

void ScriptedResponder::clear()
{
    // Clears the queue, the log and the count of unexpected requests together, so a test can start
    // fresh.
    m_queue.clear();
    m_log.clear();
    m_unexpected = 0;
}

QStringList ScriptedResponder::texts() const
{
    QStringList out;
    // Modal shows are skipped, so the list holds the box texts in the order they were asked.
    for (const auto& r : m_log)
        if (r.kind != Kind::Modal)
            out << r.text;
    return out;
}

} // namespace ui
