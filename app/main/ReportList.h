#pragma once

// The report list of the main window: one row per report of the current
// repository, each row carrying its descriptor, the file name or key values
// that find it again, and the look of its cells.

#include "wzreport/engine/wzReportRepository.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace tabulix {

class TwzStringGrid;
class TwzReportRepositoryList;
class TCellParams;
struct TMainSettings;

class ReportList {
public:
    ReportList(TwzStringGrid &grid, const TwzReportRepositoryList &repositories, const TMainSettings &settings);
    ~ReportList();
    ReportList(const ReportList &) = delete;
    ReportList &operator=(const ReportList &) = delete;

    // The descriptor of a row; null for a title row or no row.
    const TwzReportDescr *RowDescr(int Row) const;
    // What finds a row again after the list was read anew: the file name in
    // a folder repository, the key values in a database one.
    QString RowKey(int Row) const;
    // The file name (without folder) of a row of a folder repository, with
    // the extension of the report's kind; empty for a database repository.
    QString FileName(int Row) const;

    // Leaves one empty data row and forgets the descriptors.
    void Clear();
    // One row per report, in the order given.
    void Fill(const TwzReportDescrs &Reports);
    // The row's report could not be read: "???" in its descriptor and list.
    void MarkUnreadable(int Row);
    // Fits the columns, sized to their contents, into the list's width: the
    // description (the last column) takes the width left by the others, so
    // names are never cut for it; only a list too narrow for the others and
    // the description's least width shrinks every column alike.
    void FitColumns();

    // The look of a cell: fonts of the titles, colours of the report kinds,
    // red for an unreadable report, the kind's icon in the first column.
    void CellParams(int ACol, int ARow, TCellParams &Params);
    // The icon of a template (1) or a prepared report (2).
    QImage KindIcon(int Index);

private:
    const TwzReportRepository *currentRepository() const;

    TwzStringGrid &m_grid;
    const TwzReportRepositoryList &m_repositories;
    const TMainSettings &m_settings;
    std::vector<std::unique_ptr<TwzReportDescrObj>> m_rowDescrs;
    QImage m_kindIcons[2];
};

} // namespace tabulix
