#include "platform/os/FolderZipper.h"

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/DiskFloor.h"
#include "platform/rtl/Exceptions.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <deque>
#include <future>

namespace tabulix {

namespace {

QString archiveError(zip_t *archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

// Frees an archive that was not closed, leaving the target untouched.
struct ArchiveGuard {
    zip_t *archive;
    ~ArchiveGuard()
    {
        if (archive)
            zip_discard(archive);
    }
};

// Archives that may need ZIP64 records (4 GiB of offsets or sizes, 65,535
// entries) go to libzip, which writes them; below that the writer here
// does, deflating large entries on several cores.
constexpr qint64 kOwnWriterLimit = qint64(0xF0000000);
constexpr qsizetype kOwnWriterMaxEntries = 0xFFFF;

// Large entries are deflated in pieces of this size side by side. Each
// piece starts from the 32 KiB before it as its dictionary and ends on a
// byte boundary (a sync flush), so the pieces joined are one deflate
// stream that any reader takes; the pieces do not depend on the number of
// threads, so the output is the same on every machine.
constexpr qsizetype kPiece = 1 << 20;
constexpr qsizetype kDictionary = 32 * 1024;

struct DeflatedPiece {
    QByteArray data;
    quint32 crc = 0;
    QString error;
};

DeflatedPiece deflatePiece(const QByteArray &input, const QByteArray &dictionary, bool last, int level)
{
    DeflatedPiece piece;
    piece.crc = quint32(
        crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef *>(input.constData()), size_t(input.size())));
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
        piece.error = QStringLiteral("the compressor could not start");
        return piece;
    }
    if (!dictionary.isEmpty())
        deflateSetDictionary(&z, reinterpret_cast<const Bytef *>(dictionary.constData()), uInt(dictionary.size()));
    // The bound holds for the whole input in one call; a flush adds a few bytes.
    piece.data.resize(qsizetype(deflateBound(&z, uLong(input.size()))) + 64);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    z.avail_in = uInt(input.size());
    int rc = Z_OK;
    do {
        if (z.total_out == uLong(piece.data.size())) {
            // Deflate never grows data by more than a little; more means
            // the stream has gone wrong.
            if (piece.data.size() > 2 * input.size() + 4096) {
                rc = Z_BUF_ERROR;
                break;
            }
            piece.data.resize(piece.data.size() * 2);
        }
        z.next_out = reinterpret_cast<Bytef *>(piece.data.data()) + z.total_out;
        z.avail_out = uInt(piece.data.size() - qsizetype(z.total_out));
        rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    } while (last ? rc == Z_OK : (rc == Z_OK && z.avail_out == 0));
    if (rc != (last ? Z_STREAM_END : Z_OK))
        piece.error = QStringLiteral("the compressor failed (%1)").arg(rc);
    piece.data.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return piece;
}

void putU16(QByteArray &b, quint32 v)
{
    AppendUInt16LE(b, quint16(v));
}

void putU32(QByteArray &b, quint32 v)
{
    AppendUInt32LE(b, v);
}

// The modification time as DOS stores it: local time, two-second steps,
// nothing before 1980.
void dosDateTime(const QDateTime &modified, quint16 &date, quint16 &time)
{
    const QDateTime t = modified.isValid() ? modified.toLocalTime() : QDateTime::currentDateTime();
    if (t.date().year() < 1980) {
        date = (0 << 9) | (1 << 5) | 1;
        time = 0;
        return;
    }
    date = quint16(((t.date().year() - 1980) << 9) | (t.date().month() << 5) | t.date().day());
    time = quint16((t.time().hour() << 11) | (t.time().minute() << 5) | (t.time().second() / 2));
}

class ZipWriter {
public:
    ZipWriter(const QString &zipFileName, int level)
        : m_out(TDiskFloor::ForFile(zipFileName), zipFileName), m_name(zipFileName), m_level(level)
    {
        if (!m_out.open(QIODevice::WriteOnly))
            throw EFOpenError(QStringLiteral("Cannot create %1: %2").arg(zipFileName, m_out.errorString()));
    }

    void Add(const QString &path, const QString &name, bool store)
    {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot read %1: %2").arg(path, in.errorString()));
        Entry e;
        e.name = name.toUtf8();
        e.store = store;
        e.offset = quint32(m_out.pos());
        dosDateTime(QFileInfo(path).lastModified(), e.date, e.time);
        // The sizes and the checksum follow once the data is written.
        write(localHeader(e));
        store ? copy(in, e) : deflateFile(in, e);
        const qint64 end = m_out.pos();
        if (!m_out.seek(e.offset + 14))
            failWrite();
        QByteArray sizes;
        putU32(sizes, e.crc);
        putU32(sizes, e.compressed);
        putU32(sizes, e.size);
        write(sizes);
        if (!m_out.seek(end))
            failWrite();
        m_entries.push_back(std::move(e));
    }

    void Finish()
    {
        const quint32 start = quint32(m_out.pos());
        QByteArray directory;
        for (const Entry &e : m_entries) {
            putU32(directory, 0x02014b50);
            putU16(directory, (3 << 8) | 20); // made on Unix, version 2.0
            putU16(directory, 20);
            putU16(directory, flags(e));
            putU16(directory, e.store ? 0 : 8);
            putU16(directory, e.time);
            putU16(directory, e.date);
            putU32(directory, e.crc);
            putU32(directory, e.compressed);
            putU32(directory, e.size);
            putU16(directory, quint32(e.name.size()));
            putU16(directory, 0);              // extra field
            putU16(directory, 0);              // comment
            putU16(directory, 0);              // disk
            putU16(directory, 0);              // internal attributes
            putU32(directory, 0100644u << 16); // a regular file, rw-r--r--
            putU32(directory, e.offset);
            directory += e.name;
        }
        const quint32 directorySize = quint32(directory.size());
        putU32(directory, 0x06054b50);
        putU16(directory, 0); // this disk
        putU16(directory, 0); // the directory's disk
        putU16(directory, quint32(m_entries.size()));
        putU16(directory, quint32(m_entries.size()));
        putU32(directory, directorySize);
        putU32(directory, start);
        putU16(directory, 0); // comment
        write(directory);
        if (!m_out.commit())
            failWrite();
    }

private:
    struct Entry {
        QByteArray name;
        bool store = false;
        quint16 date = 0, time = 0;
        quint32 crc = 0, compressed = 0, size = 0, offset = 0;
    };

    static quint16 flags(const Entry &e)
    {
        // Bit 11: the name is UTF-8, said only where it is not plain ASCII.
        for (char c : e.name) {
            if (uchar(c) >= 0x80)
                return 1 << 11;
        }
        return 0;
    }

    QByteArray localHeader(const Entry &e) const
    {
        QByteArray h;
        putU32(h, 0x04034b50);
        putU16(h, 20);
        putU16(h, flags(e));
        putU16(h, e.store ? 0 : 8);
        putU16(h, e.time);
        putU16(h, e.date);
        putU32(h, 0);
        putU32(h, 0);
        putU32(h, 0);
        putU16(h, quint32(e.name.size()));
        putU16(h, 0);
        return h + e.name;
    }

    [[noreturn]] void failWrite()
    {
        throw EWriteError(QStringLiteral("Cannot write %1: %2").arg(m_name, m_out.errorString()));
    }

    void write(const QByteArray &data)
    {
        if (m_out.write(data) != data.size())
            failWrite();
    }

    QByteArray read(QFile &in, Entry &e, qsizetype size)
    {
        QByteArray data = in.read(size);
        if (data.size() < size && in.error() != QFileDevice::NoError)
            throw EFOpenError(QStringLiteral("Cannot read %1: %2").arg(in.fileName(), in.errorString()));
        e.size += quint32(data.size());
        return data;
    }

    void copy(QFile &in, Entry &e)
    {
        e.crc = quint32(crc32_z(0, nullptr, 0));
        for (;;) {
            const QByteArray data = read(in, e, kPiece);
            if (data.isEmpty())
                break;
            e.crc = quint32(crc32_z(e.crc, reinterpret_cast<const Bytef *>(data.constData()), size_t(data.size())));
            write(data);
        }
        e.compressed = e.size;
    }

    // Pieces are deflated on as many threads as there are cores (at most
    // four, which keeps memory to a few pieces) and written in their order.
    void deflateFile(QFile &in, Entry &e)
    {
        const qsizetype inFlight = std::clamp(QThread::idealThreadCount(), 1, 4);
        std::deque<std::future<DeflatedPiece>> pending;
        e.crc = quint32(crc32_z(0, nullptr, 0));
        QByteArray dictionary;
        QByteArray input = read(in, e, kPiece);
        std::deque<qsizetype> lengths;
        for (;;) {
            QByteArray next = input.size() == kPiece ? read(in, e, kPiece) : QByteArray();
            const bool last = next.isEmpty();
            lengths.push_back(input.size());
            // On one core the piece is deflated here when it is written.
            pending.push_back(std::async(inFlight == 1 ? std::launch::deferred : std::launch::async, deflatePiece,
                                         input, dictionary, last, m_level));
            dictionary = input.right(kDictionary);
            while (qsizetype(pending.size()) >= inFlight || (last && !pending.empty())) {
                const DeflatedPiece piece = pending.front().get();
                pending.pop_front();
                const qsizetype length = lengths.front();
                lengths.pop_front();
                if (!piece.error.isEmpty())
                    throw EWriteError(QStringLiteral("Cannot write %1: %2").arg(m_name, piece.error));
                e.crc = quint32(crc32_combine(e.crc, piece.crc, z_off_t(length)));
                write(piece.data);
                e.compressed += quint32(piece.data.size());
            }
            if (last)
                break;
            input = std::move(next);
        }
    }

    TFlooredFile<QSaveFile> m_out;
    QString m_name;
    int m_level;
    std::vector<Entry> m_entries;
};

void zipWithLibzip(const QDir &root, const QStringList &ordered, const QString &zipFileName,
                   const TZipFolderOptions &options)
{
    // libzip writes the archive to a temporary file beside the target and
    // renames it over the target in zip_close.
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipFileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw EFOpenError(QStringLiteral("Cannot create %1: %2").arg(zipFileName, reason));
    }
    ArchiveGuard guard{archive};

    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const QString &name = ordered.at(i);
        const QByteArray path = QFile::encodeName(root.filePath(name));
        zip_source_t *source = zip_source_file(archive, path.constData(), 0, -1);
        if (!source)
            throw EFOpenError(QStringLiteral("Cannot read %1: %2").arg(root.filePath(name), archiveError(archive)));
        const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            throw EWriteError(QStringLiteral("Cannot add %1 to %2: %3").arg(name, zipFileName, archiveError(archive)));
        }
        const bool store = i == 0 && options.StoreFirstEntry;
        if (zip_set_file_compression(archive, zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     store ? 0 : zip_uint32_t(std::clamp(options.CompressionLevel, 1, 9)))
            < 0)
            throw EWriteError(QStringLiteral("Cannot set the compression of %1: %2").arg(name, archiveError(archive)));
    }
    if (zip_close(archive) < 0)
        throw EWriteError(QStringLiteral("Cannot write %1: %2").arg(zipFileName, archiveError(archive)));
    guard.archive = nullptr;
}

} // namespace

void ZipFolder(const QString &folder, const QString &zipFileName, const TZipFolderOptions &options)
{
    const QDir root(folder);
    if (!root.exists())
        throw EFOpenError(QStringLiteral("Cannot zip %1: the folder does not exist").arg(folder));

    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(root.relativeFilePath(it.next()));
    std::sort(files.begin(), files.end());
    QStringList ordered;
    for (const QString &leading : options.LeadingEntries) {
        if (files.removeOne(leading))
            ordered.append(leading);
    }
    ordered += files;
    // An archive without entries is never written: the target would vanish.
    if (ordered.isEmpty())
        throw EWriteError(QStringLiteral("Cannot zip %1: the folder holds no files").arg(folder));

    qint64 total = 0;
    for (const QString &name : std::as_const(ordered))
        total += QFileInfo(root.filePath(name)).size();
    if (total >= kOwnWriterLimit || ordered.size() >= kOwnWriterMaxEntries) {
        // The library writes on its own: the archive, never larger than
        // what it stores, is reserved whole beforehand.
        TDiskFloor::ForFile(zipFileName).Reserve(total);
        zipWithLibzip(root, ordered, zipFileName, options);
        return;
    }
    const int level = std::clamp(options.CompressionLevel, 1, 9);
    // QSaveFile writes beside the target and renames over it on commit; a
    // failure leaves the target as it was.
    ZipWriter writer(zipFileName, level);
    for (qsizetype i = 0; i < ordered.size(); ++i)
        writer.Add(root.filePath(ordered.at(i)), ordered.at(i), i == 0 && options.StoreFirstEntry);
    writer.Finish();
}

} // namespace tabulix
