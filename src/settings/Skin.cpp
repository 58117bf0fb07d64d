/*
 * Turns a skin file, a Qt style sheet, into application palettes. SkinData keeps the file name and
 * an active flag, and each setter calls apply. apply reads the file and, when the sheet text
 * changed, installs either the plain palettes or skinPalettes built from them. The plain palettes
 * are saved from QApplication before the first skin. skinPalettes parses the sheet into colour
 * rules with rulesOf, and paint maps each rule's property to palette roles. It paints the
 * application palette first, then the menu, button and check-box palettes, which start as copies
 * of it. loadSkin takes the file name from the skin ini file.
 */
#include "settings/Skin.h"

#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/ReadableColours.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

namespace settings {

namespace {

QString g_lastChosen;

// What a rule paints.
enum class Target { Windows, Edits, PushButtons, ToolButtons, ToolTips, MenuBar, Menu, MenuBarItem, MenuItem };

// One colour declaration of one selector, with the :disabled and :selected states that selector
// named.
struct Rule {
    Target target;
    bool disabled = false;
    bool selected = false;
    QString property;
    QColor colour;
};

// A sub-control counts only as ::item of QMenuBar or QMenu; any other type or sub-control gives no
// target, and its rule is dropped. "*" and QLabel paint like windows.
std::optional<Target> targetOf(const QString& type, const QString& sub)
{
    static const QStringList windows{"QWidget", "*", "QMainWindow", "QDialog", "QFrame", "QLabel"};
    static const QStringList edits{"QLineEdit", "QTextEdit", "QPlainTextEdit", "QComboBox", "QAbstractItemView",
                                   "QListView", "QTableView", "QTreeView", "QListWidget", "QTableWidget",
                                   "QTreeWidget", "QAbstractSpinBox", "QSpinBox", "QDoubleSpinBox"};
    if (sub.isEmpty()) {
        if (windows.contains(type))
            return Target::Windows;
        if (edits.contains(type))
            return Target::Edits;
        if (type == QLatin1String("QPushButton"))
            return Target::PushButtons;
        if (type == QLatin1String("QToolButton"))
            return Target::ToolButtons;
        if (type == QLatin1String("QToolTip"))
            return Target::ToolTips;
        if (type == QLatin1String("QMenuBar"))
            return Target::MenuBar;
        if (type == QLatin1String("QMenu"))
            return Target::Menu;
        return std::nullopt;
    }
    if (sub == QLatin1String("item") && type == QLatin1String("QMenuBar"))
        return Target::MenuBarItem;
    if (sub == QLatin1String("item") && type == QLatin1String("QMenu"))
        return Target::MenuItem;
    return std::nullopt;
}

std::optional<QColor> colourOf(const QString& value)
{
    // Only integer channels match, and an alpha defaults to 255 and is read as 0 to 255. So
    // "rgba(0,0,0,0.5)" does not match and goes to QColor::fromString. A channel such as 300 gives
    // an invalid colour and no value.
    static const QRegularExpression rgb(
        QStringLiteral(R"(^rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*(\d+)\s*)?\)$)"));
    const QRegularExpressionMatch m = rgb.match(value);
    if (m.hasMatch()) {
        QColor c(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                 m.captured(4).isEmpty() ? 255 : m.captured(4).toInt());
        if (c.isValid())
            return c;
        return std::nullopt;
    }
    const QColor c = QColor::fromString(value);
    if (c.isValid())
        return c;
    return std::nullopt;
}

// The colour declarations of the sheet, rule by rule; the rules for the windows first, as the
// more particular rules paint over them.
std::vector<Rule> rulesOf(const QString& sheet)
{
    // Comments go first, shortest match and across lines, so a brace inside a comment does not
    // split a block.
    static const QRegularExpression comments(QStringLiteral(R"(/\*.*?\*/)"),
                                             QRegularExpression::DotMatchesEverythingOption);
    // Allows a type name or "*", an optional ::sub-control, then any :state parts. Descendant,
    // class or id selectors such as "QDialog QLabel" or "QPushButton#ok" do not match and are
    // skipped.
    static const QRegularExpression selectorForm(QStringLiteral(R"(^([A-Za-z]\w*|\*)(?:::([\w-]+))?((?::[\w-]+)*)$)"));
    QString text = sheet;
    text.remove(comments);
    std::vector<Rule> first, later;
    qsizetype pos = 0;
    while (true) {
        // The selectors are the text between the last block's "}" and this "{"; a "{" with no "}"
        // after it ends the parse there.
        const qsizetype open = text.indexOf(QLatin1Char('{'), pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        const QStringList selectors = text.mid(pos, open - pos).split(QLatin1Char(','));
        const QStringList declarations = text.mid(open + 1, close - open - 1).split(QLatin1Char(';'));
        pos = close + 1;
        for (const QString& s : selectors) {
            const QRegularExpressionMatch m = selectorForm.match(s.trimmed());
            if (!m.hasMatch())
                continue;
            const std::optional<Target> target = targetOf(m.captured(1), m.captured(2));
            if (!target)
                continue;
            bool disabled = false, selected = false, other = false;
            // "QPushButton:disabled:hover" has an unknown state, so its whole selector is dropped
            // rather than read as disabled.
            for (const QString& state : m.captured(3).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
                if (state == QLatin1String("disabled"))
                    disabled = true;
                else if (state == QLatin1String("selected"))
                    selected = true;
                else
                    other = true; // hover, pressed, focus...: states a palette has no colours for
            }
            if (other)
                continue;
            for (const QString& d : declarations) {
                const qsizetype colon = d.indexOf(QLatin1Char(':'));
                if (colon < 0)
                    continue;
                // Properties are compared in lower case; a value that is not a bare colour, such
                // as "1px solid red", gives no rule.
                const QString property = d.left(colon).trimmed().toLower();
                const std::optional<QColor> colour = colourOf(d.mid(colon + 1).trimmed());
                if (!colour)
                    continue;
                Rule r{*target, disabled, selected, property, *colour};
                (*target == Target::Windows ? first : later).push_back(r);
            }
        }
    }
    // Window rules come first and the rest after, each group in sheet order. paint applies them in
    // this order, so a later rule's colour wins.
    first.insert(first.end(), later.begin(), later.end());
    return first;
}

using Roles = std::vector<QPalette::ColorRole>;

// The roles that a property of a rule paints.
Roles rolesOf(const Rule& r)
{
    using P = QPalette;
    const bool background = r.property == QLatin1String("background-color") || r.property == QLatin1String("background");
    const bool text = r.property == QLatin1String("color");
    // The selection and alternate properties set their one role whatever the target.
    if (r.property == QLatin1String("selection-background-color"))
        return {P::Highlight};
    if (r.property == QLatin1String("selection-color"))
        return {P::HighlightedText};
    if (r.property == QLatin1String("alternate-background-color"))
        return {P::AlternateBase};
    switch (r.target) {
    case Target::Windows:
    case Target::MenuBar:
    case Target::Menu:
        // A window background also colours the edits' bases and the buttons, so "QWidget {
        // background-color: navy }" alone recolours them. Edit or button rules, coming later,
        // paint over it.
        if (background)
            return {P::Window, P::Base, P::AlternateBase, P::Button};
        if (text)
            return {P::WindowText, P::Text, P::ButtonText};
        break;
    case Target::Edits:
        if (background)
            return {P::Base, P::AlternateBase};
        if (text)
            return {P::Text};
        break;
    case Target::PushButtons:
    case Target::ToolButtons:
        if (background)
            return {P::Button};
        if (text)
            return {P::ButtonText};
        break;
    case Target::ToolTips:
        if (background)
            return {P::ToolTipBase};
        if (text)
            return {P::ToolTipText};
        break;
    case Target::MenuBarItem:
    case Target::MenuItem:
        if (background)
            return {P::Highlight};
        if (text)
            return {P::HighlightedText};
        break;
    }
    return {};
}

// The background each text role is drawn on.
QPalette::ColorRole backgroundOf(QPalette::ColorRole text)
{
    switch (text) {
    case QPalette::Text:
        return QPalette::Base;
    case QPalette::ButtonText:
        return QPalette::Button;
    default:
        return QPalette::Window;
    }
}

// Applies the rules of one palette: their colours, then the disabled texts that no
// ":disabled" rule gave.
void paint(QPalette& p, const std::vector<Rule>& rules, std::initializer_list<Target> targets)
{
    std::vector<QPalette::ColorRole> enabledTexts, disabledTexts;
    for (const Rule& r : rules) {
        if (std::find(targets.begin(), targets.end(), r.target) == targets.end())
            continue;
        // A selected item's colours are the selection's.
        Rule use = r;
        // On menu items ":selected" keeps the property, as their colours already map to the
        // highlight roles. Elsewhere "color" becomes "selection-color" and any "background…"
        // becomes "selection-background-color".
        if (r.selected && (r.target == Target::MenuBarItem || r.target == Target::MenuItem)) {
            // as given
        } else if (r.selected) {
            if (r.property == QLatin1String("color"))
                use.property = QStringLiteral("selection-color");
            else if (r.property.startsWith(QLatin1String("background")))
                use.property = QStringLiteral("selection-background-color");
        }
        for (QPalette::ColorRole role : rolesOf(use)) {
            const bool isText = role == QPalette::WindowText || role == QPalette::Text || role == QPalette::ButtonText;
            // A ":disabled" rule sets only the Disabled group, and a text role it sets keeps that
            // colour through the blend below.
            if (r.disabled) {
                p.setColor(QPalette::Disabled, role, r.colour);
                if (isText)
                    disabledTexts.push_back(role);
            } else if (isText) {
                // Enabled texts set Active and Inactive only, leaving Disabled for the blend;
                // other roles are set in all groups.
                p.setColor(QPalette::Active, role, r.colour);
                p.setColor(QPalette::Inactive, role, r.colour);
                enabledTexts.push_back(role);
            } else {
                p.setColor(role, r.colour); // every state
            }
        }
    }
    // A text role with no ":disabled" rule gets a disabled colour halfway between its active
    // colour and its disabled background, by integer halves. White text on a black window gives
    // (127, 127, 127).
    for (QPalette::ColorRole role : enabledTexts) {
        if (std::find(disabledTexts.begin(), disabledTexts.end(), role) != disabledTexts.end())
            continue;
        const QColor t = p.color(QPalette::Active, role);
        const QColor b = p.color(QPalette::Disabled, backgroundOf(role));
        p.setColor(QPalette::Disabled, role,
                   QColor((t.red() + b.red()) / 2, (t.green() + b.green()) / 2, (t.blue() + b.blue()) / 2));
    }
}

// The plain look's palettes, kept before the first skin changes them.
std::optional<SkinPalettes>& plainLook()
{
    // Set only by apply, and only while empty.
    static std::optional<SkinPalettes> plain;
    return plain;
}

SkinPalettes currentPalettes()
{
    return {QApplication::palette(), QApplication::palette("QMenuBar"), QApplication::palette("QMenu"),
            QApplication::palette("QPushButton"), QApplication::palette("QToolButton"), QApplication::palette("QCheckBox")};
}

void setPalettes(const SkinPalettes& p)
{
    QApplication::setPalette(p.app);
    QApplication::setPalette(p.menuBar, "QMenuBar");
    QApplication::setPalette(p.menu, "QMenu");
    QApplication::setPalette(p.pushButton, "QPushButton");
    QApplication::setPalette(p.toolButton, "QToolButton");
    QApplication::setPalette(p.checkMark, "QCheckBox");
    QApplication::setPalette(p.checkMark, "QRadioButton");
}

} // namespace

SkinPalettes skinPalettes(const QString& sheet, const SkinPalettes& plain)
{
    const std::vector<Rule> rules = rulesOf(sheet);
    SkinPalettes out = plain;
    // The application palette is painted first, so each class palette below starts from the skin's
    // colours, not from its own plain palette. A class without rules of its own looks like the
    // windows.
    paint(out.app, rules, {Target::Windows, Target::Edits, Target::ToolTips});
    // The menus and the buttons: the program's colours, then their own.
    out.menuBar = out.app;
    paint(out.menuBar, rules, {Target::MenuBar, Target::MenuBarItem});
    out.menu = out.app;
    paint(out.menu, rules, {Target::Menu, Target::MenuItem});
    out.pushButton = out.app;
    paint(out.pushButton, rules, {Target::PushButtons});
    out.toolButton = out.app;
    paint(out.toolButton, rules, {Target::ToolButtons});
    // On a dark window the box's outline (darker than the window) does not show: a box that
    // does not stand out from such a window by itself (a graphic needs 3 : 1) is drawn in the
    // windows' text colour, with its mark in the windows' colour.
    out.checkMark = out.app;
    // Each colour group is judged on its own, and the window counts as dark when white contrasts
    // with it more than black does. The box changes only then, and only when its fill (Base)
    // stands below 3:1 against the window. It then takes the active window text colour, and its
    // mark the window colour.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor window = out.app.color(g, QPalette::Window);
        const bool dark = widgets::contrastRatio(window, Qt::white) > widgets::contrastRatio(window, Qt::black);
        if (!dark || widgets::contrastRatio(out.app.color(g, QPalette::Base), window) >= 3.0)
            continue;
        out.checkMark.setColor(g, QPalette::Base, out.app.color(QPalette::Active, QPalette::WindowText));
        out.checkMark.setColor(g, QPalette::Text, window);
    }
    return out;
}

void SkinData::setSkinFile(const QString& file)
{
    // Each setter applies at once, so loadSkin, calling both, applies twice.
    m_skinFile = file;
    apply();
}

void SkinData::setActive(bool active)
{
    m_active = active;
    apply();
}

void SkinData::apply()
{
    QString sheet;
    m_readError.clear();
    // Inactive, or no file named, leaves the sheet empty, which restores the plain look below.
    if (m_active && !m_skinFile.isEmpty()) {
        // Read as the settings files are: a regular file only, opened without waiting, and
        // bounded (a skin is a few kilobytes of rules). A missing file is no error.
        QByteArray bytes;
        bool missing = false;
        // A non-empty reason is a failed read. It becomes the message and the sheet stays empty.
        const QString why = os::readBoundedFile(m_skinFile, os::IniFile::kMostBytes, &bytes, &missing);
        if (!why.isEmpty())
            m_readError = QStringLiteral("The skin file %1 cannot be read: %2. The program goes on with the plain look.")
                              .arg(QDir::toNativeSeparators(m_skinFile), why);
        // A skin file of another kind (binary) leaves the plain look.
        else if (!bytes.contains('\0'))
            sheet = QString::fromUtf8(bytes);
    }
    // Without a QApplication no palettes are touched; only the sheet text is kept.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        m_styleSheet = sheet;
        return;
    }
    // Palettes change only when the sheet text does, yet the readable-text pass below runs on
    // every apply.
    if (sheet != m_styleSheet) {
        m_styleSheet = sheet;
        std::optional<SkinPalettes>& plain = plainLook();
        // The plain palettes are saved before the first skin is installed and stay the base of
        // every later skin.
        if (!plain)
            plain = currentPalettes();
        setPalettes(sheet.isEmpty() ? *plain : skinPalettes(sheet, *plain));
    }
    // The colours the windows fix for themselves, read again on the look's colours.
    widgets::keepTextsReadable();
}

SkinData& skinData()
{
    static SkinData sd;
    return sd;
}

QString lastChosenSkinFile() { return g_lastChosen; }
void setLastChosenSkinFile(const QString& file) { g_lastChosen = file; }

QString skinsFolder() { return os::joinPath(os::programFolder(), QStringLiteral("skins")); }

QString skinExcerpt(const QString& skinPath)
{
    // The prefix is removed by its length alone, and at most 20 characters follow. A path in the
    // standard skins folder under the drive root yields up to 20 characters of its file part.
    const QString standard = os::driveRoot() + QStringLiteral("Kestrovane 4.3/skins/");
    return skinPath.mid(standard.size(), 20);
}

void loadSkin()
{
    SkinData& sd = skinData();
    // A read failure of the ini file is shown, and loading goes on with the current skin file as
    // the default.
    os::IniFile ini(kSkinIniFile);
    // A file that cannot be read: its message, and the skin as it is.
    if (!ini.readError().isEmpty())
        ui::messageBox(ini.readError(), ui::applicationTitle(), ui::Icon::Error, ui::Ok);
    sd.setSkinFile(ini.readString(QStringLiteral("Skin"), QStringLiteral("SkinFile"), sd.skinFile()));
    // Activation re-applies with the file just read; a skin file that cannot be read is reported
    // once, after it.
    sd.setActive(true);
    // A skin file that cannot be read: named once, and the plain look.
    if (!sd.readError().isEmpty())
        ui::messageBox(sd.readError(), ui::applicationTitle(), ui::Icon::Error, ui::Ok);
}

} // namespace settings
