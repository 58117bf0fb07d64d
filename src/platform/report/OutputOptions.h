#pragma once
// The dialogs of a report run: "Output Options" (where the report goes, copies, printer setup)
// and "Report Status" (the page being generated or printed).

#include "platform/report/Report.h"

#include <QDialog>
#include <QElapsedTimer>
#include <memory>

class QLabel;
class QPrinter;
class QRadioButton;
class QSpinBox;
class QPushButton;

namespace report {

class OutputOptions : public QDialog {
    Q_OBJECT
public:
    // printer: the printer a "Printer" choice prints on; its setup edits it. It is null when the
    // system has no printer, and the printer choice is then disabled.
    OutputOptions(QPrinter* printer, int copies, QWidget* parent = nullptr);

    Destination destination() const;
    void setDestination(Destination d);
    int copies() const;
    void setCopies(int copies);
    bool printerAvailable() const { return m_printer != nullptr; }

private:
    void setupPrinter();

    QPrinter* m_printer;
    QRadioButton* m_preview;
    QRadioButton* m_toPrinter;
    QRadioButton* m_toFile;
    QPushButton* m_setup;
    QSpinBox* m_copies;
};

class ReportStatus : public QDialog {
    Q_OBJECT
public:
    explicit ReportStatus(QWidget* parent = nullptr);
    // Shows the box and lets the window system draw it before a run starts.
    void showNow();
    // Shows "Generating page %p" or "Printing page %p" with the page number. The box is
    // redrawn on the first page and then at most every few hundredths of a second, so that a
    // run of thousands of small pages does not spend its time drawing the box.
    void generating(int page);
    void printing(int page);
    QString statusText() const;

private:
    void setStatus(const QString& text, bool first);

    QLabel* m_label;
    QElapsedTimer m_shown;
};

} // namespace report
