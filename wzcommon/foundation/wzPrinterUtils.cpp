/*
 * Reads and changes the settings of the one shared printer object. Functions that take a printer
 * index select that printer first and leave it selected, while the others work on the current
 * selection. Setters pass a small change to writeDeviceMode, which applies it to a copy of the
 * device mode and hands the copy back. Setting the paper goes further: it watches the page size
 * and tries other ways when the number alone has no effect.
 */
#include "wzcommon/foundation/wzPrinterUtils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

#include <functional>

namespace tabulix {

namespace {

// The number itself becomes the pointer value, so nothing is allocated, and the pointer must never
// be followed or freed. Going through quint32 keeps negative numbers intact: -1 is stored as
// 0xFFFFFFFF, and PrinterListNumber turns it back into -1.
void *numberObject(int number)
{
    return reinterpret_cast<void *>(quintptr(quint32(number)));
}

void selectPrinter(int index)
{
    Printer().SetPrinterIndex(index);
}

// Takes the current device mode, lets `change` write into it and hands it
// back, then selects the printer again so that it takes the settings up.
void writeDeviceMode(const std::function<void(TDeviceMode &)> &change)
{
    TPrinter &printer = Printer();
    // Without a device mode the current printer is selected once more to obtain one; an index
    // below zero means there is none to select.
    if (!printer.DeviceMode() && printer.PrinterIndex() >= 0)
        printer.SetPrinterIndex(printer.PrinterIndex());
    if (!printer.DeviceMode())
        throw Exception(QStringLiteral("Could not initialize printer settings."));
    // The change works on a copy, so if it throws, the printer keeps its old mode.
    TDeviceMode mode = *printer.DeviceMode();
    change(mode);
    printer.SetDeviceMode(mode);
    printer.SetPrinterIndex(printer.PrinterIndex());
}

} // namespace

QString TPaperInfo::name() const
{
    // The scan also stops at the end of the array, so a name that fills it without a closing zero
    // is read no further.
    qsizetype n = 0;
    while (n < qsizetype(papername.size()) && papername[n] != 0)
        ++n;
    return QString(reinterpret_cast<const QChar *>(papername.data()), n);
}

int PrinterListNumber(const TStrings &list, qsizetype index)
{
    return int(quint32(reinterpret_cast<quintptr>(list.Objects(index))));
}

void GetPrinterBins(TStrings *List, int PrinterIndex)
{
    if (!List)
        throw EInvalidOperation(QStringLiteral("GetPrinterBins needs a list"));
    selectPrinter(PrinterIndex);
    // Fetched before the list is cleared, so an exception from the printer leaves the caller's
    // entries in place.
    const std::vector<TPrinterBin> bins = Printer().Bins();
    List->Clear();
    for (const TPrinterBin &bin : bins)
        List->AddObject(bin.name, numberObject(bin.number));
}

void GetPrinterPaperNames(TStrings *List, int PrinterIndex)
{
    if (!List)
        throw EInvalidOperation(QStringLiteral("GetPrinterPaperNames needs a list"));
    selectPrinter(PrinterIndex);
    const std::vector<TPrinterPaper> papers = Printer().Papers();
    List->Clear();
    for (const TPrinterPaper &paper : papers)
        List->AddObject(paper.name, numberObject(paper.number));
}

void GetPrinterPaperSizes(TPaperSizes &Sizes, int PrinterIndex)
{
    selectPrinter(PrinterIndex);
    Sizes.clear();
    for (const TPrinterPaper &paper : Printer().Papers())
        Sizes.emplace_back(paper.size.width(), paper.size.height());
}

void GetPrinterPaperInfos(TPaperInfos &Infos, int PrinterIndex)
{
    selectPrinter(PrinterIndex);
    Infos.clear();
    for (const TPrinterPaper &paper : Printer().Papers()) {
        TPaperInfo info;
        // A longer name is cut so that the last element of the array is not written.
        const qsizetype n = std::min<qsizetype>(paper.name.size(), qsizetype(info.papername.size()) - 1);
        for (qsizetype i = 0; i < n; ++i)
            info.papername[i] = paper.name.at(i).unicode();
        info.paperID = quint16(paper.number);
        info.papersize = QPoint(paper.size.width(), paper.size.height());
        Infos.push_back(info);
    }
}

int GetPrinterBin()
{
    const TDeviceMode *mode = Printer().DeviceMode();
    // 0 also stands for a printer without a device mode.
    return mode ? mode->dmDefaultSource : 0;
}

int GetPrinterPaperSize()
{
    const TDeviceMode *mode = Printer().DeviceMode();
    return mode ? mode->dmPaperSize : 0;
}

QString GetPrinterBinName()
{
    const int bin = GetPrinterBin();
    for (const TPrinterBin &b : Printer().Bins())
        if (b.number == bin)
            return b.name;
    // Reached when the current bin's number is not among those the printer lists.
    return QString();
}

QString GetPrinterPaperName()
{
    const int paper = GetPrinterPaperSize();
    for (const TPrinterPaper &p : Printer().Papers())
        if (p.number == paper)
            return p.name;
    return QString();
}

// Upper and lower case count as equal and the first match wins. Bin is written only on success, so
// a caller's default survives a failed search.
bool FindPrinterBinByName(const QString &Name, int &Bin)
{
    for (const TPrinterBin &b : Printer().Bins())
        if (b.name.compare(Name, Qt::CaseInsensitive) == 0) {
            Bin = b.number;
            return true;
        }
    return false;
}

bool FindPrinterPaperByName(const QString &Name, int &Paper)
{
    const QString upper = Name.toUpper();
    for (const TPrinterPaper &p : Printer().Papers())
        if (p.name.toUpper() == upper) {
            Paper = p.number;
            return true;
        }
    return false;
}

bool PrinterSupportsDuplex()
{
    try {
        TPrinter &printer = Printer();
        // The order matters: the device mode is asked for only when there is a printer, and duplex
        // support only when there is a mode.
        return !printer.Printers().isEmpty() && printer.DeviceMode() && printer.SupportsDuplex();
    } catch (...) {
        // Ignored: a printer that cannot be asked is taken as printing one side.
        return false;
    }
}

TDuplexMode GetPrinterDuplexMode()
{
    const TDeviceMode *mode = Printer().DeviceMode();
    // dpmNone covers both a missing device mode and a duplex value not handled below.
    if (!mode)
        return dpmNone;
    switch (mode->dmDuplex) {
    case DMDUP_SIMPLEX: return dpmSimplex;
    case DMDUP_HORIZONTAL: return dpmHorz;
    case DMDUP_VERTICAL: return dpmVert;
    default: return dpmNone;
    }
}

void SetPrinterBin(int Bin)
{
    writeDeviceMode([Bin](TDeviceMode &m) {
        m.dmDefaultSource = short(Bin);
        // The bit in dmFields marks the member as set; a driver may ignore a value whose bit is
        // missing. The other setters follow the same rule.
        m.dmFields |= DM_DEFAULTSOURCE;
    });
}

void SetPrinterCollate(bool Collate)
{
    writeDeviceMode([Collate](TDeviceMode &m) {
        m.dmCollate = Collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
        m.dmFields |= DM_COLLATE;
    });
}

void SetPrinterDuplexMode(TDuplexMode Mode)
{
    writeDeviceMode([Mode](TDeviceMode &m) {
        switch (Mode) {
        case dpmSimplex: m.dmDuplex = DMDUP_SIMPLEX; break;
        case dpmHorz: m.dmDuplex = DMDUP_HORIZONTAL; break;
        case dpmVert: m.dmDuplex = DMDUP_VERTICAL; break;
        // Leaves the duplex value as it is, so the mode goes back with its former setting.
        case dpmNone: break;
        }
        m.dmFields |= DM_DUPLEX;
    });
}

void SetPrinterPaperSize(int PaperSize)
{
    TPrinter &printer = Printer();
    // The page size must be read before anything is written, as it is the only sign of whether the
    // printer took the new paper.
    const int width = printer.PageWidth();
    const int height = printer.PageHeight();
    const int before = GetPrinterPaperSize();
    writeDeviceMode([PaperSize](TDeviceMode &m) {
        m.dmPaperSize = short(PaperSize);
        m.dmFields |= DM_PAPERSIZE;
    });
    const auto unchanged = [&] { return printer.PageWidth() == width && printer.PageHeight() == height; };
    // Choosing the paper already set is expected to change nothing, so it needs no second attempt.
    // A different number whose page has the same size does come here.
    if (PaperSize != before && unchanged()) {
        // The driver ignored the number: give it the paper's size instead.
        TPaperInfos infos;
        GetPrinterPaperInfos(infos, printer.PrinterIndex());
        for (const TPaperInfo &info : infos) {
            // A number the printer does not list finds no entry, and the first attempt stands.
            if (info.paperID != PaperSize)
                continue;
            writeDeviceMode([&info](TDeviceMode &m) {
                // Number 0 leaves the paper to be described by width and length alone.
                m.dmPaperSize = 0;
                m.dmPaperWidth = short(info.papersize.x());
                m.dmPaperLength = short(info.papersize.y());
                m.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
            });
            // If the size alone had no effect either, the last attempt gives number and size
            // together.
            if (unchanged())
                writeDeviceMode([&info, PaperSize](TDeviceMode &m) {
                    m.dmPaperSize = short(PaperSize);
                    m.dmPaperWidth = short(info.papersize.x());
                    m.dmPaperLength = short(info.papersize.y());
                    m.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
                });
            break;
        }
    }
    printer.SetPrinterIndex(printer.PrinterIndex());
}

void ResetPrinterDeviceMode()
{
    Printer().ResetDeviceMode();
}

void SetUsersPrinterPaper()
{
    TPrinter &printer = Printer();
    if (printer.Printers().isEmpty() || !printer.DeviceMode())
        return;
    // The chosen paper comes first, and 0 means there is none, in which case the printer's default
    // mode supplies the number. If that is 0 too, the paper stays as it is.
    int paper = printer.ChosenPaper();
    if (paper == 0)
        paper = printer.backend().defaultDeviceMode(printer.PrinterName()).dmPaperSize;
    // An equal number is still written when the printer reports no current paper.
    if (paper != 0 && (paper != GetPrinterPaperSize() || !printer.CurrentPaper()))
        SetPrinterPaperSize(paper);
}

} // namespace tabulix
