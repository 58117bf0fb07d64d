#pragma once
// The backup window: the daily copy of the database into the program folder's "Backup"
// folder, and the restore of a chosen copy into the database, behind the restore password.
//
// The copy is made from the open connection with the engine's online backup (a consistent
// copy even while other computers write), checked, and only then given the day's name. A
// restore checks the chosen file first (a database of this program, whole) and copies it into
// the open database in one write transaction: computers that hold the file open read the
// restored data, and a failure leaves the file as it was. Every dataset is closed for the
// copy and opened again after it, in the start-up order.

#include <QDialog>
#include <QString>
#include <functional>

class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QFrame;
namespace db {
class Database;
}

class TFormBackup32 : public QDialog {
    Q_OBJECT
public:
    explicit TFormBackup32(QWidget* parent = nullptr);
    ~TFormBackup32() override;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label2 = nullptr;          // "From:"
    QLabel* Label8 = nullptr;          // "To:"
    QLabel* Label3 = nullptr;
    QRadioButton* R3 = nullptr;        // backup
    QLabel* Label9 = nullptr;
    QRadioButton* R4 = nullptr;        // restore
    QListWidget* FileListBox1 = nullptr;
    QPushButton* ButtonStartBackup = nullptr;
    QPushButton* Button1 = nullptr;    // "Help"
    QFrame* Panel1 = nullptr;          // the help panel
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button2 = nullptr;    // "Next"
    QFrame* Panel2 = nullptr;          // the wait panel
    QLabel* LabelWaiting = nullptr;    // on the wait panel, while another copy holds the file or the day's copy
    QLabel* Label4 = nullptr;          // the warning
    QLabel* Label7 = nullptr;          // the date of the copy's name
    QPushButton* Button3 = nullptr;    // "Close"
    QTimer* Timer2 = nullptr;

    // The handlers, as the buttons, the timer and the window run them.
    void FormCreate();
    void FormActivate();
    void Timer2Timer();
    void ButtonStartBackupClick();
    bool FormCloseQuery();
    void Button1Click();
    void Button2Click();
    void Button3Click();

    // The full path of the file chosen in the list; "" when none is.
    QString chosenFile() const;

    // Called with the pages copied and the pages of the file while a copy runs; a test
    // throws from it to make the copy fail half-way.
    std::function<void(int copied, int total)> onCopyProgress;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void startBackup();
    void startRestore();
    void showWaitPanel();
    void showWaiting(const QString& line);
    // Runs copy with the database's waits for another copy told to onWaiting: the window
    // stays while it runs, and the wait line goes when it ends, also by an exception.
    void copyShowingWaits(db::Database* database, std::function<void(int)> onWaiting,
                          const std::function<void()>& copy);
    void appendBackupRow(const QString& status);
    // The message (the one about other users when empty), then the end of the program.
    void failedCopy(const QString& text = QString());
    void finalStep();
    QString helpText() const;
    bool m_closing = false;
    bool m_copying = false; // a copy is under way or waited for: the window stays
};

extern TFormBackup32* FormBackup32;

// Opens every dataset again in the start-up order (and any other dataset that the backup
// window closed), then closes the backup window through its close guard. A dataset that
// cannot be opened shows the error and ends the program.
void ReopenAllTables();

namespace maintenance {
// The settings of the backup windows: the global name, the caption, a fixed client size, a
// single border and only the system menu.
void setUpFixedWindow(QDialog* window, const QString& global, const QString& caption, const QSize& clientSize);
// Creates the one backup window (the start-up sequence calls this once).
TFormBackup32* createFormBackup32(QWidget* parent = nullptr);
} // namespace maintenance
