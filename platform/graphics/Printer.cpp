#include "platform/graphics/Printer.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/CupsBins.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <algorithm>
#include <cmath>

namespace tabulix {

namespace {

// The print engine property through which Qt's CUPS engine takes job
// options, as alternating names and values.
constexpr auto PPK_CupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

QSize tenthsOfMillimetre(const QPageSize &size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    return QSize(qRound(mm.width() * 10), qRound(mm.height() * 10));
}

class SystemPrinterBackend final : public TPrinterBackend {
public:
    QStringList printerNames() override { return QPrinterInfo::availablePrinterNames(); }
    QString defaultPrinterName() override { return QPrinterInfo::defaultPrinterName(); }

    std::vector<TPrinterPaper> papers(const QString &printer) override
    {
        std::vector<TPrinterPaper> out;
        const QList<QPageSize> sizes = QPrinterInfo::printerInfo(printer).supportedPageSizes();
        int own = DMPAPER_USER;
        for (const QPageSize &size : sizes) {
            int number = size.windowsId();
            // Two queue sizes may share a classic number (A4 and its
            // full-bleed form); the second one gets a number of its own.
            for (const TPrinterPaper &p : out)
                if (p.number == number)
                    number = 0;
            if (number <= 0)
                number = own++;
            out.push_back({size.name(), number, tenthsOfMillimetre(size), size.key()});
        }
        return out;
    }

    std::vector<TPrinterBin> bins(const QString &printer) override
    {
        std::vector<TPrinterBin> out;
        const TCupsBins cups = cupsPaperBins(printer);
        int number = DMBIN_USER;
        for (const TCupsBin &bin : cups.bins)
            out.push_back({bin.name, number++, bin.key});
        return out;
    }

    bool supportsDuplex(const QString &printer) override
    {
        const QList<QPrinter::DuplexMode> modes = QPrinterInfo::printerInfo(printer).supportedDuplexModes();
        return modes.contains(QPrinter::DuplexLongSide) || modes.contains(QPrinter::DuplexShortSide);
    }

    TDeviceMode defaultDeviceMode(const QString &printer) override
    {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
        TDeviceMode mode;
        mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_DUPLEX | DM_COLLATE;
        mode.dmCollate = DMCOLLATE_TRUE;
        const QString defaultKey = info.defaultPageSize().key();
        for (const TPrinterPaper &p : papers(printer))
            if (p.key == defaultKey) {
                mode.dmPaperSize = short(p.number);
                break;
            }
        const TCupsBins cups = cupsPaperBins(printer);
        for (size_t i = 0; i < cups.bins.size(); ++i)
            if (cups.bins[i].key == cups.defaultKey)
                mode.dmDefaultSource = short(DMBIN_USER + int(i));
        switch (info.defaultDuplexMode()) {
        case QPrinter::DuplexLongSide: mode.dmDuplex = DMDUP_VERTICAL; break;
        case QPrinter::DuplexShortSide: mode.dmDuplex = DMDUP_HORIZONTAL; break;
        default: mode.dmDuplex = DMDUP_SIMPLEX;
        }
        return mode;
    }

    int resolution(const QString &printer) override
    {
        QPrinter p(QPrinter::HighResolution);
        p.setPrinterName(printer);
        return p.resolution();
    }

    QMarginsF minimumMargins(const QString &printer) override
    {
        QPrinter p(QPrinter::HighResolution);
        p.setPrinterName(printer);
        // A new job starts on A4 whatever the printer takes; the margins of
        // a paper the printer does not have would be none at all.
        const QPageSize paper = QPrinterInfo::printerInfo(printer).defaultPageSize();
        if (paper.isValid())
            p.setPageSize(paper);
        QPageLayout layout = p.pageLayout();
        layout.setUnits(QPageLayout::Millimeter);
        return layout.minimumMargins();
    }

    void configure(QPrinter &qprinter, const QString &printer, const TDeviceMode &, const TPrinterPaper *paper,
                   const TPrinterBin *bin) override
    {
        qprinter.setPrinterName(printer);
        QStringList options;
        if (paper && !paper->key.isEmpty())
            for (const QPageSize &size : QPrinterInfo::printerInfo(printer).supportedPageSizes())
                if (size.key() == paper->key) {
                    qprinter.setPageSize(size);
                    break;
                }
        if (bin) {
            const TCupsBins cups = cupsPaperBins(printer);
            if (!cups.option.isEmpty())
                options << cups.option << bin->key;
        }
        if (!options.isEmpty() && qprinter.printEngine())
            qprinter.printEngine()->setProperty(PPK_CupsOptions, options);
    }

    int newestJob(const QString &printer) override
    {
        const QByteArray queue = printer.toUtf8();
        cups_job_t *jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 1, CUPS_WHICHJOBS_ALL);
        int newest = 0;
        for (int i = 0; i < count; ++i)
            newest = std::max(newest, jobs[i].id);
        cupsFreeJobs(count, jobs);
        return newest;
    }

    void cancelJobs(const QString &printer, int after, const QString &title) override
    {
        const QByteArray queue = printer.toUtf8();
        cups_job_t *jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 1, CUPS_WHICHJOBS_ACTIVE);
        for (int i = 0; i < count; ++i)
            if (jobs[i].id > after && QString::fromUtf8(jobs[i].title) == title)
                cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), jobs[i].id, 0);
        cupsFreeJobs(count, jobs);
    }

    bool takesPdf(const QString &printer) override
    {
        const QByteArray queue = printer.toUtf8();
        cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
        if (!dest)
            return false;
        cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
        const bool pdf = info
                         && cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest, info, "document-format", "application/pdf");
        cupsFreeDestInfo(info);
        cupsFreeDests(1, dest);
        return pdf;
    }

    QByteArray binOption(const QString &printer) override
    {
        const QString option = cupsPaperBins(printer).option;
        return option.isEmpty() ? QByteArrayLiteral("InputSlot") : option.toUtf8();
    }

    int submitPdf(const QString &printer, const QString &title, const QString &file,
                  const std::vector<std::pair<QByteArray, QByteArray>> &options) override
    {
        const QByteArray queue = printer.toUtf8();
        const QByteArray name = title.toUtf8();
        const QByteArray path = QFile::encodeName(file);
        cups_option_t *list = nullptr;
        int count = 0;
        for (const auto &[option, value] : options)
            count = cupsAddOption(option.constData(), value.constData(), count, &list);
        const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), path.constData(), name.constData(), count,
                                       list);
        cupsFreeOptions(count, list);
        if (job <= 0) {
            const QString reason = QString::fromUtf8(cupsLastErrorString());
            throw EPrinterError(QStringLiteral("The printer \"%1\" did not take the job: %2")
                                    .arg(printer, reason.isEmpty() ? QStringLiteral("no reason given") : reason));
        }
        return job;
    }
};

int mmToPixels(double mm, int ppi)
{
    return int(std::lround(mm * ppi / 25.4));
}

std::unique_ptr<TPrinter> &processPrinter()
{
    static std::unique_ptr<TPrinter> printer;
    return printer;
}

} // namespace

int TPrinterBackend::submitPdf(const QString &printer, const QString &, const QString &,
                               const std::vector<std::pair<QByteArray, QByteArray>> &)
{
    throw EPrinterError(QStringLiteral("The printer \"%1\" does not take PDF documents").arg(printer));
}

std::unique_ptr<TPrinterBackend> createSystemPrinterBackend()
{
    return std::make_unique<SystemPrinterBackend>();
}

TPrinter::TPrinter(std::unique_ptr<TPrinterBackend> backend) : m_backend(std::move(backend))
{
    Refresh();
}

TPrinter::~TPrinter()
{
    if (m_printing)
        Abort();
}

void TPrinter::Refresh()
{
    m_printers = m_backend->printerNames();
    m_index = -1;
    m_mode.reset();
    SetPrinterIndex(-1);
}

QString TPrinter::nameAt(int index) const
{
    return index >= 0 && index < m_printers.size() ? m_printers.at(index) : QString();
}

void TPrinter::SetPrinterIndex(int index)
{
    if (m_printing)
        throw EInvalidOperation(QStringLiteral("Cannot change printer while printing"));
    if (index < -1 || index >= m_printers.size())
        throw EListError(QStringLiteral("Printer index out of range"));
    if (index == -1) {
        if (m_printers.isEmpty()) {
            m_index = -1;
            m_mode.reset();
            m_paper.reset();
            return;
        }
        index = std::max<qsizetype>(0, m_printers.indexOf(m_backend->defaultPrinterName()));
    }
    if (index == m_index && m_mode)
        return;
    m_index = index;
    ResetDeviceMode();
}

QString TPrinter::PrinterName() const
{
    return nameAt(m_index);
}

void TPrinter::ResetDeviceMode()
{
    if (m_index < 0)
        return;
    const QString name = PrinterName();
    m_resolution = m_backend->resolution(name);
    m_margins = m_backend->minimumMargins(name);
    m_mode.reset();
    m_paper.reset();
    m_customSize = QSize();
    SetDeviceMode(m_backend->defaultDeviceMode(name));
}

void TPrinter::SetChosenPaper(int paper)
{
    if (m_index >= 0)
        m_chosenPapers.insert(PrinterName(), paper);
}

int TPrinter::ChosenPaper() const
{
    return m_index >= 0 ? m_chosenPapers.value(PrinterName()) : 0;
}

void TPrinter::SetDeviceMode(const TDeviceMode &mode)
{
    if (m_index < 0)
        throw EInvalidOperation(QStringLiteral("There is no default printer currently selected"));
    TDeviceMode taken = mode;
    // Like a driver: a paper number it knows decides the size; otherwise a
    // width and length do; otherwise the paper in force stays.
    std::optional<TPrinterPaper> paper;
    if (mode.dmFields & DM_PAPERSIZE)
        for (const TPrinterPaper &p : m_backend->papers(PrinterName()))
            if (p.number == mode.dmPaperSize && mode.dmPaperSize != 0
                && m_backend->takesPaperNumber(PrinterName(), p.number))
                paper = p;
    const bool hasCustom = (mode.dmFields & DM_PAPERLENGTH) && (mode.dmFields & DM_PAPERWIDTH) && mode.dmPaperLength > 0
                           && mode.dmPaperWidth > 0;
    if (paper) {
        m_paper = paper;
        m_customSize = QSize();
    } else if (hasCustom) {
        m_paper.reset();
        m_customSize = QSize(mode.dmPaperWidth, mode.dmPaperLength);
    } else if (m_mode) {
        taken.dmPaperSize = m_mode->dmPaperSize;
    }
    if (!paper && !hasCustom && !m_paper && m_customSize.isEmpty()) {
        // No paper known at all: A4, the paper every driver offers.
        m_customSize = tenthsOfMillimetre(QPageSize(QPageSize::A4));
    }
    m_mode = taken;
}

std::vector<TPrinterPaper> TPrinter::Papers(int index)
{
    const QString name = nameAt(index < 0 ? m_index : index);
    return name.isEmpty() ? std::vector<TPrinterPaper>{} : m_backend->papers(name);
}

std::vector<TPrinterBin> TPrinter::Bins(int index)
{
    const QString name = nameAt(index < 0 ? m_index : index);
    return name.isEmpty() ? std::vector<TPrinterBin>{} : m_backend->bins(name);
}

bool TPrinter::SupportsDuplex(int index)
{
    const QString name = nameAt(index < 0 ? m_index : index);
    return !name.isEmpty() && m_backend->supportsDuplex(name);
}

std::optional<TPrinterPaper> TPrinter::CurrentPaper() const
{
    return m_paper;
}

QSize TPrinter::paperSize() const
{
    QSize size = m_paper ? m_paper->size : m_customSize;
    if (m_mode && (m_mode->dmFields & DM_ORIENTATION) && m_mode->dmOrientation == DMORIENT_LANDSCAPE)
        size.transpose();
    return size;
}

int TPrinter::PixelsPerInchX() const
{
    return m_mode ? m_resolution : 0;
}
int TPrinter::PixelsPerInchY() const
{
    return m_mode ? m_resolution : 0;
}

int TPrinter::PhysicalWidth() const
{
    return m_mode ? mmToPixels(paperSize().width() / 10.0, m_resolution) : 0;
}
int TPrinter::PhysicalHeight() const
{
    return m_mode ? mmToPixels(paperSize().height() / 10.0, m_resolution) : 0;
}

namespace {
bool landscape(const std::optional<TDeviceMode> &mode)
{
    return mode && (mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE;
}
} // namespace

int TPrinter::PhysicalOffsetX() const
{
    if (!m_mode)
        return 0;
    return mmToPixels(landscape(m_mode) ? m_margins.top() : m_margins.left(), m_resolution);
}

int TPrinter::PhysicalOffsetY() const
{
    if (!m_mode)
        return 0;
    return mmToPixels(landscape(m_mode) ? m_margins.right() : m_margins.top(), m_resolution);
}

int TPrinter::PageWidth() const
{
    if (!m_mode)
        return 0;
    const double mm = landscape(m_mode) ? m_margins.top() + m_margins.bottom() : m_margins.left() + m_margins.right();
    return PhysicalWidth() - mmToPixels(mm, m_resolution);
}

int TPrinter::PageHeight() const
{
    if (!m_mode)
        return 0;
    const double mm = landscape(m_mode) ? m_margins.left() + m_margins.right() : m_margins.top() + m_margins.bottom();
    return PhysicalHeight() - mmToPixels(mm, m_resolution);
}

void TPrinter::BeginDoc()
{
    if (m_printing)
        throw EInvalidOperation(QStringLiteral("Printing in progress"));
    if (OutputFileName.isEmpty() && m_index < 0)
        throw EInvalidOperation(QStringLiteral("There is no default printer currently selected"));

    auto job = std::make_unique<QPrinter>(QPrinter::HighResolution);
    job->setDocName(Title);
    if (OutputFileName.isEmpty()) {
        const TPrinterBin *bin = nullptr;
        std::vector<TPrinterBin> bins;
        if (m_mode && (m_mode->dmFields & DM_DEFAULTSOURCE)) {
            bins = m_backend->bins(PrinterName());
            for (const TPrinterBin &b : bins)
                if (b.number == m_mode->dmDefaultSource)
                    bin = &b;
        }
        m_backend->configure(*job, PrinterName(), *m_mode, m_paper ? &*m_paper : nullptr, bin);
        m_jobsBefore = m_backend->newestJob(PrinterName());
    } else {
        m_jobsBefore = -1;
        job->setOutputFormat(QPrinter::PdfFormat);
        job->setOutputFileName(OutputFileName);
    }

    if (m_mode) {
        if (!m_paper || m_paper->key.isEmpty() || !OutputFileName.isEmpty()) {
            const QSize size = m_paper ? m_paper->size : m_customSize;
            const QPageSize::PageSizeId id = m_paper ? QPageSize::id(m_paper->number) : QPageSize::Custom;
            job->setPageSize(id != QPageSize::Custom
                                 ? QPageSize(id)
                                 : QPageSize(QSizeF(size.width() / 10.0, size.height() / 10.0), QPageSize::Millimeter,
                                             m_paper ? m_paper->name : QString(), QPageSize::ExactMatch));
        }
        job->setPageOrientation(landscape(m_mode) ? QPageLayout::Landscape : QPageLayout::Portrait);
        if (m_mode->dmFields & DM_COPIES)
            job->setCopyCount(std::max<int>(1, m_mode->dmCopies));
        if (m_mode->dmFields & DM_COLLATE)
            job->setCollateCopies(m_mode->dmCollate == DMCOLLATE_TRUE);
        if (m_mode->dmFields & DM_DUPLEX)
            job->setDuplex(m_mode->dmDuplex == DMDUP_VERTICAL     ? QPrinter::DuplexLongSide
                           : m_mode->dmDuplex == DMDUP_HORIZONTAL ? QPrinter::DuplexShortSide
                                                                  : QPrinter::DuplexNone);
    } else {
        job->setPageSize(QPageSize(QPageSize::A4));
    }
    // The canvas starts at the corner of the printable area and covers only
    // that area, as the physical offsets and page size reported above say:
    // pages placed by subtracting the offsets land at their place on paper.
    if (m_mode) {
        const QMarginsF oriented = landscape(m_mode) ? QMarginsF(m_margins.top(), m_margins.right(), m_margins.bottom(),
                                                                 m_margins.left())
                                                     : m_margins;
        QPageLayout layout = job->pageLayout();
        layout.setMode(QPageLayout::FullPageMode);
        layout.setUnits(QPageLayout::Millimeter);
        layout.setMargins(oriented);
        job->setPageLayout(layout);
        job->setFullPage(false);
    } else {
        job->setFullPage(true);
    }

    m_canvas = std::make_unique<TCanvas>(job.get());
    m_job = std::move(job);
    m_printing = true;
    m_aborted = false;
    m_pageNumber = 1;
}

QSizeF TPrinter::PaperSizePoints() const
{
    const QSize tenths = m_mode ? paperSize() : tenthsOfMillimetre(QPageSize(QPageSize::A4));
    return QSizeF(tenths.width() * 72.0 / 254.0, tenths.height() * 72.0 / 254.0);
}

QRectF TPrinter::PrintableRectPoints() const
{
    const QSizeF paper = PaperSizePoints();
    if (!m_mode)
        return QRectF(QPointF(0, 0), paper);
    // Margins of the paper as it lies, in millimetres: left, top, right, bottom.
    const QMarginsF mm = landscape(m_mode)
                             ? QMarginsF(m_margins.top(), m_margins.right(), m_margins.bottom(), m_margins.left())
                             : m_margins;
    const double k = 72.0 / 25.4;
    return QRectF(QPointF(0, 0), paper)
        .marginsRemoved(QMarginsF(mm.left() * k, mm.top() * k, mm.right() * k, mm.bottom() * k));
}

std::vector<std::pair<QByteArray, QByteArray>> TPrinter::JobOptions()
{
    std::vector<std::pair<QByteArray, QByteArray>> options;
    if (!PdfPageRanges.isEmpty()) {
        static const QRegularExpression ranges(QStringLiteral("^\\d+(-\\d+)?(,\\d+(-\\d+)?)*$"));
        if (!ranges.match(PdfPageRanges).hasMatch())
            throw EInvalidOperation(QStringLiteral("\"%1\" is not a list of page ranges").arg(PdfPageRanges));
    }
    if (m_mode && m_index >= 0) {
        const int copies = (m_mode->dmFields & DM_COPIES) ? std::max<int>(1, m_mode->dmCopies) : 1;
        if (m_mode->dmFields & DM_COPIES)
            options.emplace_back("copies", QByteArray::number(copies));
        if ((m_mode->dmFields & DM_COLLATE) && copies > 1)
            options.emplace_back("multiple-document-handling", m_mode->dmCollate == DMCOLLATE_TRUE
                                                                   ? "separate-documents-collated-copies"
                                                                   : "separate-documents-uncollated-copies");
        if (m_mode->dmFields & DM_DUPLEX)
            options.emplace_back("sides", m_mode->dmDuplex == DMDUP_VERTICAL     ? "two-sided-long-edge"
                                          : m_mode->dmDuplex == DMDUP_HORIZONTAL ? "two-sided-short-edge"
                                                                                 : "one-sided");
        if (m_paper && !m_paper->key.isEmpty())
            options.emplace_back("media", m_paper->key.toUtf8());
        if (m_mode->dmFields & DM_DEFAULTSOURCE)
            for (const TPrinterBin &bin : m_backend->bins(PrinterName()))
                if (bin.number == m_mode->dmDefaultSource && !bin.key.isEmpty())
                    options.emplace_back(m_backend->binOption(PrinterName()), bin.key.toUtf8());
    }
    if (!PdfPageRanges.isEmpty())
        options.emplace_back("page-ranges", PdfPageRanges.toLatin1());
    return options;
}

bool TPrinter::TakesPdf()
{
    if (!OutputFileName.isEmpty())
        return true;
    return m_index >= 0 && m_backend->takesPdf(PrinterName());
}

QString TPrinter::BeginPdfDoc()
{
    if (m_printing)
        throw EInvalidOperation(QStringLiteral("Printing in progress"));
    if (OutputFileName.isEmpty() && m_index < 0)
        throw EInvalidOperation(QStringLiteral("There is no default printer currently selected"));
    if (OutputFileName.isEmpty()) {
        auto spool = std::make_unique<QTemporaryDir>();
        if (!spool->isValid())
            throw EPrinterError(
                QStringLiteral("Cannot make a spool folder for the print job: %1").arg(spool->errorString()));
        m_pdfFile = spool->filePath(QStringLiteral("job.pdf"));
        m_spool = std::move(spool);
    } else {
        // The document is written beside the file and takes its place only
        // when complete: a stopped job leaves the file as it was.
        m_pdfFile = OutputFileName;
        m_spool.reset();
    }
    m_jobsBefore = -1;
    m_printing = true;
    m_aborted = false;
    m_pageNumber = 1;
    return m_pdfFile;
}

void TPrinter::NewPage()
{
    if (!m_printing)
        throw EInvalidOperation(QStringLiteral("Printing not in progress"));
    if (!m_job)
        throw EInvalidOperation(QStringLiteral("A job handed over as a PDF document is not drawn page by page"));
    if (!m_job->newPage())
        throw EInvalidOperation(QStringLiteral("Could not start a new page"));
    ++m_pageNumber;
}

void TPrinter::EndDoc()
{
    if (!m_printing)
        throw EInvalidOperation(QStringLiteral("Printing not in progress"));
    if (!m_job) {
        const auto done = qScopeGuard([this] {
            m_spool.reset();
            m_pdfFile.clear();
            m_printing = false;
            m_pageNumber = 0;
        });
        if (m_spool) {
            if (!QFileInfo(m_pdfFile).isFile())
                throw EPrinterError(QStringLiteral("The print job \"%1\" has no document to send").arg(Title));
            m_backend->submitPdf(PrinterName(), Title, m_pdfFile, JobOptions());
        }
        return;
    }
    m_canvas.reset();
    m_job.reset();
    m_printing = false;
    m_pageNumber = 0;
}

void TPrinter::Abort()
{
    if (!m_printing)
        throw EInvalidOperation(QStringLiteral("Printing not in progress"));
    if (!m_job) {
        // Nothing reached the queue yet: the spool file goes with its folder.
        m_spool.reset();
        m_pdfFile.clear();
        m_printing = false;
        m_aborted = true;
        m_pageNumber = 0;
        return;
    }
    m_job->abort();
    m_canvas.reset();
    const QString file = m_job->outputFileName();
    const QString queue = m_job->printerName();
    const QString title = m_job->docName();
    // Closing the print device hands the pages drawn so far to the queue;
    // that job is withdrawn at once.
    m_job.reset();
    if (!file.isEmpty())
        QFile::remove(file);
    if (m_jobsBefore >= 0)
        m_backend->cancelJobs(queue, m_jobsBefore, title);
    m_jobsBefore = -1;
    m_printing = false;
    m_aborted = true;
    m_pageNumber = 0;
}

TCanvas &TPrinter::Canvas()
{
    if (!m_canvas)
        throw EInvalidOperation(QStringLiteral("Printing not in progress"));
    return *m_canvas;
}

TPrinter &Printer()
{
    auto &printer = processPrinter();
    if (!printer)
        printer = std::make_unique<TPrinter>(createSystemPrinterBackend());
    return *printer;
}

void SetPrinterBackend(std::unique_ptr<TPrinterBackend> backend)
{
    processPrinter() = std::make_unique<TPrinter>(backend ? std::move(backend) : createSystemPrinterBackend());
}

} // namespace tabulix
