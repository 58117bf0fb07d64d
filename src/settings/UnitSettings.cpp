/*
 * A settings dialog whose controls hold the running program's settings: currency symbol, parts,
 * labor and discount amounts, invoice title, date order, print colour, skin choice and invoice
 * notes. The constructor builds and wires the controls, then loads the tools INI file and the
 * notes file; done() saves the INI on every close. Every key, paste and context-menu Paste aimed
 * at an amount edit goes through one filter, so only digits and one "." reach it. Notes are
 * wrapped in Memo1, justified into Memo2, written to the notes file and copied back. A global
 * pointer and a registry entry let other code find the single instance.
 */
#include "settings/UnitSettings.h"
#include "data/OtherWindows.h"

#include "ui_UnitSettings.h"

#include "data/WindowRegistry.h"
#include "platform/db/Format.h"
#include "platform/db/Money.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/ColumnWrap.h"
#include "platform/widgets/ScreenFit.h"
#include "platform/widgets/WindowHelpers.h"
#include "settings/LiveSettings.h"
#include "settings/RadioGroup.h"
#include "settings/Skin.h"
#include "settings/UnitLogoConstructor.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextEdit>


// Set by createFormSettings and cleared by the destructor only while it still points at that
// window.
TFormSettings* FormSettings = nullptr;

namespace settings {

using ui::showErrorBox;

namespace {
// A table entry's position is its combo index and the number saved under "Print", so reordering
// entries changes what saved files mean.
struct PrintColour { const char* name; int r, g, b; };
const PrintColour kColours[] = {
    {"clBLACK", 0, 0, 0},       {"clBLUE", 0, 0, 255},     {"clGRAY", 128, 128, 128},
    {"clGREEN", 0, 128, 0},     {"clMAROON", 128, 0, 0},   {"clPURPLE", 128, 0, 128},
    {"clRED", 255, 0, 0},       {"clSILVER", 192, 192, 192}, {"clTEAL", 0, 128, 128},
    {"clYELLOW", 255, 255, 0},
};
// The entry count, which bounds printColorOf.
constexpr int kColourCount = int(sizeof(kColours) / sizeof(kColours[0]));

// Section names in the tools INI file; each section holds a single key.
const QString kSecCurrency = QStringLiteral("CurrencySymbol");
const QString kSecParts = QStringLiteral("PartsSale");
const QString kSecLabor = QStringLiteral("LaborSale");
const QString kSecDiscount = QStringLiteral("Discount");
const QString kSecTitle = QStringLiteral("InvoiceTitle");
const QString kSecDate = QStringLiteral("DateFormat");
const QString kSecPrint = QStringLiteral("PrintColor");

// A whole decimal number, as the conversion of a stored "Date" or "Print" value takes it.
bool toWhole(const QString& text, int* value)
{
    // Blanks and a sign are allowed, so " -3 " passes and is trimmed to "-3" for toInt.
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    if (!re.match(text).hasMatch())
        return false;
    // toInt fails on overflow, for example "99999999999", and then *value is left untouched.
    bool ok = false;
    int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}
} // namespace

// Names come out in table order, so indexOf(name) gives the index printColorOf expects.
QStringList printColorNames()
{
    QStringList names;
    for (const auto& c : kColours)
        names << QString::fromLatin1(c.name);
    return names;
}

QColor printColorOf(int index)
{
    // An index of -1, as an empty combo selection gives, yields an invalid colour that callers
    // test with isValid().
    if (index < 0 || index >= kColourCount)
        return QColor();
    return QColor(kColours[index].r, kColours[index].g, kColours[index].b);
}

QString dateFormatOf(int dateOrder)
{
    if (dateOrder == 0)
        return QStringLiteral("dd/mm/yyyy");
    if (dateOrder == 1)
        return QStringLiteral("mm/dd/yyyy");
    // Any other order yields "", and applyDateOrder then leaves the current format as it is.
    return QString();
}

bool isAmountText(const QString& text)
{
    // Both parts of this pattern are optional, so "" and "." match it; the digit test rejects
    // them. "12." and ".5" pass, "1.2.3" fails.
    static const QRegularExpression re(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
    return re.match(text).hasMatch() && text.contains(QRegularExpression(QStringLiteral("[0-9]")));
}

TFormSettings* createFormSettings(QWidget* parent)
{
    // Later calls return the existing window and ignore their parent.
    if (!FormSettings)
        FormSettings = new TFormSettings(parent);
    return FormSettings;
}

} // namespace settings

using namespace settings;

TFormSettings::TFormSettings(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui_TFormSettings>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Fixed at the designed size that setupUi produced, before the screen fitting is applied.
    setFixedSize(size());
    // Wider than an 800-pixel screen: there it opens inside the work area, and scrolls.
    widgets::fitToScreenWhenShown(this);

    RadioGroup1 = m_ui->RadioGroup1;
    Panel6 = m_ui->Panel6;
    RadioGroup2 = m_ui->RadioGroup2;
    Edit1 = m_ui->Edit1;
    Edit2 = m_ui->Edit2;
    Edit3 = m_ui->Edit3;
    Edit4 = m_ui->Edit4;
    Edit5 = m_ui->Edit5;
    ComboBox1 = m_ui->ComboBox1;
    Panel7 = m_ui->Panel7;
    Panel9 = m_ui->Panel9;
    Memo1 = m_ui->Memo1;
    Memo2 = m_ui->Memo2;
    Button1 = m_ui->Button1;
    Button2 = m_ui->Button2;
    Button3 = m_ui->Button3;

    // Design values.
    RadioGroup1->setItems({QStringLiteral("Custom Form Skin"), QStringLiteral("Microsoft Windows Form Skin")});
    RadioGroup1->setItemIndex(0);
    RadioGroup2->setItems({QStringLiteral("day/month/year   (dd/mm/yyyy)"),
                           QStringLiteral("month/day/year   (mm/dd/yyyy)")});
    // These design values also act as the defaults LoadSettings falls back on when a key is
    // absent.
    RadioGroup2->setItemIndex(1);
    ComboBox1->addItems(printColorNames());
    ComboBox1->setCurrentIndex(0);
    Edit5->setText(QStringLiteral("SERVICE ORDER"));
    // Until a print colour is applied, the swatch takes the panel's text colour.
    setSwatchColor(Panel7->palette().color(QPalette::ButtonText));
    // Memo2 appears only while justified notes are shown.
    Memo2->hide();

    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    mono.setPixelSize(11);
    Memo1->setFont(mono);
    Memo2->setFont(mono);
    // The memo wraps at kNotesColumns characters, only after blanks, by the routine that
    // notesLines() uses: the lines on screen are the lines saved and printed.
    setColumnWrap(Memo1, kNotesColumns);

    // The amount edits: the key filter, the same rule for pasted text, and a last guard
    // that keeps any other way of changing the text to digits and one ".".
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) {
        // The filter decides on keys, and drops are disabled because they would bypass the filter.
        e->installEventFilter(this);
        e->setAcceptDrops(false);
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), e));
    }
    // The title edit turns typed letters into capitals.
    Edit5->setValidator(new widgets::UpperCaseValidator(Edit5));
    // The memo filters only update the character counter; they never block a key.
    Memo1->installEventFilter(this);
    Memo2->installEventFilter(this);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(RadioGroup1, &RadioGroup::itemIndexChanged, this, [this] { RadioGroup1Click(); });
    // The date order feeds the program-wide short date format as soon as it changes.
    connect(RadioGroup2, &RadioGroup::itemIndexChanged, this, [this] { applyDateOrder(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });

    // Creation: the program folder, the settings, the notes.
    m_programFolder = os::programFolder();
    // The settings are loaded before the notes, and both before the window is registered.
    LoadSettings();
    loadNotes();
    // Found by its global name, as the main window's menu opens it.
    RegisterWindow(QStringLiteral("FormSettings"), this);
}

TFormSettings::~TFormSettings()
{
    // The registry entry is removed only if it still names this window, so a newer window
    // registered under the same name keeps its entry.
    if (FindWindow(QStringLiteral("FormSettings")) == this)
        UnregisterWindow(QStringLiteral("FormSettings"));
    if (FormSettings == this)
        FormSettings = nullptr;
}

// Both notes paths come from the folder taken at construction.
QString TFormSettings::notesFile() const { return os::joinPath(m_programFolder, kNotesFileName); }
QString TFormSettings::defaultNotesFile() const { return os::joinPath(m_programFolder, kDefaultNotesFileName); }

void TFormSettings::setSwatchColor(const QColor& color)
{
    // m_swatch is kept apart from the widget so RadioGroup1Click can restore it after a skin
    // change.
    m_swatch = color;
    // The panel's own style wins over a skin's, so the swatch shows under every skin.
    Panel7->setStyleSheet(QStringLiteral("QLabel#Panel7 { background-color: %1; }").arg(color.name()));
    QPalette p = Panel7->palette();
    p.setColor(QPalette::Window, color);
    Panel7->setPalette(p);
}

QStringList TFormSettings::notesLines() const { return displayLines(Memo1->toPlainText()); }

void TFormSettings::applyDateOrder()
{
    const QString format = dateFormatOf(RadioGroup2->itemIndex());
    if (!format.isEmpty())
        db::setShortDateFormat(format);
}

void TFormSettings::LoadSettings()
{
    os::IniFile ini(kToolsIniFile);
    // A file that cannot be read: its message, and the controls keep their values.
    if (!ini.readError().isEmpty())
        showErrorBox(ini.readError());
    // Each read falls back on the control's current text, so a missing key keeps the design value.
    Edit4->setText(ini.readString(kSecCurrency, QStringLiteral("Symbol"), Edit4->text()));
    // A stored tax or discount that the order window could not take counts as empty.
    auto amount = [&](const QString& section, const QString& key, QLineEdit* edit) {
        const QString v = ini.readString(section, key, edit->text());
        // A stored "abc", "." or "" leaves the edit empty.
        edit->setText(isAmountText(v) ? v : QString());
    };
    amount(kSecParts, QStringLiteral("Parts"), Edit1);
    amount(kSecLabor, QStringLiteral("Labor"), Edit2);
    amount(kSecDiscount, QStringLiteral("Discount"), Edit3);
    Edit5->setText(ini.readString(kSecTitle, QStringLiteral("Title"), Edit5->text()));

    // A value that is not a whole number keeps the control's value; the rest still loads.
    const QString date = ini.readString(kSecDate, QStringLiteral("Date"), QString::number(RadioGroup2->itemIndex()));
    int v = 0;
    if (toWhole(date, &v))
        RadioGroup2->setItemIndex(v);
    else
        showErrorBox(QStringLiteral("'%1' is not a valid integer value").arg(date));
    const QString print = ini.readString(kSecPrint, QStringLiteral("Print"), QString::number(ComboBox1->currentIndex()));
    if (toWhole(print, &v))
        ComboBox1->setCurrentIndex(v >= 0 && v < ComboBox1->count() ? v : -1);
    else
        showErrorBox(QStringLiteral("'%1' is not a valid integer value").arg(print));
    // Called directly so the date format is set even when loading did not change the radio index.
    applyDateOrder();
    FormActivate();

    os::IniFile skin(kSkinIniFile);
    // The skin setting lives in a separate INI file, and Panel6 shows an excerpt of its stored
    // file name.
    Panel6->setText(skinExcerpt(skin.readString(QStringLiteral("Skin"), QStringLiteral("SkinFile"), Panel6->text())));
}

bool TFormSettings::SaveSettings()
{
    os::IniFile ini(kToolsIniFile);
    // All seven keys are written and then saved in one step; on failure the error is shown and
    // false is returned.
    ini.writeString(kSecCurrency, QStringLiteral("Symbol"), Edit4->text());
    ini.writeString(kSecParts, QStringLiteral("Parts"), Edit1->text());
    ini.writeString(kSecLabor, QStringLiteral("Labor"), Edit2->text());
    ini.writeString(kSecDiscount, QStringLiteral("Discount"), Edit3->text());
    ini.writeString(kSecDate, QStringLiteral("Date"), QString::number(RadioGroup2->itemIndex()));
    // With no colour selected, -1 is stored, and reloading it goes through the same range check.
    ini.writeString(kSecPrint, QStringLiteral("Print"), QString::number(ComboBox1->currentIndex()));
    ini.writeString(kSecTitle, QStringLiteral("Title"), Edit5->text());
    if (ini.save())
        return true;
    showErrorBox(ini.errorString());
    return false;
}

void TFormSettings::FormActivate()
{
    // Re-syncs the swatch with the selected print colour.
    const QColor c = printColorOf(ComboBox1->currentIndex());
    if (c.isValid())
        setSwatchColor(c);
}

void TFormSettings::ComboBox1Change()
{
    const QStringList names = printColorNames();
    // The colour is found by the item's text rather than its index; because the names are unique,
    // both give the same position.
    const int i = int(names.indexOf(ComboBox1->currentText()));
    if (i >= 0)
        setSwatchColor(printColorOf(i));
}

void TFormSettings::RadioGroup1Click()
{
    // The swatch is saved before the skin changes and restored at the end of this method.
    const QColor keep = m_swatch;
    SkinData& sd = skinData();
    if (RadioGroup1->itemIndex() == 0) {
        // Cancelling the file dialog returns "", which leaves the skin untouched, but its current
        // file is still written back below.
        const QString file = ui::openFileName(QStringLiteral("Open"), skinsFolder(),
                                              QStringLiteral("Skin files (*.skn *.SKN)"));
        if (!file.isEmpty()) {
            setLastChosenSkinFile(file);
            // Deactivating before the file changes and reactivating after makes the skin load the
            // new file.
            sd.setActive(false);
            sd.setSkinFile(file);
            sd.setActive(true);
            // A file that cannot be read leaves the plain look, and says so.
            if (!sd.readError().isEmpty())
                showErrorBox(sd.readError());
        }
    } else if (RadioGroup1->itemIndex() == 1) {
        sd.setSkinFile(QString());
        sd.setActive(false);
    }
    QString error;
    // The skin file now in effect is stored, including "" after the plain look is chosen.
    if (!os::writeProfileString(kSkinIniFile, QStringLiteral("Skin"), QStringLiteral("SkinFile"), sd.skinFile(), &error))
        showErrorBox(error);
    setSwatchColor(keep);
    // The label shows the last file chosen, not the active one: after switching to the plain look
    // it still names the earlier skin.
    Panel6->setText(skinExcerpt(lastChosenSkinFile()));
}

void TFormSettings::loadNotes()
{
    QStringList lines;
    // If the file cannot be read, Memo1 keeps its current text.
    if (readNotesFile(notesFile(), &lines))
        Memo1->setPlainText(lines.join('\n'));
}

bool TFormSettings::writeJustifiedNotes()
{
    // The width of the block.
    const QString text = trimControl(Memo1->toPlainText());
    // The trimmed text goes back into Memo1 so the lines measured here match what is on screen.
    Memo1->setPlainText(text);
    const QStringList lines = displayLines(text);
    const int width = blockWidth(lines);
    // The justified lines.
    Memo2->show();
    Memo2->clear();
    const QStringList justified = justifiedLines(lines, width);
    Memo2->setPlainText(justified.join('\n'));
    QString error;
    // Memo2 already holds the justified lines when the write is tried, so the user sees them
    // either way.
    if (!writeNotesFile(notesFile(), justified, &error)) {
        // The file keeps its former content and Memo1 its text; the copy goes away so that
        // nothing is typed into it.
        Memo2->hide();
        showErrorBox(error);
        return false;
    }
    return true;
}

void TFormSettings::Button1Click()
{
    if (!writeJustifiedNotes())
        return;
    // Only after a successful write does Memo1 take the justified text.
    Memo1->setPlainText(Memo2->toPlainText());
    Memo2->hide();
}

void TFormSettings::Button2Click()
{
    QStringList def;
    // Unreadable defaults leave Memo1's current text to be justified instead.
    if (readNotesFile(defaultNotesFile(), &def))
        Memo1->setPlainText(def.join('\n'));
    if (!writeJustifiedNotes())
        return;
    Memo2->hide();
    QString error;
    // Memo1 still holds the trimmed, unjustified text here, and those lines become the new
    // defaults. loadNotes then reloads Memo1 from the justified notes file.
    if (!writeNotesFile(defaultNotesFile(), notesLines(), &error)) {
        showErrorBox(error);
        return;
    }
    loadNotes();
}

void TFormSettings::Button3Click()
{
    // Without a logo constructor window, the button does nothing.
    if (!FormLogoConstructor)
        return;
    windows::placeAtMainWindow(FormLogoConstructor);
    ui::showModal(FormLogoConstructor);
}

void TFormSettings::FormCloseQuery()
{
    // A file that can't be written is reported; the live values stay and the window closes.
    SaveSettings();
}

void TFormSettings::done(int result)
{
    // Saving comes before QDialog::done, so accept and reject both save, and a failed save does
    // not keep the window open.
    FormCloseQuery();
    QDialog::done(result);
}

void TFormSettings::pasteAmount(QLineEdit* edit, const QString& text)
{
    const QString pasted = text.trimmed();
    // The text must first pass the money module's number reading.
    if (!db::parseNumber(pasted))
        return;
    QString plain = pasted;
    plain.remove(',');
    QString result = edit->text();
    // The edit that the paste would produce is built first and checked before anything is
    // inserted. For example, pasting "1,000.50" into "12" with the cursor at the end gives
    // "121000.50", which is accepted; pasting "3.5" into "1.2" gives "1.23.5", which is refused.
    if (edit->hasSelectedText())
        result.replace(edit->selectionStart(), edit->selectedText().size(), plain);
    else
        result.insert(edit->cursorPosition(), plain);
    // A leading "." is refused, matching the key filter, which refuses "." in an empty edit.
    if (!isAmountText(result) || result.startsWith('.'))
        return;
    // insert() still goes through the edit's validator.
    edit->insert(plain);
}

bool TFormSettings::amountKeyFilter(QLineEdit* edit, QKeyEvent* k)
{
    if (k->matches(QKeySequence::Paste)) {
        pasteAmount(edit, QApplication::clipboard()->text());
        // The paste shortcut is consumed, so the line edit's own paste never runs.
        return true;
    }
    // Enter moves focus from Edit1 to Edit2 to Edit3; in Edit3 it is left to the default handling.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        if (edit == Edit1) {
            Edit2->setFocus();
            return true;
        }
        if (edit == Edit2) {
            Edit3->setFocus();
            return true;
        }
        return false;
    }
    if (k->key() == Qt::Key_Backspace)
        return false;
    // Shortcuts and keys that type no character go their own way.
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString t = k->text();
    // Keys without text, such as arrows, and the DEL character pass through.
    if (t.isEmpty() || (t.size() == 1 && t[0].unicode() == 0x7f))
        return false;
    // Text of more than one character at once is dropped.
    if (t.size() != 1)
        return true;
    const QChar c = t[0];
    if (c.unicode() < 32 && c != '\b')
        return false; // Tab, Escape: not typed into the edit
    if (c >= '0' && c <= '9')
        return false;
    if (c == '.') {
        const QString cur = edit->text();
        // "." is refused when the edit is empty or already holds one.
        return cur.isEmpty() || cur.contains('.');
    }
    return true; // any other character is discarded
}

void TFormSettings::Memo1KeyPress(QKeyEvent* k)
{
    // Taken before the key is applied, so it shows the state before the last character.
    const bool character = (!k->text().isEmpty() && k->key() != Qt::Key_Delete)
        || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (character)
        Panel9->setText(notesCounterCaption(memoTextLength(Memo1->toPlainText())));
}

bool TFormSettings::eventFilter(QObject* watched, QEvent* event)
{
    // Amount-edit keys are decided by the key filter. Memo keys only update the counter and still
    // reach the memo.
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (watched == Edit1 || watched == Edit2 || watched == Edit3)
            return amountKeyFilter(static_cast<QLineEdit*>(watched), k);
        if (watched == Memo1 || watched == Memo2)
            Memo1KeyPress(k);
    } else if (event->type() == QEvent::ContextMenu
               && (watched == Edit1 || watched == Edit2 || watched == Edit3)) {
        // The menu's Paste follows the same rule as a typed key.
        auto* edit = static_cast<QLineEdit*>(watched);
        // The unique_ptr deletes the menu once exec() returns.
        std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
        for (QAction* a : menu->actions()) {
            // Matching by object name or by the text without "&" finds the Paste action whichever
            // of the two is set.
            if (a->objectName() == QLatin1String("edit-paste")
                || a->text().remove('&').startsWith(QLatin1String("Paste"))) {
                // The action's existing connections are removed, so the line edit's plain paste no
                // longer runs.
                disconnect(a, &QAction::triggered, nullptr, nullptr);
                connect(a, &QAction::triggered, edit, [edit] { pasteAmount(edit, QApplication::clipboard()->text()); });
            }
        }
        menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
        // Consumed, so the standard menu does not open a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormSettings::keyPressEvent(QKeyEvent* event)
{
    // Alt+F4 (Alt alone) is swallowed; so is Escape, which would close the window.
    if (widgets::isCloseKey(event)) {
        // Accepting the event and returning keeps it from reaching QDialog, which would close the
        // window.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs after the base show, so the swatch matches the combo each time the window appears.
    FormActivate();
}

void TFormSettings::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Each time the window becomes active, the swatch is synced again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}
