#pragma once

// Page records and the drawing pieces the printable classes share. A page
// record is what formatting writes for one object into the report's page
// stream and what page drawing reads back: 32-bit little-endian integers,
// one-byte booleans, counted texts, screen pixels of the machine that
// formatted, colours as platform values.

#include "platform/graphics/Colors.h"
#include "platform/graphics/Font.h"
#include "wzreport/engine/wzEngineUtils.h"

#include <QRect>
#include <QString>
#include <QtEndian>

class QIODevice;

namespace tabulix {

class TCanvas;

// What a page record holds besides the subclasses' own fields.
struct TWZPageRecord {
    QRect Rect;
    int Frame = 0;
    int PenStyle = 0;
    int PenWidth = 0;
    int PenMode = 0;
    int BrushStyle = 0;
    int HyperLinkType = 0;
    QString HyperLink;
    TColor Background = clNone;
    TColor Line = clBlack;
};

// "WZR-00004: Invalid report structure."
[[noreturn]] void RaiseInvalidReportStructure();
// A page stream that formatting did not finish (it failed or was stopped)
// has no page table and no object boxes to read.
[[noreturn]] void RaiseIncompletePages();

// What formatting can write: positions and sizes within MaxPagePixels, so a
// box's edges reach a position plus a size plus the band's and page's
// offsets. A record beyond these is damaged or made by hand. An edge plus
// an extent, give or take a few sizes, stays an int.
inline constexpr qint32 MaxRecordEdge = 2 * MaxPagePixels + MaxPagePixels / 4;
inline constexpr qint32 MaxRecordExtent = MaxPagePixels + MaxPagePixels / 4;
// Pen widths and text indents are taken up to this either way.
inline constexpr qint32 MaxRecordSize = MaxPagePixels / 4;
// Font sizes in points, either way.
inline constexpr qint32 MaxRecordFontSize = 16384;

class TwzPageBytes;

// Reads record fields, checking every value and every counted text against
// the bytes left in the stream, so that a damaged record fails with
// WZR-00004 before anything is allocated for it. From a stream that holds
// its bytes in memory (TwzPageBytes) the fields are taken from there.
class TWZPageRecordReader {
public:
    // MajorVersion picks the text form: bytes below 3, UTF-16 from 3 on.
    TWZPageRecordReader(QIODevice &stream, int majorVersion);
    qint32 ReadInt32();
    bool ReadBool();
    QString ReadText();
    // A pen width, indent or font size, clamped to MaxRecordSize.
    qint32 ReadSize();
    // Left, right, top, bottom; refused beyond MaxRecordEdge or with a
    // width or height beyond MaxRecordExtent.
    QRect ReadRect();
    int MajorVersion() const { return m_major; }

private:
    void need(qint64 bytes);
    // The next Bytes bytes, passed in the stream, where they lie in memory;
    // nullptr when they are to be read from the stream.
    const char *take(qint64 bytes);
    QIODevice &m_stream;
    int m_major;
    TwzPageBytes *m_bytes;
    // What the last take left of the bytes held: from m_spanAt on, while
    // the holder's generation stays m_spanGeneration.
    const char *m_span = nullptr;
    qint64 m_spanAt = -1;
    qint64 m_spanHeld = 0;
    quint64 m_spanGeneration = 0;
};

// Writes record fields. An object's fields are gathered here and go into
// the stream in one piece when the writer goes (or at Flush, or when the
// writer's room is full), since a write through the device for each field
// costs more than the field; a writer going because of an exception drops
// what it holds. Nothing else writes to the stream while a writer holds
// fields.
class TWZPageRecordWriter {
public:
    explicit TWZPageRecordWriter(QIODevice &stream);
    ~TWZPageRecordWriter() noexcept(false);
    TWZPageRecordWriter(const TWZPageRecordWriter &) = delete;
    TWZPageRecordWriter &operator=(const TWZPageRecordWriter &) = delete;

    void WriteInt32(qint32 value) { qToLittleEndian(value, room(4)); }
    void WriteBool(bool value) { *room(1) = value ? 1 : 0; }
    void WriteText(const QString &text);
    // Left, right, top, bottom.
    void WriteRect(const QRect &r);
    // Bytes as they stand, after the fields before them.
    void WriteBytes(const QByteArray &bytes);
    // Puts the fields held so far into the stream.
    void Flush();

private:
    static constexpr qsizetype HeldCapacity = 1024;
    // Size bytes of room at the end of what is held, at most HeldCapacity.
    char *room(qsizetype size)
    {
        if (m_heldSize + size > HeldCapacity)
            Flush();
        char *at = m_held + m_heldSize;
        m_heldSize += size;
        return at;
    }
    QIODevice &m_stream;
    qsizetype m_heldSize = 0;
    int m_uncaught;
    char m_held[HeldCapacity];
};

// Pen style codes of the report objects: 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot, 5 clear, 6 inside-frame, any other solid.
TPenStyle PenStyleFromCode(int code);
// 0 copy, 1 black, 2 white, 3 nop, 4 not, 5 not-copy, 6 merge-pen-not,
// 7 mask-pen-not, 8 merge-not-pen, 9 mask-not-pen, 10 merge, 11 not-merge,
// 12 mask, 13 not-mask, 14 xor, 15 not-xor; any other copy.
TPenMode PenModeFromCode(int code);
// 1 clear, 2 backward diagonal, 3 forward diagonal, 4 cross, 5 diagonal
// cross, 6 horizontal, 7 vertical, any other solid.
TBrushStyle BrushStyleFromCode(int code);

// The design marks of an object: with Corners short three-point polylines at
// the four corners, without them a rectangle with a clear brush.
void DrawDesignCorners(TCanvas &Canvas, const QRect &Rect, TColor Colour, bool Corners);

} // namespace tabulix
