#pragma once

// The temporary file a formatting run writes its pages to, and the page
// size formatting lays them out on.

#include "platform/rtl/DiskFloor.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

namespace tabulix {

class TwzReportPageOptions;

// The largest position the page table and the object boxes can hold; a
// run whose page file would grow beyond it stops with an error.
extern qint64 MaxPageStreamPosition;

// "TBX_", a new GUID without "-", "{" and "}", ".tmp", in the temporary
// folder.
QString NewPageFileName();

// A page stream that holds the bytes it reads in memory: a record reader
// takes its fields from there instead of a device read for each.
class TwzPageBytes {
public:
    // The bytes at Position, at least Length of them, in one piece in memory
    // (loaded as a read there would load them), with Held set to how many
    // lie there from Position on; nullptr when they are not. They stay
    // where they are until Generation changes.
    virtual const char *PageBytes(qint64 Position, qint64 Length, qint64 &Held) = 0;
    quint64 Generation() const { return FGeneration; }

protected:
    ~TwzPageBytes() = default;
    // Counted up whenever bytes given out before may have moved.
    quint64 FGeneration = 0;
};

// The page stream over the page file. Formatting writes an object's record
// and then looks back at it, so the newest part of the stream stays in
// memory and goes to the file in large pieces; reads and writes anywhere in
// the stream see one sequence of bytes.
class TwzPageStream : public QIODevice {
    Q_OBJECT
public:
    // File must be open for reading and writing, and empty.
    explicit TwzPageStream(QFile &File);
    ~TwzPageStream() override;

    bool isSequential() const override { return false; }
    qint64 size() const override { return FTailStart + FTailSize; }
    // Writes what is held in memory to the file.
    void Flush();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    bool fileAt(qint64 position);
    QFile &FFile;
    qint64 FTailStart = 0;
    // The bytes past the file: the first FTailSize of FTail, which keeps
    // its room from one piece to the next, since most writes are a few
    // bytes at the end.
    std::vector<char> FTail;
    qint64 FTailSize = 0;
};

// Creates the page file, failing when a file of that name exists, readable
// and writable by the user alone, and removes its name at once: the pages
// live in the open file only and go with it, whichever way the run ends.
class TwzPageFile {
public:
    explicit TwzPageFile(const QString &FileName);
    ~TwzPageFile();
    TwzPageFile(const TwzPageFile &) = delete;
    TwzPageFile &operator=(const TwzPageFile &) = delete;

    // The name the file was made under; nothing is found there any more.
    QString FileName() const { return FFileName; }
    QIODevice &Stream() { return *FStream; }
    // Puts everything written so far into the file.
    void Flush() { FStream->Flush(); }
    // Opens Reader on the file, read-only and at a position of its own, for
    // a reader beside the one writing (what Flush put there).
    bool OpenReader(QFile &Reader) const;

private:
    QString FFileName;
    // Every write keeps the disk's floor of free space.
    TFlooredFile<QFile> FFile;
    std::unique_ptr<TwzPageStream> FStream;
};

// The page offsets and size in screen pixels for the page options: the
// printer's physical page at screen resolution, turned to the options'
// orientation first; without a printer, PageSizeWithoutPrinter.
void ApplyPageMetrics(TwzReportPageOptions &Options);

// The page in screen pixels when no printer can tell it: the options' own
// paper (a paper name or key as printers list them, or a classic paper
// name), A4 when they name none or one not known, turned for landscape.
QSize PageSizeWithoutPrinter(const TwzReportPageOptions &Options);
// The paper of a page in points, as the printer holds it or, without a
// printer, as the page options name it, when the page's pixels are that
// paper's; an empty size for a page of another size. A page is exported on
// its paper as it is printed on it, not on its pixels rounded again.
QSizeF PagePaperPoints(const TwzReportPageOptions &Options);

} // namespace tabulix
