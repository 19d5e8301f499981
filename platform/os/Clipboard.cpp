/*
 * Reads and writes clipboard text through QGuiApplication. One process-wide reader function, when
 * installed, takes the place of the system clipboard in clipboardText and clipboardHasText;
 * setClipboardText does not consult it.
 */
#include "platform/os/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

namespace tabulix {

namespace {

ClipboardTextReader &installedReader()
{
    static ClipboardTextReader reader;
    return reader;
}

bool haveGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void sleepForClipboard(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

bool setClipboardText(const QString &text)
{
    if (!haveGuiApplication())
        return false;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    return true;
}

QString clipboardText()
{
    if (installedReader())
        return installedReader()();
    if (!haveGuiApplication())
        return {};
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

bool clipboardHasText()
{
    // The reader is not called here, so clipboardText may still return an empty string or throw
    // after this says true.
    if (installedReader())
        return true;
    if (!haveGuiApplication())
        return false;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data && data->hasText();
}

ClipboardTextReader setClipboardTextReader(ClipboardTextReader reader)
{
    // The old reader must be moved out before the assignment overwrites it; passing the result
    // back in later restores it.
    ClipboardTextReader previous = std::move(installedReader());
    installedReader() = std::move(reader);
    return previous;
}

} // namespace tabulix
