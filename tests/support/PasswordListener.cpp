/*
 * Plays the server's side of a PostgreSQL or MySQL login on a loopback socket, far enough for a
 * client to answer with its password. The constructor opens the socket and starts one thread,
 * which takes clients one at a time and holds a scripted conversation with each. What arrives is
 * gathered in members under one mutex, through which the accessors read it from the test's thread.
 * Passwords are stored as they arrive, but the raw bytes join the log only when a conversation
 * ends. The destructor raises the stop flag and joins the thread before it closes the listening
 * socket.
 */
#include "tests/support/PasswordListener.h"

#include <QCryptographicHash>
#include <QMutexLocker>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tabulix::test {

namespace {

// The scramble of every MySQL handshake: 20 bytes, none of them zero.
const QByteArray kScramble = QByteArrayLiteral("abcdefghijklmnopqrst");

// Waits at most five seconds for each part of a client's message.
bool readExactly(int socket, QByteArray &into, qsizetype size, QByteArray &seen)
{
    into.clear();
    while (into.size() < size) {
        pollfd p{socket, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return false;
        char buffer[4096];
        // Never asks for more than is still missing, so the start of a following message stays in
        // the socket for the next call.
        const ssize_t got = ::recv(socket, buffer, std::min<qsizetype>(sizeof buffer, size - into.size()), 0);
        if (got <= 0)
            return false;
        into.append(buffer, got);
        // Added piece by piece, so a message that breaks off halfway still leaves its bytes in the
        // log.
        seen.append(buffer, got);
    }
    return true;
}

void sendAll(int socket, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a client that has hung up would raise SIGPIPE and could
        // end the whole test program.
        const ssize_t n = ::send(socket, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

QByteArray int32(quint32 value)
{
    QByteArray b(4, '\0');
    qToBigEndian(value, b.data());
    return b;
}

// Least significant byte first: le(1045, 2) gives the bytes 0x15 0x04, as 1045 is 0x0415.
QByteArray le(quint32 value, int size)
{
    QByteArray b;
    for (int i = 0; i < size; ++i)
        b.append(char((value >> (8 * i)) & 0xff));
    return b;
}

QByteArray mysqlPacket(const QByteArray &payload, quint8 sequence)
{
    // The three length bytes count the payload only, not this four-byte header.
    return le(quint32(payload.size()), 3) + char(sequence) + payload;
}

QByteArray sha1(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
}

} // namespace

PasswordListener::PasswordListener(Protocol protocol) : m_protocol(protocol)
{
    m_listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listening < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port zero lets the system pick a free port; getsockname() below reads back which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listening, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listening, 8) != 0
        || ::getsockname(m_listening, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(m_listening);
        // Marks that there is nothing left to close. The port stays zero and no thread runs, which
        // the destructor allows for.
        m_listening = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    // Started last, because the thread uses m_listening as soon as it runs.
    m_thread = std::thread([this] { serve(); });
}

PasswordListener::~PasswordListener()
{
    // An idle serve() notices the flag within about 100 ms, but a conversation under way is
    // finished first, so the join can take longer.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listening >= 0)
        ::close(m_listening);
}

int PasswordListener::connections() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

QList<QByteArray> PasswordListener::passwords() const
{
    QMutexLocker lock(&m_mutex);
    return m_passwords;
}

QByteArray PasswordListener::log() const
{
    QMutexLocker lock(&m_mutex);
    return m_log;
}

bool PasswordListener::received(const QByteArray &password) const
{
    QMutexLocker lock(&m_mutex);
    if (m_log.contains(password))
        return true;
    // mysql_native_password: SHA1(password) XOR SHA1(scramble + SHA1(SHA1(password))).
    const QByteArray stage1 = sha1(password);
    // Every connection gets the same scramble, so the answer a client would give for this password
    // can be worked out here and compared with all the stored ones.
    const QByteArray mask = sha1(kScramble + sha1(stage1));
    QByteArray token(20, '\0');
    for (int i = 0; i < 20; ++i)
        token[i] = char(stage1[i] ^ mask[i]);
    return m_nativeAnswers.contains(token);
}

void PasswordListener::serve()
{
    while (!m_stop) {
        pollfd p{m_listening, POLLIN, 0};
        // The short time limit brings the loop back to the stop flag even when no client comes.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int socket = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        {
            QMutexLocker lock(&m_mutex);
            ++m_connections;
        }
        talk(socket);
        ::close(socket);
    }
}

void PasswordListener::talk(int socket)
{
    QByteArray seen;
    if (m_protocol == PostgreSQL)
        talkPostgreSQL(socket, seen);
    else
        talkMySQL(socket, seen);
    // The bytes were collected without the lock, so a slow client does not block the accessors.
    // The early returns of both conversations also end up here.
    QMutexLocker lock(&m_mutex);
    m_log += seen;
}

void PasswordListener::talkPostgreSQL(int socket, QByteArray &seen)
{
    QByteArray part;
    // SSLRequest and GSSENCRequest are refused until the StartupMessage comes.
    for (;;) {
        if (!readExactly(socket, part, 4, seen))
            return;
        const quint32 length = qFromBigEndian<quint32>(part.constData());
        // The length counts its own four bytes, and a request code of four more must follow, hence
        // the minimum of 8. The upper limit keeps a nonsense length from being waited for.
        if (length < 8 || length > 10000 || !readExactly(socket, part, length - 4, seen))
            return;
        const quint32 code = qFromBigEndian<quint32>(part.constData());
        if (code == 80877103 || code == 80877104) {
            // After "N" a client that accepts an unencrypted connection sends its next request on
            // this same socket, so the loop reads again.
            sendAll(socket, QByteArrayLiteral("N"));
            continue;
        }
        break;
    }
    // AuthenticationCleartextPassword.
    sendAll(socket, QByteArrayLiteral("R") + int32(8) + int32(3));
    // Unlike the startup messages, this one has a type byte before its length.
    if (!readExactly(socket, part, 5, seen))
        return;
    const char type = part[0];
    const quint32 length = qFromBigEndian<quint32>(part.constData() + 1);
    // The length leaves out the type byte but includes itself: the password "abc" with its closing
    // zero comes with length 8, so 4 more bytes are read.
    if (length < 4 || length > 10000 || !readExactly(socket, part, length - 4, seen))
        return;
    if (type == 'p') {
        QMutexLocker lock(&m_mutex);
        m_passwords.append(part.left(part.indexOf('\0')));
    }
    // Each field is a letter and a zero-terminated text, and one more zero ends the list.
    // QByteArrayLiteral keeps the embedded zeros, where a plain C string would stop at the first.
    const QByteArray fields = QByteArrayLiteral("SFATAL\0C28P01\0Mpassword authentication failed\0\0");
    sendAll(socket, QByteArrayLiteral("E") + int32(quint32(fields.size() + 4)) + fields);
}

void PasswordListener::talkMySQL(int socket, QByteArray &seen)
{
    // HandshakeV10: protocol 41, secure connection, plugin authentication.
    const quint32 capabilities = 0x1 | 0x4 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x10000 | 0x20000 | 0x80000 | 0x200000;
    QByteArray hello;
    hello += char(10);
    hello += QByteArrayLiteral("5.5.5-10.11.0-MariaDB");
    hello += '\0';
    hello += le(7, 4);
    // The scramble travels in two parts, 8 bytes here and the other 12 after the reserved bytes.
    hello += kScramble.left(8);
    hello += '\0';
    // The capability bits are split too: 0x2ba20d goes out as 0xa20d here and 0x2b below.
    hello += le(capabilities & 0xffff, 2);
    hello += char(33); // utf8_general_ci
    hello += le(2, 2); // autocommit
    hello += le(capabilities >> 16, 2);
    // Length of the scramble with its closing zero: 20 + 1.
    hello += char(21);
    hello += QByteArray(10, '\0');
    hello += kScramble.mid(8);
    hello += '\0';
    hello += QByteArrayLiteral("mysql_native_password");
    hello += '\0';
    sendAll(socket, mysqlPacket(hello, 0));

    QByteArray header, payload;
    if (!readExactly(socket, header, 4, seen))
        return;
    // char may be signed, so without the casts a byte from 0x80 up would set the higher bits as
    // well.
    const quint32 length = quint8(header[0]) | quint8(header[1]) << 8 | quint8(header[2]) << 16;
    quint8 sequence = quint8(header[3]);
    if (length > 100000 || !readExactly(socket, payload, length, seen))
        return;
    // HandshakeResponse41: capabilities, size, character set, filler, user,
    // then the scrambled password with its length before it.
    if (payload.size() > 32) {
        // The fixed fields take 4 + 4 + 1 + 23 = 32 bytes, so the user name begins at offset 32.
        const qsizetype userEnd = payload.indexOf('\0', 32);
        if (userEnd > 0 && userEnd + 1 < payload.size()) {
            // For the user "joe" the closing zero is at 35, the length at 36 and the answer starts
            // at 37.
            const int size = quint8(payload[userEnd + 1]);
            QMutexLocker lock(&m_mutex);
            m_nativeAnswers.append(payload.mid(userEnd + 2, size));
        }
    }
    // AuthSwitchRequest to mysql_clear_password.
    QByteArray change;
    change += char(0xfe);
    change += QByteArrayLiteral("mysql_clear_password");
    change += '\0';
    change += kScramble;
    change += '\0';
    // Numbers go on from the client's packet: handshake 0, response 1, this request 2, the
    // password 3, the error 4.
    sendAll(socket, mysqlPacket(change, ++sequence));
    if (readExactly(socket, header, 4, seen)) {
        const quint32 size = quint8(header[0]) | quint8(header[1]) << 8 | quint8(header[2]) << 16;
        sequence = quint8(header[3]);
        if (size <= 100000 && readExactly(socket, payload, size, seen)) {
            // The password normally ends in a zero; without one the whole payload is taken.
            const QByteArray password = payload.left(payload.indexOf('\0') < 0 ? payload.size()
                                                                               : payload.indexOf('\0'));
            QMutexLocker lock(&m_mutex);
            if (!password.isEmpty())
                m_passwords.append(password);
        }
    }
    QByteArray error;
    error += char(0xff);
    error += le(1045, 2);
    error += QByteArrayLiteral("#28000Access denied");
    sendAll(socket, mysqlPacket(error, ++sequence));
}

} // namespace tabulix::test
