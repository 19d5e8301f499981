#pragma once

#include <QByteArray>
#include <QString>

namespace tabulix {

// Decodes the bytes of a text file: a byte-order mark chooses the encoding;
// without one the bytes are UTF-8 when they are valid UTF-8, else text of
// the ANSI page.
QString DecodeFileText(const QByteArray &bytes);

} // namespace tabulix
