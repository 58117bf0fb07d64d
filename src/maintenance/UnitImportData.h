#pragma once
// The import window: brings the previous version's customers, vehicles, orders with their
// groups and lines, parts, suppliers, accounts, to-do notes, backup log and company row into
// the database this program has open, in one write, every key kept. START is enabled only
// when the previous version's file was found and the program's database is open.

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class Ui_TFormImportData;

class TFormImportData : public QDialog {
    Q_OBJECT
public:
    explicit TFormImportData(QWidget* parent = nullptr);
    ~TFormImportData() override;

    QLabel* Image1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;

    // Each time the window becomes active: its width, and the search for the previous
    // version's file (its two messages when there is none).
    void FormActivate();
    // START IMPORT DATA NOW.
    void Button1Click();

    // The previous version's file found by the last activation; empty when none.
    QString oldFile() const { return m_oldFile; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::unique_ptr<Ui_TFormImportData> m_ui;
    QString m_oldFile;
    bool m_activating = false;
    bool m_skipActivate = false; // the activation that follows the window's own message box
};

extern TFormImportData* FormImportData;

namespace maintenance {
TFormImportData* createFormImportData(QWidget* parent = nullptr);
}
