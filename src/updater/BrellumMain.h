#pragma once
// The updater's one window: checks the update server for a newer main program and, on the
// user's word, installs it.
//
// The address comes from KestrovaneTools.ini:
//   [Updates]
//   URL=https://updates.kestrovane.com/Kestrovane43      (the default)
// A release is that file and its detached signature at the same address + ".sig".

#include "updater/Download.h"

#include <QByteArray>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class Ui_TBrellumForm;

namespace updater {

extern const char* const kDefaultUpdateUrl;
// The configured address of the release file.
QUrl updateUrl();

class TBrellumForm : public QWidget {
    Q_OBJECT
public:
    explicit TBrellumForm(QWidget* parent = nullptr);
    ~TBrellumForm() override;

    QLabel* Label1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* InfoLabel = nullptr;
    QLineEdit* URLEdit = nullptr;
    QLineEdit* FileNameEdit = nullptr;
    QPushButton* GetButton = nullptr;
    QPushButton* AbortButton = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    Download* HttpCli1 = nullptr;

    void GetButtonClick();
    void AbortButtonClick();

    // How long the install waits for the main program on this computer to end.
    void setCloseWaitMs(int ms) { m_closeWaitMs = ms; }
    // The verified release, kept in memory from the check to the install.
    const QByteArray& release() const { return m_release; }

signals:
    // The check or the install has come to rest (for tests and the window's own flow).
    void settled();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void check();
    void install();
    void programArrived(const DownloadResult& result);
    void signatureArrived(const DownloadResult& result);
    void checkFailed(const QString& text);
    void noNewerVersion(const QString& detail);
    void installFailed(const QString& text);
    // Whether the release bytes are signed with the built-in key; says why not.
    bool releaseIsGenuine(const QByteArray& bytes, const QByteArray& signature, QString* why) const;

    std::unique_ptr<Ui_TBrellumForm> m_ui;
    bool m_checkStarted = false;
    int m_closeWaitMs = 10000;
    QUrl m_url;
    QString m_programFile;
    QByteArray m_release;
    QByteArray m_signature;
};

} // namespace updater
