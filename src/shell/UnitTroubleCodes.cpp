/*
 * Shows a text list of engine trouble codes, read from TroubleCodes.txt in the program folder, and
 * prints it as a report split into pages. The constructor loads the file into the memo at once; a
 * read failure leaves the memo empty and keeps a message, which appears when the window is shown.
 * Printing, from the button or from recordPrintout, first resets the page and line counters. The
 * report's new-page, header and print handlers then share those counters through countedLine,
 * which starts a new page after kLinesPerPage counted lines.
 */
#include "shell/UnitTroubleCodes.h"
#include "ui_UnitTroubleCodes.h"

#include "data/WindowRegistry.h"
#include "platform/db/Format.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "reports/ReportRun.h"
#include "platform/widgets/WindowHelpers.h"

#include <QDate>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TFormTroubleCodes* FormTroubleCodes = nullptr;

namespace {

const QString kGlobalName = QStringLiteral("FormTroubleCodes");
const QString kCaption = QStringLiteral("Check Engine Trouble Codes");
const QString kTitle = QStringLiteral("CHECK ENGINE TROUBLE CODES");

} // namespace

namespace shell {

// Pads only up to one column: a tab before the column adds spaces until it is reached, and a tab
// at or past it adds a single space. With "P0300\tMisfire" and column 8 the result has three
// spaces; with column 4 it has one.
QString expandTabs(const QString& text, int column)
{
    QString out;
    out.reserve(text.size() + column);
    for (const QChar c : text) {
        if (c != QLatin1Char('\t')) {
            out += c;
            continue;
        }
        do
            out += QLatin1Char(' ');
        while (out.size() < column);
    }
    return out;
}

TFormTroubleCodes* createFormTroubleCodes(QWidget* parent) { return new TFormTroubleCodes(parent); }

} // namespace shell

TFormTroubleCodes::TFormTroubleCodes(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui_TFormTroubleCodes>())
{
    m_ui->setupUi(this);
    setObjectName(kGlobalName);
    // A resizable border with the system menu; no help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    Panel6 = m_ui->Panel6;
    Label10 = m_ui->Label10;
    Label1 = m_ui->Label1;
    Memo1 = m_ui->Memo1;
    Button2 = m_ui->Button2;
    // The border is resizable, the controls keep their places: the window never becomes
    // smaller than they need, so the list and "Print" are never cut off.
    setMinimumSize(size());
    widgets::centreOnScreen(this);

    RvSystem1.setCaption(QStringLiteral("Report Preview"));
    RvSystem1.onNewPage = [this](report::Report& r) { RvSystem1NewPage(r); };
    RvSystem1.onPrintHeader = [this](report::Report& r) { RvSystem1PrintHeader(r); };
    RvSystem1.onPrint = [this](report::Report& r) { RvSystem1Print(r); };
    connect(Button2, &QPushButton::clicked, this, [this] { widgets::guarded([this] { Button2Click(); }); });

    // Loaded before the window is shown; a failure is reported later by showEvent, not here.
    loadList(listFileName());
    RegisterWindow(kGlobalName, this);
}

TFormTroubleCodes::~TFormTroubleCodes()
{
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormTroubleCodes == this)
        FormTroubleCodes = nullptr;
}

QString TFormTroubleCodes::listFileName() { return os::programFolder() + QStringLiteral("TroubleCodes.txt"); }

bool TFormTroubleCodes::loadList(const QString& fileName)
{
    Memo1->clear();
    m_listError.clear();
    QFile file(fileName);
    QString text;
    bool ok = file.open(QIODevice::ReadOnly | QIODevice::Text);
    if (ok) {
        text = QString::fromUtf8(file.readAll());
        // A read error after a successful open counts as a failure too.
        ok = file.error() == QFileDevice::NoError;
    }
    if (!ok) {
        m_listError = QStringLiteral("The list of trouble codes could not be read from %1 (%2).")
                          .arg(fileName, file.errorString());
        return false;
    }
    // One trailing newline is dropped, so "A\nB\n" shows, and later prints, as two lines with no
    // empty last line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    Memo1->setPlainText(text);
    return true;
}

void TFormTroubleCodes::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Once a showing: not again when the window system shows it after a minimise.
    if (!m_listError.isEmpty() && !e->spontaneous())
        widgets::guarded([this] { ui::messageBox(m_listError, kCaption, ui::Icon::Warning); });
}

QStringList TFormTroubleCodes::memoLines() const
{
    const QString text = Memo1->toPlainText();
    // An empty memo gives no lines, where split would give one empty string, so the printed total
    // is then 0.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TFormTroubleCodes::Button2Click()
{
    // Both counters are reset before each run, so a second print starts counting pages and lines
    // again from zero.
    TroublePageNumber = 0;
    TroubleLineCount = 0;
    RvSystem1.execute();
}

report::Recording TFormTroubleCodes::recordPrintout(QSizeF paperCm)
{
    TroublePageNumber = 0;
    TroubleLineCount = 0;
    return RvSystem1.record(paperCm);
}

void TFormTroubleCodes::countedLine(report::Report& r)
{
    r.newLine();
    ++TroubleLineCount;
    if (TroubleLineCount == kLinesPerPage) {
        r.newPage(); // the new page's events run here; the header's advances pass 70
        TroubleLineCount = 0;
    }
}

void TFormTroubleCodes::RvSystem1NewPage(report::Report& r)
{
    r.setFont(QStringLiteral("Courier New"), 8);
    r.setBold(true);
    r.setItalic(false);
    ++TroublePageNumber;
    // The number counts the new-page events since the last counter reset.
    r.printRight(20, QStringLiteral("Page: %1").arg(TroublePageNumber));
}

void TFormTroubleCodes::RvSystem1PrintHeader(report::Report& r)
{
    // Every line advance in the header goes through countedLine, so header lines count toward the
    // page's kLinesPerPage as well.
    const auto advance = [this, &r] { countedLine(r); };
    reports::printCompanyLines(r, advance);
    advance();
    advance();
    r.setBold(true);
    r.printLeft(1, kTitle);
    r.printRight(20, QStringLiteral("Date: ") + db::formatDate(QDate::currentDate()));
    reports::printRule(r, 0.3, Qt::black);
    advance();
    advance();
    r.printLeft(1, QStringLiteral("CODE"));
    reports::printRule(r, 0.2, Qt::black);
    advance();
    advance();
    r.setBold(false);
}

void TFormTroubleCodes::RvSystem1Print(report::Report& r)
{
    const QStringList lines = memoLines();
    for (const QString& line : lines) {
        r.printLeft(1, shell::expandTabs(line, kTabColumn));
        countedLine(r);
    }
    // One blank counted line comes before the total, and the total counts every memo line, blank
    // lines included.
    countedLine(r);
    r.setBold(true);
    r.printLeft(1, kTitle + QStringLiteral(": ") + QString::number(lines.size()));
}
