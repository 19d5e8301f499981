#pragma once

// The temporary file a formatting run writes its pages to, and the page
// size formatting lays them out on.

#include <QFile>
#include <QString>

namespace tabulix {

class TwzReportPageOptions;

// The largest position the page table and the object boxes can hold; a
// run whose page file would grow beyond it stops with an error.
extern qint64 MaxPageStreamPosition;

// "TBX_", a new GUID without "-", "{" and "}", ".tmp", in the temporary
// folder.
QString NewPageFileName();

// Creates the page file, failing when a file of that name exists, readable
// and writable by the user alone; removes it when destroyed, whichever way
// the run ended.
class TwzPageFile {
public:
    explicit TwzPageFile(const QString &FileName);
    ~TwzPageFile();
    TwzPageFile(const TwzPageFile &) = delete;
    TwzPageFile &operator=(const TwzPageFile &) = delete;

    QString FileName() const { return FFileName; }
    QFile &Stream() { return FFile; }

private:
    QString FFileName;
    QFile FFile;
};

// The page offsets and size in screen pixels for the page options: the
// printer's physical page at screen resolution, turned to the options'
// orientation first; A4 at the screen's pixels per millimetre without a
// printer.
void ApplyPageMetrics(TwzReportPageOptions &Options);

} // namespace tabulix
