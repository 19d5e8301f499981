/*
 * Decodes file bytes by elimination, from byte-order mark through UTF-8 to the ANSI page.
 */
#include "platform/rtl/FileText.h"

#include "platform/rtl/Encoding.h"

#include <QStringDecoder>

namespace tabulix {

QString DecodeFileText(const QByteArray &bytes)
{
    if (TEncoding::DetectBOM(bytes))
        return TEncoding::DecodeText(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // One invalid or cut-off sequence sends the whole text to the ANSI page.
    if (!utf8.hasError())
        return text;
    return TEncoding::ANSI()->GetString(bytes);
}

} // namespace tabulix
