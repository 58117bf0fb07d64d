/*
 * Streams one HTTP GET into a file and reports how it ended through a single finished() signal.
 * start() resets the per-request state, opens the target file and connects the reply's redirect,
 * header, data and finish signals. onReadyRead() appends each chunk while counting bytes against
 * m_maxBytes, and fail() records the first reason this side gives up and aborts the reply.
 * onFinished() drains any last data, drops the reply, sorts the outcome in a fixed order and
 * deletes the partial file on any failure. m_reply and m_file hold one request at a time.
 */
#include "updater/Download.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace updater {

// The manager is a child of this object, so it goes with it.
Download::Download(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    // Requests go straight to the server, never through a system or application proxy.
    m_manager->setProxy(QNetworkProxy::NoProxy);
}

Download::~Download()
{
    // Disconnecting first keeps the abort's own finished signal from reaching onFinished, so a
    // dying object emits no finished().
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void Download::start(const QUrl& url, const QString& fileName)
{
    m_url = url;
    m_received = 0;
    m_failure.clear();
    m_aborted = false;
    m_file.close();
    m_file.setFileName(fileName);
    // Even when the file cannot be opened, finished() still comes, but queued, so a handler
    // connected after start() returns still gets it; no reply is made and isRunning() stays false.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString error = m_file.errorString();
        QMetaObject::invokeMethod(this, [this, error] {
            DownloadResult r;
            r.error = QStringLiteral("Cannot write ") + m_file.fileName() + QStringLiteral(": ") + error;
            emit finished(r);
        }, Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/3.0 (compatible)"));
    request.setRawHeader("Accept", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    // HTTP/1.1: the reason phrase of the status line is what the updater tells apart.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Each redirect waits for the redirected handler below, which must emit redirectAllowed for it
    // to be followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // The timer restarts whenever data arrives; when it runs out the reply ends with
    // OperationCanceledError.
    request.setTransferTimeout(m_timeoutMs);

    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl& to) {
        // Only to https, and never to another host.
        if (to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
            && to.host().compare(m_url.host(), Qt::CaseInsensitive) == 0)
            emit m_reply->redirectAllowed();
        else
            fail(QStringLiteral("Refused redirect to ") + to.toString());
    });
    // A declared length above the limit stops the transfer before the body arrives; a body without
    // a declared length is caught by the running count in onReadyRead.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_maxBytes)
            fail(QStringLiteral("The update file is too large"));
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &Download::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Download::onFinished);
}

void Download::abort()
{
    if (!m_reply)
        return;
    // m_aborted makes onFinished report the user's abort ahead of every other outcome.
    m_aborted = true;
    m_reply->abort();
}

void Download::fail(const QString& error)
{
    // Only the first reason is kept; later calls, and calls with no request running, do nothing.
    if (!m_reply || !m_failure.isEmpty())
        return;
    m_failure = error;
    m_reply->abort();
}

void Download::onReadyRead()
{
    if (!m_reply || !m_failure.isEmpty())
        return;
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    // With the default limit of 268435456 bytes, a chunk that takes the count to 268435457 stops
    // the transfer, and that chunk is counted but not written.
    if (m_received > m_maxBytes) {
        fail(QStringLiteral("The update file is too large"));
        return;
    }
    if (m_file.write(chunk) != chunk.size())
        fail(QStringLiteral("Cannot write ") + m_file.fileName() + QStringLiteral(": ") + m_file.errorString());
}

void Download::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    // Data still buffered when the reply finishes is written here, unless this side has already
    // given up.
    if (m_failure.isEmpty() && !m_aborted && reply->isOpen())
        onReadyRead();
    // m_reply is cleared before the signal, so isRunning() is false inside finished() handlers and
    // a new start() from them begins cleanly.
    m_reply = nullptr;
    reply->deleteLater();

    DownloadResult r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QNetworkReply::NetworkError code = reply->error();
    // A flush that fails turns an otherwise good download into a failure, unless an earlier reason
    // is already recorded.
    if (!m_file.flush() && m_failure.isEmpty())
        m_failure = m_file.errorString();
    m_file.close();

    // The order sets the reported reason: abort, then this side's failure, then a failed lookup
    // (reported as 404), then HTTP errors other than 401 and 407, then the timeout, then other
    // network errors.
    if (m_aborted) {
        r.aborted = true;
        r.error = QStringLiteral("Aborted");
    } else if (!m_failure.isEmpty()) {
        r.error = m_failure;
    } else if (code == QNetworkReply::HostNotFoundError) {
        r.status = 404;
        r.reason = QStringLiteral("can't resolve hostname to IP address");
        r.error = QString::number(r.status) + QLatin1Char(' ') + r.reason;
    } else if (r.status >= 400 && r.status != 401 && r.status != 407) {
        r.error = QString::number(r.status) + QLatin1Char(' ') + r.reason;
    } else if (code == QNetworkReply::OperationCanceledError) {
        // The transfer timeout cancels the request.
        r.error = QStringLiteral("The update server did not answer in time");
    } else if (code != QNetworkReply::NoError) {
        r.error = reply->errorString();
    } else if (r.status != 200) {
        r.error = QStringLiteral("Unexpected answer ") + QString::number(r.status) + QLatin1Char(' ') + r.reason;
    } else {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Status 200 alone is not enough: a declared length of 1000 with 998 bytes received is
        // refused.
        if (length.isValid() && length.toLongLong() != m_received)
            r.error = QStringLiteral("The update file arrived incomplete");
        else
            r.ok = true;
    }
    // Every failure deletes the partial file, so only complete downloads stay on disk.
    if (!r.ok)
        QFile::remove(m_file.fileName());
    emit finished(r);
}

} // namespace updater
