#pragma once
// The invoice logo window: the four pictures and the four options that the invoice printout
// reads. The pictures are kept as BMP files in the program folder, the ticked options as
// marker files "1.txt" to "4.txt" beside them (their presence alone counts).

#include <QDialog>
#include <QImage>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class Ui_TFormLogoConstructor;

class TFormLogoConstructor : public QDialog {
    Q_OBJECT
public:
    explicit TFormLogoConstructor(QWidget* parent = nullptr);
    ~TFormLogoConstructor() override;

    // The controls, under their own names.
    QLabel* Image1 = nullptr; // small logo, left
    QLabel* Image5 = nullptr; // small logo, right
    QLabel* Image2 = nullptr; // header logo
    QLabel* Image3 = nullptr; // watermark
    QLabel* Image4 = nullptr; // never holds a picture
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QLabel* Panel1 = nullptr; // change mark and status line
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button9 = nullptr;

    QString logoFolder() const { return m_logoFolder; }

    // The picture an image control holds (a null image when empty).
    QImage picture(const QLabel* image) const;
    void setPicture(QLabel* image, const QImage& picture);

    void Button1Click(); // load the left logo
    void Button4Click(); // load the right logo
    void Button3Click(); // load the header logo
    void Button5Click(); // load the watermark
    void Button6Click(); // clear the left logo
    void Button7Click(); // clear the right logo
    void Button8Click(); // clear the header logo
    void Button9Click(); // clear the watermark
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox4Click();
    // Save all; false when a file could not be written (the error was shown).
    bool Button2Click();
    // Runs on every close request: saves, then writes the markers; never refuses.
    void FormCloseQuery();

    // The file of an image control, and the marker file of an option (1 to 4).
    QString pictureFile(const QLabel* image) const;
    QString markerFile(int option) const;

    // Turns every pixel whose column and row are both even or both odd white.
    static void fadeWatermark(QImage& picture, const std::function<void()>& afterRow = {});

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void loadInto(QLabel* image);
    void clearImage(QLabel* image);
    void optionClicked(int option);
    bool writePicture(QLabel* image);
    int indexOf(const QLabel* image) const;

    std::unique_ptr<Ui_TFormLogoConstructor> m_ui;
    QString m_logoFolder;
    std::array<QImage, 5> m_pictures; // Image1, Image5, Image2, Image3, Image4
};

extern TFormLogoConstructor* FormLogoConstructor;

namespace settings {
// Creates the one logo window (the start-up sequence calls this once).
TFormLogoConstructor* createFormLogoConstructor(QWidget* parent = nullptr);
// Reads a picture file as a bitmap (any format the file holds); false with a message when
// it can't be read.
bool readPicture(const QString& path, QImage* picture, QString* error);
// Writes a picture as BMP data through a temporary file; false with a message on failure.
bool writeBitmap(const QString& path, const QImage& picture, QString* error);
} // namespace settings
