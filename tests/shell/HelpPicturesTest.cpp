// The help pictures that the build makes: every file the help window reads is in the program
// folder's "help" folder and is a real BMP picture.

#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

TEST(HelpPicturesTest, EveryPictureIsThereAsARealBmp)
{
    const QString folder = QStringLiteral(KV_TEST_BINARY_DIR "/Kestrovane4.3/help/");
    const char* const files[] = {
        "main.bmp",
        "mycompany.bmp",
        "custfirstpicture.bmp",
        "custsecondpicture.bmp",
        "custthirdpicture.bmp",
        "supplierfirstpicture.bmp",
        "suppliersecondpicture.bmp",
        "supplierthirdpicture.bmp",
        "vehiclesfirstpicture.bmp",
        "vehiclessecondpicture.bmp",
        "vehiclesthirdpicture.bmp",
        "partsfirstpicture.bmp",
        "partssecondpicture.bmp",
        "partsthirdpicture.bmp",
        "startedservfirstpicture.bmp",
        "startedservsecondpicture.bmp",
        "startedservthirdpicture.bmp",
        "createservfirstpicture.bmp",
        "createservsecondpicture.bmp",
        "createservthirdpicture.bmp",
        "editservpicture.bmp",
        "accountcustfirstpicture.bmp",
        "accountcustsecondpicture.bmp",
        "accountsupplierfirstpicture.bmp",
        "accountsuppliersecondpicture.bmp",
        "myaccountfirstpicture.bmp",
        "myaccountsecondpicture.bmp",
        "returnpartsfirstpicture.bmp",
        "returnpartssecondpicture.bmp",
        "createservicegroup.bmp",
        "setupnetwork.bmp",
        "settings.bmp",
        "logoinvoice.bmp",
    };
    for (const char* name : files) {
        SCOPED_TRACE(name);
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        const QByteArray bytes = file.readAll();
        // The file header: "BM", the file's own size, the offset of the pixels; then an
        // information header of at least 40 bytes with the size and the colour depth.
        ASSERT_GE(bytes.size(), 54);
        const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
        EXPECT_EQ(bytes.left(2), "BM");
        EXPECT_EQ(qFromLittleEndian<quint32>(b + 2), quint32(bytes.size()));
        const quint32 pixelsAt = qFromLittleEndian<quint32>(b + 10);
        EXPECT_GE(qFromLittleEndian<quint32>(b + 14), 40u);
        const qint32 width = qFromLittleEndian<qint32>(b + 18);
        const qint32 height = qFromLittleEndian<qint32>(b + 22);
        const quint16 depth = qFromLittleEndian<quint16>(b + 28);
        EXPECT_GT(width, 100);
        EXPECT_NE(height, 0);
        EXPECT_TRUE(depth == 24 || depth == 32) << depth;
        EXPECT_LE(qint64(pixelsAt) + qint64(qAbs(height)) * ((width * depth / 8 + 3) / 4 * 4), bytes.size());
        // And it reads back as a picture of that size that is not one flat colour.
        QImageReader reader(file.fileName());
        EXPECT_EQ(reader.format(), "bmp");
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << qPrintable(reader.errorString());
        EXPECT_EQ(image.size(), QSize(width, qAbs(height)));
        const QRgb corner = image.pixel(0, 0);
        bool varied = false;
        for (int y = 0; y < image.height() && !varied; y += 3)
            for (int x = 0; x < image.width() && !varied; x += 3)
                varied = image.pixel(x, y) != corner;
        EXPECT_TRUE(varied);
    }
}

// The pixels of a picture in the strong red of the frame that marks the control to use.
int framePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() >= 180 && c.green() <= 60 && c.blue() <= 60;
        }
    return n;
}

// A step's picture shows what the step names: the whole main window or one of its bars,
// with the control to use framed where the step names one.
TEST(HelpPicturesTest, StepPicturesShowWhatTheirStepNames)
{
    const QString folder = QStringLiteral(KV_TEST_BINARY_DIR "/Kestrovane4.3/help/");
    const QImage main(folder + QStringLiteral("main.bmp"));
    ASSERT_FALSE(main.isNull());
    const struct {
        const char* file;
        bool wholeWindow;
        bool framed;
    } cases[] = {
        {"main.bmp", true, false},
        {"custfirstpicture.bmp", false, true},         // the view button
        {"vehiclesfirstpicture.bmp", true, false},     // the owner in the first grid
        {"vehiclessecondpicture.bmp", true, true},     // the vehicle in the second grid
        {"createservsecondpicture.bmp", false, false}, // the search bar
    };
    const int plainRed = framePixels(main);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QImage image(folder + QLatin1String(c.file));
        ASSERT_FALSE(image.isNull());
        if (c.wholeWindow)
            EXPECT_EQ(image.size(), main.size());
        else
            EXPECT_LT(image.height(), main.height() / 4);
        // A frame round a grid or a button adds far more red than the main window's own
        // red hint text (a bar has none of its own).
        if (c.framed)
            EXPECT_GT(framePixels(image), (c.wholeWindow ? plainRed : 0) + 300);
        else if (c.wholeWindow)
            EXPECT_EQ(framePixels(image), plainRed);
    }
}

} // namespace
