#include "shell/UnitWhatNew.h"
#include "ui_UnitWhatNew.h"

#include "data/WindowRegistry.h"
#include "platform/widgets/ReadableColours.h"
#include "platform/widgets/WindowHelpers.h"

#include <QEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

TFormWhatNew* FormWhatNew = nullptr;

// The text lives in the program library; a static library's resources are registered by hand
// (outside any namespace).
static void registerHistory() { Q_INIT_RESOURCE(whatsnew); }

namespace {
const QString kGlobalName = QStringLiteral("FormWhatNew");
} // namespace

TFormWhatNew::TFormWhatNew(QWidget* parent) : GuardedDialog(parent), m_ui(std::make_unique<Ui_TFormWhatNew>())
{
    m_ui->setupUi(this);
    // A single border without any border icons: no system menu, no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    Memo1 = m_ui->Memo1;
    Button1 = m_ui->Button1;
    Memo1->setPlainText(historyText());
    keepHistoryReadable();
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    RegisterWindow(kGlobalName, this);
}

TFormWhatNew::~TFormWhatNew()
{
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormWhatNew == this)
        FormWhatNew = nullptr;
}

QString TFormWhatNew::historyText()
{
    registerHistory();
    QFile file(QStringLiteral(":/whatsnew/whatsnew.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

void TFormWhatNew::Button1Click()
{
    m_closing = true;
    close();
    m_closing = false;
}

void TFormWhatNew::showEvent(QShowEvent* event)
{
    widgets::centreOnScreen(this);
    GuardedDialog::showEvent(event);
}

void TFormWhatNew::changeEvent(QEvent* event)
{
    GuardedDialog::changeEvent(event);
    // A change of the look reaches the window as a change of its palette.
    if (event->type() == QEvent::PaletteChange && Memo1)
        keepHistoryReadable();
}

void TFormWhatNew::keepHistoryReadable()
{
    // The colours the memo would take from the window: the look's, once the window has
    // taken the look.
    const QPalette look = Memo1->parentWidget()->palette();
    const QColor shade = widgets::readableShade(look.color(QPalette::Disabled, QPalette::Text),
                                                look.color(QPalette::Disabled, QPalette::Base));
    QPalette p = Memo1->palette();
    if (p.color(QPalette::Disabled, QPalette::Text) == shade)
        return;
    p.setColor(QPalette::Disabled, QPalette::Text, shade);
    Memo1->setPalette(p);
}

namespace shell {

TFormWhatNew* createFormWhatNew(QWidget* parent)
{
    if (!FormWhatNew)
        FormWhatNew = new TFormWhatNew(parent);
    return FormWhatNew;
}

} // namespace shell
