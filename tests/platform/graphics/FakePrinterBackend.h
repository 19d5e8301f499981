#pragma once

// A printing system with printers described by the test.

#include "platform/graphics/Printer.h"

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
};

class FakePrinterBackend : public TPrinterBackend {
public:
    std::vector<FakePrinter> printers;
    QString defaultName;
    // Called by every query; may throw to play a broken driver.
    std::function<void()> onQuery;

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
};

inline TDeviceMode a4Defaults()
{
    TDeviceMode m;
    m.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_DUPLEX | DM_COLLATE;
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
    backend->printers = {label, laser};
    backend->defaultName = QStringLiteral("Laser");
    return backend;
}

} // namespace tabulix::test
