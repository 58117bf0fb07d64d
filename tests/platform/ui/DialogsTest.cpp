// The real input box of the dialog seam: its caption is never cut short by the title bar,
// and it still hands back what was typed, or nothing when cancelled.

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs the real dialogs for one test, then gives the test script back.
class RealDialogs {
public:
    RealDialogs() : m_saved(ui::responder()) { ui::setResponder(nullptr); }
    ~RealDialogs() { ui::setResponder(m_saved); }

private:
    ui::Responder* m_saved;
};

// Once the input box is up: notes its width, then types the answer and accepts, or cancels.
void answerInputBox(int& width, const QString& typed, bool accept)
{
    QTimer::singleShot(0, [&width, typed, accept] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        box->setTextValue(typed);
        if (accept)
            box->accept();
        else
            box->reject();
    });
}

int neededWidth(const QString& caption)
{
    QFont bold = QApplication::font("QDialog");
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(caption) + 130;
}

} // namespace

TEST(Dialogs, InputBoxIsWideEnoughForItsCaptionAndReturnsTheTypedText)
{
    RealDialogs real;
    const QString caption = QStringLiteral("Search by service number");

    int width = 0;
    QString value = QStringLiteral("7");
    answerInputBox(width, QStringLiteral("000123"), true);
    EXPECT_TRUE(ui::inputQuery(caption, QStringLiteral("SERVICE ORDER NUMBER"), value));
    EXPECT_EQ(value, "000123");
    EXPECT_GE(width, neededWidth(caption)) << "a title bar would cut the caption short";

    answerInputBox(width, QStringLiteral("999"), false);
    EXPECT_FALSE(ui::inputQuery(caption, QStringLiteral("SERVICE ORDER NUMBER"), value));
    EXPECT_EQ(value, "000123") << "a cancelled box leaves the value as it was";
}

TEST(Dialogs, MessageBoxIsWideEnoughForItsCaption)
{
    RealDialogs real;
    ui::setApplicationTitle(QStringLiteral("Kestrovane 4.3"));
    const std::pair<QString, QString> boxes[] = {
        {QStringLiteral("Kestrovane 4.3"), QStringLiteral("Service order not found")},
        {QStringLiteral("Supplier Informations"), QStringLiteral("OK")},
    };
    for (const auto& [caption, text] : boxes) {
        int width = 0;
        QTimer::singleShot(0, [&width] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            width = box->width();
            box->done(0);
        });
        ui::messageBox(text, caption, ui::Icon::None);
        EXPECT_GE(width, neededWidth(caption)) << caption.toStdString();
    }
}

// The error box that the settings and logo windows share: the application's title, the error
// icon, OK, and a full stop after a message that ends in a letter or a digit.
TEST(Dialogs, ErrorBoxEndsAWordWithAFullStop)
{
    struct Case { const char* message; const char* shown; };
    const Case cases[] = {
        {"Cannot write INVNOTES.txt", "Cannot write INVNOTES.txt."},
        {"'1x' is not a valid integer value", "'1x' is not a valid integer value."},
        {"Disk full.", "Disk full."},
        {"Disk full!", "Disk full!"},
        {"Error 5", "Error 5."},
        {"", ""},
    };
    for (const Case& c : cases) {
        ui::script()->clear();
        ui::showErrorBox(QString::fromLatin1(c.message));
        const ui::Request* box = ui::script()->last();
        ASSERT_NE(box, nullptr) << c.message;
        EXPECT_EQ(box->text, QString::fromLatin1(c.shown)) << c.message;
        EXPECT_EQ(box->kind, ui::Kind::MessageBox);
        EXPECT_EQ(box->caption, ui::applicationTitle());
        EXPECT_EQ(box->icon, ui::Icon::Error);
        EXPECT_EQ(box->buttons, int(ui::Ok));
    }
}
