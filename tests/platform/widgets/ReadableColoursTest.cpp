// Texts on colours a window fixes: the readable shade of a colour, and a label that keeps it
// through changes of the look.

#include "platform/widgets/ReadableColours.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using widgets::contrastRatio;
using widgets::readableShade;

TEST(ReadableColours, TheShadeReadsAndKeepsItsHue)
{
    // The contrast ratio runs from 1, for a colour against itself, to 21, for black against white;
    // these two checks pin both ends.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80)), 1.0, 0.001);
    struct Case {
        const char* what;
        QColor colour, background;
        bool lighter; // the shade is lighter than the colour (else darker)
    };
    // Each case pairs a text colour that reads poorly with its background. Blue and navy must get
    // lighter on the dark grey. Red and the light grey text must get darker on the middle grey or
    // the pale window.
    const Case cases[] = {
        {"blue on a dark grey window", QColor(0, 0, 255), QColor(0x3a, 0x3d, 0x41), true},
        {"navy on a dark grey window", QColor(0, 0, 128), QColor(0x3a, 0x3d, 0x41), true},
        {"red on a middle grey bar", QColor(255, 0, 0), QColor(128, 128, 128), false},
        {"red on a pale window", QColor(255, 0, 0), QColor(0xe4, 0xee, 0xf7), false},
        {"light text on a middle grey bar", QColor(0xe8, 0xe8, 0xe8), QColor(128, 128, 128), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QColor shade = readableShade(c.colour, c.background);
        // The shade must reach 4.5 but stay under 5.0, so the test demands a shade just past the
        // bar rather than plain black or white.
        EXPECT_GE(contrastRatio(shade, c.background), 4.5);
        EXPECT_LT(contrastRatio(shade, c.background), 5.0) << "the nearest shade, not black or white";
        EXPECT_EQ(shade.lightness() > c.colour.lightness(), c.lighter);
        // The hue is kept: the colour's strongest channel stays the strongest.
        if (c.colour.saturation() > 0)
            EXPECT_EQ(shade.hue() / 10, c.colour.hue() / 10) << shade.name().toStdString();
    }
    // A colour that reads stays as it is.
    EXPECT_EQ(readableShade(Qt::black, QColor(192, 192, 192)), QColor(Qt::black));
    // A dark blue on a pale window already reads, so it comes back unchanged, as black on silver
    // does above.
    EXPECT_EQ(readableShade(QColor(0x12, 0x26, 0x3a), QColor(0xe4, 0xee, 0xf7)), QColor(0x12, 0x26, 0x3a));
}

TEST(ReadableColours, ALabelsOwnColourFollowsTheLookAndComesBack)
{
    // The application palette is saved here and restored at the end, because setPalette changes it
    // for every later test in the process.
    const QPalette plain = QApplication::palette();
    QWidget window;
    auto* label = new QLabel(QStringLiteral("SERVICES"), &window);
    // This label's own colour is given through a textColour property. plainLabel has none, which
    // checks that labels without one stay on the look's palette.
    label->setProperty("textColour", QColor(0, 0, 255));
    auto* bar = new QWidget(&window);
    bar->setAutoFillBackground(true);
    QPalette grey = bar->palette();
    // The bar fixes its own middle grey, so the label on it must read against that grey rather
    // than against each look's window colour.
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    bar->setPalette(grey);
    auto* onBar = new QLabel(QStringLiteral("Customer Name:"), bar);
    auto* plainLabel = new QLabel(QStringLiteral("Notes:"), &window);
    window.show();
    widgets::keepTextsReadable();

    struct Look {
        QColor window, text;
    };
    // One dark look and one pale look, each setting the window and window text colours;
    // keepTextsReadable is called again after each.
    for (const Look& look : {Look{QColor(0x3a, 0x3d, 0x41), QColor(0xe8, 0xe8, 0xe8)}, Look{QColor(0xf3, 0xea, 0xd8), QColor(0x3b, 0x2f, 0x20)}}) {
        QPalette p = plain;
        p.setColor(QPalette::Window, look.window);
        p.setColor(QPalette::WindowText, look.text);
        QApplication::setPalette(p);
        widgets::keepTextsReadable();
        EXPECT_GE(contrastRatio(label->palette().color(QPalette::WindowText), look.window), 4.5);
        EXPECT_GE(contrastRatio(onBar->palette().color(QPalette::WindowText), QColor(128, 128, 128)), 4.5);
        EXPECT_FALSE(plainLabel->testAttribute(Qt::WA_SetPalette)) << "a label on the look's colours takes them";
    }
    // Back to a look where blue reads: the label is blue again.
    QPalette white = plain;
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    QApplication::setPalette(white);
    widgets::keepTextsReadable();
    // White lets blue read, so the label's colour returns to the exact blue of its property, not a
    // shade of it.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(onBar->palette().color(QPalette::WindowText), QColor(Qt::black));
    QApplication::setPalette(plain);
    widgets::keepTextsReadable();
}

TEST(ReadableColours, AButtonsOwnColourIsDrawnOnItsFace)
{
    const QPalette plain = QApplication::palette();
    QWidget window;
    auto* yes = new QPushButton(QStringLiteral("Yes"), &window);
    yes->setProperty("textColour", QColor(255, 0, 0));
    auto* other = new QPushButton(QStringLiteral("No"), &window);
    window.show();
    widgets::keepTextsReadable();
    // A white face and a dark grey one; the red set on yes must be shaded to read on each while
    // staying red.
    for (const QColor face : {QColor(Qt::white), QColor(0x3a, 0x3d, 0x41)}) {
        QPalette p = plain;
        p.setColor(QPalette::Button, face);
        // ButtonText follows the face, black on a light face and white on a dark one, so the look
        // itself stays readable.
        p.setColor(QPalette::ButtonText, face.lightness() > 128 ? Qt::black : Qt::white);
        QApplication::setPalette(p);
        widgets::keepTextsReadable();
        const QColor shown = yes->palette().color(QPalette::ButtonText);
        EXPECT_GE(contrastRatio(shown, face), 4.5) << shown.name().toStdString();
        EXPECT_GT(shown.red(), shown.green()) << "still red: " << shown.name().toStdString();
        // An unset WA_SetPalette shows that no palette was set on the button without a colour.
        EXPECT_FALSE(other->testAttribute(Qt::WA_SetPalette)) << "a button without a colour takes the look's";
    }
    QApplication::setPalette(plain);
    widgets::keepTextsReadable();
}

} // namespace
