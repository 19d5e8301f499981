#include "platform/os/SecretStore.h"

#include "platform/os/PrivateFiles.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulix {

namespace {

constexpr QLatin1String formTag("$tbx1$");
constexpr int keySize = crypto_secretbox_KEYBYTES;

void initSodium()
{
    static const int state = sodium_init();
    if (state < 0)
        throw Exception(QStringLiteral("The cryptography library cannot be initialised."));
}

QString systemError(const QString &what, const QString &path)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

// The key, held in memory only while one call runs; wiped on every path.
class SecretKey {
public:
    SecretKey() { sodium_mlock(m_bytes, sizeof m_bytes); }
    ~SecretKey() { sodium_munlock(m_bytes, sizeof m_bytes); }
    SecretKey(const SecretKey &) = delete;
    SecretKey &operator=(const SecretKey &) = delete;
    unsigned char *data() { return m_bytes; }

private:
    unsigned char m_bytes[keySize];
};

bool readKey(const QString &path, SecretKey &key)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        throw Exception(systemError(QStringLiteral("Cannot open the key file"), path));
    }
    // A key that others can read, or that someone else put there, protects
    // nothing: refuse it rather than use it.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const QString message = systemError(QStringLiteral("Cannot read the key file"), path);
        ::close(fd);
        throw Exception(message);
    }
    const QString problem = S_ISREG(st.st_mode)
                                ? PrivateFileProblem(QStringLiteral("The key file"), path, st.st_uid, st.st_mode,
                                                     ::geteuid())
                                : QStringLiteral("The key file %1 is not a file.").arg(path);
    if (!problem.isEmpty()) {
        ::close(fd);
        throw Exception(problem);
    }
    unsigned char extra = 0;
    const ssize_t n = ::read(fd, key.data(), keySize);
    const ssize_t more = n == keySize ? ::read(fd, &extra, 1) : 0;
    ::close(fd);
    if (n != keySize || more != 0)
        throw Exception(QStringLiteral("The key file %1 is damaged.").arg(path));
    return true;
}

// Makes the key file when there is none. O_EXCL settles a race between two
// processes: the loser reads the winner's key.
void loadOrCreateKey(SecretKey &key)
{
    const QString path = secretKeyFilePath();
    if (readKey(path, key))
        return;
    const QString folder = QFileInfo(path).absolutePath();
    if (!MakePrivateFolder(folder))
        throw Exception(QStringLiteral("Cannot create the folder %1, or close it to other users.").arg(folder));

    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errno == EEXIST && readKey(path, key))
            return;
        throw Exception(systemError(QStringLiteral("Cannot create the key file"), path));
    }
    ::fchmod(fd, 0600); // the umask may have taken bits away, never added; be explicit
    randombytes_buf(key.data(), keySize);
    const bool written = ::write(fd, key.data(), keySize) == keySize && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(native.constData());
        throw Exception(systemError(QStringLiteral("Cannot write the key file"), path));
    }
}

} // namespace

QString secretKeyFilePath()
{
    return specialFolder(SpecialFolder::Config) + QStringLiteral("/tabulix/secret.key");
}

QString ProtectSecret(const QString &text)
{
    initSodium();
    SecretKey key;
    loadOrCreateKey(key);
    const QByteArray plain = text.toUtf8();
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()), quint64(plain.size()), nonce,
                          key.data());
    return formTag + QString::fromLatin1(sealed.toBase64());
}

QString UnprotectSecret(const QString &protectedText)
{
    if (!protectedText.startsWith(formTag))
        throw Exception(QStringLiteral("The text is not a protected secret."));
    const auto decoded = QByteArray::fromBase64Encoding(protectedText.mid(formTag.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray &sealed = decoded.decoded;
    if (!decoded || sealed.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        throw Exception(QStringLiteral("The protected secret is damaged."));
    initSodium();
    SecretKey key;
    if (!readKey(secretKeyFilePath(), key))
        throw Exception(QStringLiteral("The key of the protected secret is missing."));
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    const qsizetype cipherSize = sealed.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(cipherSize), nonce, key.data())
        != 0)
        throw Exception(QStringLiteral("The protected secret was made with another key or is damaged."));
    const QString text = QString::fromUtf8(plain);
    sodium_memzero(plain.data(), size_t(plain.size()));
    return text;
}

} // namespace tabulix

namespace tabulix {

namespace {

const QLatin1String verifierTag("$argon2");

} // namespace

QString MakePasswordVerifier(const QString &password)
{
    initSodium();
    QByteArray plain = password.toUtf8();
    char verifier[crypto_pwhash_STRBYTES];
    const int result = crypto_pwhash_str(verifier, plain.constData(), quint64(plain.size()),
                                         crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(plain.data(), size_t(plain.size()));
    if (result != 0)
        throw Exception(QStringLiteral("There is not enough memory to protect the password."));
    return QString::fromLatin1(verifier);
}

bool IsPasswordVerifier(const QString &text)
{
    return text.startsWith(verifierTag);
}

bool VerifyPassword(const QString &verifier, const QString &password)
{
    if (!IsPasswordVerifier(verifier))
        return false;
    initSodium();
    const QByteArray stored = verifier.toLatin1();
    QByteArray plain = password.toUtf8();
    // The library compares in constant time.
    const bool ok = crypto_pwhash_str_verify(stored.constData(), plain.constData(), quint64(plain.size())) == 0;
    sodium_memzero(plain.data(), size_t(plain.size()));
    return ok;
}

} // namespace tabulix
