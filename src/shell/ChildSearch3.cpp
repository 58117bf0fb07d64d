/*
 * Moves the main window's parts grid as the search text changes. The radio buttons choose whether
 * the text is matched against the part number or the description, and the label echoes the chosen
 * button. Edit1Change switches the table's index to the chosen field for the locate, then always
 * back to description order. startAgain returns the bar to the part-number search with an empty
 * text.
 */
#include "shell/ChildSearch3.h"
#include "ui_ChildSearch3.h"

#include "data/DataModule1.h"
#include "shell/ShellHelpers.h"
#include "shell/UnitMain.h"

#include <QKeyEvent>

TFormSearchParts::TFormSearchParts(QWidget* owner) : TChildForm(owner), m_ui(std::make_unique<Ui_TFormSearchParts>())
{
    m_ui->setupUi(this);
    RadioButton1 = m_ui->RadioButton1;
    RadioButton2 = m_ui->RadioButton2;
    Label1 = m_ui->Label1;
    Edit1 = m_ui->Edit1;
    shell::paintBarBackground(this);
    Edit1->setValidator(new widgets::UpperCaseValidator(Edit1));
    // All three controls feed their key presses to eventFilter, so Alt+F4 is dropped whichever of
    // them has focus.
    for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(RadioButton1),
                       static_cast<QWidget*>(RadioButton2)})
        w->installEventFilter(this);
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { widgets::guarded([&] { RadioButton1Click(); }); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { widgets::guarded([&] { RadioButton2Click(); }); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { widgets::guarded([&] { Edit1Change(); }); });
}

bool TFormSearchParts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress
        && widgets::keyDropped(static_cast<QKeyEvent*>(event), this, &TFormSearchParts::FormKeyDown))
        return true;
    return TChildForm::eventFilter(watched, event);
}

void TFormSearchParts::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (widgets::isAltF4(key, shift))
        key = 0;
}

void TFormSearchParts::startAgain()
{
    // setChecked emits no clicked signal, so the label is set here rather than through
    // RadioButton1Click.
    RadioButton1->setChecked(true);
    Label1->setText(RadioButton1->text());
    Edit1->clear(); // an empty text moves nothing
}

void TFormSearchParts::RadioButton1Click()
{
    Label1->setText(RadioButton1->text());
    // Focus goes back to the edit, so typing carries on after the choice.
    Edit1->setFocus();
}

void TFormSearchParts::RadioButton2Click()
{
    Label1->setText(RadioButton2->text());
    Edit1->setFocus();
}

void TFormSearchParts::Edit1Change()
{
    const QString text = Edit1->text();
    TDataModule1* dm = DataModule1;
    if (text.isEmpty() || !dm)
        return;
    db::Dataset* parts = dm->Table4;
    if (FormMain && FormMain->DBGrid1->dataSource() == dm->PartsByNam) {
        // Literal, case-sensitive prefixes, in the order of the field searched.
        if (RadioButton1->isChecked()) {
            parts->setIndexFieldNames(QStringLiteral("COD_PART"));
            parts->locate(QStringLiteral("COD_PART"), text, db::PartialKey);
        } else {
            parts->setIndexFieldNames(QStringLiteral("DESCRIPTION_PART"));
            parts->locate(QStringLiteral("DESCRIPTION_PART"), text, db::PartialKey);
        }
    }
    // The grid shows the parts in description order again, the part found selected.
    parts->setIndexFieldNames(QStringLiteral("DESCRIPTION_PART"));
}

TFormSearchParts::~TFormSearchParts() = default;
