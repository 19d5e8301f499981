#pragma once

// A server of a stranger's: it listens on a free port of 127.0.0.1, speaks
// the first messages of the PostgreSQL or the MySQL/MariaDB protocol, asks
// every client for its password in clear text and writes down what the
// client sends, then ends the login with an error. Tests read its log to see
// whether a password went where it should not.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <thread>

namespace tabulix::test {

class PasswordListener {
public:
    enum Protocol {
        PostgreSQL, // SSL refused with "N", then AuthenticationCleartextPassword
        MySQL       // a handshake, then an authentication switch to mysql_clear_password
    };

    explicit PasswordListener(Protocol protocol);
    ~PasswordListener();
    PasswordListener(const PasswordListener &) = delete;
    PasswordListener &operator=(const PasswordListener &) = delete;

    // Zero when no port could be had.
    quint16 port() const { return m_port; }
    // The logins begun so far.
    int connections() const;
    // The passwords the clients sent in answer, in clear text.
    QList<QByteArray> passwords() const;
    // Everything the clients sent, one connection after the other.
    QByteArray log() const;
    // Whether a password arrived in any form: in clear text, or hashed with
    // the handshake's scramble (mysql_native_password).
    bool received(const QByteArray &password) const;

private:
    void serve();
    void talk(int socket);
    void talkPostgreSQL(int socket, QByteArray &seen);
    void talkMySQL(int socket, QByteArray &seen);

    const Protocol m_protocol;
    int m_listening = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable QMutex m_mutex;
    int m_connections = 0;
    QList<QByteArray> m_passwords;
    QByteArray m_log;
    QList<QByteArray> m_nativeAnswers; // the scrambled passwords of the handshake responses
};

} // namespace tabulix::test
