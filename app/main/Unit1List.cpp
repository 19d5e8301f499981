// The report list's handlers: leaving and entering a row, the look of its
// cells and files dropped on it; and the report component the window
// makes, with its event handlers.
#include "app/main/MainDataPanel.h"
#include "app/main/MainDataSheet.h"
#include "app/main/Unit1.h"

#include "app/dialogs/ImportFields.h"
#include "app/main/ReportList.h"
#include "app/services/myutils.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QSaveFile>
#include <QTabWidget>

namespace tabulix {

namespace {

// Copies a file through a temporary file beside the target that replaces
// the target only once complete: a failed copy leaves the old file whole.
bool copyFileOver(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        // read gives -1 on an error and 0 at the end of the file, so the two must be told apart. A
        // file of 150,000 bytes comes as 65,536, 65,536 and 18,928 bytes, then 0.
        const qint64 read = in.read(buffer, sizeof buffer);
        if (read < 0) {
            out.cancelWriting();
            return false;
        }
        if (read == 0)
            break;
        // A short write, as on a full disk, counts as a failure; going on would leave a gap in the
        // copy.
        if (out.write(buffer, read) != read) {
            out.cancelWriting();
            return false;
        }
    }
    // Only here does the new file take the target's place, so a failure to rename it also comes
    // back as false.
    return out.commit();
}

} // namespace

QImage TForm1::ReportKindIcon(int Index)
{
    return m_reportList->KindIcon(Index);
}

void TForm1::NewReport()
{
    // Assigning the new report destroys the previous one, so a raw pointer taken from m_report
    // earlier must not be used after this call.
    m_report = std::make_unique<TWZReport>();
    TWZReport *report = m_report.get();
    // The handlers capture the window, not the report, and take the flags by reference: what the
    // window's method sets in needAbort reaches the report.
    report->OnBeforeLoad = [this](QObject *sender, const QString &version, bool &needAbort) {
        ReportBeforeLoad(sender, version, needAbort);
    };
    report->OnBeforePreview = [this](QObject *sender, const TWarningDescrs &warnings, bool &needAbort) {
        ReportBeforePreview(sender, warnings, needAbort);
    };
    report->OnBeforeReplaceObsoleteFunctions = [this](QObject *sender, TPropertyChangeParams &params, bool &needAbort,
                                                      bool &ignore) {
        ReportBeforeReplaceObsoleteFunctions(sender, params, needAbort, ignore);
    };
    report->OnChange = [this](QObject *sender) { ReportChange(sender); };
    report->OnUpdateColumnsState = [this](QObject *sender) { ReportUpdateColumnsState(sender); };
}

// --- the report list -----------------------------------------------------------------

void TForm1::GridSelectCell(int, int ARow, bool &CanSelect)
{
    // ARow is the row asked for, Grid->Row() the one still current. A move between columns of the
    // same row therefore asks nothing and leaves CanSelect as the grid passed it.
    if (m_refreshing || ARow == Grid->Row())
        return;
    // Leaving a row takes two consents, first about saving and then from the design pages. Either
    // refusal returns through CanSelect and keeps the user on the row.
    CanSelect = CheckReportToSave(false);
    if (!CanSelect)
        return;
    m_dataSheet->Close();
    CanSelect = DesignPagesChanging();
    if (!CanSelect)
        return;
    // Reached only once the row may be left: the editors' modified marks belong to the old report
    // and must not pass to the next one.
    for (TwzSynEdit *editor : {static_cast<TwzSynEdit *>(DescrMemo), static_cast<TwzSynEdit *>(DSMemo), ReportMemo})
        editor->setModified(false);
    m_dataPanel->MarkSaved();
}

void TForm1::GridSelectionMove()
{
    // With fixed rows only, for example RowCount 1 and FixedRows 1, there is no report row to
    // load.
    if (m_refreshing || Grid->RowCount() <= Grid->FixedRows())
        return;
    const TwzReportRepository *repo = CurrentRepository();
    if (!repo || repo->IsEmpty())
        return;
    // Setting the kind buttons while loading is not the user's choice.
    const MainDataPanel::TControls &panel = m_dataPanel->Controls();
    // The blockers last until the method returns, so the buttons stay silent through both calls
    // below.
    const QSignalBlocker query(panel.RBtnQuery), table(panel.RBtnTable), xml(panel.RBtnXml);
    UpdateReportData(Grid->Row(), DesignTab(), false);
    ExportPageFollowsReport();
}

void TForm1::GridColumnSizeChanged()
{
    // Only the user's sizing of a shown list; the window's own sizing of
    // the columns runs in RefreshGrid.
    if (!m_columnSizing && isVisible())
        RefreshGrid();
}

void TForm1::GridGetCellParams(int ACol, int ARow, TCellParams &Params)
{
    if (isVisible())
        m_reportList->CellParams(ACol, ARow, Params);
}

void TForm1::GridDropFiles(int, int, const QStringList &Files)
{
    activateWindow();
    raise();
    // A single folder is opened as the current directory rather than copied. This comes before the
    // repository test, so it also works with no repository open.
    if (Files.size() == 1 && QFileInfo(Files.first()).isDir()) {
        SetDirectory(QFileInfo(Files.first()).absoluteFilePath(), QString(), QString());
        return;
    }
    TwzReportRepository *repo = CurrentRepository();
    if (!repo)
        return;
    int handled = 0;
    if (repo->IsFolder()) {
        const QDir folder(repo->DirectoryName());
        for (const QString &file : Files) {
            const QFileInfo source(file);
            if (!source.isFile())
                continue;
            const QString target = folder.filePath(source.fileName());
            if (QFileInfo::exists(target)) {
                // Canonical paths resolve links and relative parts, so a file dropped onto its own
                // folder is recognised and skipped without asking whether to overwrite it with
                // itself.
                if (QFileInfo(target).canonicalFilePath() == source.canonicalFilePath())
                    continue;
                if (!ConfirmFileOverwrite(target))
                    continue;
            }
            // A failed copy is not reported: the list read anew shows what
            // arrived.
            if (copyFileOver(source.absoluteFilePath(), target))
                ++handled;
        }
    } else {
        bool cancelled = false;
        for (const QString &file : Files) {
            // The suffix is compared in lower case and is the part after the last dot:
            // "Sales.2.STT" gives "stt" and is accepted.
            const QString ext = QFileInfo(file).suffix().toLower();
            if (ext != QLatin1String("stt") && ext != QLatin1String("dtt"))
                continue;
            // Declared outside the retry loop so that the dialog gets the same values again after
            // a failed attempt, while each new file starts with an empty list.
            TStringList values;
            for (;;) {
                if (!ShowImportReportFields(repo, file, values)) {
                    cancelled = true;
                    break;
                }
                QString error;
                bool added = false;
                // A refusal may come as false with a text in error or as an exception; both end in
                // the same message, and the dialog then opens again.
                try {
                    added = repo->AddReport(&values, file, QString(), nullptr, error);
                } catch (const Exception &e) {
                    error = e.message();
                }
                if (added) {
                    ++handled;
                    break;
                }
                if (error.isEmpty())
                    error = QStringLiteral("The report could not be added to the repository.");
                ShowErrorMessage(error);
            }
            // Cancelling one file's dialog ends the whole drop, but the reports already added stay
            // and are still counted in handled.
            if (cancelled)
                break;
        }
    }
    // One refresh serves the whole drop, and none is made when nothing was copied or added.
    if (handled > 0)
        RefreshRepository(true);
}

bool TForm1::ShowImportReportFields(TwzReportRepository *Repository, const QString &FileName, TStrings &FieldValues)
{
    // The namespace must be spelled out: inside the class the plain name finds this method, which
    // hides the free function.
    return tabulix::ShowImportReportFields(this, irmImport, FieldValues, FileName, Repository);
}

} // namespace tabulix
