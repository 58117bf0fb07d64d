#pragma once
// The settings window. Its controls are the live settings of the running program: other
// windows read them (through settings/LiveSettings.h) whenever they need a setting.
// KestrovaneTools.ini is read when the window is created and written whenever it closes;
// KestrovaneSkin.ini is written when the skin choice changes.

#include <QColor>
#include <QDialog>
#include <QStringList>
#include <memory>

#include "settings/InvoiceNotes.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class RadioGroup;
class Ui_TFormSettings;

namespace settings {
inline const QString kToolsIniFile = QStringLiteral("KestrovaneTools.ini");
// The print colours: list index, name in the list and colour.
QStringList printColorNames();
QColor printColorOf(int index); // invalid colour outside 0..9
// The short date format of a date-order item (0 day first, 1 month first); "" for none.
QString dateFormatOf(int dateOrder);
// True for an amount text the order window can take: digits with at most one ".", and at
// least one digit.
bool isAmountText(const QString& text);
} // namespace settings

class TFormSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFormSettings(QWidget* parent = nullptr);
    ~TFormSettings() override;

    // The controls, under their own names.
    RadioGroup* RadioGroup1 = nullptr;
    QLabel* Panel6 = nullptr;
    RadioGroup* RadioGroup2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Panel7 = nullptr;
    QLabel* Panel9 = nullptr;
    QTextEdit* Memo1 = nullptr;
    QTextEdit* Memo2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

    // The program folder taken at creation, with a trailing "/".
    QString programFolder() const { return m_programFolder; }
    QString notesFile() const;
    QString defaultNotesFile() const;

    // The swatch colour of Panel7.
    QColor swatchColor() const { return m_swatch; }
    void setSwatchColor(const QColor& color);

    // Memo1's lines as displayed.
    QStringList notesLines() const;

    void LoadSettings();
    // Writes the tools INI file; false (after showing the error) when it can't be written.
    bool SaveSettings();

    void FormActivate();
    void ComboBox1Change();
    void RadioGroup1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // Runs on every close request; saves and never refuses.
    void FormCloseQuery();

    // Puts pasted text into an amount edit: the text is read as the money module reads a
    // number ("1,000.50" comes in as "1000.50"); a text that is no number ("1.000,50",
    // "12,34") or that the key filter could not have typed ("-5", "1e2") changes nothing.
    static void pasteAmount(QLineEdit* edit, const QString& text);

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool amountKeyFilter(QLineEdit* edit, QKeyEvent* event);
    void Memo1KeyPress(QKeyEvent* event);
    // Builds the justified lines into Memo2 and writes them to INVNOTES.txt.
    bool writeJustifiedNotes();
    void loadNotes();
    void applyDateOrder();

    std::unique_ptr<Ui_TFormSettings> m_ui;
    QString m_programFolder;
    QColor m_swatch;
};

extern TFormSettings* FormSettings;

namespace settings {
// Creates the one settings window (the start-up sequence calls this once).
TFormSettings* createFormSettings(QWidget* parent = nullptr);
} // namespace settings
