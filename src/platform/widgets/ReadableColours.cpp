#include "platform/widgets/ReadableColours.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QWidget>

#include <cmath>
#include <optional>

namespace widgets {

namespace {

// The style sheet the window gave the control, and the one shown in its place.
const char* const kDesignSheet = "kvDesignSheet";
const char* const kShownSheet = "kvShownSheet";
// The control's text colour in its palette is this module's, not the window's.
const char* const kOwnText = "kvReadableText";

bool g_busy = false;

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

// What the control's text is drawn on: its own background where it paints one, else the
// first of its parents that paints one.
QColor backgroundOf(const QWidget* w)
{
    if (const auto own = sheetBackground(w))
        return *own;
    if (qobject_cast<const QLineEdit*>(w))
        return w->palette().color(QPalette::Base);
    if (w->autoFillBackground())
        return w->palette().color(w->backgroundRole());
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (const auto sheet = sheetBackground(p))
            return *sheet;
        if (p->autoFillBackground() || p->isWindow())
            return p->palette().color(p->backgroundRole());
    }
    return w->palette().color(QPalette::Window);
}

QPalette::ResolveMask bitOf(QPalette::ColorGroup g, QPalette::ColorRole r)
{
    return QPalette::ResolveMask(1) << (int(r) + int(g) * int(QPalette::NColorRoles));
}

// Plain labels, check boxes and radio buttons, drawn on their parents' background, and edits
// with a text colour of their own. A label class that paints its own background is left as
// it is.
bool handled(const QWidget* w)
{
    return w->metaObject() == &QLabel::staticMetaObject || qobject_cast<const QCheckBox*>(w)
        || qobject_cast<const QRadioButton*>(w) || qobject_cast<const QLineEdit*>(w);
}

void process(QWidget* w)
{
    if (g_busy || !handled(w))
        return;
    g_busy = true;
    struct Done {
        ~Done() { g_busy = false; }
    } done;

    // A text colour of the control's own style sheet.
    const QString sheet = w->styleSheet();
    if (w->property(kShownSheet).toString() != sheet || !w->property(kDesignSheet).isValid()) {
        w->setProperty(kDesignSheet, sheet);
        w->setProperty(kShownSheet, sheet);
    }
    const QString design = w->property(kDesignSheet).toString();
    const QRegularExpressionMatch m = textColourRule().match(design);
    if (m.hasMatch()) {
        const std::optional<QColor> colour = colourOf(m.captured(2));
        if (!colour)
            return;
        const QColor shade = readableShade(*colour, backgroundOf(w));
        QString shown = design;
        if (shade != *colour)
            shown.replace(m.capturedStart(2), m.capturedLength(2), shade.name());
        if (shown != sheet) {
            w->setProperty(kShownSheet, shown);
            w->setStyleSheet(shown);
        }
        return;
    }

    if (qobject_cast<QLineEdit*>(w))
        return; // an edit's own background is the look's, under the look's text

    // The look's text colour on a background the window fixed.
    const QPalette::ColorRole role = w->foregroundRole();
    if (w->property(kOwnText).toBool()) {
        QPalette p = w->palette();
        QPalette::ResolveMask mask = p.resolveMask();
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            mask &= ~bitOf(g, role);
        p.setResolveMask(mask);
        w->setPalette(p);
        w->setProperty(kOwnText, false);
    } else if (w->palette().resolveMask() & bitOf(QPalette::Active, role)) {
        return; // the window's own text colour, given with its own background
    }
    const QColor text = w->palette().color(QPalette::Active, role);
    const QColor shade = readableShade(text, backgroundOf(w));
    if (shade == text)
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Active, role, shade);
    p.setColor(QPalette::Inactive, role, shade);
    w->setPalette(p);
    w->setProperty(kOwnText, true);
}

class Watcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if ((t == QEvent::Show || t == QEvent::StyleChange || t == QEvent::PaletteChange) && o->isWidgetType())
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
