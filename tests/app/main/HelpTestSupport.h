#pragma once

// What the update-check, help and about-box tests share: a small web site
// on 127.0.0.1 that serves files of a folder and logs every request, and
// the seams of the help (clock, program version, site address, language,
// help folder and both openers) set for a test and put back afterwards.

#include "app/main/help/UpdateCheck.h"
#include "app/services/AppStartup.h"
#include "app/services/WebSite.h"
#include "wzcommon/foundation/wzHelpUtils.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace tabulix::test {

// Serves the files below its folder over HTTP/1.0 ("404" for any other
// path) and keeps the path of every request in the order they came.
class LocalSiteServer : public QObject {
public:
    LocalSiteServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    const QStringList &log() const { return m_log; }
    void clearLog() { m_log.clear(); }

    // Writes a file of the site ("de/history.html").
    void put(const QString &path, const QByteArray &content)
    {
        const QString file = m_root.filePath(path);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(content);
    }
    void remove(const QString &path) { QFile::remove(m_root.filePath(path)); }

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        m_pending.remove(socket);
        const QString path = words.size() > 1 ? QString::fromUtf8(words.at(1)) : QString();
        m_log << path;
        QFile file(m_root.filePath(QUrl(path).path().mid(1)));
        QByteArray answer;
        if (!path.contains(QLatin1String("..")) && QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly)) {
            const QByteArray body = file.readAll();
            answer = "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        } else {
            answer = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        socket->write(answer);
        socket->disconnectFromHost();
    }

    QTemporaryDir m_root;
    QTcpServer m_server;
    QStringList m_log;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// Runs the action on the first modal window of the class that opens while
// the context lives; the action runs inside that window's own loop.
template <class T>
void whenModalOpens(QObject *context, std::function<void(T *)> action)
{
    auto *timer = new QTimer(context);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(window);
        }
    });
    timer->start();
}

// An address on 127.0.0.1 where nothing listens.
inline QString closedPortAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// A server on 127.0.0.1 that takes connections and never answers: a site
// whose network is gone without a word.
class SilentSiteServer {
public:
    SilentSiteServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                socket->setParent(&m_server);
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

// The seams of the site and the help for one test; every one comes back
// when the object goes.
class ScopedHelpSeams {
public:
    ScopedHelpSeams()
        : m_language(AppEnvironment().LanguageIndex), m_startCount(AppEnvironment().StartCount),
          m_helpFile(ApplicationHelpFile()), m_online(OnlineHelp()), m_base(OnlineHelpBaseAddress())
    {
        m_previousOpener = SetWebOpener([this](const QString &address) {
            opened << address;
            return true;
        });
        SetHelpOpener([this](const QUrl &url) {
            helpPages << url;
            return true;
        });
        SetCheckClock([this] { return today; });
        SetProgramFileVersion(QStringLiteral("6.6.1"));
    }
    ~ScopedHelpSeams()
    {
        SetWebOpener(m_previousOpener);
        SetHelpOpener({});
        SetCheckClock({});
        SetProgramFileVersion(QString());
        SetWebSiteAddress(QString());
        AppEnvironment().LanguageIndex = m_language;
        AppEnvironment().StartCount = m_startCount;
        SetApplicationHelpFile(m_helpFile);
        SetOnlineHelp(m_online);
        SetOnlineHelpBaseAddress(m_base);
        SetApplicationHelpEvent({});
    }
    ScopedHelpSeams(const ScopedHelpSeams &) = delete;
    ScopedHelpSeams &operator=(const ScopedHelpSeams &) = delete;

    // The day the checks see: 2025-12-10, unless the test moves it.
    TDateTime today = EncodeDate(2025, 12, 10);
    QStringList opened;
    QList<QUrl> helpPages;

private:
    int m_language;
    int m_startCount;
    QString m_helpFile;
    bool m_online;
    QString m_base;
    TWebOpener m_previousOpener;
};

} // namespace tabulix::test
