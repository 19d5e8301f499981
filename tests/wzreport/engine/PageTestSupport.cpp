/*
 * Reads a finished page stream back from its tail into plain records, which the PrintedReport
 * methods then filter by band, page or kind without touching the stream again.
 */
#include "PageTestSupport.h"

#include "platform/rtl/BinaryStream.h"
#include "wzreport/engine/wzCellPositions.h"

#include <QIODevice>

#include <memory>

namespace tabulix::test {

QList<PrintedObject> PrintedReport::on(int band, int kind) const
{
    QList<PrintedObject> result;
    for (const PrintedObject &o : objects) {
        // A negative kind matches every kind on the band.
        if (o.band == band && (kind < 0 || o.kind == kind))
            result << o;
    }
    return result;
}

QStringList PrintedReport::texts(int band) const
{
    QStringList result;
    for (const PrintedObject &o : on(band, kindCode(TWZPageObjectKind::Label)))
        result << o.text;
    return result;
}

QList<int> PrintedReport::bandsOf(int page) const
{
    QList<int> result;
    for (const PrintedObject &o : objects) {
        if (o.page == page && TWZPageKindCode(o.kind).isBand())
            result << o.kind;
    }
    return result;
}

PrintedReport readPrinted(TWZReport &report)
{
    PrintedReport printed;
    QIODevice *stream = report.Stream();
    EXPECT_TRUE(stream);
    if (!stream)
        return printed;
    const qint64 saved = stream->pos();
    const qint64 size = stream->size();
    // The last four bytes give the page table's size in bytes. With a 1000-byte stream and a size
    // of 12, the table starts at 984 and holds three entries.
    stream->seek(size - 4);
    TBinaryReader in(*stream);
    const qint32 tableSize = in.ReadInt32();
    stream->seek(size - 4 - tableSize);
    for (int i = 0; i < tableSize / 4; ++i)
        printed.pageTable << in.ReadInt32();

    // Reading the table moved the stream past it, and the cell positions are loaded from the
    // table's start.
    stream->seek(size - 4 - tableSize);
    TwzReportCellPositions cells;
    cells.LoadFromStream(*stream);
    for (int i = 0; i < cells.Count(); ++i) {
        const TwzReportCellPosition &cell = *cells.Items(i);
        PrintedObject object;
        object.page = cell.PageNum;
        object.kind = cell.ObjectType;
        object.band = cell.BandIndex;
        object.box = QRect(cell.Left, cell.Top, cell.Width, cell.Height);
        object.streamPos = cell.StreamPos;
        if (TWZPageKindCode(object.kind).kind() == TWZPageObjectKind::Label) {
            // Skips the four-byte kind code. In the reading state Draw takes the label's record
            // from the stream, so it needs no canvas.
            stream->seek(cell.StreamPos + 4);
            auto label = std::make_unique<TWZLabel>(&report);
            label->SetObjectState(osReading);
            QRect box;
            bool visible = true;
            label->Draw(nullptr, box, visible);
            object.text = label->Text();
        }
        printed.objects << object;
    }
    // Puts the position back, so the caller's own use of the stream is not disturbed.
    stream->seek(saved);
    return printed;
}

void showBands(TWZReport &report, std::initializer_list<int> bands, float heightMM)
{
    // Hiding all bands first makes the list complete; bands outside it keep their height.
    for (TWZBand *band : report.Bands)
        band->SetVisible(false);
    for (int index : bands) {
        report.Bands[index]->SetVisible(true);
        report.Bands[index]->SetHeightMM(heightMM);
    }
}

} // namespace tabulix::test
