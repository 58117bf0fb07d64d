/*
 * Lets the user choose where a report goes (preview, printer or PDF file) and how many copies to
 * make, and shows a small status box while a run is under way. OutputOptions keeps the copy count
 * in a spin box. Its Setup button hands that count to the printer, opens the system print dialog
 * on it, and reads the count back once the dialog is accepted. Without a printer, the Printer
 * choice and Setup are disabled, and destination() never answers Printer. ReportStatus updates its
 * label while the caller's loop runs by pumping the event loop with user input excluded, and it
 * limits how often it redraws.
 */
#include "platform/report/OutputOptions.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWindow>

namespace report {

OutputOptions::OutputOptions(QPrinter* printer, int copies, QWidget* parent)
    : QDialog(parent), m_printer(printer)
{
    setObjectName(QStringLiteral("OutputOptions"));
    setWindowTitle(QStringLiteral("Output Options"));
    auto* box = new QGroupBox(QStringLiteral("Report Destination"), this);
    m_preview = new QRadioButton(QStringLiteral("Preview"), box);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_toPrinter = new QRadioButton(QStringLiteral("Printer"), box);
    m_toPrinter->setObjectName(QStringLiteral("Printer"));
    m_toFile = new QRadioButton(QStringLiteral("PDF File"), box);
    m_toFile->setObjectName(QStringLiteral("File"));
    m_setup = new QPushButton(QStringLiteral("Setup..."), box);
    m_setup->setObjectName(QStringLiteral("Setup"));
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(m_toPrinter);
    printerRow->addWidget(m_setup);
    printerRow->addStretch();
    auto* bl = new QVBoxLayout(box);
    bl->addWidget(m_preview);
    bl->addLayout(printerRow);
    bl->addWidget(m_toFile);

    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(new QLabel(QStringLiteral("Copies:"), this));
    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("Copies"));
    m_copies->setRange(1, 999);
    // A count of 0 or less shows as 1. Because the range is set first, a count above 999 is
    // clamped to 999.
    m_copies->setValue(qMax(1, copies));
    copiesRow->addWidget(m_copies);
    copiesRow->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* l = new QVBoxLayout(this);
    l->addWidget(box);
    l->addLayout(copiesRow);
    l->addWidget(buttons);

    ui::fitCaption(this);

    // destination() and setDestination() also check m_printer, so the Printer choice cannot be
    // taken even by code when there is no printer.
    m_toPrinter->setEnabled(m_printer != nullptr);
    m_setup->setEnabled(m_printer != nullptr);
    // Any exception from the printer setup is shown as a message, so it never leaves the Qt slot.
    connect(m_setup, &QPushButton::clicked, this, [this] {
        try {
            setupPrinter();
        } catch (const std::exception& e) {
            ui::showMessage(QString::fromUtf8(e.what()));
        }
    });
    // Preview is the default destination until the caller or the user picks another.
    m_preview->setChecked(true);
}

void OutputOptions::setupPrinter()
{
    if (!m_printer)
        return;
    // Writing the spin box's count to the printer first makes the print dialog open with it. After
    // OK, the dialog's count comes back, and a count below 1 becomes 1.
    m_printer->setCopyCount(m_copies->value());
    QPrintDialog dlg(m_printer, this);
    dlg.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (ui::showModal(&dlg) == QDialog::Accepted)
        m_copies->setValue(qMax(1, m_printer->copyCount()));
}

Destination OutputOptions::destination() const
{
    // Printer is answered only while a printer exists. If the printer button is somehow checked
    // without one, the result falls through to File or Preview.
    if (m_toPrinter->isChecked() && m_printer)
        return Destination::Printer;
    if (m_toFile->isChecked())
        return Destination::File;
    return Destination::Preview;
}

// A request for Printer without a printer selects Preview, as does any value other than Printer or
// File.
void OutputOptions::setDestination(Destination d)
{
    (d == Destination::Printer && m_printer ? m_toPrinter
     : d == Destination::File               ? m_toFile
                                            : m_preview)->setChecked(true);
}

int OutputOptions::copies() const { return m_copies->value(); }
void OutputOptions::setCopies(int copies) { m_copies->setValue(qMax(1, copies)); }

ReportStatus::ReportStatus(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportStatus"));
    setWindowTitle(QStringLiteral("Report Status"));
    m_label = new QLabel(this);
    m_label->setMinimumWidth(220);
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_label);
}

// Replaces every "%p" in the Latin-1 pattern with the number, e.g. ("Printing page %p", 12) gives
// "Printing page 12".
static QString pageText(const char* pattern, int page)
{
    return QString::fromLatin1(pattern).replace(QLatin1String("%p"), QString::number(page));
}

void ReportStatus::showNow()
{
    show();
    // The window system maps the box after a round trip; wait for it a moment so that the
    // first page's text is drawn while the run starts.
    QElapsedTimer waited;
    waited.start();
    // Waits at most about 300 ms, in slices of up to 20 ms, for the window to be exposed. User
    // input is excluded so that no click can start other work during the wait.
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 300)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    // One more pass handles any events still queued, whether or not the wait timed out.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ReportStatus::setStatus(const QString& text, bool first)
{
    m_label->setText(text);
    constexpr int kRedrawMs = 40;
    // Calls that come within 40 ms of the last redraw only change the text. For pages at 0, 10 and
    // 45 ms, the box is redrawn at 0 and 45. The first page always redraws, and m_shown is invalid
    // until that first redraw.
    if (!first && m_shown.isValid() && m_shown.elapsed() < kRedrawMs)
        return;
    m_shown.start();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Page 1 counts as first, so each run's opening page is always drawn at once.
void ReportStatus::generating(int page) { setStatus(pageText("Generating page %p", page), page == 1); }

void ReportStatus::printing(int page) { setStatus(pageText("Printing page %p", page), page == 1); }

QString ReportStatus::statusText() const { return m_label->text(); }

} // namespace report
