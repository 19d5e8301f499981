#pragma once

// Paper sizes and bins of the printers by name and number, and the settings
// of the current printer's next job. Templates store paper and bin names;
// the numbers are what the printer understands. Bin and paper lists carry
// each entry's number as the entry's object (read it back with
// PrinterListNumber).

#include "platform/graphics/Printer.h"

#include <QPoint>
#include <QString>

#include <array>
#include <vector>

namespace tabulix {

class TStrings;

enum TDuplexMode { dpmNone, dpmSimplex, dpmHorz, dpmVert };

// A paper name: up to 63 characters and the terminating zero.
using TPaperName = std::array<char16_t, 64>;

struct TPaperInfo {
    TPaperName papername{};
    quint16 paperID = 0;
    QPoint papersize; // width and length in tenths of a millimetre

    QString name() const;
};
using TPaperInfos = std::vector<TPaperInfo>;
using TPaperSizes = std::vector<QPoint>;

// The number an entry of a bin or paper list carries.
int PrinterListNumber(const TStrings &list, qsizetype index);

// Capability lists of the printer at PrinterIndex (-1: the current one),
// which becomes the current printer.
void GetPrinterBins(TStrings *List, int PrinterIndex);
void GetPrinterPaperNames(TStrings *List, int PrinterIndex);
void GetPrinterPaperSizes(TPaperSizes &Sizes, int PrinterIndex);
void GetPrinterPaperInfos(TPaperInfos &Infos, int PrinterIndex);

// The current printer.
int GetPrinterBin();
int GetPrinterPaperSize();
QString GetPrinterBinName();
QString GetPrinterPaperName();
bool FindPrinterBinByName(const QString &Name, int &Bin);
bool FindPrinterPaperByName(const QString &Name, int &Paper);
bool PrinterSupportsDuplex();
TDuplexMode GetPrinterDuplexMode();

// Writers; each raises "Could not initialize printer settings." without a
// printer.
void SetPrinterBin(int Bin);
void SetPrinterCollate(bool Collate);
void SetPrinterDuplexMode(TDuplexMode Mode);
void SetPrinterPaperSize(int PaperSize);
void ResetPrinterDeviceMode();
// The paper of a report that names none: the one chosen in Printer Setup for
// the current printer, else the printer's default; never the paper that a
// report printed before set. Nothing without a printer.
void SetUsersPrinterPaper();

// How many copies one job may ask for. The device mode keeps the count in
// 16 bits; a larger number is a slip or a crafted file, never a wish.
inline constexpr int MaxPrinterCopies = 9999;
inline bool PrinterCopiesInRange(int Copies)
{
    return Copies >= 1 && Copies <= MaxPrinterCopies;
}
// The refusal of a count outside that range.
inline QString PrinterCopiesOutOfRangeMessage(const QString &Copies)
{
    return QStringLiteral("The number of copies must be between 1 and %1: %2.").arg(MaxPrinterCopies).arg(Copies);
}

} // namespace tabulix
