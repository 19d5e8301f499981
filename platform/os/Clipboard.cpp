#include "platform/os/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tabulix {

bool setClipboardText(const QString &text)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    return true;
}

QString clipboardText()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

} // namespace tabulix
