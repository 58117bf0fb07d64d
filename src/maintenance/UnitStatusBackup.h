#pragma once
// The last-backup window: the newest row of the Backup table (its date, status and time).

#include <QDialog>

class DBText;
class QLabel;

class TFormStatusBackup : public QDialog {
    Q_OBJECT
public:
    explicit TFormStatusBackup(QWidget* parent = nullptr);
    ~TFormStatusBackup() override;

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;   // "Processed date:"
    QLabel* Label2 = nullptr;   // "Status:"
    QLabel* Label3 = nullptr;   // "Hours:"
    DBText* DBText1 = nullptr;  // DATE_TRANSACTION
    DBText* DBText2 = nullptr;  // STATUS_BACKUP
    DBText* DBText3 = nullptr;  // HOURS_BACKUP

    // On becoming active: the backup cursor goes to its last row.
    void FormActivate();
    // The key guard: Alt+F4 is dropped.
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TFormStatusBackup* FormStatusBackup;

namespace maintenance {
// Creates the one last-backup window (the start-up sequence calls this once).
TFormStatusBackup* createFormStatusBackup(QWidget* parent = nullptr);
} // namespace maintenance
