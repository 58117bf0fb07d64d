// The what's-new window: the version headings in their order with their change lines, and
// "Close" as the only way out.

#include "platform/widgets/ReadableColours.h"
#include "settings/Skin.h"
#include "shell/UnitWhatNew.h"

#include <QDir>
#include <QFileInfo>
#include <map>

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(WhatNewTest, HeadingsStandInTheirOrderWithTheirChangeLines)
{
    TFormWhatNew w;
    const QStringList lines = w.Memo1->toPlainText().split('\n');
    // Headings as they are written, spacing and dates included; 4.3.5 after 4.3.4.0.
    const QStringList expected = {
        "Version 4.3.5.0     06/25/2008",   "Version 4.3.4.0       09/28/2006", "Version 4.3.5          03/02/2008",
        "Version 4.3.3.0       08/27/2006", "Version 4.3.2.0       08/26/2006", "Version 4.3.1.0       08/24/2006",
        "Version 4.3.0.9        08/18/ 2006", "Version 4.3.0.8        08/17/2006", "Version 4.3.0.7        07/13/2006",
        "Version: 4.3.0.6        3/30/2006", "Version: 4.3.0.5        2/28/2006",
    };
    QStringList headings;
    const QRegularExpression change("^(\\d+)- \\S.*$");
    int expectedNumber = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith("Version")) {
            headings << line;
            // A blank line before every block but the first; then its changes, numbered from 1.
            if (i > 0)
                EXPECT_EQ(lines[i - 1], "") << line.toStdString();
            ASSERT_LT(i + 1, lines.size());
            EXPECT_TRUE(lines[i + 1].startsWith("1- ")) << line.toStdString();
            expectedNumber = 1;
        } else if (!line.isEmpty()) {
            const auto m = change.match(line);
            ASSERT_TRUE(m.hasMatch()) << line.toStdString();
            EXPECT_EQ(m.captured(1).toInt(), expectedNumber++) << line.toStdString();
            EXPECT_TRUE(line.endsWith("DONE!") || line.endsWith("FIXED!")) << line.toStdString();
        }
    }
    EXPECT_EQ(headings, expected);
}

TEST(WhatNewTest, WindowAsBuilt)
{
    TFormWhatNew w;
    EXPECT_EQ(w.windowTitle(), "What's New in Kestrovane 4.3");
    EXPECT_EQ(w.size(), QSize(610, 463));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(w.Memo1->isEnabled());
    EXPECT_EQ(w.Memo1->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w.Memo1->size(), QSize(593, 393));
    EXPECT_EQ(w.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(w.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(w.Button1->text(), "Close");
    EXPECT_TRUE(w.Button1->font().bold());
    EXPECT_GT(w.Button1->y(), w.Memo1->geometry().bottom());
    // About thirty lines fit the memo.
    w.Memo1->ensurePolished();
    const int lineHeight = w.Memo1->fontMetrics().lineSpacing();
    EXPECT_GE(393 / lineHeight, 26);
    EXPECT_LE(393 / lineHeight, 34);
}

TEST(WhatNewTest, OnlyCloseEndsTheModalShow)
{
    TFormWhatNew w;
    bool stillShownAfterRequests = false;
    QTimer::singleShot(0, &w, [&] {
        // A close request (the window manager's, Alt+F4) and Escape: both ignored.
        w.close();
        QTest::keyClick(&w, Qt::Key_Escape);
        QTest::keyClick(w.Button1, Qt::Key_Escape);
        QCoreApplication::processEvents();
        stillShownAfterRequests = w.isVisible();
        QTest::mouseClick(w.Button1, Qt::LeftButton);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &w, [&] { w.done(99); });
    guard.start(120000); // a safety net: Close ends the show as soon as it is clicked
    const int result = w.exec();
    EXPECT_TRUE(stillShownAfterRequests);
    EXPECT_NE(result, 99) << "Close did not end the modal show";
    EXPECT_FALSE(w.isVisible());

    // Shown again, it closes again by its button.
    w.show();
    w.close();
    EXPECT_TRUE(w.isVisible());
    w.Button1Click();
    EXPECT_FALSE(w.isVisible());
}

// The greyed history as drawn: the colour that stands out most from the memo's face (the
// colour most of it shows) reads at 4.5 : 1 or more, under the plain look and each shipped
// skin, the window shown before the look was chosen or made after.
TEST(WhatNewTest, GreyedHistoryReadsUnderEveryLook)
{
    QStringList looks{QString()};
    for (const QFileInfo& f : QDir(KV_SOURCE_DIR "/dist/skins").entryInfoList({"*.skn"}, QDir::Files))
        looks << f.absoluteFilePath();
    ASSERT_GE(looks.size(), 4);
    looks << QString();
    TFormWhatNew before;
    before.show();
    for (const QString& skin : looks) {
        SCOPED_TRACE(skin.isEmpty() ? "plain" : skin.toStdString());
        settings::skinData().setSkinFile(skin);
        TFormWhatNew after;
        for (TFormWhatNew* w : {&before, &after}) {
            EXPECT_FALSE(w->Memo1->isEnabled());
            const QImage shot = w->Memo1->grab().toImage().convertToFormat(QImage::Format_RGB32);
            std::map<QRgb, int> count;
            for (int y = 4; y < shot.height() - 4; ++y)
                for (int x = 4; x < shot.width() - 4; ++x)
                    ++count[shot.pixel(x, y) & 0xffffff];
            QRgb face = 0;
            int most = 0;
            for (const auto& [rgb, n] : count)
                if (n > most)
                    most = n, face = rgb;
            double best = 0;
            for (const auto& [rgb, n] : count)
                best = std::max(best, widgets::contrastRatio(QColor(rgb), QColor(face)));
            EXPECT_GE(best, 4.5) << "on " << QColor(face).name().toStdString();
        }
    }
    settings::skinData().setSkinFile(QString());
}

} // namespace
