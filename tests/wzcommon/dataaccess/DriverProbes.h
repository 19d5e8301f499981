#pragma once

// Probes of what a connection does on the way to its driver: a library
// whose loading leaves a marker file, and listeners on 127.0.0.1 that speak
// the start of the PostgreSQL and MySQL protocols and record what a client
// sends them. TABULIX_MARKER_LIBRARY names the marker library.

#include "platform/os/Environment.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace tabulix::test {

#ifdef TABULIX_MARKER_LIBRARY
// The test library copied into a folder of its own as "marker.so"; loading
// it writes the marker file of the same folder.
class MarkerDriver {
public:
    MarkerDriver() { EXPECT_TRUE(QFile::copy(QStringLiteral(TABULIX_MARKER_LIBRARY), library)); }
    bool loaded() const { return QFile::exists(marker); }

    QTemporaryDir dir;
    QString library = dir.filePath(QStringLiteral("marker.so"));
    QString marker = dir.filePath(QStringLiteral("marker.txt"));
    ScopedEnvironmentVariable markerVariable{QStringLiteral("TABULIX_MARKER_FILE"), marker};
};
#endif

// A listening socket on 127.0.0.1 and the thread that serves it, one client
// at a time; `serve` talks to each.
class LoopbackListener {
public:
    explicit LoopbackListener(std::function<void(int)> serve) : m_serve(std::move(serve))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(m_socket, 4), 0);
        socklen_t len = sizeof addr;
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&addr), &len);
        port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~LoopbackListener() { stop(); }
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    // Ends the thread; called by the owner's destructor before its members go.
    void stop()
    {
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
            ::close(m_socket);
        }
    }
    bool stopping() const { return m_stop; }
    // Reads exactly n bytes unless the client goes or the listener stops.
    bool readExactly(int fd, char *out, size_t n, QByteArray *log = nullptr)
    {
        size_t got = 0;
        while (got < n) {
            pollfd p{fd, POLLIN, 0};
            if (m_stop || ::poll(&p, 1, 50) < 0)
                return false;
            if (!(p.revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t r = ::read(fd, out + got, n - got);
            if (r <= 0)
                return false;
            got += size_t(r);
        }
        if (log)
            log->append(out, qsizetype(n));
        return true;
    }
    static void reply(int fd, const QByteArray &bytes)
    {
        // The client may have gone: no SIGPIPE for that.
        (void)!::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    }

    int port = 0;

private:
    void run()
    {
        while (!m_stop) {
            pollfd p{m_socket, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client >= 0) {
                m_serve(client);
                ::close(client);
            }
        }
    }

    std::function<void(int)> m_serve;
    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Accepts connections on 127.0.0.1, records each startup message's
// parameters and every password message, and refuses the login. Runs on
// its own thread: the client blocks the test's thread while it connects.
class PgLoginRecorder {
public:
    PgLoginRecorder() : m_listener([this](int fd) { serve(fd); }), port(m_listener.port) {}
    ~PgLoginRecorder() { m_listener.stop(); }

    QList<QMap<QString, QString>> startups() const
    {
        std::lock_guard lock(m_mutex);
        return m_startups;
    }
    QStringList passwords() const
    {
        std::lock_guard lock(m_mutex);
        return m_passwords;
    }
    QByteArray everything() const
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }

private:
    mutable std::mutex m_mutex;
    QList<QMap<QString, QString>> m_startups;
    QStringList m_passwords;
    QByteArray m_bytes;
    // Last: its thread serves clients with the members above.
    LoopbackListener m_listener;

public:
    const int port;

private:
    bool read(int fd, char *out, size_t n)
    {
        QByteArray got;
        const bool ok = m_listener.readExactly(fd, out, n, &got);
        std::lock_guard lock(m_mutex);
        m_bytes += got;
        return ok;
    }
    static quint32 be32(const char *p)
    {
        return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8)
               | quint32(quint8(p[3]));
    }
    static void put32(QByteArray &out, quint32 v)
    {
        out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    }
    void serve(int fd)
    {
        // Startup phase: encryption requests are declined, then the startup
        // message names the user and the database.
        for (;;) {
            char head[4];
            if (!read(fd, head, 4))
                return;
            const quint32 len = be32(head);
            if (len < 8 || len > 10000)
                return;
            QByteArray body(qsizetype(len - 4), '\0');
            if (!read(fd, body.data(), size_t(body.size())))
                return;
            const quint32 code = be32(body.constData());
            if (code == 80877103 || code == 80877104) { // SSL or GSS encryption request
                LoopbackListener::reply(fd, "N");
                continue;
            }
            QMap<QString, QString> params;
            const QList<QByteArray> parts = body.mid(4).split('\0');
            for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
                if (!parts[i].isEmpty())
                    params.insert(QString::fromUtf8(parts[i]), QString::fromUtf8(parts[i + 1]));
            {
                std::lock_guard lock(m_mutex);
                m_startups.append(params);
            }
            break;
        }
        // Ask for the password in clear text, as a server may.
        QByteArray ask("R");
        put32(ask, 8);
        put32(ask, 3);
        LoopbackListener::reply(fd, ask);
        char type;
        char head[4];
        if (read(fd, &type, 1) && type == 'p' && read(fd, head, 4)) {
            const quint32 len = be32(head);
            QByteArray body(qsizetype(len > 4 && len < 10000 ? len - 4 : 0), '\0');
            if (read(fd, body.data(), size_t(body.size()))) {
                std::lock_guard lock(m_mutex);
                m_passwords.append(QString::fromUtf8(body.left(body.indexOf('\0'))));
            }
        }
        QByteArray error("E");
        const QByteArray fields = QByteArray("SFATAL") + '\0' + "C28P01" + '\0' + "Mpassword authentication failed"
                                  + '\0' + '\0';
        put32(error, quint32(4 + fields.size()));
        error.append(fields);
        LoopbackListener::reply(fd, error);
    }
};

// Accepts MySQL clients and asks each, in its greeting and again after the
// client's answer, to log in with an authentication plugin named "marker":
// a client that looks for plugins in a folder of the connection's choosing
// loads "marker.so" from there.
class MySqlPluginRequester {
public:
    MySqlPluginRequester() : m_listener([this](int fd) { serve(fd); }) {}
    ~MySqlPluginRequester() { m_listener.stop(); }

    int port() const { return m_listener.port; }
    int clients() const { return m_clients; }

private:
    static QByteArray packet(const QByteArray &payload, char sequence)
    {
        QByteArray out;
        out.append(char(payload.size() & 0xff)).append(char((payload.size() >> 8) & 0xff));
        out.append(char((payload.size() >> 16) & 0xff)).append(sequence);
        return out + payload;
    }
    void serve(int fd)
    {
        ++m_clients;
        QByteArray greeting;
        greeting.append('\x0a').append("5.5.5-10.11.6-MariaDB").append('\0');
        greeting.append("\x01\0\0\0", 4);                     // thread id
        greeting.append("abcdefgh").append('\0');             // scramble, filler
        greeting.append("\x09\x82", 2);                       // long password, with db, 4.1, secure connection
        greeting.append('\x21').append("\x02\0", 2);          // character set, status
        greeting.append("\x08\0", 2);                         // plugin authentication
        greeting.append('\x15').append(QByteArray(10, '\0')); // scramble length, reserved
        greeting.append("ijklmnopqrst").append('\0');
        greeting.append("marker").append('\0');
        LoopbackListener::reply(fd, packet(greeting, 0));
        char head[4];
        if (!m_listener.readExactly(fd, head, 4))
            return;
        const int length = quint8(head[0]) | quint8(head[1]) << 8 | quint8(head[2]) << 16;
        QByteArray answer(length, '\0');
        if (length > 0 && length < 100000 && !m_listener.readExactly(fd, answer.data(), size_t(length)))
            return;
        QByteArray change;
        change.append('\xfe').append("marker").append('\0').append("abcdefghijklmnopqrst").append('\0');
        LoopbackListener::reply(fd, packet(change, char(head[3] + 1)));
        // Whatever follows is not read: the login is never accepted.
        m_listener.readExactly(fd, head, 4);
    }

    std::atomic<int> m_clients{0};
    LoopbackListener m_listener;
};

} // namespace tabulix::test
