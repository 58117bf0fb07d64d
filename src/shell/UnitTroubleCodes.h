#pragma once
// The check-engine trouble codes: a read-only list of engine trouble codes and their meanings
// for the mechanic, and "Print", which prints the list under the company header.
//
// The list is the program folder's TroubleCodes.txt, one code a line (a blank, the code, a
// tab, the description), read into the memo when the window is created. A file that cannot be
// read leaves the list empty and the window usable; the message naming the file comes when
// the window is shown, not in the middle of the start-up.
//
// The printout counts its line advances, the header's and the list's alike. When the count
// reaches 70 the page breaks and the count restarts at 0; the next page's header is drawn
// inside that break and is not counted, so the first page holds 61 list lines and every later
// page 70. The list ends with one more advance and the number of lines printed. Both counters
// start again at every print. A tab is printed as blanks up to a fixed column.

#include <QDialog>
#include <QSizeF>
#include <QStringList>

#include <memory>

#include "platform/report/Report.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class Ui_TFormTroubleCodes;

class TFormTroubleCodes : public QDialog {
    Q_OBJECT
public:
    explicit TFormTroubleCodes(QWidget* parent = nullptr);
    ~TFormTroubleCodes() override;

    // The list's file in the program folder.
    static QString listFileName();
    // Counted advances a page takes before it breaks.
    static constexpr int kLinesPerPage = 70;
    // The column (in characters) that a printed tab moves the text to.
    static constexpr int kTabColumn = 10;

    QFrame* Panel6 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button2 = nullptr;
    report::Report RvSystem1;

    qint32 TroubleLineCount = 0;  // counted advances since the last page break
    qint32 TroublePageNumber = 0; // the page being drawn

    // Reads the list file into the memo; false when it cannot be read, the memo then empty
    // and listError() the message that the showing of the window gives.
    bool loadList(const QString& fileName);
    QString listError() const { return m_listError; }
    // The memo's lines, as printed (none for an empty memo).
    QStringList memoLines() const;

    // "Print": both counters to 0, then the output options and the run.
    void Button2Click();
    void RvSystem1NewPage(report::Report& r);
    void RvSystem1PrintHeader(report::Report& r);
    void RvSystem1Print(report::Report& r);
    // The printout as Button2Click runs it, without the output options (tests).
    report::Recording recordPrintout(QSizeF paperCm = report::Report::a4Cm());

protected:
    void showEvent(QShowEvent* e) override;

private:
    // One line down, counted; the 70th since the last break starts a new page.
    void countedLine(report::Report& r);

    std::unique_ptr<Ui_TFormTroubleCodes> m_ui;
    QString m_listError;
};

extern TFormTroubleCodes* FormTroubleCodes;

namespace shell {
TFormTroubleCodes* createFormTroubleCodes(QWidget* parent = nullptr);
// The text with every tab replaced by blanks up to `column` (one blank at least).
QString expandTabs(const QString& text, int column);
} // namespace shell
