// The hand-off to the sibling database program: creating a template there,
// editing the selected one there, or opening the report's data source there.
#include "app/dialogs/GetFile.h"
#include "app/main/Gridwise.h"
#include "app/main/MainDataPanel.h"
#include "app/main/ToolbarOverflow.h"
#include "app/main/Unit1.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

namespace tabulix {

// Gives the stored location if it passes the check, else asks the user. An empty result means
// cancelled or not executable, and callers must stop on it. The answer serves this call and is not
// stored here.
QString TForm1::GetGridwisePath()
{
    const QString stored = ReadGridwiseLocation();
    if (IsTrustedGridwisePath(stored))
        return QDir::cleanPath(stored);
    QString answer;
    int unused = -1;
    if (!ShowGetFileDialog(answer, unused, QString(),
                           GetLngText(241, QStringLiteral("Executable files")) + QStringLiteral("|*"),
                           GetLngText(20452, QStringLiteral("Location of Gridwise Pro:")), this))
        return {};
    answer = answer.trimmed();
    if (!IsExecutableFile(answer)) {
        ShowErrorMessage(QStringLiteral("\"%1\" is not an executable file.").arg(answer));
        return {};
    }
    return answer;
}

void TForm1::RunGridwise(const QStringList &Parameters)
{
    const QString path = GetGridwisePath();
    if (path.isEmpty())
        return;
    // Failures of the start are not reported: the sibling is its own program.
    QProcess::startDetached(path, Parameters);
}

void TForm1::NNewGridwiseToolClick()
{
    HidePopupPanel();
    if (!CheckEditingAllowed())
        return;
    if (PromptMessage(GetLngText(20353, QStringLiteral("In order to create a new report template in Gridwise Pro, you "
                                                       "should open database and dataset (table or query) there and "
                                                       "then open the report builder to construct the template."))
                          + u'\n' + GetLngText(20354, QStringLiteral("Run Gridwise Pro?")),
                      QString(), MB_YESNO, MB_ICONQUESTION)
        != IDYES)
        return;
    // Started without arguments, because the new template is built there from scratch.
    RunGridwise({});
}

void TForm1::NEditGridwiseToolClick()
{
    if (!CheckEditingAllowed())
        return;
    if (PromptMessage(GetLngText(20352, QStringLiteral("Open template for editing in Gridwise Pro?")), QString(),
                      MB_YESNO, MB_ICONQUESTION)
        != IDYES)
        return;
    QStringList parameters;
    // A folder repository's template is handed over as its file; one kept
    // in a database table cannot be named on a command line.
    const QString fileName = GetRepFileName(SelectedRow());
    if (!fileName.isEmpty()) {
        const QString suffix = QFileInfo(fileName).suffix();
        // Swaps the suffix, counting one more character for its dot: "Sales.stt" loses 4
        // characters and becomes "Sales.dtt" in the repository's folder. A name without a suffix
        // just gets the new one.
        const QString base = suffix.isEmpty() ? fileName : fileName.chopped(suffix.size() + 1);
        parameters << QDir(RepositoryFolder()).filePath(base + QStringLiteral(".dtt"));
    }
    RunGridwise(parameters);
}

// Passes the report's connection and its table or query text on the command line. The query goes
// through a temporary file.
void TForm1::OpenDSGRWBtnClick()
{
    const QString path = GetGridwisePath();
    if (path.isEmpty())
        return;
    TWZReport *report = Report();
    TwzReportDataOptions *data = report->DataOptions();
    TGridwiseDataSource source;
    source.Attrs = data->ConnectionAttrs();
    source.DatasetType = data->DatasetType();
    source.TableName = m_dataPanel->TableName();
    // The extra switches are meant for version 9 and later, so the version is read from the
    // executable that will be started.
    source.ExtraSwitches = GetMajorVersion(GetFileVersionString(path)) >= 9;

    // The query file of the previous hand-off goes first.
    m_gridwiseSQLFile.reset();
    if (source.DatasetType == rdstQuery && !DSMemo->text().trimmed().isEmpty()) {
        auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("~tbxsqlXXXXXX.tmp")));
        if (!file->open())
            return;
        const QByteArray text = DSMemo->text().toUtf8();
        // The other process reads the file, so the text has to be on disk before the start. After
        // a short write nothing is started, and the unique_ptr removes the file.
        if (file->write(text) != text.size() || !file->flush())
            return;
        file->close();
        source.SQLFileName = file->fileName();
        // Kept as a member because QTemporaryFile deletes its file when destroyed; as a local it
        // could vanish before the other program has read it.
        m_gridwiseSQLFile = std::move(file);
    }
    QProcess::startDetached(path, GridwiseDataSourceArguments(source));
}

// Empty when the last hand-off had no query file.
QString TForm1::GridwiseSQLFileName() const
{
    return m_gridwiseSQLFile ? m_gridwiseSQLFile->fileName() : QString();
}

} // namespace tabulix
