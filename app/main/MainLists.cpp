/*
 * Binds the two history commands to their list windows and exports a text grid to a file the user
 * picks. Each list window gets a fresh context, whose export callback leads back into this object.
 * The export shares its file dialogs with other code and remembers the last extension in the
 * settings.
 */
#include "app/main/MainLists.h"

#include "app/main/GridExport.h"
#include "app/main/MainCommands.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QAction>
#include <QFileInfo>

namespace tabulix {

MainLists::MainLists(TMainSettings &settings, MainCommands &commands, IListsWindow &window, THost host)
    : m_settings(settings), m_window(window), m_host(host)
{
    using C = MainCommands::TCommand;
    commands.Bind(C::NDBHistory, [this] { ShowDatabasesGrid(m_host.Window, Context()); });
    commands.Bind(C::NRepositoryHistory, [this] { ShowRepositoriesGrid(m_host.Window, Context()); });
    commands.Command(C::NDBHistory)->setEnabled(true);
    commands.Command(C::NRepositoryHistory)->setEnabled(true);
}

// Takes the window's context and fills in the rest on each call, so the header font is the current
// one. The export callback holds this object, which must outlive the context's use.
TGridFrmContext MainLists::Context()
{
    TGridFrmContext context = m_window.ListsContext();
    context.ExportGrid = [this](TwzStringGrid *Grid, const QString &Title) { ExportStringGrid(Grid, Title); };
    context.OpenDlg = m_host.OpenDlg;
    context.SaveDlg = m_host.SaveDlg;
    context.ColHdrsFont = m_settings.ColHdrsFont;
    return context;
}

void MainLists::ExportStringGrid(TwzStringGrid *Grd, const QString &sTitle)
{
    if (!Grd)
        return;
    TWZSaveDialog *save = m_host.SaveDlg;
    const QString filter = StringGridExportFilter();
    QString ext = m_settings.LastExportGridExt;
    if (ext.isEmpty())
        ext = QStringLiteral(".xlsx");
    save->Title.clear();
    save->Filter = filter;
    // Filter indexes count from 1, so any lower result selects the first filter.
    save->FilterIndex = qMax(1, FilterIndexOfExt(filter, ext));
    // The default extension goes without its dot: ".xlsx" becomes "xlsx".
    save->DefaultExt = ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
    save->FileName = QString(sTitle).remove(QLatin1Char('"'));
    save->Options = ofHideReadOnly | ofEnableSizing | ofOverwritePrompt;
    if (!save->Execute())
        return;
    const QString fileName = save->FileName;
    const QFileInfo info(fileName);
    m_host.OpenDlg->InitialDir = info.absolutePath();
    save->InitialDir = info.absolutePath();
    const QString suffix = info.suffix().toLower();
    // Kept in lower case with its dot, so "List.XLSX" stores ".xlsx". A name without a suffix
    // stores an empty string, and the next export starts from ".xlsx" again.
    m_settings.LastExportGridExt = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const QStringList warnings = ExportStringGridToFile(Grd, sTitle, fileName);
    if (warnings.isEmpty())
        return;
    // The file stands, but not quite as the list shows it: say how.
    QString created = GetLngText(25, QStringLiteral("File %s has been created."))
                          .replace(QLatin1String("%s"), fileName);
    for (const QString &warning : warnings)
        created += QStringLiteral("\n\n") + warning;
    PromptMessage(created, QString(), MB_OK, MB_ICONEXCLAMATION);
}

} // namespace tabulix
