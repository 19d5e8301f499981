/*
 * Builds a PDF document and writes it front to back to a QIODevice, noting the byte offset of each
 * object for the closing cross-reference table. Fonts and links known in advance are registered
 * first, because their object numbers are reserved; then come the header, images and pages, and at
 * last the footer. A page's content is gathered in memory, queued as a pending page while it may
 * still be packing, and written in page order. Fonts are written after the pages, when the glyphs
 * drawn are known. Detached pages are built without a page number and handed back to be written
 * later as prepared pages.
 */
#include "wzcommon/documents/wzPDFDocument.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/documents/wzPartBytes.h"
#include "wzcommon/documents/wzPdfStreamPacker.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace tabulix {

namespace {

using partbytes::num;

const QString invalidImage = QStringLiteral("ExpErr-00004: Invalid image.");

// A literal string for the information dictionary: plain ASCII escaped,
// anything else as UTF-16BE with a byte-order mark, so no title can break
// the dictionary or lose its letters.
QByteArray infoString(const QString &text)
{
    // Control characters count as not plain too, so a title with a line break takes the hex form
    // instead of splitting the literal string.
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() > 0x7E || c.unicode() < 0x20) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return '(' + TwzPDFDocument::EscapeText(text.toLatin1()) + ')';
    QByteArray hex = "<FEFF";
    // Each UTF-16 unit becomes four hex digits, padded on the left: "é" gives <FEFF00E9>. A
    // character beyond the basic plane is two units in a QString, so its surrogate pair comes out
    // as eight digits, which is what UTF-16BE asks for.
    for (QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

// A URI as a literal string: bytes outside printable ASCII are
// percent-encoded from UTF-8, the string delimiters escaped.
QByteArray uriString(const QString &target)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    QByteArray out;
    // The percent sign itself passes through, so a target that is already percent-encoded is not
    // encoded twice. "a b" becomes "a%20b" and "é" becomes "%C3%A9". Escaping comes last and works
    // on the ASCII result.
    for (char ch : target.toUtf8()) {
        const auto b = uchar(ch);
        if (b <= 0x20 || b >= 0x7F) {
            out += '%';
            out += hexDigits[b >> 4];
            out += hexDigits[b & 15];
        } else {
            out += ch;
        }
    }
    return '(' + TwzPDFDocument::EscapeText(out) + ')';
}

// A font's name as a PDF name: blanks become "#20" and every other byte a
// name may not hold its "#xx" form.
QByteArray pdfName(const QString &name)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    QByteArray out;
    for (char ch : name.toUtf8()) {
        const auto b = uchar(ch);
        // The percent sign and "#" are in the list because they start a comment and an escape
        // inside PDF syntax. For example "A(B" becomes "A#28B".
        const bool delimiter = std::strchr("()<>[]{}/%#", ch) != nullptr;
        if (b <= 0x20 || b >= 0x7F || delimiter) {
            out += '#';
            out += hexDigits[b >> 4];
            out += hexDigits[b & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// "/Length n", with the "/Length1" of character maps when given.
QByteArray lengthLine(qint64 length, qint64 length1)
{
    // A negative length1 means the key is left out; zero is a real length and is written.
    QByteArray line = "/Length " + num(length);
    if (length1 >= 0)
        line += " /Length1 " + num(length1);
    return line;
}

// The number of colour components a JPEG's frame header declares; 0 when
// none is found.
int jpegComponents(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype n = data.size();
    // Starts behind the two bytes of the start-of-image marker and hops from segment to segment.
    // The loop condition keeps the marker and its two length bytes inside the data, so a cut-off
    // file ends the walk with 0.
    qsizetype i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF) {
            ++i;
            continue;
        }
        const uchar marker = p[i + 1];
        // A marker may be preceded by any number of 0xFF fill bytes; moving one byte on makes the
        // last of them the marker's prefix.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // These markers stand alone, with no length field, so the bytes behind them must not be
        // read as one.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const int length = (p[i + 2] << 8) | p[i + 3];
        // The frame headers share the range C0 to CF with three other markers: C4 (Huffman
        // tables), C8 (reserved) and CC (arithmetic coding conditions). Taking one of those for a
        // frame would read a component count out of unrelated data.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // Behind the marker come two bytes of length, one of precision, two of height and two of
        // width, which puts the component count at offset 9.
        if (frame)
            return i + 9 < n ? p[i + 9] : 0;
        // The length counts its own two bytes but not the marker, hence the 2 added here: a length
        // of 16 moves on by 18.
        i += 2 + length;
    }
    return 0;
}

} // namespace

// --- construction and registration ----------------------------------------

TwzPDFDocument::TwzPDFDocument(QIODevice *AStream) : FStream(AStream)
{
    // Offsets count from the device's start, so a stream that already holds data starts at its
    // current position. A sequential device has no position to ask for and keeps the field's
    // initial value.
    if (FStream && !FStream->isSequential())
        FStreamPos = FStream->pos();
}

TwzPDFDocument::~TwzPDFDocument()
{
    // Pages still being packed finish before their buffers go.
    for (TPendingPage &pending : FPendingPages) {
        // A future whose result was taken is no longer valid and must not be waited on. Unlike
        // get(), wait() does not rethrow a failed packing, so no exception leaves the destructor.
        if (pending.Packed.valid())
            pending.Packed.wait();
    }
}

// Maps a font name to one of the standard PDF typefaces. "Courier New" matches through the prefix
// with its blank, Times needs the full name, and whatever else is asked for becomes Helvetica.
// Case does not matter.
QString TwzPDFDocument::PDFFontName(const QString &FontName, bool Bold, bool Italic)
{
    const QString lower = FontName.toLower();
    QString base;
    if (lower == u"courier" || lower.startsWith(u"courier "))
        base = QStringLiteral("Courier");
    else if (lower == u"times new roman")
        base = QStringLiteral("Times");
    else
        base = QStringLiteral("Helvetica");
    const bool times = base == u"Times";
    // The standard names differ by family: Times has Italic while Courier and Helvetica have
    // Oblique, and plain Times alone carries a suffix, "Times-Roman". A name outside this set
    // would not be found among a viewer's built-in fonts.
    if (Italic) {
        if (times)
            return base + (Bold ? u"-BoldItalic" : u"-Italic");
        return base + (Bold ? u"-BoldOblique" : u"-Oblique");
    }
    if (Bold)
        return base + u"-Bold";
    return times ? QStringLiteral("Times-Roman") : base;
}

QString TwzPDFDocument::PDFFontName(const QString &FontName, TFontStyles FontStyle)
{
    return PDFFontName(FontName, FontStyle.contains(fsBold), FontStyle.contains(fsItalic));
}

// Fonts and early links own fixed object numbers, and the links are numbered after the last font.
// A font added once pages have been made would shift the link numbers those pages already refer
// to.
void TwzPDFDocument::requireRegistrationOpen() const
{
    if (FStructureStarted)
        throw EInvalidOperation(
            QStringLiteral("PDF fonts and links must be registered before the first image or page is written."));
}

void TwzPDFDocument::requireHeader() const
{
    if (!FHeaderWritten)
        throw EInvalidOperation(QStringLiteral("The PDF header has not been written."));
}

void TwzPDFDocument::requirePage() const
{
    if (!FPageOpened)
        throw EInvalidOperation(QStringLiteral("No PDF page is open."));
}

// Returns the internal name for a font, registering it at first use. Both the mapped name and the
// original name must match, so Arial and Verdana get entries of their own although both map to
// Helvetica. The new name comes from the list's size: the first font is F0, the next F1.
QString TwzPDFDocument::CheckAddFont(const QString &AName, bool ABold, bool AItalic)
{
    const QString pdf = PDFFontName(AName, ABold, AItalic);
    for (const TPDFFont &f : std::as_const(FFonts)) {
        if (f.PDFName == pdf && f.Name == AName)
            return f.InternalName;
    }
    const QString internal = u'F' + QString::number(FFonts.size());
    AddFont(AName, pdf, internal, ABold, AItalic);
    return internal;
}

QString TwzPDFDocument::CheckAddFont(const TFont &AFont)
{
    return CheckAddFont(AFont.Name, AFont.Style.contains(fsBold), AFont.Style.contains(fsItalic));
}

void TwzPDFDocument::AddFont(const QString &AName, const QString &APDFName, const QString &AInternalName, bool ABold,
                             bool AItalic)
{
    requireRegistrationOpen();
    TPDFFont f;
    f.Name = AName;
    f.PDFName = APDFName;
    f.InternalName = AInternalName;
    f.Bold = ABold;
    f.Italic = AItalic;
    f.LenCoef = PDFTextLenCoef(APDFName, ABold, AItalic);
    FFonts.append(f);
    // Sets one object number aside for the font, to be filled by WriteFonts at the end.
    ++FReservedObjectNumbersCount;
}

// Looks a font up by its mapped name and style; size and colour play no part. When nothing
// matches, the answer is F0, the name CheckAddFont gives to the first font it registers.
QString TwzPDFDocument::PDFFontInternalName(const QString &FontName, TFontStyles FontStyle, int FontSize,
                                            TColor FontColor) const
{
    Q_UNUSED(FontSize);
    Q_UNUSED(FontColor);
    const QString pdf = PDFFontName(FontName, FontStyle);
    const bool bold = FontStyle.contains(fsBold);
    const bool italic = FontStyle.contains(fsItalic);
    for (const TPDFFont &f : FFonts) {
        if (f.PDFName == pdf && f.Bold == bold && f.Italic == italic)
            return f.InternalName;
    }
    return QStringLiteral("F0");
}

// Adds a link unless the same target, compared without regard to case, already covers exactly the
// same rectangle on that page. Returns the target when it was added and an empty string for a
// duplicate. The three lookups mirror the three places where AddHyperlink may have put a link.
QString TwzPDFDocument::CheckAddHyperlink(const QString &AHyperlink, const TRectF &AR, int APageNum)
{
    // Only the links of the same page can be the same link.
    const auto same = [&](const TPDFHyperlink &h) {
        return h.R == AR && h.Hyperlink.compare(AHyperlink, Qt::CaseInsensitive) == 0;
    };
    const auto page = FHyperlinksByPage.constFind(APageNum);
    if (page != FHyperlinksByPage.cend()) {
        for (const qsizetype i : page.value()) {
            if (same(FHyperlinks.at(i)))
                return QString();
        }
    }
    const auto late = FPageLinks.constFind(APageNum);
    if (late != FPageLinks.cend() && std::ranges::any_of(late.value(), same))
        return QString();
    if (FDetached && std::ranges::any_of(FDetachedLinks, same))
        return QString();
    AddHyperlink(AHyperlink, AR, APageNum);
    return AHyperlink;
}

void TwzPDFDocument::AddHyperlink(const QString &AHyperlink, const TRectF &AR, int APageNum)
{
    // A detached page does not know its final number, so its links are kept apart and travel with
    // its content. WritePreparedPage files them under the number the page then gets.
    if (FDetached) {
        FDetachedLinks.append({AHyperlink, AR, APageNum});
        return;
    }
    if (FStructureStarted) {
        // Once pages are written, a link waits for its page and goes out
        // with it, so the document holds the links of a few pages only.
        if (!FHeaderWritten || APageNum <= endedPages())
            throw EInvalidOperation(QStringLiteral("A PDF link must be added before its page is written."));
        FPageLinks[APageNum].append({AHyperlink, AR, APageNum});
        return;
    }
    // The page index stores positions in FHyperlinks, because a link's object number follows from
    // its position. The index entry is therefore made before the append, while size() is still the
    // new link's position.
    FHyperlinksByPage[APageNum].append(FHyperlinks.size());
    FHyperlinks.append({AHyperlink, AR, APageNum});
    ++FReservedObjectNumbersCount;
}

// Counts the pages that can take no more links. An open ordinary page is already in FPages and is
// subtracted; an open detached page is not in the list. With three entries and the third still
// open the result is 2, so links for page 3 are accepted and those for page 2 are refused.
int TwzPDFDocument::endedPages() const
{
    return int(FPages.size()) - (FPageOpened && !FDetached ? 1 : 0);
}

// --- low-level output -------------------------------------------------------

int TwzPDFDocument::nextObjectNo() const
{
    // Jumps over the reserved range even while its objects are still unwritten: with 4 as the
    // highest number used and 9 as the reserved top, the next is 10.
    return std::max(FHighestObjectNo, reservedTop()) + 1;
}

// The writers of this class all end up here, which keeps FStreamPos in step with the output. Bytes
// written to the stream by another route would put the later offsets in the cross-reference table
// off. A short write counts as a failure.
void TwzPDFDocument::writeRaw(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (FStream->write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Cannot write the PDF output: %1").arg(FStream->errorString()));
    FStreamPos += bytes.size();
}

void TwzPDFDocument::writeLine(const QByteArray &line)
{
    writeRaw(line + FLineTerminator);
}

void TwzPDFDocument::BeginObject(int number)
{
    // Objects may be begun out of number order. The table grows to the highest number seen and the
    // gaps hold -1 until their objects are written, which is how WriteXRef finds one that was
    // forgotten. Object n sits at index n - 1.
    if (size_t(number) > FObjectOffsets.size())
        FObjectOffsets.resize(size_t(number), -1);
    FObjectOffsets[size_t(number) - 1] = FStreamPos;
    ++FObjectsWritten;
    FHighestObjectNo = std::max(FHighestObjectNo, number);
    writeLine(num(number) + " 0 obj");
}

void TwzPDFDocument::EndObject()
{
    writeLine("endobj");
}

// With isCMap set, the size before packing is given as /Length1; embedded font files use this as
// well. neverCompress is for data that is packed already, such as a JPEG, whose own /Filter entry
// has been written by the caller.
void TwzPDFDocument::WriteStreamData(const QByteArray &data, bool isCMap, bool neverCompress)
{
    const bool deflated = FCompress && !neverCompress;
    WritePackedStream(deflated ? TwzPdfStreamPacker::Deflate(data) : data, isCMap ? data.size() : -1, deflated);
}

// Expects the caller to have opened the object and its dictionary with "<<"; the dictionary is
// closed here, but the object is not. The deflated flag must tell the truth about the bytes, since
// it alone decides whether the filter is named.
void TwzPDFDocument::WritePackedStream(const QByteArray &packed, qint64 length1, bool deflated)
{
    writeLine(lengthLine(packed.size(), length1));
    if (deflated)
        writeLine("/Filter /FlateDecode");
    writeLine(">>");
    writeLine("stream");
    writeRaw(packed);
    // A deflated stream ends on a line of its own.
    if (deflated)
        writeLine(QByteArray());
    writeLine("endstream");
}

// --- header, pages, images --------------------------------------------------

void TwzPDFDocument::WriteHeader(bool ACompress, bool AUnicode, int APageHeight, int APageWidth, float APageMarginLeft,
                                 float APageMarginTop, float APageMarginRight, float APageMarginBottom,
                                 const QString &AInfoAuthor, const QString &AInfoProducer, const QString &AInfoCreator,
                                 const QString &AInfoTitle)
{
    // Puts out the catalog and the information dictionary, and fixes the page size and the
    // compression for the whole document. The catalog refers to the page tree by its fixed number,
    // although that object is written in the footer, when all pages are known.
    if (FHeaderWritten)
        throw EInvalidOperation(QStringLiteral("The PDF header has already been written."));
    FCompress = ACompress;
    FUnicode = AUnicode;
    FPageHeight = APageHeight;
    FPageWidth = APageWidth;
    FPageMarginLeft = APageMarginLeft;
    FPageMarginTop = APageMarginTop;
    FPageMarginRight = APageMarginRight;
    FPageMarginBottom = APageMarginBottom;
    FPageOpened = false;
    FHeaderWritten = true;

    writeLine("%PDF-1.2");
    BeginObject(1);
    writeLine("<< /Type /Catalog");
    writeLine("/Pages " + num(FPagesObjectNo) + " 0 R");
    writeLine(">>");
    EndObject();

    if (FIncludeInfo) {
        BeginObject(2);
        writeLine("<< /Author " + infoString(AInfoAuthor));
        writeLine("/Producer " + infoString(AInfoProducer));
        writeLine("/Creator " + infoString(AInfoCreator));
        writeLine("/Title " + infoString(AInfoTitle));
        writeLine("/Keywords ()");
        writeLine("/Subject ()");
        // A creation date set beforehand replaces the clock, so the same input can give the same
        // bytes.
        const QDateTime created = FCreationDate.isValid() ? FCreationDate : QDateTime::currentDateTime();
        writeLine("/CreationDate (D:" + created.toString(u"yyyyMMddHHmmss").toLatin1() + ")");
        writeLine(">>");
        EndObject();
    }
}

// Takes three numbers in a row for the page, its content and its resources: if 12 is next, they
// are 12, 13 and 14. The highest number is raised at once because the objects are written later,
// and an image or another page may ask for numbers before that.
TPDFPage TwzPDFDocument::ReservePage()
{
    requireHeader();
    if (FPageOpened)
        throw EInvalidOperation(QStringLiteral("A PDF page is already open."));
    FStructureStarted = true;
    TPDFPage page;
    page.ObjectNo = nextObjectNo();
    page.Contents = page.ObjectNo + 1;
    page.Resources = page.ObjectNo + 2;
    FHighestObjectNo = page.Resources;
    FPages.append(page);
    return page;
}

// Sets up the chain behind a page's drawing: the writer fills the buffer device, which fills
// FPDFData. CloseContent takes it down from the writer's end, so nothing points at a device that
// is gone.
void TwzPDFDocument::OpenContent()
{
    FPDFData.clear();
    FPDFStream = std::make_unique<QBuffer>(&FPDFData);
    FPDFStream->open(QIODevice::WriteOnly);
    FPDFWriter = std::make_unique<TwzPdfWriter>(FPDFStream.get());
    FPageOpened = true;
}

QByteArray TwzPDFDocument::CloseContent()
{
    requirePage();
    // Saving comes before the bytes are taken, so that what the writer still holds reaches the
    // buffer. The exchange then hands the content over and leaves FPDFData empty for the next
    // page.
    FPDFWriter->Save();
    FPDFWriter.reset();
    FPDFStream.reset();
    FPageOpened = false;
    return std::exchange(FPDFData, QByteArray());
}

void TwzPDFDocument::WritePageHeader()
{
    ReservePage();
    OpenContent();
}

// Ends an ordinary page. With compression on, the content goes to the packer and its future is
// queued; otherwise the bytes are wrapped in a future that is ready, so both kinds take the same
// path through QueuePage.
void TwzPDFDocument::WritePageFooter()
{
    requirePage();
    if (FDetached)
        throw EInvalidOperation(QStringLiteral("A detached PDF page is open."));
    const QByteArray content = CloseContent();
    QueuePage(FPages.size() - 1, FCompress ? Packer().Pack(content) : readyFuture(content));
}

// Opens a page that takes no object numbers and no place in FPages. Notes about images and links
// are collected in members of its own until EndDetachedPage returns them with the content.
void TwzPDFDocument::BeginDetachedPage()
{
    requireHeader();
    if (FPageOpened)
        throw EInvalidOperation(QStringLiteral("A PDF page is already open."));
    FDetachedPage = TPDFPage();
    FDetachedLinks.clear();
    FDetached = true;
    OpenContent();
}

TPDFPageContent TwzPDFDocument::EndDetachedPage()
{
    if (!FDetached)
        throw EInvalidOperation(QStringLiteral("No detached PDF page is open."));
    TPDFPageContent page;
    page.Content = CloseContent();
    page.XObjectStartIndex = FDetachedPage.XObjectStartIndex;
    page.XObjectEndIndex = FDetachedPage.XObjectEndIndex;
    page.Links = std::exchange(FDetachedLinks, {});
    FDetached = false;
    return page;
}

QByteArray TwzPDFDocument::PackPageContent(const QByteArray &Content, bool Compress)
{
    return Compress ? TwzPdfStreamPacker::Deflate(Content) : Content;
}

// Appends a page built earlier and gives it its number now, so the order of these calls is the
// page order. Packed must have been made with the same compression setting as WriteHeader got,
// because EmitFirstPendingPage names the filter from that setting and not from the bytes.
void TwzPDFDocument::WritePreparedPage(const TPDFPageContent &Page, const QByteArray &Packed)
{
    ReservePage();
    TPDFPage &page = FPages.last();
    page.XObjectStartIndex = Page.XObjectStartIndex;
    page.XObjectEndIndex = Page.XObjectEndIndex;
    if (!Page.Links.isEmpty())
        FPageLinks[int(FPages.size())].append(Page.Links);
    QueuePage(FPages.size() - 1, readyFuture(Packed));
}

// Widens the open page's range of images. The first call sets both ends and later ones move just
// the end, so indices should arrive in rising order. Calls with 2 and then 5 make the page list
// images 2 to 5, including those between.
void TwzPDFDocument::NotePageXObject(int Index)
{
    requirePage();
    TPDFPage &page = FDetached ? FDetachedPage : FPages.last();
    if (page.XObjectStartIndex == -1)
        page.XObjectStartIndex = Index;
    page.XObjectEndIndex = Index;
}

QString TwzPDFDocument::XObjectInternalName(int ObjCounter)
{
    return QStringLiteral("Img") + QString::number(ObjCounter);
}

std::future<QByteArray> TwzPDFDocument::readyFuture(const QByteArray &Bytes)
{
    // The result lives in the state shared by promise and future, so the promise may go out of
    // scope here.
    std::promise<QByteArray> made;
    made.set_value(Bytes);
    return made.get_future();
}

TwzPdfStreamPacker &TwzPDFDocument::Packer()
{
    if (!FPacker)
        FPacker = std::make_unique<TwzPdfStreamPacker>(FPackingWorkers);
    return *FPacker;
}

QByteArray TwzPDFDocument::PageObjectLines(const TPDFPage &page, int pageNum, int firstLink, int links) const
{
    QByteArray lines;
    const auto line = [&lines](const QByteArray &text) { lines += text + "\r\n"; };
    line("<< /Type /Page");
    line("/Parent " + num(FPagesObjectNo) + " 0 R");
    line("/MediaBox [0 0 " + num(FPageWidth) + ' ' + num(FPageHeight) + ']');
    line("/Contents " + num(page.Contents) + " 0 R");
    line("/Resources " + num(page.Resources) + " 0 R");
    // Early links are numbered behind the fonts by their position in FHyperlinks, late ones from
    // firstLink on. With fonts starting at 4 and two fonts, the early link at position 3 is object
    // 9. Once any early link exists, a page without links gets an empty array.
    if (!FHyperlinks.isEmpty() || links > 0) {
        QByteArrayList refs;
        const int firstAnnot = FFontStartingObjectNo + int(FFonts.size());
        for (const qsizetype i : FHyperlinksByPage.value(pageNum))
            refs.append(num(firstAnnot + int(i)) + " 0 R");
        for (int i = 0; i < links; ++i)
            refs.append(num(firstLink + i) + " 0 R");
        line("/Annots [" + refs.join(' ') + ']');
    }
    line(">>");
    return lines;
}

QByteArray TwzPDFDocument::ResourceLines(const TPDFPage &page) const
{
    QByteArray lines;
    const auto line = [&lines](const QByteArray &text) { lines += text + "\r\n"; };
    line("<<");
    QByteArray fonts;
    for (qsizetype i = 0; i < FFonts.size(); ++i) {
        fonts += '/' + FFonts.at(i).InternalName.toLatin1() + ' ' + num(FFontStartingObjectNo + i) + " 0 R ";
        // The fallback faces drawn so far.
        if (FFonts.at(i).Faces) {
            // The first face is skipped because it stands under the font's own name and reserved
            // number, listed just above. A fallback face without a number has not been drawn and
            // would be a reference to nothing.
            for (const auto &face : FFonts.at(i).Faces->Faces().mid(1)) {
                if (face->ObjectNo != 0)
                    fonts += '/' + face->ResourceName.toLatin1() + ' ' + num(face->ObjectNo) + " 0 R ";
            }
        }
    }
    // The entries each end in a blank, and the last one is cut off. chopped() must not be asked
    // for more bytes than there are, hence the check for an empty list.
    line("/Font << " + fonts.chopped(fonts.isEmpty() ? 0 : 1) + " >>");
    line("/ProcSet [ /PDF /Text ]");
    if (page.XObjectStartIndex >= 0) {
        QByteArray images;
        // Caps the noted range at the images that exist, so an index past the list does not read
        // beyond it.
        const int last = std::min<int>(page.XObjectEndIndex, int(FXObjects.size()) - 1);
        for (int i = page.XObjectStartIndex; i <= last; ++i)
            images += '/' + FXObjects.at(i).InternalName.toLatin1() + ' ' + num(FXObjects.at(i).ObjectNo) + " 0 R ";
        line("/XObject << " + images.chopped(images.isEmpty() ? 0 : 1) + " >>");
    }
    line(">>");
    return lines;
}

void TwzPDFDocument::QueuePage(qsizetype index, std::future<QByteArray> packed)
{
    // What the page's objects say is taken now, as they stand when the page
    // ends; only the packing of its content goes on beside the next pages.
    const TPDFPage &page = FPages.at(index);
    TPendingPage pending;
    pending.Page = page;
    // The links added while pages were written get their numbers now and
    // go out after the page.
    const int pageNum = int(index) + 1;
    const QList<TPDFHyperlink> links = FPageLinks.take(pageNum);
    // Late links follow the numbers taken so far, normally right behind the page's own three. The
    // highest number is raised below, before another page or image can claim them.
    pending.FirstLink = nextObjectNo();
    for (const TPDFHyperlink &h : links)
        pending.Links += AnnotationLines(h);
    pending.LinkCount = int(links.size());
    if (!links.isEmpty())
        FHighestObjectNo = pending.FirstLink + pending.LinkCount - 1;
    pending.PageObject = PageObjectLines(page, pageNum, pending.FirstLink, pending.LinkCount);
    pending.Resources = ResourceLines(page);
    pending.Packed = std::move(packed);
    FPendingPages.push_back(std::move(pending));
    // Pages in flight keep the packers busy and memory small.
    const size_t inFlight = Packer().InFlight();
    // Only the front page is looked at, which keeps the output in page order even if a later page
    // finishes packing first. With a limit of 4, queuing a fifth page waits for the first one;
    // pages that are ready go out without waiting.
    while (!FPendingPages.empty()
           && (FPendingPages.size() > inFlight
               || FPendingPages.front().Packed.wait_for(std::chrono::seconds(0)) == std::future_status::ready))
        EmitFirstPendingPage();
}

void TwzPDFDocument::EmitPendingPages()
{
    while (!FPendingPages.empty())
        EmitFirstPendingPage();
}

void TwzPDFDocument::EmitFirstPendingPage()
{
    TPendingPage pending = std::move(FPendingPages.front());
    FPendingPages.pop_front();
    // Waits for the packing and rethrows its error, if it had one. This happens before the first
    // BeginObject, so a failure leaves no half-written page object in the output.
    const QByteArray packed = pending.Packed.get();
    BeginObject(pending.Page.ObjectNo);
    writeRaw(pending.PageObject);
    EndObject();
    BeginObject(pending.Page.Contents);
    writeLine("<<");
    WritePackedStream(packed, -1, FCompress);
    EndObject();
    BeginObject(pending.Page.Resources);
    writeRaw(pending.Resources);
    EndObject();
    for (int i = 0; i < pending.LinkCount; ++i) {
        BeginObject(pending.FirstLink + i);
        writeRaw(pending.Links.at(i));
        EndObject();
    }
}

// Writes an image straight to the output and remembers it for the resource lists of later pages.
// ObjCounter forms the name used in page content, while the position in FXObjects is what a page's
// image range refers to.
void TwzPDFDocument::AddXObject(int ObjCounter, int ACol, int ARow, const TPicture &G)
{
    requireHeader();
    if (FPageOpened)
        throw EInvalidOperation(QStringLiteral("A PDF image cannot be added while a page is open."));
    if (G.isEmpty() || G.width() <= 0 || G.height() <= 0)
        throw Exception(invalidImage);
    // Objects go out in the order they were made.
    EmitPendingPages();
    FStructureStarted = true;
    TPDFXObject x;
    // The number is not claimed until WriteImageObject begins the object. A picture refused before
    // that uses up no number, so no gap is left for WriteXRef to reject.
    x.ObjectNo = nextObjectNo();
    x.InternalName = XObjectInternalName(ObjCounter);
    x.Col = ACol;
    x.Row = ARow;
    x.Width = G.width();
    x.Height = G.height();
    WriteImageObject(x, G);
    FXObjects.append(x);
}

void TwzPDFDocument::WriteImageObject(const TPDFXObject &x, const TPicture &G)
{
    // Work out the colour space and the data before the object starts, so a
    // picture that cannot be written leaves no half object behind.
    QByteArray colorSpace;
    QByteArray mask;
    QByteArray data;
    bool passThrough = false;

    // JPEGs with one or three components are copied as they are. Others, such as four-component
    // files or data whose frame header was not found, are decoded below and stored as plain
    // pixels.
    const int components = G.kind() == gkJPEG ? jpegComponents(G.jpegData()) : 0;
    if (components == 3 || components == 1) {
        // A grey JPEG keeps its one component; its pixels are not RGB.
        colorSpace = components == 3 ? "/ColorSpace /DeviceRGB" : "/ColorSpace /DeviceGray";
        data = G.jpegData();
        passThrough = true;
    } else {
        QImage img = G.image();
        const auto fmt = img.format();
        // One-bit images are widened to a byte per pixel, because the object states 8 bits per
        // component for each kind of image. The format is tested on the original value in fmt,
        // before the conversion.
        if (fmt == QImage::Format_Mono || fmt == QImage::Format_MonoLSB || fmt == QImage::Format_Indexed8) {
            if (fmt != QImage::Format_Indexed8)
                img = img.convertToFormat(QImage::Format_Indexed8);
            QList<QRgb> table = img.colorTable();
            if (table.isEmpty() || table.size() > 256)
                throw Exception(invalidImage);
            // Unused entries of a short palette are filled, so every index byte
            // names a colour.
            while (table.size() < 256)
                table.append(qRgb(0, 0, 0));
            QByteArray palette = "<";
            for (QRgb c : table) {
                // A palette colour is written as six hex digits, so pure blue becomes 0000FF with
                // its leading zeros kept. Without the padding the digits of the following colours
                // would shift.
                palette += QByteArray::number((qRed(c) << 16) | (qGreen(c) << 8) | qBlue(c), 16)
                               .rightJustified(6, '0')
                               .toUpper();
                palette += ' ';
            }
            palette += '>';
            colorSpace = "/ColorSpace [/Indexed /DeviceRGB 255 " + palette + ']';
            data.reserve(qsizetype(img.width()) * img.height());
            // Rows are copied one at a time because QImage pads each to a multiple of four bytes:
            // a row 5 pixels wide takes 8 bytes, and its last three must not reach the output.
            for (int y = 0; y < img.height(); ++y)
                data.append(reinterpret_cast<const char *>(img.constScanLine(y)), img.width());
        } else {
            if (img.hasAlphaChannel()) {
                // Transparent pixels show the paper.
                QImage flat(img.size(), QImage::Format_RGB32);
                flat.fill(Qt::white);
                QPainter p(&flat);
                p.drawImage(0, 0, img);
                // The painter is ended before the image is handed on, so that flat is no longer a
                // device being painted on.
                p.end();
                img = flat;
            } else if (fmt != QImage::Format_RGB32) {
                img = img.convertToFormat(QImage::Format_RGB32);
            }
            colorSpace = "/ColorSpace /DeviceRGB";
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            TwzPdfWriter w(&buffer);
            data.reserve(qsizetype(img.width()) * img.height() * 3);
            for (int y = 0; y < img.height(); ++y)
                w.WriteRGB(img.constScanLine(y), 4, img.width());
            // The writer is saved before data is used below, for the same reason as in
            // CloseContent.
            w.Save();
            if (G.transparentColor() != clNone) {
                // A colour-key mask gives a lowest and a highest value for each component. Both
                // are the same here, so exactly one colour is see-through: for pure red the line
                // is /Mask [255 255 0 0 0 0]. Palette images and copied JPEGs get no mask.
                const TColor t = ColorToRGB(G.effectiveTransparentColor());
                const QByteArray r = num(GetRValue(t)), g = num(GetGValue(t)), b = num(GetBValue(t));
                mask = "/Mask [" + r + ' ' + r + ' ' + g + ' ' + g + ' ' + b + ' ' + b + ']';
            }
        }
    }

    BeginObject(x.ObjectNo);
    writeLine("<< /Type /XObject");
    writeLine("/Subtype /Image");
    writeLine("/Name /" + x.InternalName.toLatin1());
    writeLine(colorSpace);
    if (passThrough)
        writeLine("/Filter /DCTDecode");
    if (!mask.isEmpty())
        writeLine(mask);
    writeLine("/Width " + num(x.Width));
    writeLine("/Height " + num(x.Height));
    writeLine("/BitsPerComponent 8");
    WriteStreamData(data, false, passThrough);
    EndObject();
}

// --- footer -----------------------------------------------------------------

void TwzPDFDocument::WriteFooter()
{
    // Ends the document. A page still open is closed first, and the queue is emptied, so that no
    // reserved page object is missing when the table is checked. An open detached page makes this
    // throw.
    requireHeader();
    if (FPageOpened)
        WritePageFooter();
    EmitPendingPages();
    FStructureStarted = true;

    BeginObject(FPagesObjectNo);
    writeLine("<< /Type /Pages");
    QByteArray kids;
    for (const TPDFPage &p : std::as_const(FPages))
        kids += num(p.ObjectNo) + " 0 R ";
    writeLine("/Kids [ " + kids + ']');
    writeLine("/Count " + num(FPages.size()));
    writeLine(">>");
    EndObject();

    WriteFonts();
    WriteAnnotations();
    // The position is taken after the last object and before the table, since startxref must point
    // at the "xref" keyword itself.
    const qint64 xrefPos = FStreamPos;
    WriteXRef();
    WriteTrailer(xrefPos);
}

QString MissingGlyphsWarning(const QStringList &Characters)
{
    return QStringLiteral("The fonts of this machine have no glyph for %1: the PDF document shows them as boxes and "
                          "keeps them as text.")
        .arg(Characters.join(QLatin1Char(' ')));
}

// Lists each text that no glyph was found for once, in the order in which fonts, faces and the
// texts within them come up.
QStringList TwzPDFDocument::MissingCharacters() const
{
    QStringList missing;
    for (const TPDFFont &font : FFonts) {
        if (!font.Faces)
            continue;
        for (const auto &face : font.Faces->Faces()) {
            for (const QString &text : face->MissingInOrder()) {
                if (!missing.contains(text))
                    missing.append(text);
            }
        }
    }
    return missing;
}

// Fills the numbers reserved for the fonts. Without Unicode the viewer's built-in fonts are named
// and nothing is embedded. With it, every face that has a number is embedded, which must wait
// until the pages are done because the subset depends on the glyphs used.
void TwzPDFDocument::WriteFonts()
{
    if (!FUnicode) {
        for (qsizetype i = 0; i < FFonts.size(); ++i) {
            BeginObject(FFontStartingObjectNo + int(i));
            writeLine("<< /Type /Font");
            writeLine("/Subtype /Type1");
            writeLine("/BaseFont /" + pdfName(FFonts.at(i).PDFName));
            writeLine("/Encoding /WinAnsiEncoding");
            writeLine(">>");
            EndObject();
        }
        return;
    }
    const int systemInfo = nextObjectNo();
    BeginObject(systemInfo);
    writeLine("<< /Registry (Adobe)");
    writeLine("/Ordering (Identity)");
    writeLine("/Supplement 0");
    writeLine(">>");
    EndObject();
    for (qsizetype i = 0; i < FFonts.size(); ++i) {
        TPDFFont &font = FFonts[i];
        const auto &faces = facesOf(font).Faces();
        // The first face takes the font's reserved number even if no page drew with it; left
        // unwritten, that number would make WriteXRef throw.
        faces.first()->ObjectNo = FFontStartingObjectNo + int(i);
        for (const auto &face : faces) {
            if (face->ObjectNo != 0)
                WriteEmbeddedFace(*face, systemInfo);
        }
    }
}

// A face as a Type0 font over one CID font whose numbers are the glyph
// numbers, with the subset of the font file, its real widths and the text
// of each glyph.
void TwzPDFDocument::WriteEmbeddedFace(TwzPdfFontFace &face, int systemInfo)
{
    // The subset's tag: six capitals that follow from the glyphs it holds.
    quint32 hash = 2166136261u;
    for (auto it = face.UsedGlyphs().cbegin(); it != face.UsedGlyphs().cend(); ++it)
        hash = (hash ^ it.key()) * 16777619u;
    // The hash is read as base-26 digits, lowest first: a value of 27 gives "BBAAAA". Six letters
    // fit well within 32 bits.
    QByteArray tag;
    for (int k = 0; k < 6; ++k) {
        tag += char('A' + hash % 26);
        hash /= 26;
    }
    const QByteArray name = tag + '+' + face.PostScriptName().toLatin1();

    // The helper objects of a face count up from here: file, descriptor, text map, CID font and,
    // if needed, the glyph map. References are built from these offsets before some of the objects
    // exist, so the offsets and the objects begun must stay in step.
    const int file = nextObjectNo();
    BeginObject(file);
    const QByteArray subset = face.Subset();
    // The stream's /Length1 gives the font file's own length.
    writeLine("<<");
    WriteStreamData(subset, true, false);
    EndObject();

    const int descriptor = file + 1;
    BeginObject(descriptor);
    const QList<int> box = face.BoundingBox();
    writeLine("<< /Type /FontDescriptor");
    writeLine("/FontName /" + name);
    // In the PDF flags 32 marks a nonsymbolic font and 1 a fixed-pitch one.
    writeLine("/Flags " + num(face.FixedPitch() ? 32 + 1 : 32));
    writeLine("/FontBBox [" + num(box.at(0)) + ' ' + num(box.at(1)) + ' ' + num(box.at(2)) + ' ' + num(box.at(3))
              + ']');
    writeLine("/ItalicAngle " + num(face.ItalicAngle()));
    writeLine("/Ascent " + num(face.Ascent()));
    writeLine("/Descent " + num(face.Descent()));
    writeLine("/CapHeight " + num(face.CapHeight()));
    writeLine("/StemV 80");
    writeLine("/FontFile2 " + num(file) + " 0 R");
    writeLine(">>");
    EndObject();

    const int toUnicode = file + 2;
    BeginObject(toUnicode);
    writeLine("<<");
    WriteToUnicodeCMap(face, name);
    EndObject();

    // Character numbers are glyph numbers, but for those of the characters
    // no face had: past the glyphs, each drawn as the box glyph.
    const int cidToGid = file + 4;
    const bool missing = !face.MissingTexts().isEmpty();
    if (missing) {
        BeginObject(cidToGid);
        const uint last = face.MissingTexts().lastKey();
        const uint box = face.BoxGlyph();
        // Two bytes, high byte first, for each character number from 0 to the last. With 300
        // glyphs and 301 as the last number the map has 604 bytes: 299 maps to itself as 01 2B,
        // while 300 and 301 map to the box glyph.
        QByteArray map(2 * qsizetype(last + 1), '\0');
        for (uint cid = 0; cid <= last; ++cid) {
            const uint gid = cid < face.GlyphCount() ? cid : box;
            map[2 * cid] = char(gid >> 8);
            map[2 * cid + 1] = char(gid & 0xFF);
        }
        writeLine("<<");
        WriteStreamData(map, false, false);
        EndObject();
    }

    const int cidFont = file + 3;
    BeginObject(cidFont);
    writeLine("<< /Type /Font");
    writeLine("/Subtype /CIDFontType2");
    writeLine("/BaseFont /" + name);
    writeLine("/CIDSystemInfo " + num(systemInfo) + " 0 R");
    writeLine("/FontDescriptor " + num(descriptor) + " 0 R");
    writeLine(missing ? "/CIDToGIDMap " + num(cidToGid) + " 0 R" : QByteArray("/CIDToGIDMap /Identity"));
    // Glyph 0 supplies the width for any number not listed in /W.
    writeLine("/DW " + num(face.GlyphWidth(0)));
    QByteArray widths;
    for (auto it = face.UsedGlyphs().cbegin(); it != face.UsedGlyphs().cend(); ++it)
        widths += num(it.key()) + " [" + num(face.GlyphWidth(it.key())) + "] ";
    // The characters without a glyph are all drawn as the box, so one range with a single width
    // covers them: first number, last number, width.
    if (missing)
        widths += num(face.MissingTexts().firstKey()) + ' ' + num(face.MissingTexts().lastKey()) + ' '
                  + num(face.GlyphWidth(face.BoxGlyph())) + ' ';
    writeLine("/W [" + widths + ']');
    writeLine(">>");
    EndObject();

    BeginObject(face.ObjectNo);
    writeLine("<< /Type /Font");
    writeLine("/Subtype /Type0");
    writeLine("/BaseFont /" + name);
    writeLine("/Encoding /Identity-H");
    writeLine("/DescendantFonts [" + num(cidFont) + " 0 R]");
    writeLine("/ToUnicode " + num(toUnicode) + " 0 R");
    writeLine(">>");
    EndObject();
}

void TwzPDFDocument::WriteToUnicodeCMap(const TwzPdfFontFace &face, const QByteArray &name)
{
    QByteArray map;
    const auto line = [&map](const QByteArray &text) { map += text + "\r\n"; };
    for (const char *text : {"/CIDInit /ProcSet findresource begin", "12 dict begin", "begincmap", "/CIDSystemInfo",
                             "<< /Registry (Adobe)", "/Ordering (UCS)", "/Supplement 0", ">> def"})
        line(text);
    line("/CMapName /" + name + " def");
    for (const char *text : {"/CMapType 2 def", "1 begincodespacerange", "<0000> <FFFF>", "endcodespacerange"})
        line(text);
    // Glyphs that stand for no text of their own (the later glyphs of a
    // cluster) are left out, and so is the missing-character glyph, which
    // stands for whatever no face could draw; the characters it drew have
    // numbers of their own.
    QList<QByteArray> entries;
    // Both sides are hex, the text in UTF-16 units. A glyph that stands for several characters,
    // such as an "fi" ligature, maps to all of them: <00660069>.
    const auto entry = [&entries](uint cid, const QString &value) {
        QByteArray text;
        for (QChar c : value)
            text += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
        entries.append('<' + QByteArray::number(cid, 16).rightJustified(4, '0').toUpper() + "> <" + text + '>');
    };
    for (auto it = face.UsedGlyphs().cbegin(); it != face.UsedGlyphs().cend(); ++it) {
        if (!it.value().isEmpty() && it.key() != 0)
            entry(it.key(), it.value());
    }
    for (auto it = face.MissingTexts().cbegin(); it != face.MissingTexts().cend(); ++it)
        entry(it.key(), it.value());
    // A bfchar block may hold at most 100 entries, so 250 are split into blocks of 100, 100 and
    // 50. Each block states its own count, and an empty list writes no block.
    for (qsizetype start = 0; start < entries.size(); start += 100) {
        const qsizetype end = std::min(entries.size(), start + 100);
        line(num(end - start) + " beginbfchar");
        for (qsizetype i = start; i < end; ++i)
            line(entries.at(i));
        line("endbfchar");
    }
    for (const char *text : {"endcmap", "CMapName currentdict /CMap defineresource pop", "end", "end"})
        line(text);
    // Passing true adds the map's unpacked size as /Length1.
    WriteStreamData(map, true, false);
}

QByteArray TwzPDFDocument::AnnotationLines(const TPDFHyperlink &h)
{
    return "<< /Type /Annot\r\n/Subtype /Link\r\n/Rect [ " + Num2(h.R.Left) + ' ' + Num2(h.R.Top) + ' '
           + Num2(h.R.Right) + ' ' + Num2(h.R.Bottom) + " ]\r\n/A << /Type /Action /S /URI /URI "
           + uriString(h.Hyperlink) + " >>\r\n>>\r\n";
}

// Writes the links registered before the first page. The numbering must match the one in
// PageObjectLines, which has already put these references into the pages. Links added later went
// out with their pages.
void TwzPDFDocument::WriteAnnotations()
{
    const int first = FFontStartingObjectNo + int(FFonts.size());
    for (qsizetype i = 0; i < FHyperlinks.size(); ++i) {
        BeginObject(first + int(i));
        writeRaw(AnnotationLines(FHyperlinks.at(i)));
        EndObject();
    }
}

void TwzPDFDocument::WriteXRef()
{
    // Every number up to the highest needs an offset, or the table would point nowhere. Once no
    // gap is left, more objects written than numbers means a repeat: writing 1, 2 and 2 gives a
    // count of 3 for a table of 2.
    for (size_t i = 0; i < FObjectOffsets.size(); ++i) {
        if (FObjectOffsets[i] < 0)
            throw EWriteError(QStringLiteral("PDF object %1 was never written.").arg(i + 1));
    }
    if (FObjectsWritten != qint64(FObjectOffsets.size()))
        throw EWriteError(QStringLiteral("A PDF object number was written twice."));
    writeLine("xref");
    // The count includes entry 0, the head of the free list, which has no object of its own.
    writeLine("0 " + num(qint64(FObjectOffsets.size()) + 1));
    writeLine("0000000000 65535 f");
    // Written in pieces: a long document's table is large.
    QByteArray table;
    constexpr qsizetype piece = 64 * 1024;
    // The extra 20 bytes are the length of one entry, so the entry that crosses the limit still
    // fits without a new allocation.
    table.reserve(piece + 20);
    for (const qint64 offset : FObjectOffsets) {
        // An entry must be exactly 20 bytes, because readers find one by multiplying: ten digits
        // of offset, a blank, five digits of generation, a blank, the letter n and the two-byte
        // line end.
        table += num(offset).rightJustified(10, '0') + " 00000 n\r\n";
        if (table.size() >= piece) {
            writeRaw(table);
            table.resize(0);
        }
    }
    writeRaw(table);
}

void TwzPDFDocument::WriteTrailer(qint64 xrefPos)
{
    writeLine("trailer");
    writeLine("<< /Root 1 0 R");
    writeLine("/Info 2 0 R");
    // The size is the highest object number plus one, the same count as in the table's heading.
    writeLine("/Size " + num(qint64(FObjectOffsets.size()) + 1));
    writeLine(">>");
    writeLine("startxref");
    writeLine(num(xrefPos));
    writeLine("%%EOF");
}

} // namespace tabulix
