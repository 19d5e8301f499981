/*
 * Turns font texts, field types and blob fields into the fonts, cell kinds and pictures of a
 * document export. The functions keep no state between calls. FieldPicture has the longest path:
 * it checks the field, finds where the picture starts and decodes the bytes from there.
 */
#include "wzcommon/dataexport/wzExportDocument.h"

#include "platform/data/Field.h"
#include "wzcommon/expressions/wzContentDetection.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QBuffer>
#include <QGuiApplication>

namespace tabulix {

void TExportDocumentFonts::ApplyFontText(std::unique_ptr<TFont> &font, const QString &s)
{
    const QString text = s.trimmed();
    if (text.isEmpty())
        return;
    if (!font)
        font = std::make_unique<TFont>();
    // An existing font is changed in place, so pointers the getters gave out stay valid.
    FontFromText(text, *font);
}

QStringList CellBorderTypeWords()
{
    return {QStringLiteral("cbtNone"), QStringLiteral("cbtThin"), QStringLiteral("cbtMedium"), QStringLiteral("cbtThick")};
}

TFont ScreenMenuFont()
{
    TFont font;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QFont f = QGuiApplication::font();
        font.Name = f.family();
        // Qt gives -1 for a font sized in pixels; the default size then stays.
        if (f.pointSize() > 0)
            font.setSize(f.pointSize());
    }
    return font;
}

TSheetValueKind SheetValueKind(TFieldType Type)
{
    switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
        return svkInt;
    case ftBoolean:
        return svkBoolean;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        return svkFloat;
    case ftDate:
        return svkDate;
    case ftTime:
        return svkTime;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
        return svkDateTime;
    default:
        return svkText;
    }
}

TPicture FieldPicture(const TField *field, QByteArray *source)
{
    if (!field || !IsBinaryBlobFieldType(field->DataType()) || field->IsNull())
        return {};
    const QByteArray content = field->AsBytes();
    QBuffer stream;
    stream.setData(content);
    stream.open(QIODevice::ReadOnly);
    int offset = 0;
    // A graphic field needs only the offset from this call. Its result is ignored, so bytes of an
    // unrecognised class still reach the decoder.
    if (field->DataType() == ftGraphic) {
        GraphicClassFromStream(stream, offset);
    } else {
        if (DetectContentFormat(stream) != cfNone)
            return {};
        // Detection may have moved the read position, and the class test must start at byte 0.
        stream.seek(0);
        if (GraphicClassFromStream(stream, offset) == gkNone)
            return {};
    }
    // With an offset of 8 and 9 bytes of content, one byte is left and the result is empty.
    if (content.size() - offset < 2)
        return {};
    const QByteArray bytes = content.mid(offset);
    if (source)
        *source = bytes;
    return TPicture::fromData(bytes);
}

} // namespace tabulix
