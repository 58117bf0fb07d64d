#include "shell/ChildFrm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
int g_sheetCount = 0;
QPointer<QFrame> g_pendingSheetPanel;
bool g_failNext = false;
} // namespace

namespace childfrm {
int SheetCount() { return g_sheetCount; }
void failNextBuild() { g_failNext = true; }
} // namespace childfrm

TFormSheet::TFormSheet(QWidget* owner) : QWidget(owner) {}

TFormSheet* TFormSheet::CreateFormSheet(QTabWidget* pc, const QString& caption)
{
    auto* sheet = new TFormSheet(pc->window());
    sheet->setObjectName(QStringLiteral("Sheet%1").arg(g_sheetCount));
    pc->addTab(sheet, caption);
    return sheet;
}

void CreateSheetPanel(TFormSheet* sheet, int number)
{
    auto* panel = new QFrame(sheet);
    panel->setObjectName(QStringLiteral("SheetPanel%1").arg(number));
    panel->setFrameShape(QFrame::NoFrame);
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(panel);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    sheet->Panel = panel;
}

TChildForm::TChildForm(QWidget* owner) : QWidget(nullptr)
{
    if (g_failNext) {
        g_failNext = false;
        throw std::runtime_error("The bar's window could not be made");
    }
    setObjectName(QStringLiteral("ChildForm"));
    setWindowTitle(QStringLiteral("ChildForm"));
    resize(150, 58);
    CreateParams();
    Q_UNUSED(owner);
}

void TChildForm::CreateParams()
{
    // A child window, not a window of its own: its parent is the pending sheet's panel, and
    // it fills that panel whatever its own layout says.
    QFrame* panel = g_pendingSheetPanel;
    if (!panel)
        return;
    setParent(panel, Qt::Widget);
    if (panel->layout())
        panel->layout()->addWidget(this);
}

TChildForm* TChildForm::AddChildSheet(ChildFormClass cls, QTabWidget* pc, const QString& caption)
{
    if (!pc || !cls)
        return nullptr;
    ++g_sheetCount;
    pc->setUpdatesEnabled(false);
    TChildForm* form = nullptr;
    TFormSheet* sheet = nullptr;
    try {
        sheet = TFormSheet::CreateFormSheet(pc, caption);
        CreateSheetPanel(sheet, g_sheetCount);
        g_pendingSheetPanel = sheet->Panel;
        // The panel is the bar's parent and the sheet its owner: the bar goes with the sheet.
        form = cls(sheet);
        sheet->Form = form;
        form->show();
    } catch (...) {
        form = nullptr;
    }
    g_pendingSheetPanel = nullptr;
    pc->setUpdatesEnabled(true);
    if (!form)
        return nullptr;
    pc->setCurrentWidget(sheet);
    // Widgets put into a layout that is shown are shown by a queued call: shown now, the view
    // is laid out and painted once rather than twice.
    QCoreApplication::sendPostedEvents(sheet, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(sheet->Panel, QEvent::MetaCall);
    return form;
}

TChildForm* TChildForm::DockChildSheet(QPointer<TFormSheet>& kept, ChildFormClass cls, QTabWidget* pc,
                                       const QString& caption)
{
    if (!pc || !cls)
        return nullptr;
    if (kept && kept->Form) {
        TFormSheet* sheet = kept;
        sheet->Form->startAgain();
        pc->setUpdatesEnabled(false);
        pc->addTab(sheet, caption);
        pc->setUpdatesEnabled(true);
        pc->setCurrentWidget(sheet);
        return sheet->Form;
    }
    TChildForm* form = AddChildSheet(cls, pc, caption);
    if (form) {
        auto* sheet = static_cast<TFormSheet*>(pc->currentWidget());
        sheet->Kept = true;
        kept = sheet;
    }
    return form;
}
