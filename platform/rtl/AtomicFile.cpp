#include "platform/rtl/AtomicFile.h"

#include "platform/rtl/Exceptions.h"

#include <QSaveFile>

namespace tabulix {

void writeFileAtomically(const QString &fileName, const std::function<void(QIODevice &)> &write)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    write(file);
    // A failed write makes the commit fail too, and the target stays.
    if (!file.commit())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

void writeFileAtomically(const QString &fileName, const QByteArray &bytes)
{
    writeFileAtomically(fileName, [&](QIODevice &device) { device.write(bytes); });
}

} // namespace tabulix
