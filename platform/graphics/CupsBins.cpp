/*
 * Lists the paper sources of a CUPS queue, trying its PPD first and asking over IPP only when no
 * PPD can be fetched and opened. Both readers fill the same result, and the option name stored in
 * it tells which vocabulary the keys come from.
 */
#include "platform/graphics/CupsBins.h"

#include <cups/cups.h>
#include <cups/ppd.h>

#include <QFile>

namespace tabulix {

namespace {

// The PPD interface is the only one that names InputSlot choices the way
// the queue's own options show them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

bool readPpdBins(const QByteArray &printer, TCupsBins &out)
{
    const char *file = cupsGetPPD(printer.constData());
    if (!file)
        return false;
    const QByteArray path(file);
    ppd_file_t *ppd = ppdOpenFile(path.constData());
    // cupsGetPPD leaves a temporary file for the caller to delete. Removing it before the null
    // check covers a failed parse too, and the parsed PPD no longer needs it.
    QFile::remove(QString::fromLocal8Bit(path));
    if (!ppd)
        return false;
    out.option = QStringLiteral("InputSlot");
    if (ppd_option_t *slot = ppdFindOption(ppd, "InputSlot")) {
        out.defaultKey = QString::fromUtf8(slot->defchoice);
        for (int i = 0; i < slot->num_choices; ++i) {
            const ppd_choice_t &c = slot->choices[i];
            TCupsBin bin{QString::fromUtf8(c.choice), QString::fromUtf8(c.text)};
            if (bin.name.isEmpty())
                bin.name = bin.key;
            out.bins.push_back(bin);
        }
    }
    ppdClose(ppd);
    // True even when the PPD has no InputSlot option: the bin list then stays empty and IPP is not
    // asked.
    return true;
}

#pragma GCC diagnostic pop

void readIppBins(const QByteArray &printer, TCupsBins &out)
{
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.constData(), nullptr);
    if (!dest)
        return;
    if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        out.option = QStringLiteral("media-source");
        if (ipp_attribute_t *a = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media-source")) {
            for (int i = 0; i < ippGetCount(a); ++i) {
                // The keyword serves as both key and name, since no separate display text is
                // looked up here.
                const QString key = QString::fromUtf8(ippGetString(a, i, nullptr));
                out.bins.push_back({key, key});
            }
        }
        if (ipp_attribute_t *d = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-source"))
            out.defaultKey = QString::fromUtf8(ippGetString(d, 0, nullptr));
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
}

} // namespace

TCupsBins cupsPaperBins(const QString &printer)
{
    TCupsBins out;
    const QByteArray name = printer.toUtf8();
    if (!readPpdBins(name, out))
        readIppBins(name, out);
    return out;
}

} // namespace tabulix
