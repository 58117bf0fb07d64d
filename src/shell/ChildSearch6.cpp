#include "shell/ChildSearch6.h"
#include "ui_ChildSearch6.h"

#include "data/DataModule1.h"
#include "platform/db/Format.h"
#include "shell/ShellHelpers.h"
#include "shell/UnitMain.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

TFormSearchService::TFormSearchService(QWidget* owner) : TChildForm(owner), m_ui(std::make_unique<Ui_TFormSearchService>())
{
    m_ui->setupUi(this);
    Label1 = m_ui->Label1;
    Edit1 = m_ui->Edit1;
    Panel1 = m_ui->Panel1;
    shell::paintBarBackground(this);
    // Pasted text, too, holds digits only.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit1));
    Edit1->installEventFilter(this);
}

bool TFormSearchService::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        QChar c = widgets::keyChar(static_cast<QKeyEvent*>(event));
        if (c.isNull())
            return false;
        widgets::guarded([&] { Edit1KeyPress(c); });
        return c.isNull();
    }
    return TChildForm::eventFilter(watched, event);
}

void TFormSearchService::Edit1KeyPress(QChar& key)
{
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    if (!digit && key != QLatin1Char('\b') && key != QLatin1Char('\r')) {
        key = QChar();
        return;
    }
    if (key != QLatin1Char('\r'))
        return;
    key = QChar(); // Enter goes no further
    const QString typed = Edit1->text();
    if (typed.isEmpty() || !FormMain || FormMain->viewTitle() != TFormMain::kStartedTitle)
        return;
    db::Dataset* services = FormMain->DBGrid3->dataSet();
    if (widgets::fieldText(services, "COD_SERVICE").isEmpty())
        return; // the grid has no row
    // The number as the grid shows it, six digits with leading zeros, found by its value;
    // without a match the cursor ends on the last row, where a walk through every row would.
    db::Field* number = services->findField(QStringLiteral("COD_SERVICE"));
    const std::optional<qint64> value = db::parseInteger(typed);
    bool found = false;
    if (number && value && number->formatValue(QVariant(*value), false) == typed)
        found = services->locate(QStringLiteral("COD_SERVICE"), QVariant(*value));
    if (!found)
        services->last();
}

void TFormSearchService::startAgain() { Edit1->clear(); }

TFormSearchService::~TFormSearchService() = default;
