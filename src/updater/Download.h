#pragma once
// One GET of a release file, streamed to a file: the request the updater makes, the limits
// it keeps and the failure it reports.

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;


namespace updater {

struct DownloadResult {
    bool ok = false;
    bool aborted = false;
    // For a failure that the server or the name lookup reported: the status code and the
    // reason text ("can't resolve hostname to IP address" with 404 for a lookup failure).
    int status = 0;
    QString reason;
    // Any failure, readable.
    QString error;
};

class Download : public QObject {
    Q_OBJECT
public:
    explicit Download(QObject* parent = nullptr);
    ~Download() override;

    // The longest time without any data before the request is given up, and the largest
    // file accepted.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }

    // Starts the GET of the url into the file (made anew). finished() follows, always.
    void start(const QUrl& url, const QString& fileName);
    void abort();
    bool isRunning() const { return m_reply != nullptr; }

signals:
    void finished(const updater::DownloadResult& result);

private:
    void onReadyRead();
    void onFinished();
    void fail(const QString& error);

    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    QUrl m_url;
    qint64 m_received = 0;
    qint64 m_maxBytes = 256 * 1024 * 1024;
    int m_timeoutMs = 60000;
    QString m_failure; // set when this side gave up
    bool m_aborted = false;
};

} // namespace updater
