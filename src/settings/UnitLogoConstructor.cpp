/*
 * Edits the invoice logo pictures and options and saves them to the program folder. Pictures are
 * read through QImageReader, flattened by toBitmap to 32-bit bitmaps on white, and held in
 * m_pictures (indexed by indexOf); the labels only show them. Panel1's text doubles as a change
 * mark: loading a picture and changing an option set it, and the save in Button2Click reads it to
 * decide whether to fade the watermark, then clears it. Every close goes through done, which saves
 * the pictures and writes the markers of the ticked options. Option changes, by contrast, delete
 * excluded markers at once.
 */
#include "settings/UnitLogoConstructor.h"

#include "ui_UnitLogoConstructor.h"

#include "data/WindowRegistry.h"
#include "platform/os/FileWrite.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/WindowHelpers.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

// The one window, set by createFormLogoConstructor and reset to null by its destructor.
TFormLogoConstructor* FormLogoConstructor = nullptr;

namespace settings {

using ui::showErrorBox;

namespace {

// Every picture of the window is kept as a plain 32-bit bitmap; transparent parts turn white.
QImage toBitmap(const QImage& image)
{
    if (image.isNull())
        return QImage();
    // Opaque images only change pixel format. Images with alpha are painted over a white canvas,
    // so a transparent pixel becomes white and a half-transparent one is blended with white.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    p.end();
    return out;
}

// BMP data of a picture in memory, or an empty array for a null picture, which writeBitmap takes
// as failure.
QByteArray bmpBytes(const QImage& picture)
{
    QByteArray bytes;
    if (picture.isNull())
        return bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    picture.save(&buf, "BMP");
    return bytes;
}

} // namespace

bool readPicture(const QString& path, QImage* picture, QString* error)
{
    // The extension must name a format QImageReader knows, compared in lower case. For example,
    // "Logo.PNG" checks "png", while a file with no extension fails here with "(.)".
    const QString ext = QFileInfo(path).suffix().toLower();
    if (!QImageReader::supportedImageFormats().contains(ext.toLatin1())) {
        *error = QStringLiteral("Unknown picture file extension (.%1)").arg(ext);
        return false;
    }
    // The content decides the format, so a picture saved under the wrong extension still reads.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage img = reader.read();
    if (img.isNull()) {
        *error = QStringLiteral("The picture \"%1\" is not valid: %2").arg(path, reader.errorString());
        return false;
    }
    *picture = toBitmap(img);
    return true;
}

bool writeBitmap(const QString& path, const QImage& picture, QString* error)
{
    // Flattened again, so any image format is written as 32-bit BMP; the failure message is only
    // set when error is non-null.
    const QByteArray bytes = bmpBytes(toBitmap(picture));
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("Cannot create file \"%1\". The picture could not be converted").arg(path);
        return false;
    }
    return os::writeFileAtomically(path, bytes, error);
}

TFormLogoConstructor* createFormLogoConstructor(QWidget* parent)
{
    // Later calls return the existing window and ignore their parent.
    if (!FormLogoConstructor)
        FormLogoConstructor = new TFormLogoConstructor(parent);
    return FormLogoConstructor;
}

} // namespace settings

using namespace settings;

namespace {
// The option number is 1-based and kRules[option - 1] must be its rule, so the entries stay in
// option order.
struct OptionRule { int option; QList<int> excludes; };
// Ticking an option unticks the ones it excludes; its handler deletes their markers.
const OptionRule kRules[] = {
    {1, {2, 3, 4}},
    {2, {1, 3}},
    {3, {1, 2}},
    {4, {1}},
};

// The text Panel1 holds as the change mark; any other text, empty or a status message, means
// unchanged.
const QString kChanged = QStringLiteral("x");
} // namespace

TFormLogoConstructor::TFormLogoConstructor(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_TFormLogoConstructor>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Locks the window to the size the form layout gave it.
    setFixedSize(size());

    Image1 = m_ui->Image1;
    Image5 = m_ui->Image5;
    Image2 = m_ui->Image2;
    Image3 = m_ui->Image3;
    Image4 = m_ui->Image4;
    // Image4's slot in m_pictures is never filled and serves as the empty picture for clearImage.
    Image4->hide();
    CheckBox1 = m_ui->CheckBox1;
    CheckBox2 = m_ui->CheckBox2;
    CheckBox3 = m_ui->CheckBox3;
    CheckBox4 = m_ui->CheckBox4;
    Panel1 = m_ui->Panel1;
    Button1 = m_ui->Button1;
    Button2 = m_ui->Button2;
    Button3 = m_ui->Button3;
    Button4 = m_ui->Button4;
    Button5 = m_ui->Button5;
    Button6 = m_ui->Button6;
    Button7 = m_ui->Button7;
    Button8 = m_ui->Button8;
    Button9 = m_ui->Button9;

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
    connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // The option handlers run on every change of a tick, by the user or by the program.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3Click(); });
    connect(CheckBox4, &QCheckBox::toggled, this, [this] { CheckBox4Click(); });

    // FormCreate must follow the connections, because ticking a box there has to run its option
    // handler.
    FormCreate();
    // Found by its global name, as the order windows and the settings window open it.
    RegisterWindow(QStringLiteral("FormLogoConstructor"), this);
}

TFormLogoConstructor::~TFormLogoConstructor()
{
    // The entry is only removed while it still names this window, so a newer window registered
    // under the name keeps it.
    if (FindWindow(QStringLiteral("FormLogoConstructor")) == this)
        UnregisterWindow(QStringLiteral("FormLogoConstructor"));
    if (FormLogoConstructor == this)
        FormLogoConstructor = nullptr;
}

// Index into m_pictures. Image4 and any other label, null included, fall to 4, the slot that is
// never filled.
int TFormLogoConstructor::indexOf(const QLabel* image) const
{
    if (image == Image1) return 0;
    if (image == Image5) return 1;
    if (image == Image2) return 2;
    if (image == Image3) return 3;
    return 4;
}

QImage TFormLogoConstructor::picture(const QLabel* image) const { return m_pictures[indexOf(image)]; }

void TFormLogoConstructor::setPicture(QLabel* image, const QImage& picture)
{
    const int i = indexOf(image);
    if (i == 4)
        return; // Image4 stays empty
    m_pictures[i] = toBitmap(picture);
    if (m_pictures[i].isNull())
        image->clear();
    else
        image->setPixmap(QPixmap::fromImage(m_pictures[i]));
}

QString TFormLogoConstructor::pictureFile(const QLabel* image) const
{
    static const char* names[] = {"logosmallL.bmp", "logosmallR.bmp", "logoheader.bmp", "logowatermark.bmp"};
    const int i = indexOf(image);
    // Image4 has no file and gets an empty path.
    return i < 4 ? os::joinPath(m_logoFolder, QString::fromLatin1(names[i])) : QString();
}

QString TFormLogoConstructor::markerFile(int option) const
{
    return os::joinPath(m_logoFolder, QStringLiteral("%1.txt").arg(option));
}

void TFormLogoConstructor::FormCreate()
{
    // Pictures and markers lie directly in the program folder.
    m_logoFolder = os::programFolder();
    // A picture that can't be read is reported; the rest still loads.
    for (QLabel* image : {Image1, Image5, Image2, Image3}) {
        const QString file = pictureFile(image);
        if (!QFileInfo(file).isFile())
            continue;
        QImage pic;
        QString error;
        if (readPicture(file, &pic, &error))
            setPicture(image, pic);
        else
            showErrorBox(error);
    }
    // Each tick runs its option's handler, which may delete a later marker.
    const QCheckBox* boxes[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4};
    // Options are ticked in order, so an earlier one removes the markers of later ones before they
    // are checked. With 1.txt and 3.txt present, ticking 1 deletes 2.txt, 3.txt and 4.txt, so only
    // option 1 ends up ticked.
    for (int option = 1; option <= 4; ++option) {
        if (QFile::exists(markerFile(option)))
            const_cast<QCheckBox*>(boxes[option - 1])->setChecked(true);
    }
    // The handlers set the change mark while ticking; clearing it makes a freshly opened window
    // count as unchanged.
    Panel1->clear();
}

void TFormLogoConstructor::loadInto(QLabel* image)
{
    // Starts at the drive root and offers BMP files, though readPicture accepts any format
    // QImageReader reads. Cancelling gives an empty name and changes nothing.
    const QString file = ui::openFileName(QStringLiteral("Open"), os::driveRoot(), QStringLiteral("BMP files (*.bmp)"));
    if (file.isEmpty())
        return;
    QImage pic;
    QString error;
    if (!readPicture(file, &pic, &error)) {
        showErrorBox(error);
        return;
    }
    setPicture(image, pic);
    Panel1->setText(kChanged);
}

// m_pictures[4] is always null, so this empties the picture; it does not set the change mark.
void TFormLogoConstructor::clearImage(QLabel* image) { setPicture(image, m_pictures[4]); }

void TFormLogoConstructor::Button1Click() { loadInto(Image1); }
void TFormLogoConstructor::Button4Click() { loadInto(Image5); }
void TFormLogoConstructor::Button3Click() { loadInto(Image2); }
void TFormLogoConstructor::Button5Click() { loadInto(Image3); }
void TFormLogoConstructor::Button6Click() { clearImage(Image1); }
void TFormLogoConstructor::Button7Click() { clearImage(Image5); }
void TFormLogoConstructor::Button8Click() { clearImage(Image2); }
void TFormLogoConstructor::Button9Click() { clearImage(Image3); }

void TFormLogoConstructor::optionClicked(int option)
{
    QCheckBox* boxes[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4};
    const OptionRule& rule = kRules[option - 1];
    // Unticking a ticked excluded box emits toggled, so that option's handler runs inside this
    // one. The nested call finds its own box unticked and unticks nothing further.
    if (boxes[option - 1]->isChecked()) {
        for (int other : rule.excludes)
            boxes[other - 1]->setChecked(false); // runs that option's handler when it was ticked
    }
    Panel1->setText(kChanged);
    // Whether this option was ticked or unticked, the markers of the options it excludes are
    // deleted at once, before any save.
    for (int other : rule.excludes) {
        if (QFile::exists(markerFile(other)))
            QFile::remove(markerFile(other));
    }
}

void TFormLogoConstructor::CheckBox1Click() { optionClicked(1); }
void TFormLogoConstructor::CheckBox2Click() { optionClicked(2); }
void TFormLogoConstructor::CheckBox3Click() { optionClicked(3); }
void TFormLogoConstructor::CheckBox4Click() { optionClicked(4); }

void TFormLogoConstructor::fadeWatermark(QImage& picture, const std::function<void()>& afterRow)
{
    // Other formats, such as indexed ones, are flattened first so setPixel takes a plain RGB
    // value.
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = toBitmap(picture);
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // A checkerboard: (0,0) and (1,1) turn white, while (1,0) and (0,1) keep their colour,
            // so half the pixels fade.
            if ((x + y) % 2 == 0)
                picture.setPixel(x, y, white);
        }
        // Button2Click repaints the status line here so its message shows while the loop runs.
        if (afterRow)
            afterRow();
    }
}

bool TFormLogoConstructor::writePicture(QLabel* image)
{
    const QImage& pic = m_pictures[indexOf(image)];
    // An empty slot, e.g. after a clear or a rejected size, leaves the file on disk unchanged.
    if (pic.isNull() || pic.width() <= 0)
        return true; // an empty picture leaves its file as it is
    QString error;
    if (writeBitmap(pictureFile(image), pic, &error))
        return true;
    showErrorBox(error);
    return false;
}

bool TFormLogoConstructor::Button2Click()
{
    struct Check { QLabel* image; int w, h; const char* message; };
    const Check checks[] = {
        {Image1, 150, 67, "Small Left Logo invalid!. The logo must measure 150 width by 67 height pixels or 1.26 by 0.81 inches"},
        {Image5, 150, 67, "Small Right Logo invalid!. The logo must measure 150 width by 67 height pixels or 1.26 by 0.81 inches"},
        {Image2, 741, 67, "Header Logo invalid!. The logo must measure 741 width by 67 height pixels or 7.72 by 0.81 inches"},
        {Image3, 517, 328, "Center Watermark Logo invalid!. The logo must measure 517 width by 328 height pixels or 6.36 by 4.04 inches"},
    };
    for (const Check& c : checks) {
        const QImage& pic = m_pictures[indexOf(c.image)];
        // Only pictures larger than the limit are rejected and cleared. A 160 by 67 left logo
        // fails on width; a 100 by 50 one is kept.
        if (pic.width() > c.w || pic.height() > c.h) {
            ui::showMessage(QString::fromLatin1(c.message));
            clearImage(c.image);
        } else if (c.image == Image3 && Panel1->text() == kChanged) {
            Panel1->setText(QStringLiteral("Wait... Creating watermark logo"));
            QImage faded = m_pictures[3];
            fadeWatermark(faded, [this] { Panel1->repaint(); });
            setPicture(Image3, faded);
        }
    }
    // With the mark cleared, the save that FormCloseQuery runs after a Save click does not fade
    // the watermark a second time.
    Panel1->clear();
    // Writing stops at the first failure, so the pictures after it in this order are not written.
    for (QLabel* image : {Image1, Image2, Image3, Image5}) {
        if (!writePicture(image))
            return false;
    }
    return true;
}

void TFormLogoConstructor::FormCloseQuery()
{
    // Its result is ignored: a failed save has already shown its error and the close goes on.
    Button2Click();
    // The markers of the ticked options; an error is shown and the window still closes.
    const QCheckBox* boxes[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4};
    // Each marker holds the left logo's BMP data, or nothing when there is no left logo.
    const QByteArray content = bmpBytes(m_pictures[0]);
    for (int option = 1; option <= 4; ++option) {
        if (!boxes[option - 1]->isChecked())
            continue;
        QString error;
        if (!os::writeFileAtomically(markerFile(option), content, &error))
            showErrorBox(error);
    }
}

void TFormLogoConstructor::done(int result)
{
    FormCloseQuery();
    // Accept, reject and the close button all end in done, so FormCloseQuery runs on every close.
    QDialog::done(result);
}

void TFormLogoConstructor::keyPressEvent(QKeyEvent* event)
{
    // Alt+F4 (Alt alone) is swallowed; so is Escape, which would close the window.
    if (widgets::isCloseKey(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
