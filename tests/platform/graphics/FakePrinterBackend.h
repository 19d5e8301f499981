/*
 * Answers printer queries from plain data in memory, so code that needs a TPrinterBackend can run
 * without real printers. A test fills the printer list, or takes the ready one from
 * officePrinters, and the queries about one printer look it up by name through find. PDF
 * submissions are read into memory and recorded in order, which lets a test inspect the bytes and
 * options afterwards.
 */
#pragma once

// A printing system with printers described by the test.

#include "platform/graphics/Printer.h"

#include <QFile>
#include <QMap>
#include <QPrinter>

#include <functional>
#include <set>

namespace tabulix::test {

struct FakePrinter {
    QString name;
    std::vector<TPrinterPaper> papers;
    std::vector<TPrinterBin> bins;
    bool duplex = false;
    TDeviceMode defaults;
    int resolution = 600;
    QMarginsF margins; // millimetres
    // Paper numbers the driver does not select by number.
    std::set<int> ignoredNumbers;
    // Whether its queue takes PDF documents as jobs.
    bool takesPdf = false;
};

// A PDF document handed to a fake queue.
struct FakePdfJob {
    QString printer;
    QString title;
    QByteArray document;
    std::vector<std::pair<QByteArray, QByteArray>> options;

    // The first entry with this key wins. A missing key gives a null QByteArray, which isNull
    // tells apart from an option present with an empty value, while isEmpty does not.
    QByteArray option(const char *name) const
    {
        for (const auto &[key, value] : options)
            if (key == name)
                return value;
        return QByteArray();
    }
};

class FakePrinterBackend : public TPrinterBackend {
public:
    std::vector<FakePrinter> printers;
    QString defaultName;
    // Called by every query; may throw to play a broken driver.
    std::function<void()> onQuery;

    // The hook runs before the lookup, so it can change the list in time for this query, and its
    // exception comes ahead of the one for an unknown name. The returned reference points into the
    // vector and holds only until that is changed. Listing the names and asking for the default do
    // not pass through here.
    const FakePrinter &find(const QString &name)
    {
        if (onQuery)
            onQuery();
        for (const FakePrinter &p : printers)
            if (p.name == name)
                return p;
        throw std::runtime_error("unknown printer");
    }

    QStringList printerNames() override
    {
        QStringList names;
        for (const FakePrinter &p : printers)
            names << p.name;
        return names;
    }
    QString defaultPrinterName() override { return defaultName; }
    std::vector<TPrinterPaper> papers(const QString &printer) override { return find(printer).papers; }
    std::vector<TPrinterBin> bins(const QString &printer) override { return find(printer).bins; }
    bool takesPaperNumber(const QString &printer, int number) override
    {
        // Numbers are accepted unless listed: with ignoredNumbers {256}, 256 gives false and 9
        // gives true, whether or not the printer has such a paper.
        return !find(printer).ignoredNumbers.count(number);
    }
    bool supportsDuplex(const QString &printer) override { return find(printer).duplex; }
    TDeviceMode defaultDeviceMode(const QString &printer) override { return find(printer).defaults; }
    int resolution(const QString &printer) override { return find(printer).resolution; }
    QMarginsF minimumMargins(const QString &printer) override { return find(printer).margins; }
    void configure(QPrinter &, const QString &, const TDeviceMode &, const TPrinterPaper *,
                   const TPrinterBin *) override
    {
    }
    // A fake printer keeps no queue.
    int newestJob(const QString &) override { return 0; }
    void cancelJobs(const QString &, int, const QString &) override {}

    // PDF jobs taken so far; a non-empty refusal refuses the next ones.
    std::vector<FakePdfJob> pdfJobs;
    QString refusal;
    bool takesPdf(const QString &printer) override { return find(printer).takesPdf; }
    int submitPdf(const QString &printer, const QString &title, const QString &file,
                  const std::vector<std::pair<QByteArray, QByteArray>> &options) override
    {
        // A printer that takes no PDF gets the base class's behaviour. The refusal is tested
        // before the file is opened, so a refused job records nothing and needs no readable file.
        if (!find(printer).takesPdf)
            return TPrinterBackend::submitPdf(printer, title, file, options);
        if (!refusal.isEmpty())
            throw EPrinterError(refusal);
        QFile document(file);
        if (!document.open(QIODevice::ReadOnly))
            throw EPrinterError(QStringLiteral("cannot read ") + file);
        pdfJobs.push_back({printer, title, document.readAll(), options});
        // The job number is the count after adding, so the first job is 1 and never collides with
        // the 0 that newestJob returns.
        return int(pdfJobs.size());
    }
};

inline TDeviceMode a4Defaults()
{
    TDeviceMode m;
    m.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_DUPLEX | DM_COLLATE;
    // 9 and 257 match the A4 paper and Tray 1 that officePrinters gives its laser printer, so
    // change them together.
    m.dmPaperSize = 9;
    m.dmDefaultSource = 257;
    return m;
}

// Two office printers: "Laser" (duplex, A4, Letter, A5; three bins) and
// "Label" (no duplex, a label paper of its own), "Laser" the default.
inline std::unique_ptr<FakePrinterBackend> officePrinters()
{
    auto backend = std::make_unique<FakePrinterBackend>();
    FakePrinter laser;
    laser.name = QStringLiteral("Laser");
    // Sizes are in tenths of a millimetre: A4 is 2100 by 2970.
    laser.papers = {{QStringLiteral("A4"), 9, QSize(2100, 2970), QStringLiteral("A4")},
                    {QStringLiteral("Letter"), 1, QSize(2159, 2794), QStringLiteral("Letter")},
                    {QStringLiteral("A5"), 11, QSize(1480, 2100), QStringLiteral("A5")}};
    laser.bins = {{QStringLiteral("Automatic"), 256, QStringLiteral("Auto")},
                  {QStringLiteral("Tray 1"), 257, QStringLiteral("Tray1")},
                  {QStringLiteral("Manual Feed"), 258, QStringLiteral("Manual")}};
    laser.duplex = true;
    laser.defaults = a4Defaults();
    laser.margins = QMarginsF(4.23, 4.23, 4.23, 4.23);
    FakePrinter label;
    label.name = QStringLiteral("Label");
    label.papers = {{QStringLiteral("Label 62 x 100"), 256, QSize(620, 1000), QStringLiteral("L62")}};
    label.defaults = a4Defaults();
    label.defaults.dmPaperSize = 256;
    label.resolution = 300;
    // The default printer stands second, so code that takes the first printer instead of asking
    // for the default gets the wrong one.
    backend->printers = {label, laser};
    backend->defaultName = QStringLiteral("Laser");
    return backend;
}

} // namespace tabulix::test
