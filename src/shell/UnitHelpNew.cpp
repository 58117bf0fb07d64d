/*
 * Builds the help dialog: a column of topic buttons with icons painted in code, and one tab page
 * per topic laid out from a resource text file plus a fixed picture table. The constructor finds
 * the seventeen buttons by object name, gives each its icon and routes its click, like the page
 * control's tab change, into select. select turns the page with signals blocked and loads each of
 * the page's pictures from the folder stored by FormCreate, stopping at the first failure. It then
 * focuses the page and recolours the buttons. One window is kept in the global FormHelp, made on
 * demand by createFormHelp and cleared by its destructor; each program-driven show recentres it
 * and restarts on topic 0.
 */
#include "shell/UnitHelpNew.h"
#include "ui_UnitHelpNew.h"

#include "data/WindowRegistry.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/WindowHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

// The single help window; the destructor resets it to nullptr, so a later createFormHelp builds a
// new one.
TFormHelp* FormHelp = nullptr;

const QColor TFormHelp::kSkyBlue(166, 202, 240);
// Also the starting colour of every HelpTopicButton, so giving a fresh button kMoneyGreen returns
// early in setColor without a repaint.
const QColor TFormHelp::kMoneyGreen(192, 220, 192);

// The page texts live in the program library; a static library's resources are registered by
// hand (outside any namespace).
static void registerTexts() { Q_INIT_RESOURCE(help); }

namespace {

const QString kGlobalName = QStringLiteral("FormHelp");
const QString kCaption = QStringLiteral("Help");

// ---- the buttons' pictures -----------------------------------------------------------------

QPen pen(const QColor& c, qreal width = 1.2) { return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A 15-pixel disc in the face colour, outlined in a darker shade, with a bold 12-pixel dollar sign
// centred in the same rectangle; topics 9 to 11 differ only in the face colour.
void drawCoin(QPainter& p, const QColor& face)
{
    p.setPen(pen(face.darker(160)));
    p.setBrush(face);
    p.drawEllipse(QRectF(2.5, 1.5, 15, 15));
    QFont f = p.font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(2.5, 1.5, 15, 15), Qt::AlignCenter, QStringLiteral("$"));
}

// An 11 x 15 white sheet with three text lines at y 5.5, 8.5 and 11.5; topics 7 and 8 draw it
// first and add a plus or a pencil over its lower right.
void drawDocument(QPainter& p)
{
    p.setPen(pen(QColor(60, 60, 60)));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 11, 15));
    for (qreal y : {5.5, 8.5, 11.5})
        p.drawLine(QPointF(5.5, y), QPointF(12.5, y));
}

// A filled wheel of radius 2.2 centred on (x, y), used by the truck and the car.
void drawWheel(QPainter& p, qreal x, qreal y)
{
    p.setPen(pen(Qt::black));
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QPointF(x, y), 2.2, 2.2);
}

// A small picture of each topic, 21 x 19 pixels, drawn here.
QPixmap topicIcon(int topic)
{
    QPixmap pm(21, 19);
    // Filled transparent so only the strokes show over the button's own colour.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (topic) {
    case 0: // the main screen: a window
        p.setPen(pen(QColor(30, 60, 120)));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 17, 13));
        p.fillRect(QRectF(2, 3, 16.5, 3), QColor(30, 80, 170));
        break;
    case 1: // the company: a building
        p.setPen(pen(QColor(90, 50, 20)));
        p.setBrush(QColor(200, 150, 100));
        p.drawRect(QRectF(3.5, 3.5, 13, 13));
        p.setBrush(Qt::white);
        for (qreal x : {5.5, 9.5, 13.0})
            p.drawRect(QRectF(x, 6, 2, 2));
        p.drawRect(QRectF(8.5, 11.5, 3, 5));
        break;
    case 2: // customers: a person
        p.setPen(pen(QColor(20, 60, 20)));
        p.setBrush(QColor(60, 150, 60));
        p.drawEllipse(QPointF(10, 5.5), 3.3, 3.3);
        // Angles are in sixteenths of a degree: 180 * 16 draws the upper half of the 13 x 12
        // ellipse as the shoulders; its lower half would reach y 22, below the 19-pixel picture.
        p.drawChord(QRectF(3.5, 10, 13, 12), 0, 180 * 16);
        break;
    case 3: // suppliers: a truck
        p.setPen(pen(QColor(60, 30, 0)));
        p.setBrush(QColor(230, 140, 40));
        p.drawRect(QRectF(1.5, 4.5, 11, 8));
        p.setBrush(QColor(80, 120, 200));
        p.drawRect(QRectF(12.5, 7.5, 6, 5));
        drawWheel(p, 5, 14.5);
        drawWheel(p, 15, 14.5);
        break;
    case 4: { // vehicles: a car
        QPainterPath body;
        body.moveTo(1.5, 13);
        body.lineTo(1.5, 9.5);
        body.lineTo(5.5, 9);
        body.lineTo(8, 5.5);
        body.lineTo(14, 5.5);
        body.lineTo(16.5, 9);
        body.lineTo(19.5, 9.5);
        body.lineTo(19.5, 13);
        body.closeSubpath();
        p.setPen(pen(QColor(100, 0, 0)));
        p.setBrush(QColor(210, 40, 40));
        p.drawPath(body);
        drawWheel(p, 5.5, 13.5);
        drawWheel(p, 15.5, 13.5);
        break;
    }
    case 5: // parts: a gear
        p.setPen(pen(QColor(60, 60, 60), 3));
        // Eight teeth, one every 45 degrees: each is drawn from radius 5 to 7.5 about the centre,
        // and save/restore undoes the translate and rotate before the next tooth; the body of
        // radius 5.5 drawn afterwards covers the inner half pixel.
        for (int a = 0; a < 8; ++a) {
            p.save();
            p.translate(10.5, 9.5);
            p.rotate(a * 45);
            p.drawLine(QPointF(0, -5), QPointF(0, -7.5));
            p.restore();
        }
        p.setPen(pen(QColor(60, 60, 60)));
        p.setBrush(QColor(150, 150, 150));
        p.drawEllipse(QPointF(10.5, 9.5), 5.5, 5.5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(10.5, 9.5), 2, 2);
        break;
    case 6: // started services: a wrench
        p.setPen(pen(QColor(70, 70, 90), 3));
        p.drawLine(QPointF(5, 15), QPointF(13, 7));
        p.setPen(pen(QColor(70, 70, 90), 2));
        p.setBrush(Qt::NoBrush);
        // Starts at -45 degrees and sweeps 270 counter-clockwise, leaving a quarter-circle gap at
        // the bottom of the jaw.
        p.drawArc(QRectF(11, 2, 7, 7), -45 * 16, 270 * 16);
        break;
    case 7: // a new service order: a document and a plus
        drawDocument(p);
        p.setPen(pen(QColor(0, 140, 0), 2.5));
        p.drawLine(QPointF(16, 10), QPointF(16, 17));
        p.drawLine(QPointF(12.5, 13.5), QPointF(19.5, 13.5));
        break;
    case 8: // editing an order: a document and a pencil
        drawDocument(p);
        p.setPen(pen(QColor(200, 150, 0), 3));
        p.drawLine(QPointF(11, 16), QPointF(19, 8));
        break;
    case 9:
        drawCoin(p, QColor(120, 200, 120));
        break;
    case 10:
        drawCoin(p, QColor(230, 170, 90));
        break;
    case 11:
        drawCoin(p, QColor(240, 210, 60));
        break;
    case 12: { // parts return: an arrow going back
        p.setPen(pen(QColor(150, 30, 30), 2));
        p.setBrush(Qt::NoBrush);
        QPainterPath arc;
        arc.moveTo(5, 8);
        arc.cubicTo(10, 2, 19, 4, 17, 12);
        p.drawPath(arc);
        p.setBrush(QColor(150, 30, 30));
        p.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(7, 11), QPointF(2, 11)}));
        break;
    }
    case 13: // service group: stacked boxes
        p.setPen(pen(QColor(50, 50, 120)));
        for (int i = 0; i < 3; ++i) {
            // The boxes lighten downwards: i = 0 gives (110, 130, 220), i = 2 gives (190, 190,
            // 220); each is shifted 3 pixels right and 5 down from the one before.
            p.setBrush(QColor(110 + 40 * i, 130 + 30 * i, 220));
            p.drawRect(QRectF(2.5 + 3 * i, 1.5 + 5 * i, 12, 5));
        }
        break;
    case 14: // network: a server and two computers
        p.setPen(pen(QColor(40, 40, 40)));
        p.setBrush(QColor(120, 120, 140));
        p.drawRect(QRectF(8, 1, 5, 7));
        p.drawLine(QPointF(10.5, 8), QPointF(10.5, 11));
        p.drawLine(QPointF(4.5, 11), QPointF(16.5, 11));
        p.setBrush(QColor(150, 200, 240));
        p.drawRect(QRectF(1.5, 12.5, 6, 5));
        p.drawRect(QRectF(13.5, 12.5, 6, 5));
        break;
    case 15: // settings: three sliders
        for (int i = 0; i < 3; ++i) {
            const qreal y = 4 + 5 * i;
            p.setPen(pen(QColor(80, 80, 80)));
            p.drawLine(QPointF(2, y), QPointF(19, y));
            p.setBrush(QColor(40, 110, 190));
            // Knobs at x 4, 9 and 14 on lines at y 4, 9 and 14, so they step right as they go
            // down.
            p.drawRect(QRectF(4 + 5 * i, y - 2, 3.5, 4));
        }
        break;
    case 16: // invoice logo: a picture with a hill and a sun
        p.setPen(pen(QColor(60, 60, 60)));
        p.setBrush(QColor(200, 230, 255));
        p.drawRect(QRectF(1.5, 2.5, 18, 14));
        p.setBrush(QColor(240, 200, 0));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(14.5, 6.5), 2, 2);
        p.setBrush(QColor(60, 150, 60));
        p.drawPolygon(QPolygonF({QPointF(2, 16), QPointF(8, 8), QPointF(13, 16)}));
        break;
    default:
        // An unknown topic gets a transparent pixmap that is not null, so the button still draws
        // it, invisibly.
        break;
    }
    return pm;
}

// ---- the page texts ------------------------------------------------------------------------

QLabel* textLabel(const QString& text, const char* colour)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // The colour name goes into the style sheet; word wrap lets long lines break at the scroll
    // area's width.
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; font: bold 13px \"Trebuchet MS\"; }").arg(QLatin1String(colour)));
    return label;
}

// The lines of the shipped page texts, by page.
std::vector<QStringList> pageTexts()
{
    // Registered before the resource file is opened, so that ":/help/..." resolves.
    registerTexts();
    // Sized for every topic up front: if the file cannot be opened, each page gets an empty list
    // and buildPages can still index all seventeen.
    std::vector<QStringList> pages(TFormHelp::kTopics);
    QFile file(QStringLiteral(":/help/helptexts.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return pages;
    // -1 means no page is open: lines are dropped until a valid "==" header. "== 3" opens page 3;
    // "== 17" or "== x" sets -1, and what follows is discarded until the next valid header.
    int page = -1;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1String("=="))) {
            bool ok = false;
            page = line.mid(2).trimmed().toInt(&ok);
            if (!ok || page < 0 || page >= TFormHelp::kTopics)
                page = -1;
        } else if (page >= 0) {
            // Lines are trimmed, so leading spaces are lost; a header repeated later in the file
            // appends to the same page.
            pages[size_t(page)] << line;
        }
    }
    return pages;
}

} // namespace

// ---- the topic button ----------------------------------------------------------------------

HelpTopicButton::HelpTopicButton(QWidget* parent) : QLabel(parent), m_color(TFormHelp::kMoneyGreen)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A transparent background, so the fill painted in paintEvent shows behind the label's
    // caption.
    setStyleSheet(QStringLiteral("QLabel { font: bold 11px \"Arial\"; color: black; background: transparent; }"));
    setCursor(Qt::PointingHandCursor);
}

void HelpTopicButton::setColor(const QColor& color)
{
    // An unchanged colour returns without update, so highlightButtons repaints only the buttons
    // whose colour changes.
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void HelpTopicButton::setIcon(const QPixmap& icon)
{
    m_icon = icon;
    update();
}

void HelpTopicButton::paintEvent(QPaintEvent* event)
{
    {
        // Scoped so this painter ends before QLabel::paintEvent opens its own on the same widget;
        // the caption is then drawn over the fill and the icon.
        QPainter p(this);
        p.fillRect(rect(), m_color);
        p.setPen(m_color.darker(130));
        // Shrunk by one pixel so the right and bottom border lines fall inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        if (!m_icon.isNull())
            p.drawPixmap(3, (height() - m_icon.height()) / 2, m_icon);
    }
    QLabel::paintEvent(event);
}

void HelpTopicButton::mousePressEvent(QMouseEvent* event)
{
    // Clicks on press of the left button only; any other button goes to QLabel.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit clicked();
        return;
    }
    QLabel::mousePressEvent(event);
}

// ---- the window ----------------------------------------------------------------------------

const std::vector<TFormHelp::Picture>& TFormHelp::pictures(int page)
{
    // Indexed by topic. Each image name becomes the object name of a QLabel made by buildPages,
    // and each file is joined to the program folder by loadPicture.
    static const std::vector<Picture> pages[kTopics] = {
        {{"Image1", "/help/main.bmp"}},
        {{"Image29", "/help/mycompany.bmp"}},
        {{"Image2", "/help/custfirstpicture.bmp"},
         {"Image3", "/help/custsecondpicture.bmp"},
         {"Image4", "/help/custthirdpicture.bmp"}},
        {{"Image8", "/help/supplierfirstpicture.bmp"},
         {"Image9", "/help/suppliersecondpicture.bmp"},
         {"Image10", "/help/supplierthirdpicture.bmp"}},
        {{"Image5", "/help/vehiclesfirstpicture.bmp"},
         {"Image6", "/help/vehiclessecondpicture.bmp"},
         {"Image7", "/help/vehiclesthirdpicture.bmp"}},
        {{"Image11", "/help/partsfirstpicture.bmp"},
         {"Image12", "/help/partssecondpicture.bmp"},
         {"Image13", "/help/partsthirdpicture.bmp"}},
        {{"Image14", "/help/startedservfirstpicture.bmp"},
         {"Image15", "/help/startedservsecondpicture.bmp"},
         {"Image16", "/help/startedservthirdpicture.bmp"}},
        {{"Image17", "/help/createservfirstpicture.bmp"},
         {"Image18", "/help/createservsecondpicture.bmp"},
         {"Image19", "/help/createservthirdpicture.bmp"}},
        {{"Image22", "/help/editservpicture.bmp"}},
        {{"Image21", "/help/accountcustfirstpicture.bmp"}, {"Image23", "/help/accountcustsecondpicture.bmp"}},
        {{"Image20", "/help/accountsupplierfirstpicture.bmp"}, {"Image24", "/help/accountsuppliersecondpicture.bmp"}},
        {{"Image25", "/help/myaccountfirstpicture.bmp"}, {"Image26", "/help/myaccountsecondpicture.bmp"}},
        {{"Image27", "/help/returnpartsfirstpicture.bmp"}, {"Image28", "/help/returnpartssecondpicture.bmp"}},
        {{"Image30", "/help/createservicegroup.bmp"}},
        {{"Image31", "/help/setupnetwork.bmp"}},
        {{"Image49", "/help/settings.bmp"}},
        {{"Image50", "/help/logoinvoice.bmp"}},
    };
    static const std::vector<Picture> none;
    // Out of range gives a shared empty list, so callers loop over nothing.
    return page >= 0 && page < kTopics ? pages[page] : none;
}

TFormHelp::TFormHelp(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui_TFormHelp>())
{
    m_ui->setupUi(this);
    // A single fixed border with the system menu and its close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    TabControl1 = m_ui->TabControl1;
    PageControl1 = m_ui->PageControl1;
    for (int k = 0; k < kTopics; ++k) {
        // Button k is SpeedButton(k + 1), so index k of SpeedButton is the button for topic k.
        HelpTopicButton* button = findChild<HelpTopicButton*>(QStringLiteral("SpeedButton%1").arg(k + 1));
        Q_ASSERT(button);
        SpeedButton[size_t(k)] = button;
        button->setIcon(topicIcon(k));
        // k is captured by value, so each button selects its own topic.
        connect(button, &HelpTopicButton::clicked, this, [this, k] { widgets::guarded([&] { SpeedButtonClick(k); }); });
    }
    buildPages();
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { widgets::guarded([&] { PageControl1Change(); }); });
    // Stores the program folder before any show, since loadPicture builds every path from it.
    FormCreate();
    RegisterWindow(kGlobalName, this);
}

TFormHelp::~TFormHelp()
{
    // Unregisters only if the registry still names this window, so a newer window under the same
    // name is kept.
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormHelp == this)
        FormHelp = nullptr;
}

void TFormHelp::buildPages()
{
    const std::vector<QStringList> texts = pageTexts();
    for (int k = 0; k < kTopics; ++k) {
        // Relies on the designed page control holding one page per topic, in topic order.
        QWidget* page = PageControl1->widget(k);
        page->setFocusPolicy(Qt::StrongFocus);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(page);
        scroll->setFrameShape(QFrame::NoFrame);
        // Resizable content follows the page's width, so only tall pages scroll.
        scroll->setWidgetResizable(true);
        // The scroll area takes no focus; select gives focus to the page itself.
        scroll->setFocusPolicy(Qt::NoFocus);
        pageLayout->addWidget(scroll);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(8);
        QStringList placed;
        // Each picture is an empty label named like "Image2"; loadPicture later finds it by that
        // name and sets its pixmap.
        auto addImage = [&](const QString& name) {
            auto* image = new QLabel;
            image->setObjectName(name);
            image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            layout->addWidget(image);
            placed << name;
        };
        // "[Image2]" places picture Image2 there; "? ", "# " and "! " give blue, teal and black
        // text without the marker ("? Click Save" shows "Click Save" in blue); any other line is
        // ignored.
        for (const QString& line : texts[size_t(k)]) {
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
                addImage(line.mid(1, line.size() - 2));
            else if (line.startsWith(QLatin1String("? ")))
                layout->addWidget(textLabel(line.mid(2), "blue"));
            else if (line.startsWith(QLatin1String("# ")))
                layout->addWidget(textLabel(line.mid(2), "teal"));
            else if (line.startsWith(QLatin1String("! ")))
                layout->addWidget(textLabel(line.mid(2), "black"));
        }
        // Every picture of the page has its place, also when the texts do not name it.
        for (const Picture& picture : pictures(k))
            if (!placed.contains(QLatin1String(picture.image)))
                addImage(QLatin1String(picture.image));
        // The stretch keeps everything at the top when a page is shorter than the window.
        layout->addStretch(1);
        scroll->setWidget(content);
    }
}

void TFormHelp::FormCreate() { m_programFolder = os::programFolder(); }

// Searches every page, recursively, and returns the first label with that name.
QLabel* TFormHelp::image(const QString& name) const { return PageControl1->findChild<QLabel*>(name); }

bool TFormHelp::loadPicture(const Picture& shown)
{
    // The stored folder ends in "/" and the file begins with one: they are joined with one, so
    // that a message names the file as the user would type it.
    QString file = m_programFolder;
    const QLatin1String name(shown.file);
    // For a folder "C:/P/" and "/help/main.bmp" this gives "C:/P/help/main.bmp"; a folder without
    // the trailing slash keeps the file's own, with the same result.
    file += file.endsWith(QLatin1Char('/')) && name.startsWith(QLatin1Char('/')) ? name.sliced(1) : name;
    // Logged before the load, so failed attempts are recorded too.
    loadLog << file;
    // Read from the file itself every time (a pixmap's load may answer from its cache).
    QImage picture;
    if (!picture.load(file)) {
        // Qt gives no word of a file it cannot read: the message is ours.
        const QString text = QFileInfo::exists(file)
                                 ? QStringLiteral("The help picture \"%1\" cannot be read.").arg(file)
                                 : QStringLiteral("The help picture \"%1\" was not found.").arg(file);
        ui::messageBox(text, kCaption, ui::Icon::Error, ui::Ok);
        return false;
    }
    if (picture.width() > kPictureWidth)
        picture = picture.scaledToWidth(kPictureWidth, Qt::SmoothTransformation);
    // With no label of that name, the picture is read but not shown, and the call still succeeds.
    if (QLabel* target = image(QLatin1String(shown.image)))
        target->setPixmap(QPixmap::fromImage(picture));
    return true;
}

void TFormHelp::select(int topic)
{
    // An out-of-range topic does nothing, including -1 from a page control with no current page.
    if (topic < 0 || topic >= kTopics)
        return;
    {
        // The page turns without its change handler: this selection loads the pictures once.
        QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentIndex(topic);
    }
    for (const Picture& picture : pictures(topic))
        if (!loadPicture(picture))
            return;
    if (QWidget* page = PageControl1->currentWidget())
        page->setFocus(Qt::OtherFocusReason);
    highlightButtons();
}

void TFormHelp::SpeedButtonClick(int topic) { select(topic); }

void TFormHelp::PageControl1Change() { select(PageControl1->currentIndex()); }

void TFormHelp::highlightButtons()
{
    // Reads the page control's current index, so HighlightHelpButtons from elsewhere matches
    // whichever page is shown.
    const int active = PageControl1->currentIndex();
    for (int k = 0; k < kTopics; ++k)
        SpeedButton[size_t(k)]->setColor(k == active ? kSkyBlue : kMoneyGreen);
}

void TFormHelp::FormShow()
{
    SpeedButtonClick(0);
    // Highlights again because select returns early when a picture fails, which would leave the
    // buttons' colours unchanged.
    highlightButtons();
}

void TFormHelp::showEvent(QShowEvent* event)
{
    // The window system shows the window again after it was minimised: the reader stays on
    // the page and at the place he was. Only a showing by the program starts anew.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    // Centred before the base handler runs; FormShow, and any picture error message, come after
    // it.
    widgets::centreOnScreen(this);
    QDialog::showEvent(event);
    widgets::guarded([&] { FormShow(); });
}

void HighlightHelpButtons()
{
    // Does nothing while no help window exists.
    if (FormHelp)
        FormHelp->highlightButtons();
}

namespace shell {

TFormHelp* createFormHelp(QWidget* parent)
{
    // Returns the existing window if there is one; parent is used only on first creation.
    if (!FormHelp)
        FormHelp = new TFormHelp(parent);
    return FormHelp;
}

} // namespace shell
