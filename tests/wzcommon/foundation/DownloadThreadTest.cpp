/*
 * Runs TwzDownloadFileThread against a small HTTP server in the same process. The helper
 * download() starts one thread, spins a local event loop that serves both the HTTP sockets and the
 * thread's result event, and returns the result as an Outcome, or nothing if no event came. The
 * tests cover decoding, reported failures, an empty answer and a file already present under the
 * temporary name. The last test calls the static DownloadUrlText directly, to cancel a transfer.
 */
#include "wzcommon/foundation/wzThreads.h"

#include "platform/os/Environment.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace tabulix;

namespace {

// A tiny HTTP server on the loopback interface. Paths: /page (UTF-8 text),
// /empty (no body), anything else 404 with a page of its own.
class LoopbackHttpServer : public QObject {
public:
    const QByteArray pageBody = QStringLiteral("Grüße – ₴ 100").toUtf8();

    LoopbackHttpServer()
    {
        // Port 0 lets the system pick a free port, which url() then reads back from the server.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }

    QTcpServer server;
    QByteArray lastRequest;

private:
    // A request can arrive in pieces, so the bytes are gathered per socket until the blank line
    // that ends the headers. Until then the call returns and waits for the next readyRead.
    void serve(QTcpSocket *socket)
    {
        QByteArray &request = pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        lastRequest = request;
        // "GET /page HTTP/1.1" split at blanks has the path at index 1. value() gives an empty
        // array if there is no such part, which then ends in the 404 branch.
        const QByteArray path = request.split(' ').value(1);
        QByteArray status = "200 OK";
        QByteArray body;
        if (path == "/page")
            body = pageBody;
        else if (path != "/empty") {
            status = "404 Not Found";
            body = "<html><body>No such page</body></html>";
        }
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes after the data already written has been sent, so the answer is not cut short.
        socket->disconnectFromHost();
    }
    QHash<QTcpSocket *, QByteArray> pending;
};

struct Outcome {
    QString url;
    QString content;
    bool success = false;
    QString error;
    bool onUiThread = false;
};

// Runs one download and waits for its event; nullopt when none came.
std::optional<Outcome> download(const QString &url, bool unicode, const QString &tempName = {},
                                int waitMs = 5000)
{
    std::optional<Outcome> outcome;
    QEventLoop loop;
    // The QPointer turns null when the thread object is deleted, which the wait at the end relies
    // on. All settings are made before Start().
    QPointer<TwzDownloadFileThread> thread = new TwzDownloadFileThread(true);
    thread->SetFreeOnTerminate(true);
    thread->SetIsUnicode(unicode);
    thread->SetUrl(url);
    thread->SetTempFileName(tempName);
    // Captures outcome and loop by reference, so this function must not return while the handler
    // can still run.
    thread->SetOnGetFile([&](TwzDownloadFileThread *, const QString &u, const QString &content,
                             bool success, const QString &error) {
        outcome = Outcome{u, content, success, error,
                          QThread::currentThread() == QCoreApplication::instance()->thread()};
        loop.quit();
    });
    // Ends the wait for a download that raises no event. With &loop as context, the lambda runs in
    // the thread that owns the loop.
    QObject::connect(thread, &QThread::finished, &loop, [&] {
        // Give a queued event the chance to arrive after the thread ended.
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
    });
    // Upper limit in case the thread does not finish at all.
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    thread->Start();
    loop.exec();
    // Let the thread object free itself before the handler's captures go.
    QElapsedTimer timer;
    timer.start();
    // Deferred deletes are sent explicitly because processEvents() alone does not deliver them
    // outside a running event loop.
    while (thread && timer.elapsed() < 5000)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete), QCoreApplication::processEvents();
    EXPECT_TRUE(thread.isNull()) << "the thread did not free itself";
    return outcome;
}

// A new fixture is built for each test, so lastRequest starts empty. Members are built in order of
// declaration: the proxy variables are unset before the server exists.
class DownloadThreadTest : public ::testing::Test {
protected:
    // A proxy from the developer's environment must not take loopback traffic.
    ScopedEnvironmentVariable noProxy1{QStringLiteral("http_proxy"), std::nullopt};
    ScopedEnvironmentVariable noProxy2{QStringLiteral("HTTP_PROXY"), std::nullopt};
    ScopedEnvironmentVariable noProxy3{QStringLiteral("all_proxy"), std::nullopt};
    LoopbackHttpServer http;
};

} // namespace

TEST_F(DownloadThreadTest, Utf8PageArrivesDecodedOnTheUiThread)
{
    ASSERT_TRUE(http.server.isListening());
    const auto outcome = download(http.url("/page"), true);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->success) << outcome->error.toStdString();
    EXPECT_EQ(outcome->content, QStringLiteral("Grüße – ₴ 100"));
    EXPECT_EQ(outcome->url, http.url("/page"));
    EXPECT_TRUE(outcome->error.isEmpty());
    EXPECT_TRUE(outcome->onUiThread);
    EXPECT_TRUE(http.lastRequest.contains("Accept-Charset: utf-8\r\n"));
}

TEST_F(DownloadThreadTest, WithoutUnicodeTheBytesAreReadInTheAnsiPage)
{
    const auto outcome = download(http.url("/page"), false);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->success);
    // Each UTF-8 byte becomes one Windows-1252 character.
    EXPECT_EQ(outcome->content, QString::fromUtf8("GrÃ¼ÃŸe â€“ â‚´ 100"));
    EXPECT_FALSE(http.lastRequest.contains("Accept-Charset"));
}

TEST_F(DownloadThreadTest, FailuresAreReportedWithTheirReason)
{
    // Listening and closing again yields a port number that nothing is likely to be using, so a
    // connection to it is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    struct Case {
        QString url;
        QString errorContains;
    };
    // The first two cases fail during the transfer, on the server's status and on the connection.
    // The last two are turned down as addresses, the file URL included.
    const Case cases[] = {
        {http.url("/missing"), "404"},
        {QStringLiteral("http://127.0.0.1:%1/page").arg(closedPort), "refused"},
        {QStringLiteral("file:///etc/hostname"), "Invalid address"},
        {QStringLiteral("not an address"), "Invalid address"},
    };
    for (const Case &c : cases) {
        const auto outcome = download(c.url, true);
        ASSERT_TRUE(outcome.has_value()) << c.url.toStdString();
        EXPECT_FALSE(outcome->success) << c.url.toStdString();
        EXPECT_TRUE(outcome->content.isEmpty()) << "an error page is no content";
        EXPECT_TRUE(outcome->error.contains(c.errorContains, Qt::CaseInsensitive))
            << c.url.toStdString() << ": " << outcome->error.toStdString();
        EXPECT_TRUE(outcome->onUiThread);
    }
}

TEST_F(DownloadThreadTest, EmptyAnswerRaisesNoEvent)
{
    // A 200 answer without a body counts neither as success nor as failure: no event comes at all,
    // and download() returns after the short grace period.
    EXPECT_FALSE(download(http.url("/empty"), true, {}, 3000).has_value());
}

TEST_F(DownloadThreadTest, FileOfTheTempNameIsLeftAloneAndNeverDelivered)
{
    const QString name = QStringLiteral("dl-%1.txt").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString path = AppendPathPart(GetTempFolder(), name);
    // Run for a successful and a failed download, since both could touch the file.
    for (const QString &target : {http.url("/page"), http.url("/missing")}) {
        {
            // The inner block closes the file, and so writes it out, before the download starts.
            QFile planted(path);
            ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
            planted.write("planted text");
        }
        const auto outcome = download(target, true, name);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_FALSE(outcome->content.contains(QLatin1String("planted")));
        EXPECT_TRUE(QFile::exists(path)) << "another user's file of that name is not ours to delete";
    }
    QFile::remove(path);
}

TEST(DownloadUrlTextTest, CancelledTransferFails)
{
    // A server that accepts but never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QString text, error;
    int polls = 0;
    // The callback returns false three times and true from the fourth call on, so the transfer is
    // cancelled after it has begun waiting. An error text is expected for a cancelled transfer as
    // well.
    const bool ok = TwzDownloadFileThread::DownloadUrlText(
        QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()), true, text, &error,
        [&] { return ++polls > 3; });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}
