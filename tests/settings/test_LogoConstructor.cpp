// The invoice logo window: size checks, the faded watermark, the picture files and the
// option marker files.

#include "SettingsFixture.h"

#include "settings/LiveSettings.h"
#include "settings/UnitLogoConstructor.h"

#include <QCheckBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <memory>

namespace {

// The fixture's helpers resolve names inside the program folder given by prog, build single-colour
// pictures, and create or look for the option marker files named "<option>.txt".
class LogoTest : public SettingsFixture {
protected:
    QString file(const char* name) const { return prog.file(QString::fromLatin1(name)); }
    // Format_RGB32 has no alpha channel, so every pixel is exactly c and later pixel comparisons
    // need no conversion.
    static QImage solid(int w, int h, QColor c = QColor(10, 20, 30))
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }
    // ASSERT_TRUE inside a void helper returns only from the helper, so a failed save is recorded
    // but the calling test keeps running.
    void writeBmp(const char* name, const QImage& img) { ASSERT_TRUE(img.save(file(name), "BMP")); }
    // QImageReader::imageFormat inspects the file's bytes, not its extension, so a PNG stored
    // under a .bmp name reports "png".
    QByteArray format(const char* name) const { return QImageReader::imageFormat(file(name)); }
    std::unique_ptr<TFormLogoConstructor> create() { return std::make_unique<TFormLogoConstructor>(); }
    void touch(int option) { writeFile(prog.file(QString("%1.txt").arg(option)), ""); }
    bool marker(int option) const { return QFile::exists(prog.file(QString("%1.txt").arg(option))); }
    // Joins the 1-based numbers of the ticked boxes in order. For example, boxes 3 and 4 ticked
    // give "34", and none ticked gives "".
    static QString ticks(const TFormLogoConstructor& w)
    {
        QString s;
        const QCheckBox* boxes[] = {w.CheckBox1, w.CheckBox2, w.CheckBox3, w.CheckBox4};
        for (int i = 0; i < 4; ++i)
            if (boxes[i]->isChecked())
                s += QString::number(i + 1);
        return s;
    }
};

TEST_F(LogoTest, TooLargePicturesAreRefusedAtSaveAndCleared)
{
    struct Case { int image; int w, h; bool refused; const char* message; };
    // Each bound is tried at and one pixel past the limit: 150x67 for images 1 and 5, 741x67 for
    // image 2, 517x328 for image 3; 151x60 is refused on width alone.
    const Case cases[] = {
        {1, 151, 60, true, "Small Left Logo invalid!. The logo must measure 150 width by 67 height pixels or 1.26 by 0.81 inches"},
        {1, 150, 67, false, ""},
        {5, 150, 68, true, "Small Right Logo invalid!. The logo must measure 150 width by 67 height pixels or 1.26 by 0.81 inches"},
        {2, 742, 10, true, "Header Logo invalid!. The logo must measure 741 width by 67 height pixels or 7.72 by 0.81 inches"},
        {2, 741, 67, false, ""},
        {3, 517, 329, true, "Center Watermark Logo invalid!. The logo must measure 517 width by 328 height pixels or 6.36 by 4.04 inches"},
        {3, 517, 328, false, ""},
    };
    for (const Case& c : cases) {
        // Clearing the script empties messages(), so the single-message check counts only this
        // case's refusal.
        ui::script()->clear();
        auto w = create();
        // Any number other than 1, 5 or 2 falls through to Image3.
        QLabel* image = c.image == 1 ? w->Image1 : c.image == 5 ? w->Image5 : c.image == 2 ? w->Image2 : w->Image3;
        const QString path = w->pictureFile(image);
        // QFile::copy does not overwrite an existing file, so the old one is removed first. The
        // 4x4 picture then stands on disk so a refusal can be shown to leave it untouched.
        QFile::remove(path);
        writeBmp("prev.bmp", solid(4, 4));
        QFile::copy(file("prev.bmp"), path); // a former picture on disk
        w->setPicture(image, solid(c.w, c.h));
        // The save returns true even when a picture is refused; the refusal shows only as the
        // message and the cleared picture.
        EXPECT_TRUE(w->Button2Click());
        const std::string what = std::to_string(c.image) + ": " + std::to_string(c.w) + "x" + std::to_string(c.h);
        if (c.refused) {
            ASSERT_EQ(messages().size(), 1) << what;
            EXPECT_EQ(messages()[0], c.message) << what;
            EXPECT_EQ(ui::script()->requests()[0].kind, ui::Kind::ShowMessage);
            EXPECT_TRUE(w->picture(image).isNull()) << what;
            EXPECT_EQ(QImage(path).size(), QSize(4, 4)) << "the file keeps the former picture: " << what;
        } else {
            EXPECT_TRUE(messages().isEmpty()) << what;
            EXPECT_EQ(QImage(path).size(), QSize(c.w, c.h)) << what;
        }
    }
}

// The left picture at 150x10 is kept while the right one at 150x68 is refused, so each label is
// measured against its own limit.
TEST_F(LogoTest, TheRightLogoIsMeasuredByItsOwnSize)
{
    auto w = create();
    w->setPicture(w->Image1, solid(150, 10));
    w->setPicture(w->Image5, solid(150, 68));
    w->Button2Click();
    EXPECT_EQ(messages(), QStringList({"Small Right Logo invalid!. The logo must measure 150 width by 67 height pixels or 1.26 by 0.81 inches"}));
    EXPECT_FALSE(w->picture(w->Image1).isNull());
}

TEST_F(LogoTest, WatermarkIsFadedInAChessboardAtASaveWithTheChangeMark)
{
    auto w = create();
    QImage mark(4, 2, QImage::Format_RGB32);
    mark.fill(QColor(1, 2, 3));
    w->setPicture(w->Image3, mark);
    // Panel1 holding "x" marks a change. The save fades the watermark only while it is set, and
    // clears it.
    w->Panel1->setText("x");
    ASSERT_TRUE(w->Button2Click());
    EXPECT_EQ(w->Panel1->text(), "");
    const QImage faded = w->picture(w->Image3);
    const QRgb white = qRgb(255, 255, 255), kept = qRgb(1, 2, 3);
    // Pixels where x+y is even turn white and the others keep their colour: (0,0) is white, (1,0)
    // and (0,1) are kept.
    const QRgb expected[2][4] = {{white, kept, white, kept}, {kept, white, kept, white}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(faded.pixel(x, y), expected[y][x]) << x << "," << y;
    // The saved bitmap may load in another pixel format, so it is converted before being compared
    // with the faded picture.
    EXPECT_EQ(QImage(file("logowatermark.bmp")).convertToFormat(QImage::Format_RGB32), faded);

    // Fading again changes nothing; a save without the mark does not fade.
    QImage again = faded;
    // A second fade changes nothing: the white squares are already white and the kept squares are
    // not touched.
    TFormLogoConstructor::fadeWatermark(again);
    EXPECT_EQ(again, faded);
    // setPicture does not set the change mark, so this save leaves the picture unfaded.
    w->setPicture(w->Image3, mark);
    ASSERT_TRUE(w->Button2Click());
    EXPECT_EQ(w->picture(w->Image3).pixel(0, 0), kept);
}

TEST_F(LogoTest, PicturesInOtherFormatsAreSavedAsRealBitmaps)
{
    QImage png(20, 10, QImage::Format_ARGB32);
    png.fill(QColor(0, 0, 255, 255));
    // One transparent pixel checks how alpha is flattened when the picture is written as a bitmap.
    png.setPixel(0, 0, qRgba(0, 0, 0, 0)); // transparent corner
    ASSERT_TRUE(png.save(file("shop.png"), "PNG"));
    auto w = create();
    ui::script()->answerText(file("shop.png"));
    w->Button1->click();
    ASSERT_EQ(fileDialogs().size(), 1);
    EXPECT_EQ(fileDialogs()[0].filter, "BMP files (*.bmp)");
    // The dialog starts at the drive root and filters for BMP only, yet the PNG typed into it is
    // accepted.
    EXPECT_EQ(fileDialogs()[0].defaultText, os::driveRoot());
    EXPECT_EQ(w->Panel1->text(), "x");
    ASSERT_TRUE(w->Button2Click());
    // "BM" is the bitmap signature. The file name shows that Button1 loads the small left picture.
    EXPECT_EQ(readFile(file("logosmallL.bmp")).left(2), QByteArray("BM"));
    EXPECT_EQ(format("logosmallL.bmp"), QByteArray("bmp"));
    const QImage back(file("logosmallL.bmp"));
    EXPECT_EQ(back.pixel(0, 0), qRgb(255, 255, 255)) << "transparent parts turn white";
    EXPECT_EQ(back.pixel(5, 5), qRgb(0, 0, 255));
}

TEST_F(LogoTest, AnOlderPictureOfAnotherFormatUnderABmpNameStillLoads)
{
    // PNG bytes under a .bmp name still load, with no message, and the save rewrites them as a
    // true bitmap.
    ASSERT_TRUE(solid(30, 20).save(file("logoheader.bmp"), "PNG"));
    touch(3);
    auto w = create();
    EXPECT_EQ(w->picture(w->Image2).size(), QSize(30, 20));
    EXPECT_TRUE(messages().isEmpty());
    ASSERT_TRUE(w->Button2Click());
    EXPECT_EQ(format("logoheader.bmp"), QByteArray("bmp"));
}

TEST_F(LogoTest, AnUnreadablePictureIsReportedAndTheRestStillLoads)
{
    // One unreadable picture gives one message naming its file. The other picture and marker 4
    // still load, and the load leaves the change mark empty.
    writeFile(file("logosmallL.bmp"), "not a picture");
    writeBmp("logowatermark.bmp", solid(8, 8));
    touch(4);
    auto w = create();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains("logosmallL.bmp"));
    EXPECT_TRUE(w->picture(w->Image1).isNull());
    EXPECT_EQ(w->picture(w->Image3).size(), QSize(8, 8));
    EXPECT_EQ(ticks(*w), "4");
    EXPECT_EQ(w->Panel1->text(), "");
}

TEST_F(LogoTest, AnUnknownExtensionIsRefusedAndThePictureStays)
{
    writeFile(file("logo.xyz"), "data");
    auto w = create();
    w->setPicture(w->Image2, solid(5, 5));
    ui::script()->answerText(file("logo.xyz"));
    // An unknown extension is refused with a message, and Image2 keeps its 5x5 picture with no
    // change mark set.
    w->Button3->click();
    EXPECT_EQ(messages(), QStringList({"Unknown picture file extension (.xyz)"}));
    EXPECT_EQ(w->picture(w->Image2).size(), QSize(5, 5));
    EXPECT_EQ(w->Panel1->text(), "");
    // A cancelled dialog changes nothing either.
    ui::script()->cancelText();
    w->Button5->click();
    EXPECT_EQ(w->Panel1->text(), "");
}

TEST_F(LogoTest, ClearingLeavesTheFileSoThePictureReturnsAtTheNextStart)
{
    writeBmp("logosmallR.bmp", solid(12, 6));
    {
        auto w = create();
        ASSERT_EQ(w->picture(w->Image5).size(), QSize(12, 6));
        // Button7 clears only the picture in the window; the file stays, so a new window loads it
        // again.
        w->Button7->click();
        EXPECT_TRUE(w->picture(w->Image5).isNull());
        // logoPicture reads only the global window, which this test never creates, so it gives a
        // null image.
        EXPECT_TRUE(settings::logoPicture(settings::Logo::SmallRight).isNull()) << "no global window";
        closeWindow(*w);
    }
    auto w = create();
    EXPECT_EQ(w->picture(w->Image5).size(), QSize(12, 6));
}

TEST_F(LogoTest, MarkersAtStartUpFollowTheOptionRules)
{
    struct Case { QList<int> markers; const char* ticked; QList<int> left; };
    // Option 1 removes every other marker. Options 3 and 4 may coexist, as may 2 and 4. Option 2
    // removes 3.
    const Case cases[] = {
        {{1, 3}, "1", {1}},
        {{3, 4}, "34", {3, 4}},
        {{2, 4}, "24", {2, 4}},
        {{2, 3}, "2", {2}},          // option 2 deletes the later "3.txt"
        {{1, 2, 3, 4}, "1", {1}},
        {{}, "", {}},
    };
    for (const Case& c : cases) {
        // Markers left over from the previous case are removed first, so each case starts from its
        // own set.
        for (int i = 1; i <= 4; ++i)
            QFile::remove(prog.file(QString("%1.txt").arg(i)));
        for (int m : c.markers)
            touch(m);
        auto w = create();
        EXPECT_EQ(ticks(*w), c.ticked);
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(marker(i), c.left.contains(i)) << c.ticked << " marker " << i;
        EXPECT_EQ(w->Panel1->text(), "");
    }
}

TEST_F(LogoTest, TickingAnOptionUnticksTheOthersAndDeletesTheirMarkers)
{
    auto w = create();
    w->CheckBox3->setChecked(true);
    w->CheckBox4->setChecked(true);
    for (int i = 1; i <= 4; ++i)
        touch(i);
    // A click on CheckBox1 unticks 3 and 4 and deletes all four markers, its own too. The close
    // then writes "1.txt" back, and "3.txt" stays gone.
    w->CheckBox1->click();
    EXPECT_EQ(ticks(*w), "1");
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(marker(i)) << i;
    EXPECT_EQ(w->Panel1->text(), "x");
    closeWindow(*w);
    EXPECT_TRUE(marker(1));
    EXPECT_FALSE(marker(3));

    // setChecked follows the same rules without a click: ticking 2 unticks 3, while ticking 4
    // keeps 2, giving "24".
    w->CheckBox3->setChecked(true);
    EXPECT_EQ(ticks(*w), "3");
    w->CheckBox2->setChecked(true);
    EXPECT_EQ(ticks(*w), "2");
    w->CheckBox4->setChecked(true);
    EXPECT_EQ(ticks(*w), "24");
}

TEST_F(LogoTest, CloseWritesTheMarkersAndTheyComeBack)
{
    {
        auto w = create();
        w->CheckBox3->setChecked(true);
        w->CheckBox4->setChecked(true);
        closeWindow(*w);
    }
    // The close writes an empty marker for each ticked option.
    EXPECT_EQ(readFile(prog.file("3.txt")), QByteArray());
    EXPECT_EQ(readFile(prog.file("4.txt")), QByteArray());
    EXPECT_FALSE(marker(1));
    {
        auto w = create();
        EXPECT_EQ(ticks(*w), "34");
        // With a left logo the markers carry a copy of it.
        w->setPicture(w->Image1, solid(3, 3));
        closeWindow(*w);
    }
    // With a left logo set, each marker holds the bytes of the saved small left bitmap.
    EXPECT_EQ(readFile(prog.file("3.txt")).left(2), QByteArray("BM"));
    EXPECT_EQ(readFile(prog.file("3.txt")), readFile(file("logosmallL.bmp")));
}

TEST_F(LogoTest, AnUnwritableFileIsReportedAndTheWindowStillCloses)
{
    // A folder under the picture's name makes that file impossible to create.
    QDir(prog.path()).mkdir("logosmallL.bmp");
    auto w = create();
    w->show();
    w->setPicture(w->Image1, solid(3, 3));
    w->setPicture(w->Image2, solid(3, 3));
    w->CheckBox2->setChecked(true);
    closeWindow(*w);
    EXPECT_FALSE(w->isVisible());
    // Only the left picture fails. The window still hides, the markers are still written, and the
    // picture in the window stays.
    ASSERT_EQ(messages().size(), 1) << messages().join(" | ").toStdString();
    EXPECT_TRUE(messages()[0].startsWith("Cannot create file \"" + file("logosmallL.bmp") + "\"")) << messages()[0].toStdString();
    EXPECT_TRUE(marker(2)) << "the markers are still written";
    EXPECT_FALSE(w->picture(w->Image1).isNull()) << "the live picture stays";
}

TEST_F(LogoTest, LiveSettingsReadTheGlobalLogoWindow)
{
    writeBmp("logoheader.bmp", solid(7, 7));
    touch(3);
    // createFormLogoConstructor makes the global FormLogoConstructor that logoOption and
    // logoPicture read.
    settings::createFormLogoConstructor();
    EXPECT_TRUE(settings::logoOption(3));
    EXPECT_FALSE(settings::logoOption(1));
    EXPECT_EQ(settings::logoPicture(settings::Logo::Header).size(), QSize(7, 7));
    EXPECT_TRUE(settings::logoPicture(settings::Logo::Watermark).isNull());
    delete FormLogoConstructor;
    // Once the global window is deleted, logoOption(3) reads false even though "3.txt" is still on
    // disk.
    EXPECT_FALSE(settings::logoOption(3));
}

} // namespace
