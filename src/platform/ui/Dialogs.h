#pragma once
// Every message box, question, input box, file dialog and modal show of the program goes
// through here. The default responder shows real Qt dialogs; tests install a scripted one
// that answers from a queue and records what was asked, so no test ever blocks.

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QWidget;

namespace ui {

enum class Icon { None, Information, Warning, Error, Question };

// Buttons, combinable; an answer is one of them (or 0 for a dialog closed without a choice).
enum Button : int {
    NoButton = 0,
    Ok = 0x01,
    Cancel = 0x02,
    Yes = 0x04,
    No = 0x08,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
};

enum class Kind {
    MessageBox,   // a box with a caption given by the caller
    MessageDlg,   // a box whose caption is the platform's standard one for its icon
    ShowMessage,  // plain message: OK, application title as caption
    InputBox,
    OpenFile,
    SaveFile,
    Modal,        // a window shown modally
};

// One request made of the responder, as recorded for tests.
struct Request {
    Kind kind = Kind::MessageBox;
    QString caption;
    QString text;
    Icon icon = Icon::None;
    int buttons = Ok;
    QString defaultText;   // input box default, file dialog initial folder
    QString filter;        // file dialog filter
    bool masked = false;   // an input box that hides what is typed
    QWidget* window = nullptr; // modal window
    QString windowName;        // its object name
};

// The answer to a request.
struct Answer {
    int button = Ok;     // for boxes; for modal windows, the modal result
    QString text;        // input box text or chosen file name; empty = cancelled
    bool accepted = true;
};

class Responder {
public:
    virtual ~Responder() = default;
    virtual Answer respond(const Request& request) = 0;
};

void setResponder(Responder* responder); // nullptr: the real dialogs
Responder* responder();

// The caption of plain messages (the application's title).
void setApplicationTitle(const QString& title);
QString applicationTitle();

// The standard caption of a MessageDlg box of the given icon ("Warning", "Error", ...).
QString standardCaption(Icon icon);

// A box with the caller's caption; returns the button pressed.
int messageBox(const QString& text, const QString& caption, Icon icon, int buttons = Ok);
// A box with the standard caption for its icon; returns the button pressed.
int messageDlg(const QString& text, Icon icon, int buttons = Ok);
// An error in the standard error box: the application's title as caption, the error icon and
// OK. A message that ends in a letter or a digit gets a full stop.
void showErrorBox(const QString& message);
// A plain message with the application title as caption and OK.
void showMessage(const QString& text);
// An input box; returns false when cancelled (value then unchanged).
bool inputQuery(const QString& caption, const QString& prompt, QString& value);
QString inputBox(const QString& caption, const QString& prompt, const QString& defaultValue);
// An input box that hides what is typed (a password); returns false when cancelled.
bool passwordQuery(const QString& caption, const QString& prompt, QString& value);
// File dialogs; empty result when cancelled.
QString openFileName(const QString& caption, const QString& folder, const QString& filter);
QString saveFileName(const QString& caption, const QString& folder, const QString& filter);
// Shows a window modally; returns its modal result.
int showModal(QWidget* window);
// Makes a dialog at least as wide as a title bar needs to show its whole caption, in the
// bar's bold font beside the bar's icon, its three buttons and its margins.
void fitCaption(QWidget* dialog);
// True while a box, question, input box or file dialog of this seam is being answered (not
// while a window is shown modally): a window that loses the activation to it may tell that
// apart from a move to another window of the program.
bool boxShowing();

// Answers requests from a queue and records each one. An unexpected request (the queue is
// empty) is recorded and answered with a safe default: Ok, No, Cancel or a cancelled input.
class ScriptedResponder : public Responder {
public:
    using ModalHandler = std::function<int(QWidget*)>;

    Answer respond(const Request& request) override;

    void answer(int button);                       // next box answer
    void answerText(const QString& text);          // next input box / file dialog answer
    void cancelText();                              // next input box / file dialog: cancelled
    void onModal(ModalHandler handler);             // next modal show runs this
    void clear();                                   // forget queue and log

    const QList<Request>& requests() const { return m_log; }
    QStringList texts() const;
    const Request* last() const { return m_log.isEmpty() ? nullptr : &m_log.last(); }
    int unexpected() const { return m_unexpected; }
    int pending() const { return int(m_queue.size()); }

private:
    struct Queued { bool isText = false; bool cancelled = false; int button = Ok; QString text; ModalHandler modal; bool isModal = false; };
    std::deque<Queued> m_queue;
    QList<Request> m_log;
    int m_unexpected = 0;
};

// The scripted responder a test installed, or nullptr.
ScriptedResponder* script();

} // namespace ui
