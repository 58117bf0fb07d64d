#pragma once
// The help window: seventeen topics, each a page of short step-by-step texts with pictures of
// the program's windows. A column of topic buttons on the left, or the page's tab, selects a
// topic; the button of the page shown is the one highlighted in sky blue. The pictures are
// bitmap files of the program folder's "help" folder, loaded again every time their page is
// selected; a picture that cannot be loaded is reported by its file name and stops the
// selection there (the page is shown, the highlight stays where it was). Every showing of the
// window starts on "Main Screen".

#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

class QTabWidget;
class QFrame;
class Ui_TFormHelp;

// A panel used as a button: its colour, a small picture at its left end and its caption.
class HelpTopicButton : public QLabel {
    Q_OBJECT
public:
    explicit HelpTopicButton(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void setIcon(const QPixmap& icon);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor m_color;
    QPixmap m_icon;
};

class TFormHelp : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTopics = 17;
    // The button colours: the page shown, and every other.
    static const QColor kSkyBlue;
    static const QColor kMoneyGreen;
    // The widest picture that the pages show at its own size; a wider one is shown smaller.
    static constexpr int kPictureWidth = 770;

    // A picture of a page: its image control and its file, relative to the program folder.
    struct Picture {
        const char* image; // "Image2"
        const char* file;  // "/help/custfirstpicture.bmp"
    };
    // The pictures of each page, in the order they are loaded.
    static const std::vector<Picture>& pictures(int page);

    explicit TFormHelp(QWidget* parent = nullptr);
    ~TFormHelp() override;

    std::array<HelpTopicButton*, kTopics> SpeedButton{}; // SpeedButton1 to SpeedButton17
    QFrame* TabControl1 = nullptr;
    QTabWidget* PageControl1 = nullptr;

    // Stores the program folder (with its trailing "/").
    void FormCreate();
    // Selects "Main Screen", then highlights the buttons again.
    void FormShow();
    // The click of SpeedButton(topic + 1): selects that topic's page.
    void SpeedButtonClick(int topic);
    // A page chosen by its tab: selected as its button would.
    void PageControl1Change();
    // Sky blue for the button of the active page, money green for the others.
    void highlightButtons();

    // An image control of the pages by its name ("Image31"), or nullptr.
    QLabel* image(const QString& name) const;
    // The folder the pictures are read from, as stored at creation.
    QString programFolder() const { return m_programFolder; }
    // Every picture file read, in order, since the window was made (the full paths).
    QStringList loadLog;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildPages();
    void select(int topic);
    bool loadPicture(const Picture& picture);

    std::unique_ptr<Ui_TFormHelp> m_ui;
    QString m_programFolder;
};

extern TFormHelp* FormHelp;

// Colours the help window's buttons from its page control's active page.
void HighlightHelpButtons();

namespace shell {
TFormHelp* createFormHelp(QWidget* parent = nullptr);
}
