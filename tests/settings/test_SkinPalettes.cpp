// A skin's rules become palette colours and nothing else; the plain look comes back whole.

#include "SettingsFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <vector>

namespace {

// The five palettes in a fixed order, so that an expectation can change all of them alike; the
// pointers are valid only while p lives.
std::vector<QPalette*> each(settings::SkinPalettes& p) { return {&p.app, &p.menuBar, &p.menu, &p.pushButton, &p.toolButton}; }

class SkinPalettesTest : public SettingsFixture {
protected:
    // The application palette and the class palettes of the four control classes, as they stand
    // before any skin is applied.
    settings::SkinPalettes plain() const
    {
        return {QApplication::palette(), QApplication::palette("QMenuBar"), QApplication::palette("QMenu"),
                QApplication::palette("QPushButton"), QApplication::palette("QToolButton")};
    }
    // Overwrites skins.skn in the fixture's program folder with the sheet as given.
    void writeSkin(const QByteArray& sheet)
    {
        QFile f(prog.file("skins.skn"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sheet);
    }
};

TEST_F(SkinPalettesTest, RulesGiveColoursOnly)
{
    using P = QPalette;
    // Each case gives a sheet and a check that asserts on the result, then edits a copy of the
    // plain palettes into what the result must equal.
    struct Case {
        const char* sheet;
        // What differs from the plain look, checked on the result; every other colour of the
        // three palettes is the plain look's.
        std::function<void(const settings::SkinPalettes& skin, settings::SkinPalettes& expected)> expect;
    };
    // These are the colours in the sheets: #102030 and rgb(16, 32, 48) are both c1, and #aabbcc is
    // c2.
    const QColor c1(0x10, 0x20, 0x30), c2(0xaa, 0xbb, 0xcc);
    const Case cases[] = {
        {"QWidget { color: #102030; }",
         [&](const settings::SkinPalettes& s, settings::SkinPalettes& e) {
             for (P::ColorRole r : {P::WindowText, P::Text, P::ButtonText}) {
                 EXPECT_EQ(s.app.color(P::Active, r), c1);
                 EXPECT_EQ(s.app.color(P::Inactive, r), c1);
                 // No ":disabled" rule: disabled texts are paler, not the same.
                 EXPECT_NE(s.app.color(P::Disabled, r), c1);
                 // The result's text colours for all three groups go into every palette, so one
                 // QWidget rule must change the same roles in all five.
                 for (QPalette* p : each(e))
                     for (P::ColorGroup g : {P::Active, P::Inactive, P::Disabled})
                         p->setColor(g, r, s.app.color(g, r));
             }
         }},
        {"QToolButton:disabled { color: #aabbcc; } QToolButton { color: #102030; }",
         [&](const settings::SkinPalettes& s, settings::SkinPalettes& e) {
             // The tool buttons' own palette only.
             EXPECT_EQ(s.toolButton.color(P::Disabled, P::ButtonText), c2);
             EXPECT_EQ(s.toolButton.color(P::Active, P::ButtonText), c1);
             e.toolButton.setColor(P::Disabled, P::ButtonText, c2);
             e.toolButton.setColor(P::Active, P::ButtonText, c1);
             // The inactive group follows the plain rule just as the active one does; only the
             // disabled group takes the ":disabled" rule.
             e.toolButton.setColor(P::Inactive, P::ButtonText, c1);
         }},
        {"QLineEdit { padding: 9px; border: 3px solid red; font: bold 30px; margin: 4px; background-color: #aabbcc; }",
         [&](const settings::SkinPalettes& s, settings::SkinPalettes& e) {
             // Of all the declarations, only background-color survives, as Base and AlternateBase
             // in every palette; padding, border, font and margin must leave no trace.
             EXPECT_EQ(s.app.color(P::Base), c2);
             for (QPalette* p : each(e)) {
                 p->setColor(P::Base, c2);
                 p->setColor(P::AlternateBase, c2);
             }
         }},
        {"QMenu::item:selected { background-color: #aabbcc; }",
         [&](const settings::SkinPalettes& s, settings::SkinPalettes& e) {
             EXPECT_EQ(s.menu.color(P::Highlight), c2);
             e.menu.setColor(P::Highlight, c2);
         }},
        {"QMainWindow { background: rgb(16, 32, 48); }",
         [&](const settings::SkinPalettes& s, settings::SkinPalettes& e) {
             // The "background" shorthand on the main window sets the four background roles in all
             // five palettes.
             EXPECT_EQ(s.app.color(P::Window), c1);
             for (QPalette* p : each(e))
                 for (P::ColorRole r : {P::Window, P::Base, P::AlternateBase, P::Button})
                     p->setColor(r, c1);
         }},
        // States a palette has no colours for, and sub-controls without a role, are ignored.
        {"QPushButton:hover { background-color: #aabbcc; } QTabBar::tab { background: #aabbcc; } #Panel7 { color: red; }",
         [](const settings::SkinPalettes&, settings::SkinPalettes&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        // Each case starts from a fresh plain look, so no case's colours reach the next one.
        const settings::SkinPalettes base = plain();
        const settings::SkinPalettes skin = settings::skinPalettes(QString::fromLatin1(c.sheet), base);
        settings::SkinPalettes expected = base;
        c.expect(skin, expected);
        EXPECT_EQ(skin.app, expected.app);
        EXPECT_EQ(skin.menuBar, expected.menuBar);
        EXPECT_EQ(skin.menu, expected.menu);
        EXPECT_EQ(skin.pushButton, expected.pushButton);
        EXPECT_EQ(skin.toolButton, expected.toolButton);
    }
}

TEST_F(SkinPalettesTest, BackToThePlainLookEveryControlIsAsBefore)
{
    // The padding and font declarations are present only to show that a skin does not change
    // sizes.
    writeSkin("QWidget { background-color: #3a3d41; color: #e8e8e8; }\n"
              "QPushButton { background-color: #50555b; color: #f2f2f2; padding: 20px; font: 30px; }\n");
    QWidget window;
    auto* title = new QLabel(QStringLiteral("CUSTOMERS"), &window);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* swatch = new QLabel(&window);
    // The swatch carries a palette of its own, which the skin must neither replace nor, once
    // cleared, disturb.
    QPalette own = swatch->palette();
    own.setColor(QPalette::Window, QColor(128, 0, 0));
    swatch->setPalette(own);
    auto* button = new QPushButton(QStringLiteral("Customer Account "), &window);
    window.show();
    // Recorded before the skin is applied, for comparison once the plain look is back.
    const QPalette plainPalette = QApplication::palette();
    const QSize buttonSize = button->sizeHint();
    const QPalette titlePalette = title->palette();

    settings::skinData().setSkinFile(prog.file("skins.skn"));
    // Delivers the posted palette and style change events, so that the widgets have taken the skin
    // before they are checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(0xe8, 0xe8, 0xe8));
    EXPECT_EQ(swatch->palette().color(QPalette::Window), QColor(128, 0, 0)) << "a control's own colour stays";
    // Despite "padding: 20px" and "font: 30px", the button's size hint must stay the same.
    EXPECT_EQ(button->sizeHint(), buttonSize) << "a skin changes no size";
    // A font set while the skin is in force stays too.
    QFont bigger = button->font();
    bigger.setBold(true);
    button->setFont(bigger);

    // Clearing the skin must restore the application palette and the title's palette exactly, and
    // must keep the fonts the program set, including the one set while the skin was in force.
    settings::skinData().setSkinFile(QString());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(QApplication::palette(), plainPalette);
    EXPECT_EQ(title->palette(), titlePalette);
    EXPECT_TRUE(title->font().bold());
    EXPECT_TRUE(button->font().bold());
    EXPECT_EQ(swatch->palette().color(QPalette::Window), QColor(128, 0, 0));
}

} // namespace
