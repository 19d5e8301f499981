/*
 * Fetches the text of one web address on a worker thread and reports the outcome through a
 * callback on the thread that owns the object. run() calls Execute(), which downloads with
 * DownloadUrlText(), stores the result in the F fields and only then queues DoWork() to the owner.
 * Those fields are shared without a lock, so they must be set before the thread starts and left
 * alone until DoWork() has run. Exceptions take a similar route: HandleException() turns them into
 * a message and queues reportFailure(). EAbort ends the work silently.
 */
#include "wzcommon/foundation/wzThreads.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace tabulix {

namespace {

// The proxy the system is set up with, for this transfer only.
class SystemProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        return systemProxyForQuery(query);
    }
};

// False before the application object exists and while it shuts down; Execute() then posts
// nothing, as no event loop would deliver it.
bool hasApplication()
{
    return QCoreApplication::instance() != nullptr && !QCoreApplication::closingDown();
}

QString exceptionMessage(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

TwzDownloadFileThread::TwzDownloadFileThread(bool createSuspended, QObject *parent)
    : QThread(parent)
{
    if (!createSuspended)
        QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
}

// The interruption request is seen by the 100 ms poll in DownloadUrlText(), which aborts the
// transfer, so wait() need not sit out a slow server. A QThread must not be destroyed while it
// runs.
TwzDownloadFileThread::~TwzDownloadFileThread()
{
    requestInterruption();
    wait();
}

void TwzDownloadFileThread::SetFreeOnTerminate(bool on)
{
    // Without this test, setting true twice would connect finished twice. DoWork() is posted
    // before finished is emitted, so the owner handles the result first and the deletion
    // afterwards.
    if (on == FFreeOnTerminate)
        return;
    FFreeOnTerminate = on;
    if (on)
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    else
        disconnect(this, &QThread::finished, this, &QObject::deleteLater);
}

// Blocks the calling thread in a local event loop until the reply finishes. The text is cleared
// first and filled only on success, so a failure leaves it empty.
bool TwzDownloadFileThread::DownloadUrlText(const QString &url, bool utf8, QString &text,
                                            QString *errorMessage,
                                            const std::function<bool()> &cancelled)
{
    text.clear();
    const auto fail = [errorMessage](const QString &message) {
        if (errorMessage)
            *errorMessage = message;
        return false;
    };
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return fail(QStringLiteral("Invalid address \"%1\"").arg(url));

    QNetworkAccessManager manager;
    // The manager takes ownership of the factory.
    manager.setProxyFactory(new SystemProxyFactory);
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, QCoreApplication::applicationName());
    if (utf8)
        request.setRawHeader("Accept-Charset", "utf-8");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(QNetworkRequest::DefaultTransferTimeoutConstant);

    // Declared after the manager and so destroyed before it; in the other order the manager would
    // delete its child reply and the pointer would delete it again.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    if (cancelled) {
        // abort() makes the reply emit finished, which ends the loop; the cancellation then comes
        // out below as a reply error.
        QObject::connect(&poll, &QTimer::timeout, reply.get(), [&] {
            if (cancelled())
                reply->abort();
        });
        poll.start(100);
    }
    // A reply that has already finished would not emit the signal again, and the loop would never
    // quit.
    if (!reply->isFinished())
        loop.exec();
    poll.stop();

    // Code 0 means no HTTP answer came, for example after a failed connection, and leaves the case
    // to the error test below. The status goes first so that a 404 reads "HTTP status 404 (Not
    // Found)" and not as Qt's general error text.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.isValid() ? status.toInt() : 0;
    if (code != 0 && (code < 200 || code > 299)) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return fail(reason.isEmpty() ? QStringLiteral("HTTP status %1").arg(code)
                                     : QStringLiteral("HTTP status %1 (%2)").arg(code).arg(reason));
    }
    if (reply->error() != QNetworkReply::NoError)
        return fail(reply->errorString());
    const QByteArray bytes = reply->readAll();
    text = (utf8 ? TEncoding::UTF8() : TEncoding::ANSI())->GetString(bytes);
    return true;
}

void TwzDownloadFileThread::run()
{
    Execute();
}

void TwzDownloadFileThread::Execute()
{
    try {
        FSuccess = false;
        FFileContent.clear();
        FErrorMessage.clear();
        // Only what arrived in memory is delivered. The file name is kept for
        // callers that ask, but no file of it is read, written or deleted: in
        // the shared temporary folder such a name may belong to anyone.
        FFileName = FTempFileName.isEmpty() ? QString() : AppendPathPart(GetTempFolder(), FTempFileName);

        QString text;
        FSuccess = DownloadUrlText(FUrl, FIsUnicode, text, &FErrorMessage,
                                   [this] { return isInterruptionRequested(); });
        if (FSuccess)
            FFileContent = text;
        if (hasApplication())
            postToUiThread([this] { DoWork(); });
    } catch (const std::exception &e) {
        if (hasApplication())
            HandleException(e);
    }
}

void TwzDownloadFileThread::HandleException(const std::exception &e)
{
    if (dynamic_cast<const EAbort *>(&e))
        return;
    // The text is taken out now because the exception is gone by the time the queued call runs.
    const QString message = exceptionMessage(e);
    postToUiThread([this, message] { reportFailure(message); });
}

void TwzDownloadFileThread::DoWork()
{
    if (!FOnGetFile)
        return;
    try {
        if (!FSuccess)
            FOnGetFile(this, FUrl, QString(), false, FErrorMessage);
        else if (!FFileContent.isEmpty())
            FOnGetFile(this, FUrl, FFileContent, true, QString());
        // An empty answer is not news to anyone: no event.
    } catch (const std::exception &e) {
        // An exception from the handler is reported to that same handler once more, as a failure;
        // reportFailure() swallows a second one.
        if (!dynamic_cast<const EAbort *>(&e))
            reportFailure(exceptionMessage(e));
    }
}

void TwzDownloadFileThread::reportFailure(const QString &message)
{
    if (!FOnGetFile)
        return;
    try {
        FOnGetFile(this, FUrl, QString(), false, message);
    } catch (const std::exception &) {
        // Nothing may cross the event loop; the handler has had its say.
    }
}

// This object lives on the thread that created it, so a queued call on it
// runs there; it is dropped if the object is gone first.
void TwzDownloadFileThread::postToUiThread(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

} // namespace tabulix
