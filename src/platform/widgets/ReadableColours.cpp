#include "platform/widgets/ReadableColours.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>

#include <cmath>
#include <optional>

namespace widgets {

namespace {

// The style sheet the window gave the control, and the one shown in its place.
const char* const kDesignSheet = "kvDesignSheet";
const char* const kShownSheet = "kvShownSheet";
// The text colour a window gives a control of its own (a dynamic property).
const char* const kTextColour = "textColour";
// The control's text colour in its palette is this module's, not the window's.
const char* const kOwnText = "kvReadableText";

bool g_busy = false;

QPalette::ResolveMask bitOf(QPalette::ColorGroup g, QPalette::ColorRole r)
{
    return QPalette::ResolveMask(1) << (int(r) + int(g) * int(QPalette::NColorRoles));
}


std::optional<QColor> colourOf(const QString& value)
{
    static const QRegularExpression rgb(QStringLiteral(R"(^rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*\d+\s*)?\)$)"));
    const QString v = value.trimmed();
    const QRegularExpressionMatch m = rgb.match(v);
    const QColor c = m.hasMatch() ? QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())
                                  : QColor::fromString(v);
    if (c.isValid())
        return c;
    return std::nullopt;
}

const QRegularExpression& textColourRule()
{
    static const QRegularExpression re(QStringLiteral(R"((^|[;{\s])color\s*:\s*([^;}]+))"));
    return re;
}

// The background a style sheet of the widget's own gives it: a plain list of declarations,
// or a rule for its class or its name.
std::optional<QColor> sheetBackground(const QWidget* w)
{
    static const QRegularExpression rule(QStringLiteral(R"(^\s*([^{]*)\{([^}]*)\})"));
    static const QRegularExpression background(QStringLiteral(R"(background(?:-color)?\s*:\s*([^;}]+))"));
    const QString sheet = w->styleSheet();
    if (sheet.isEmpty())
        return std::nullopt;
    QString declarations = sheet;
    if (sheet.contains(QLatin1Char('{'))) {
        const QRegularExpressionMatch m = rule.match(sheet);
        if (!m.hasMatch())
            return std::nullopt;
        const QString selector = m.captured(1).trimmed();
        if (selector != QLatin1String(w->metaObject()->className()) && selector != QLatin1Char('#') + w->objectName())
            return std::nullopt;
        declarations = m.captured(2);
    }
    const QRegularExpressionMatch m = background.match(declarations);
    return m.hasMatch() ? colourOf(m.captured(1)) : std::nullopt;
}

// A background a window fixed for itself under the control: the control's own (a style sheet
// background), or that of the first parent that paints one of its own (its style sheet's, or
// its own palette's with its background filled). None where the look's colour shows.
std::optional<QColor> fixedBackground(const QWidget* w)
{
    if (const auto own = sheetBackground(w))
        return own;
    if (qobject_cast<const QLineEdit*>(w))
        return std::nullopt; // an edit paints the look's edit colour
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (const auto sheet = sheetBackground(p))
            return sheet;
        const QPalette::ColorRole role = p->backgroundRole();
        if (p->autoFillBackground() && p->testAttribute(Qt::WA_SetPalette)
            && (p->palette().resolveMask() & bitOf(QPalette::Active, role)))
            return p->palette().color(QPalette::Active, role);
        if (p->isWindow())
            break;
    }
    return std::nullopt;
}

// Plain labels, check boxes and radio buttons, drawn on their parents' background, edits with
// a text colour of their own, and buttons that the window gives a text colour. A label class
// that paints its own background is left as it is.
bool handled(const QWidget* w)
{
    return w->metaObject() == &QLabel::staticMetaObject || qobject_cast<const QCheckBox*>(w)
        || qobject_cast<const QRadioButton*>(w) || qobject_cast<const QLineEdit*>(w)
        || (qobject_cast<const QPushButton*>(w) && w->property(kTextColour).isValid());
}

// What the control's text is drawn on: the background the window fixed, or the look's colour
// of the control's kind (an edit's base, a button's face, the window elsewhere).
QColor textBackground(const QWidget* w, const std::optional<QColor>& fixed, const QPalette& look)
{
    if (fixed)
        return *fixed;
    const QPalette::ColorRole role = qobject_cast<const QLineEdit*>(w) ? QPalette::Base
        : qobject_cast<const QPushButton*>(w)                           ? QPalette::Button
                                                                        : QPalette::Window;
    return look.color(QPalette::Active, role);
}

void process(QWidget* w)
{
    if (g_busy || !handled(w))
        return;
    const QPalette::ColorRole role = w->foregroundRole();
    const QPalette look = QApplication::palette(w);
    const std::optional<QColor> fixed = fixedBackground(w);

    // A text colour of the control's own style sheet (the style sheets' style draws it from the
    // sheet): the sheet shown is the window's with the colour in its readable shade.
    const QString sheet = w->styleSheet();
    if (w->property(kShownSheet).toString() != sheet || !w->property(kDesignSheet).isValid()) {
        w->setProperty(kDesignSheet, sheet);
        w->setProperty(kShownSheet, sheet);
    }
    const QString designSheet = w->property(kDesignSheet).toString();
    // Only a plain list of declarations: a sheet of rules belongs to a control that paints
    // its own page (the help texts).
    if (designSheet.contains(QLatin1Char('{')))
        return;
    const QRegularExpressionMatch m = textColourRule().match(designSheet);
    if (m.hasMatch()) {
        const std::optional<QColor> colour = colourOf(m.captured(2));
        if (!colour)
            return;
        const QColor shade = readableShade(*colour, textBackground(w, fixed, look));
        QString shown = designSheet;
        if (shade != *colour)
            shown.replace(m.capturedStart(2), m.capturedLength(2), shade.name());
        if (shown == sheet)
            return;
        g_busy = true;
        // A new sheet polishes the control again: its font stays.
        const QFont font = w->font();
        w->setProperty(kShownSheet, shown);
        w->setStyleSheet(shown);
        w->setFont(font);
        g_busy = false;
        return;
    }

    // The text colour the window gives the control ("textColour"), or the look's text colour
    // on a background the window fixed. A text colour that the window put into the control's
    // palette itself comes with a background of its own and is left as it is.
    const QVariant given = w->property(kTextColour);
    if (!given.isValid()) {
        if (!w->property(kOwnText).toBool() && (w->palette().resolveMask() & bitOf(QPalette::Active, role)))
            return;
        if (!fixed && !w->property(kOwnText).toBool())
            return;
    }
    const QColor design = given.isValid() ? given.value<QColor>() : look.color(QPalette::Active, role);
    const QColor shade = readableShade(design, textBackground(w, fixed, look));
    QPalette p = w->palette();
    if (p.color(QPalette::Active, role) == shade && p.color(QPalette::Inactive, role) == shade)
        return;
    g_busy = true;
    const QFont font = w->font(); // the control keeps the font it shows
    p.setColor(QPalette::Active, role, shade);
    p.setColor(QPalette::Inactive, role, shade);
    w->setPalette(p);
    w->setProperty(kOwnText, true);
    w->setFont(font);
    g_busy = false;
}

class Watcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if ((t == QEvent::Show || t == QEvent::StyleChange) && o->isWidgetType())
            process(static_cast<QWidget*>(o));
        return false;
    }
};

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableShade(const QColor& colour, const QColor& background, double ratio)
{
    if (contrastRatio(colour, background) >= ratio)
        return colour;
    auto mix = [&](const QColor& to, int step) {
        const double t = step / 64.0;
        return QColor::fromRgbF(float(colour.redF() + (to.redF() - colour.redF()) * t),
                                float(colour.greenF() + (to.greenF() - colour.greenF()) * t),
                                float(colour.blueF() + (to.blueF() - colour.blueF()) * t))
            .toRgb();
    };
    for (int step = 1; step <= 64; ++step) {
        for (const QColor& end : {QColor(Qt::white), QColor(Qt::black)}) {
            // The shade as it is drawn, in whole steps of each channel.
            const QColor mixed = mix(end, step);
            const QColor shade(mixed.red(), mixed.green(), mixed.blue());
            if (contrastRatio(shade, background) >= ratio)
                return shade;
        }
    }
    return contrastRatio(Qt::white, background) > contrastRatio(Qt::black, background) ? QColor(Qt::white) : QColor(Qt::black);
}

void keepTextsReadable()
{
    static QPointer<Watcher> watcher;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (!watcher) {
        watcher = new Watcher(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watcher);
    }
    for (QWidget* w : QApplication::allWidgets())
        process(w);
}

void makeTextReadable(QWidget* control) { process(control); }

} // namespace widgets
