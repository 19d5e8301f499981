// Report templates in their two forms: the text form (the component text of
// every object inside one outer object) and the binary form (a header, then
// length-prefixed blocks of binary component streams). Both are read by the
// same entry points, which tell the forms apart.

#include "wzreport/engine/wzReport.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/ComponentStream.h"
#include "platform/classes/StreamForm.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/expressions/wzPascalParser.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzEngineUtils.h"

#include <QBuffer>
#include <QFile>

namespace tabulix {

namespace {

// LoadFromStream also compares messages with this text to recognise a structural failure, so the
// reader's throws must use this very constant.
const QString invalidStructure = QStringLiteral("WZR-00004: Invalid report structure.");

// One component's own properties, without the components it owns: bands
// and the report list their objects themselves.
TStreamObject ownObject(const TComponent *component)
{
    TStreamObject object = ComponentToStreamObject(component);
    // With the children kept, an object on a band would be written twice, once inside the band and
    // once by the loop that follows it.
    object.children.clear();
    return object;
}

// Reads 32-bit little-endian integers and length-prefixed texts of the
// binary form, refusing what the stream cannot hold.
class BinaryTemplateReader {
public:
    explicit BinaryTemplateReader(QIODevice &stream)
        : m_stream(stream)
    {
    }
    qint32 Int()
    {
        char bytes[4];
        // A short read means the stream ended inside the number.
        if (m_stream.read(bytes, 4) != 4)
            throw EReadError(invalidStructure);
        return LoadInt32LE(bytes);
    }
    void SkipText()
    {
        const qint32 length = Int();
        // Checked before seeking, so a damaged length can't move the position backwards or past
        // the end. The text itself is not looked at.
        if (length < 0 || length > Remaining())
            throw EReadError(invalidStructure);
        m_stream.seek(m_stream.pos() + length);
    }
    // An end position lies after the block it ends, inside the stream.
    qint64 EndPosition()
    {
        const qint64 end = Int();
        // Positions count from the start of the stream, not from the block. An end equal to the
        // current position is accepted and means an empty block.
        if (end < m_stream.pos() || end > m_stream.size())
            throw EReadError(invalidStructure);
        return end;
    }
    // Each counted entry needs at least its 4-byte end position.
    qint32 Count()
    {
        const qint32 count = Int();
        // With 40 bytes left a count of 10 passes and 11 fails, which keeps a damaged count from
        // driving a huge loop. The product is taken in 64 bits because a large count times 4 would
        // overflow 32.
        if (count < 0 || qint64(count) * 4 > Remaining())
            throw EReadError(invalidStructure);
        return count;
    }
    qint64 Remaining() const { return m_stream.size() - m_stream.pos(); }
    void Seek(qint64 position) { m_stream.seek(position); }
    QIODevice &Stream() { return m_stream; }

private:
    QIODevice &m_stream;
};

void writeInt(QIODevice &stream, qint32 value)
{
    char bytes[4];
    StoreUInt32LE(bytes, quint32(value));
    stream.write(bytes, 4);
}

// Writes a placeholder for the end position, then what `write` writes, then
// the position after it into the placeholder.
template <class F>
void writeBlock(QIODevice &stream, F write)
{
    // Needs a stream that can seek. With the placeholder at 41 and 100 bytes of content, the
    // content runs from 45 to 145 and 145 is stored at 41.
    const qint64 placeholder = stream.pos();
    writeInt(stream, 0);
    write();
    const qint64 end = stream.pos();
    stream.seek(placeholder);
    writeInt(stream, qint32(end));
    // Without the return to the end, the next write would overwrite the block's content.
    stream.seek(end);
}

// The message of a failed object with the line of the template it failed
// on: the reader's own line counted from the template's first line, or the
// line of the property named in the message, or the object's first line.
QString withTemplateLine(const QString &message, const TStreamObject *parsed, int lineOffset, int firstLine)
{
    const qsizetype at = message.lastIndexOf(QLatin1String(" on line "));
    if (at > 0) {
        bool ok = false;
        const int line = message.mid(at + 9).trimmed().toInt(&ok);
        if (ok && line >= 0)
            return message.left(at + 9) + QString::number(line + lineOffset);
    }
    int line = firstLine;
    if (parsed && message.startsWith(QLatin1String("Error reading "))) {
        // The prefix is 14 characters long. From "Error reading Memo1.Font.Size: ..." the path is
        // "Memo1.Font.Size", and dropping its first part leaves "Font.Size" to look up among the
        // parsed properties.
        const QString path = message.mid(14).section(QLatin1Char(':'), 0, 0);
        const QString property = path.section(QLatin1Char('.'), 1);
        for (const TStreamProperty &p : parsed->properties) {
            // Properties without a known line are passed over, and if a name occurs twice the
            // later one gives the line.
            if (p.line > 0 && p.name.compare(property, Qt::CaseInsensitive) == 0)
                line = p.line + lineOffset;
        }
    }
    return message + QStringLiteral(" on line ") + QString::number(line);
}

} // namespace

// --- saving -----------------------------------------------------------------

QString TWZReport::TemplateText()
{
    QString body = WriteTextObject(ownObject(FReportOptions.get())) + WriteTextObject(ownObject(FPageOptions.get()))
        + WriteTextObject(ownObject(FDataOptions.get()));
    // The report's own objects must come before the first band: ReadTextObject gives an object to
    // the parent set last, so after a band they would land on that band.
    for (int i = 0; i < ComponentCount(); ++i)
        body += WriteTextObject(ownObject(Components(i)));
    for (TWZBand *band : Bands) {
        body += WriteTextObject(ownObject(band));
        for (int i = 0; i < band->ComponentCount(); ++i)
            body += WriteTextObject(ownObject(band->Components(i)));
    }
    // The text is cut into lines so that each can be indented by two blanks inside the outer
    // object.
    const QStringList lines = body.trimmed().split(QStringLiteral("\r\n"));
    QString text = QStringLiteral("object ") + (FStatic ? QStringLiteral("TWZReportStatic") : QStringLiteral("TWZReport"))
        + QStringLiteral("\r\n");
    for (const QString &line : lines)
        text += QStringLiteral("  ") + line + QStringLiteral("\r\n");
    return text + QStringLiteral("\r\nend\r\n");
}

QString TWZReport::GetAsText()
{
    // The password goes into the text only in its protected form.
    TConnectionAttrs *attrs = FDataOptions->ConnectionAttrs();
    // This changes the live connection attributes, so it has to be undone on both ways out, after
    // success and after an exception.
    attrs->PreparePasswordForSerializing();
    try {
        const QString text = TemplateText();
        attrs->UnPreparePasswordForSerializing();
        return text;
    } catch (...) {
        attrs->UnPreparePasswordForSerializing();
        throw;
    }
}

void TWZReport::SaveBinary(QIODevice &Stream)
{
    const TwzReportReportOptions &options = *FReportOptions;
    // The layout is the version code, two length-prefixed texts, one block with the three option
    // objects, the counted page objects, and then for each band its block and its counted objects.
    // LoadBinary reads in this order, so the two must change together.
    writeInt(Stream, EncodeVersionCode(options.ReportEngineMajorVersion(), options.ReportEngineMinorVersion(),
                                 options.ReportEngineReleaseVersion(), options.ReportEngineBuildVersion()));
    writeInt(Stream, 9);
    Stream.write("TwzReport", 9);
    writeInt(Stream, 20);
    Stream.write(QByteArray(20, ' '));
    // The three option objects share one end position, which lets the reader go on to the page
    // objects whatever it took from this block.
    writeBlock(Stream, [&] {
        WriteBinaryObject(Stream, ownObject(FReportOptions.get()));
        WriteBinaryObject(Stream, ownObject(FPageOptions.get()));
        WriteBinaryObject(Stream, ownObject(FDataOptions.get()));
    });
    const auto writeObjects = [&](const TComponent *owner) {
        // The count stands outside the blocks because the reader needs it to know how many end
        // positions follow.
        writeInt(Stream, owner->ComponentCount());
        for (int i = 0; i < owner->ComponentCount(); ++i)
            writeBlock(Stream, [&] { WriteBinaryObject(Stream, ownObject(owner->Components(i))); });
    };
    writeObjects(this);
    // No band count is written: the reader walks its own Bands, so their number and order must
    // agree on both sides.
    for (TWZBand *band : Bands) {
        writeBlock(Stream, [&] { WriteBinaryObject(Stream, ownObject(band)); });
        writeObjects(band);
    }
}

void TWZReport::SaveToStream(QIODevice &Stream, const TEncoding *Encoding)
{
    TReportUpdateLock lock(this);
    // Set before anything is serialised, so that the template carries the current engine version.
    FReportOptions->SetEngineVersion(CurrentEngineVersion);
    FEngineVersion.clear();
    TConnectionAttrs *attrs = FDataOptions->ConnectionAttrs();
    attrs->PreparePasswordForSerializing();
    try {
        if (FReportOptions->Format() == rfBinary) {
            SaveBinary(Stream);
            FLastLoadingErrors.clear();
        } else {
            const TEncoding *encoding = Encoding ? Encoding : TEncoding::ANSI();
            // The preamble goes in front so that LoadFromStream can recognise the encoding from
            // the bytes alone; an encoding whose preamble is empty has to be named again when
            // loading.
            const QByteArray bytes = encoding->GetPreamble() + encoding->GetBytes(TemplateText());
            // A short write throws, so the steps at the end are not reached and the report still
            // counts as modified, with its undo steps kept.
            if (Stream.write(bytes) != bytes.size())
                throw EWriteError(QStringLiteral("The template could not be written: %1").arg(Stream.errorString()));
        }
    } catch (...) {
        attrs->UnPreparePasswordForSerializing();
        throw;
    }
    attrs->UnPreparePasswordForSerializing();
    FTemplateFileName.clear();
    SetModified(false);
    FUndoRedoManager->Clear();
}

void TWZReport::SaveToFile(const QString &FileName, const TEncoding *Encoding)
{
    writeFileAtomically(FileName, [&](QIODevice &device) { SaveToStream(device, Encoding); });
    // SaveToStream clears the file name, so it can only be set afterwards.
    FTemplateFileName = FileName;
}

// --- loading ----------------------------------------------------------------

void TWZReport::LoadFromFile(const QString &FileName, const TEncoding *Encoding)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    LoadFromStream(file, Encoding);
    // Set last, so a load that throws keeps the former name.
    FTemplateFileName = FileName;
}

void TWZReport::LoadFromStream(QIODevice &Stream, const TEncoding *Encoding)
{
    const qint64 start = Stream.pos();
    // Measured from the current position, since the template may start further on in the stream.
    if (Stream.size() - start < 10)
        RaiseReportError(invalidStructure);
    // SetAsText returns at once while this flag is set, so it has to be cleared before the text
    // form can load.
    FStatic = false;
    const QByteArray bytes = Stream.readAll();
    int preamble = 0;
    // A byte order mark in the data wins over the caller's encoding, and ANSI is used when there
    // is neither.
    const TEncoding *encoding = TEncoding::DetectBOM(bytes, &preamble);
    if (!encoding)
        encoding = Encoding ? Encoding : TEncoding::ANSI();
    const QString text = encoding->GetString(bytes.mid(preamble));
    // The text form must show all four marks, in this letter case; anything else is tried as
    // binary. The outer line "object TWZReport" has no colon, so the last mark has to come from an
    // object inside it.
    if (text.contains(QLatin1String("object ")) && text.contains(QLatin1String("end"))
        && text.contains(QLatin1String(" = ")) && text.contains(QLatin1String(": TWZ"))) {
        SetAsText(text);
        return;
    }
    // The binary form counts its positions from the template's first byte.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        LoadBinary(buffer);
    } catch (const EReadError &e) {
        // Only the structural message is raised again as a report error; other read errors pass
        // through with their own text.
        if (e.message() == invalidStructure)
            RaiseReportError(invalidStructure);
        throw;
    }
}

bool TWZReport::AbortedByHandler(const QString &Version, int major, int minor, int build)
{
    bool needAbort = false;
    if (!OnBeforeLoad)
        return false;
    OnBeforeLoad(this, Version, needAbort);
    if (!needAbort)
        return false;
    if (major < 1 || major > 90 || (major == 1 && (minor < 4 || build > 0)))
        FLastLoadingErrors.append(QStringLiteral("Abort: Report version is unknown"));
    else if (CompareVersions(Version, CurrentEngineVersion) > 0)
        FLastLoadingErrors.append(QStringLiteral("Abort: Report Version = ") + Version);
    return true;
}

void TWZReport::SetAsText(const QString &Value)
{
    if (FStatic)
        return;
    // Taken before the old objects are freed, because UpgradeLegacyTemplate needs to know whether
    // the report was empty before this load.
    const bool wasEmpty = IsEmpty();
    TReportUpdateLock lock(this);
    TReportLoadingScope loading(this, -1);

    const QString version = ExtractPropertyValue(Value, QStringLiteral("EngineVersion"));
    int major = 1, minor = 0, release = 0, build = 0;
    if (!version.isEmpty())
        ParseVersionNumber(version, major, minor, release, build);
    // The handler is asked before anything is reset, so an aborted load leaves the report's
    // content in place.
    if (AbortedByHandler(version, major, minor, build))
        return;

    SetToDefaults();
    FreePageObjects();
    // Level 0 is for templates up to major 3 that name no data options: a version 3 text with
    // TwzReportDataOptions gets 1, as does any version 4 text. The level also starts the line
    // offset, since at level 1 the outer object's line comes first.
    const int level = major <= 3 && !Value.toLower().contains(QLatin1String("twzreportdataoptions")) ? 0 : 1;
    TDfmObjects objects;
    ReadDfmObjects(Value, level, true, objects);
    // Carried from one object to the next by reference, so the order of the objects decides which
    // owner each one gets.
    TComponent *parent = nullptr;
    int optionsRead = 0;
    int lineOffset = level;
    for (const TDfmObject &object : objects) {
        if (object.ComponentName == QLatin1String("DataOptions") || object.ComponentName == QLatin1String("ReportOptions")
            || object.ComponentName == QLatin1String("PageOptions"))
            ++optionsRead;
        ReadTextObject(object.ClassName, object.ComponentName, object.Text, parent, lineOffset, object.LineNumber);
        // A text with 4 line feeds moves the offset on by 5, because its last line has no line
        // feed of its own.
        lineOffset += int(object.Text.count(QLatin1Char('\n'))) + 1;
        // Stops once three option objects have been read, so the page objects and bands after them
        // are not built.
        if (FNonVisualOnly && optionsRead >= 3)
            break;
    }
    if (!FNonVisualOnly)
        UpgradeLegacyTemplate(major, wasEmpty);
    FUndoRedoManager->Clear();
    if (!IsEmpty())
        FStatic = false;
}

void TWZReport::ReadTextObject(const QString &ClassName, const QString &ComponentName, const QString &Text,
                               TComponent *&Parent, int LineOffset, int FirstLine)
{
    // The report, its options and its bands already exist and are reset and refilled, while any
    // other class is created under the current parent. The report and the options make the report
    // the parent, and a band makes itself the parent of what follows.
    const QString cls = ClassName.toLower();
    TComponent *target = nullptr;
    QString failure;
    if (cls == QLatin1String("twzreport")) {
        target = Parent = this;
    } else if (cls == QLatin1String("twzreportreportoptions")) {
        FReportOptions->SetToDefaults();
        target = FReportOptions.get();
        Parent = this;
    } else if (cls == QLatin1String("twzreportpageoptions")) {
        FPageOptions->SetToDefaults();
        target = FPageOptions.get();
        Parent = this;
    } else if (cls == QLatin1String("twzreportdataoptions")) {
        FDataOptions->SetToDefaults();
        target = FDataOptions.get();
        Parent = this;
    } else if (cls == QLatin1String("twzband")) {
        // Bands are not created here: the name must find one that belongs to this report, or the
        // record is passed over.
        auto *band = qobject_cast<TWZBand *>(FindReportObject(ComponentName));
        if (!band || band->OwnReport() != this)
            return;
        band->SetToDefaults();
        // The band's old objects have to go before its new ones arrive, or both would stand on it.
        band->DestroyComponents();
        target = Parent = band;
    } else {
        if (!Parent)
            return;
        const auto *band = qobject_cast<TWZBand *>(Parent);
        // Tells the loading state which band is being filled while the object is created; -1
        // stands for no band.
        TReportLoadingScope placing(this, band ? band->Index() : -1);
        if (ClassName.trimmed().isEmpty()) {
            // Said in words: a blank in place of the name says nothing.
            failure = ComponentName.trimmed().isEmpty()
                          ? QStringLiteral("An object without a name has no class name")
                          : QStringLiteral("Object %1 has no class name").arg(ComponentName.trimmed());
        } else {
            try {
                target = CreateComponent(ClassName, Parent);
            } catch (const Exception &e) {
                // Kept instead of thrown, so that one class that can't be created costs a single
                // entry in the error list and the objects after it still load.
                failure = e.message();
            }
        }
    }
    if (!target) {
        FLastLoadingErrors.append(withTemplateLine(failure, nullptr, LineOffset, FirstLine));
        return;
    }

    TStreamObject parsed;
    bool isParsed = false;
    try {
        parsed = ParseTextObject(Text);
        isParsed = true;
        const auto *band = qobject_cast<TWZBand *>(Parent);
        TReportLoadingScope placing(this, band ? band->Index() : -1);
        TReadOptions options;
        // The report itself is passed as no owner; only a band is named as one.
        options.owner = Parent == this ? nullptr : Parent;
        // A bad value costs that value alone: the object's other properties
        // still load.
        options.onError = [&](const QString &message) {
            FLastLoadingErrors.append(withTemplateLine(message, &parsed, LineOffset, FirstLine));
            return true;
        };
        StreamObjectToComponent(parsed, target, options);
    } catch (const Exception &e) {
        // If parsing itself failed there are no properties to search, so null is passed and the
        // line comes from the message or from the object's first line.
        FLastLoadingErrors.append(withTemplateLine(e.message(), isParsed ? &parsed : nullptr, LineOffset, FirstLine));
    }
}

void TWZReport::LoadBinary(QIODevice &Stream)
{
    const bool wasEmpty = IsEmpty();
    TReportUpdateLock lock(this);
    BinaryTemplateReader reader(Stream);
    reader.Seek(0);
    const qint32 code = reader.Int();
    // Checked first because a stream that is neither form ends up here, and its first four bytes
    // will seldom fall in this range.
    if (code < 1000 || code > 99999)
        RaiseReportError(invalidStructure);
    int major = 0, minor = 0, release = 0, build = 0;
    DecodeVersionCode(code, major, minor, release, build);
    const QString version = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
    if (AbortedByHandler(version, major, minor, build))
        return;
    reader.SkipText();
    reader.SkipText();
    // Refused only after the handler was asked, so a handler can still abort such a template
    // without an exception.
    if (major < 2)
        RaiseReportError(invalidStructure);

    // Runs on each way out from here on: after a full load, after the options alone, and after an
    // exception.
    const auto finish = [this] {
        FUndoRedoManager->Clear();
        if (!IsEmpty())
            FStatic = false;
    };
    const auto readInto = [&](TComponent *instance) { StreamObjectToComponent(ReadBinaryObject(Stream), instance); };
    // One object of a list: a failure is noted and reading goes on after it.
    const auto readObject = [&](TComponent *owner) {
        // Read outside the try on purpose: with a bad end position there is no place to go on
        // from, so the whole load fails, while a failure inside the object costs that object
        // alone.
        const qint64 end = reader.EndPosition();
        try {
            TReadOptions options;
            options.owner = owner == this ? nullptr : owner;
            // The pointer holds the object until it proves to have an owner. What is left out is
            // destroyed with the pointer, and what stays is released to its owner.
            std::unique_ptr<TComponent> read(StreamObjectToComponent(ReadBinaryObject(Stream), nullptr, options));
            // The report's bands are its own, made with it: a band record
            // among the objects stands for none of them. It, and anything
            // else that took no page or band as its owner, would belong to
            // nothing and is left out.
            const QString where = owner == this ? QStringLiteral("the page") : owner->Name();
            if (qobject_cast<TWZBand *>(read.get()))
                FLastLoadingErrors.append(
                    QStringLiteral("Band %1 stands among the objects of %2 and was left out").arg(read->Name(), where));
            else if (!read->Owner())
                FLastLoadingErrors.append(QStringLiteral("%1 %2 stands among the objects of %3 and was left out")
                                              .arg(ClassNameOf(read->metaObject()), read->Name(), where));
            else
                read.release();
        } catch (const Exception &e) {
            FLastLoadingErrors.append(e.message());
        }
        // Puts the stream at the next entry even if the object failed halfway or was left out.
        reader.Seek(end);
    };
    try {
        {
            TReportLoadingScope loading(this, -1);
            SetToDefaults();
            FReportOptions->SetToDefaults();
            FPageOptions->SetToDefaults();
            FDataOptions->SetToDefaults();
            const qint64 optionsEnd = reader.EndPosition();
            // Below code 4000 the block holds one record for the report as a whole; from there on
            // it holds the three option objects in the order SaveBinary writes them.
            if (code < 4000) {
                readInto(this);
            } else {
                readInto(FReportOptions.get());
                readInto(FPageOptions.get());
                readInto(FDataOptions.get());
            }
            // Returns before the page objects are freed and without the legacy upgrade.
            if (FNonVisualOnly) {
                finish();
                return;
            }
            reader.Seek(optionsEnd);
            FreePageObjects();
            const qint32 count = reader.Count();
            for (qint32 i = 0; i < count; ++i)
                readObject(this);
            for (TWZBand *band : Bands) {
                TReportLoadingScope onBand(this, band->Index());
                const qint64 end = reader.EndPosition();
                // Properties missing from the record then take their defaults instead of keeping
                // the values from before the load.
                band->SetToDefaults();
                try {
                    readInto(band);
                } catch (const Exception &e) {
                    FLastLoadingErrors.append(e.message());
                }
                reader.Seek(end);
                // Must come before the band's new objects are read, since it would destroy those
                // as well.
                band->DestroyComponents();
                const qint32 objects = reader.Count();
                for (qint32 i = 0; i < objects; ++i)
                    readObject(band);
            }
        }
        // The inner block has closed, so the loading scope has ended before the upgrade runs.
        UpgradeLegacyTemplate(major, wasEmpty);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace tabulix
