/*
 * Keeps short texts encrypted under a per-user key file and checks passwords against one-way
 * hashes, both through libsodium. The encrypting functions make the key on first use; the opening
 * ones only read it, so a missing key is reported and not replaced by one that fits nothing.
 * ProtectSecret uses the key itself, while SealSecret derives keys from it and puts a key id ahead
 * of the nonce, which lets OpenSealedSecret tell a foreign key from other associated data. The
 * password verifiers need no key file and share only initSodium with the rest.
 */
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

// The two tags differ in one character, so neither opener takes the other's forms. Saved texts
// carry them, so changing a tag makes those already stored unreadable.
constexpr QLatin1String formTag("$tbx1$");
constexpr QLatin1String sealTag("$tbx2$");
constexpr int keySize = crypto_secretbox_KEYBYTES;
static_assert(crypto_kdf_KEYBYTES == keySize, "the user's key derives the sealing keys");
// Bytes naming the key a sealed form was made with, ahead of its nonce.
constexpr int keyIdSize = 8;
// The key derivation reads exactly crypto_kdf_CONTEXTBYTES of this; the extra byte is the
// literal's terminator. With another context or other numbers below, forms sealed earlier no
// longer open.
constexpr char kdfContext[crypto_kdf_CONTEXTBYTES + 1] = "tbxseal1";
enum : quint64 { sealKeyNumber = 1, keyIdNumber = 2 };

// sodium_init gives 0 on success, 1 when it was already done and -1 on failure, hence the test for
// below zero. The static runs it once even with several threads and keeps a failure, so later
// calls raise too.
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
    // sodium_munlock zeroes the bytes before unlocking them, so the wiping also happens when an
    // exception leaves the caller.
    ~SecretKey() { sodium_munlock(m_bytes, sizeof m_bytes); }
    SecretKey(const SecretKey &) = delete;
    SecretKey &operator=(const SecretKey &) = delete;
    unsigned char *data() { return m_bytes; }

private:
    unsigned char m_bytes[keySize];
};

// False means only that there is no file; other obstacles raise. loadOrCreateKey depends on the
// difference: it makes a key only after false, so a refused or damaged key file is not replaced.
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
        // Built before close, which may change errno.
        const QString message = systemError(QStringLiteral("Cannot read the key file"), path);
        ::close(fd);
        throw Exception(message);
    }
    // Owner and mode come from the open descriptor, so they belong to the very file read below,
    // even if the path is replaced meanwhile.
    const QString problem = S_ISREG(st.st_mode) ? PrivateFileProblem(QStringLiteral("The key file"), path, st.st_uid,
                                                                     st.st_mode, ::geteuid())
                                                : QStringLiteral("The key file %1 is not a file.").arg(path);
    if (!problem.isEmpty()) {
        ::close(fd);
        throw Exception(problem);
    }
    unsigned char extra = 0;
    const ssize_t n = ::read(fd, key.data(), keySize);
    // One more byte is asked for to catch a file that is too long: 33 bytes give n = 32 and more =
    // 1, 31 bytes give n = 31, and both count as damaged.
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
    // The mode is given at creation, so others cannot open the file even in the moment before
    // fchmod.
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
    // A partial key would be refused as damaged by later calls, so the file is removed and the
    // next call can start afresh.
    if (!written) {
        ::unlink(native.constData());
        throw Exception(systemError(QStringLiteral("Cannot write the key file"), path));
    }
}

// A key derived from the user's key for one use, so that the sealed forms
// and the secret boxes never share a key.
class DerivedKey {
public:
    DerivedKey(SecretKey &key, quint64 number)
    {
        sodium_mlock(m_bytes, sizeof m_bytes);
        crypto_kdf_derive_from_key(m_bytes, sizeof m_bytes, number, kdfContext, key.data());
    }
    ~DerivedKey() { sodium_munlock(m_bytes, sizeof m_bytes); }
    DerivedKey(const DerivedKey &) = delete;
    DerivedKey &operator=(const DerivedKey &) = delete;
    const unsigned char *data() const { return m_bytes; }

private:
    unsigned char m_bytes[keySize];
};

// The first 8 bytes of a key derived for this use alone. They stand unencrypted in each sealed
// form, so they must not come from the sealing key or the user's key directly.
QByteArray keyId(SecretKey &key)
{
    const DerivedKey derived(key, keyIdNumber);
    return QByteArray(reinterpret_cast<const char *>(derived.data()), keyIdSize);
}

} // namespace

QString secretKeyFilePath()
{
    return specialFolder(SpecialFolder::Config) + QStringLiteral("/tabulix/secret.key");
}

// readKey's false is ignored, so a missing file gives an empty string just as a good key does, and
// none is made. initSodium stands outside the try: its failure raises instead of being returned.
QString SecretKeyProblem()
{
    initSodium();
    SecretKey key;
    try {
        readKey(secretKeyFilePath(), key);
    } catch (const Exception &e) {
        return e.message();
    }
    return {};
}

QString ProtectSecret(const QString &text)
{
    initSodium();
    SecretKey key;
    loadOrCreateKey(key);
    const QByteArray plain = text.toUtf8();
    // Nonce (24 bytes), then MAC (16) and ciphertext: "abc" gives 24 + 16 + 3 = 43 bytes, or 60
    // Base64 characters after the tag. The nonce must be new each time, as a repeat under the same
    // key would undo the encryption.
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
    // An empty text gives the shortest form, 24 + 16 = 40 bytes. Anything shorter would make the
    // sizes computed below negative.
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

QString SealSecret(const QString &text, const QByteArray &associatedData)
{
    initSodium();
    SecretKey key;
    loadOrCreateKey(key);
    const DerivedKey sealKey(key, sealKeyNumber);
    const QByteArray plain = text.toUtf8();
    constexpr int nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    // Key id (8), nonce (24), ciphertext and its authentication tag (16): "abc" gives 8 + 24 + 3 +
    // 16 = 51 bytes. OpenSealedSecret cuts the parts at the same offsets, so both must change
    // together.
    QByteArray sealed(keyIdSize + nonceSize + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES,
                      Qt::Uninitialized);
    const QByteArray id = keyId(key);
    std::memcpy(sealed.data(), id.constData(), keyIdSize);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data()) + keyIdSize;
    randombytes_buf(nonce, nonceSize);
    unsigned long long cipherSize = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + nonceSize, &cipherSize,
                                               reinterpret_cast<const unsigned char *>(plain.constData()),
                                               quint64(plain.size()),
                                               reinterpret_cast<const unsigned char *>(associatedData.constData()),
                                               quint64(associatedData.size()), nullptr, nonce, sealKey.data());
    return sealTag + QString::fromLatin1(sealed.toBase64());
}

bool IsSealedSecret(const QString &text)
{
    return text.startsWith(sealTag);
}

// The order of the checks settles the answer: form, key file, key id, decryption. Only once the id
// has matched can a failed decryption mean other associated data or damage; a changed byte within
// the id itself gives OtherKey.
TSealOpening OpenSealedSecret(const QString &sealed, const QByteArray &associatedData, QString &text)
{
    constexpr int nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    if (!IsSealedSecret(sealed))
        return TSealOpening::OtherKey;
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(sealTag.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray &bytes = decoded.decoded;
    if (!decoded || bytes.size() < keyIdSize + nonceSize + int(crypto_aead_xchacha20poly1305_ietf_ABYTES))
        return TSealOpening::OtherKey;
    initSodium();
    SecretKey key;
    // A key file that is refused (others may read it, it is damaged) raises
    // with its reason; none at all is a missing key.
    if (!readKey(secretKeyFilePath(), key))
        return TSealOpening::KeyMissing;
    if (sodium_memcmp(keyId(key).constData(), bytes.constData(), keyIdSize) != 0)
        return TSealOpening::OtherKey;
    const DerivedKey sealKey(key, sealKeyNumber);
    const auto *nonce = reinterpret_cast<const unsigned char *>(bytes.constData()) + keyIdSize;
    const qsizetype cipherSize = bytes.size() - keyIdSize - nonceSize;
    QByteArray plain(cipherSize - crypto_aead_xchacha20poly1305_ietf_ABYTES, Qt::Uninitialized);
    unsigned long long plainSize = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char *>(plain.data()), &plainSize, nullptr,
                                                   nonce + nonceSize, quint64(cipherSize),
                                                   reinterpret_cast<const unsigned char *>(associatedData.constData()),
                                                   quint64(associatedData.size()), nonce, sealKey.data())
        != 0)
        return TSealOpening::OtherData;
    text = QString::fromUtf8(plain.constData(), qsizetype(plainSize));
    sodium_memzero(plain.data(), size_t(plain.size()));
    return TSealOpening::Opened;
}

} // namespace tabulix

namespace tabulix {

namespace {

const QLatin1String verifierTag("$argon2");

// The numbers of a verifier's "m=...,t=...,p=..." part; false when the
// verifier has no such part or a number is not one.
bool verifierCosts(const QString &verifier, qint64 &memoryKiB, qint64 &passes, qint64 &lanes)
{
    const QStringList parts = verifier.split(u'$');
    // "", "argon2id", "v=19", "m=65536,t=2,p=1", salt, hash
    if (parts.size() != 6 || (parts[1] != QLatin1String("argon2id") && parts[1] != QLatin1String("argon2i")))
        return false;
    // -1 marks a cost not seen yet, so a part that lacks one of the three fails the final test.
    memoryKiB = passes = lanes = -1;
    for (const QString &item : parts[3].split(u',')) {
        const qsizetype eq = item.indexOf(u'=');
        bool ok = false;
        const qint64 value = item.mid(eq + 1).toLongLong(&ok);
        // Names are one letter, so "=" must stand at index 1; this also ensures that item[0]
        // exists below.
        if (eq != 1 || !ok || value < 0)
            return false;
        switch (item[0].unicode()) {
        case u'm': memoryKiB = value; break;
        case u't': passes = value; break;
        case u'p': lanes = value; break;
        default: return false;
        }
    }
    return memoryKiB >= 0 && passes >= 0 && lanes >= 0;
}

} // namespace

// The library draws a new salt each time, so the same password gives different verifiers: they can
// be checked with VerifyPassword but not compared as text.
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

// Looks at the prefix only. A text such as "$argon2d$..." passes here, and VerifyPassword then
// raises because verifierCosts turns it down.
bool IsPasswordVerifier(const QString &text)
{
    return text.startsWith(verifierTag);
}

// The library's memory limit is in bytes and the verifier's in KiB: 67108864 / 1024 = 65536. So
// "m=65536,t=2,p=1" just passes, while m=65537 does not.
bool PasswordVerifierWithinLimits(const QString &verifier)
{
    qint64 memoryKiB = 0, passes = 0, lanes = 0;
    return verifierCosts(verifier, memoryKiB, passes, lanes)
           && memoryKiB <= qint64(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024)
           && passes <= qint64(crypto_pwhash_OPSLIMIT_INTERACTIVE) && lanes == 1;
}

// A text without the prefix gives false, but malformed or excessive costs raise. The library takes
// the costs from the verifier itself, so the limits have to be tested before it runs.
bool VerifyPassword(const QString &verifier, const QString &password)
{
    if (!IsPasswordVerifier(verifier))
        return false;
    if (!PasswordVerifierWithinLimits(verifier))
        throw Exception(QStringLiteral("The password check asks for more work than this program spends on one "
                                       "(%1); it is not run.")
                            .arg(verifier.section(u'$', 3, 3).left(80)));
    initSodium();
    const QByteArray stored = verifier.toLatin1();
    QByteArray plain = password.toUtf8();
    // The library compares in constant time.
    const bool ok = crypto_pwhash_str_verify(stored.constData(), plain.constData(), quint64(plain.size())) == 0;
    sodium_memzero(plain.data(), size_t(plain.size()));
    return ok;
}

} // namespace tabulix
