// The main window's way into the open-data-source dialog: what the dialog
// needs of the window, and the data-source panel's button that opens it.
#include "app/dialogs/GridFrm.h"
#include "app/dialogs/OpenFrm.h"
#include "app/main/MainLists.h"
#include "app/main/Unit1.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/dataaccess/wzDBConnection.h"

namespace tabulix {

// Opens the open-data-source dialog for the main window. OpenDataSourceContext gathers the
// dialog's needs, OpenDataSourceOn fills in the starting values and shows it, and DSComboBtnClick
// passes the accepted attributes to SelectDB. The context's callbacks capture the window, which
// must outlive them.
TOpenDataSourceContext TForm1::OpenDataSourceContext()
{
    TOpenDataSourceContext context;
    context.Databases = m_databases.get();
    context.OpenDlg = OpenDlg;
    context.SaveDlg = SaveDlg;
    context.DirDlg = DirDlg;
    context.AdoAvailable = AdoAvailable;
    context.BdeAvailable = BdeAvailable;
    context.IBClientAvailable = IBClientAvailable;
    context.CheckConnect = [this](TConnectionAttrs &Attrs) { return CheckConnect(Attrs); };
    context.GetConnectionParams = LoginCallback();
    context.ShowConnectionDifferences = [this](const QString &Alias, const TConnectionAttrDiffs &Diffs) {
        return tabulix::ShowConnectionDifferences(this, Alias, Diffs, m_lists->Context());
    };
    return context;
}

bool TForm1::OpenDataSourceOn(const QString &Current, QWidget *Owner, TConnectionAttrs &Attrs)
{
    // The callback captures nothing, so it stays valid for as long as the caller keeps Attrs.
    Attrs.OnTranslateConnectionAttrName = [](TConnectionParameter Param, QString &Name) {
        Name = TranslateConnectionAttrName(Param);
    };
    TDbKind kind = DbKindFromName(Settings.LastDbKind);
    QString dbName;
    // A registered name brings its own attributes, kind and database name: " Sales " is looked up
    // as "Sales". For an unknown name the dialog starts with the last used kind and an empty
    // database name.
    if (const int index = m_databases->IndexOfName(Current.trimmed()); index >= 0) {
        const TDBConnectionInfo *info = m_databases->GetItem(index);
        Attrs.Assign(info->ConnectionAttrs());
        kind = info->DBKind();
        dbName = info->DBName();
    }
    quint8 tab = 0;
    const TDbEngines engines = {grwADO, grwFireDAC, grwIB, grwBDE, grwFileSystem};
    return ShowOpenDataSource(Owner, kind, false, false, Attrs, dbName, tab, engines, 1, true, false,
                              OpenDataSourceContext());
}

void TForm1::DSComboBtnClick()
{
    DSCombo->setFocus();
    TConnectionAttrs attrs;
    // When the dialog returns false, the current data source stays selected.
    if (OpenDataSourceOn(DSCombo->Text(), this, attrs))
        SelectDB(attrs);
}

} // namespace tabulix
