#pragma once

// The expression builder: the modal window in which one expression of the
// report language, or the print script of an object, is written with the
// help of catalogues of functions, dataset fields, query parameters and
// variables and a row of operator buttons, and checked before it is taken.

#include "wzreport/engine/wzReportHelpers.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QTabBar;

namespace tabulix {

class TDataSet;
class TSynWZRScriptSyn;
class TWZButton;
class TWZReport;
class TwzPanel;
class TwzSoftButton;
class TwzSplitter;
class TwzSynEdit;

enum TExpressionType {
    etyReport,             // an expression of the report language
    etyReportOnPrint,      // the print script of an object
    etyReportCreateFields, // an expression of a field the new-report wizard makes
};

// The tabs of the catalogue list.
enum TExprTab { etFunctions, etFields, etParams, etVariables };

class TExprFrm : public QDialog {
    Q_OBJECT
public:
    // Report: the report whose functions, variables, query parameters and
    // SQL text the builder offers; null offers none of its own (a report
    // still to be made).
    TExprFrm(QWidget *Owner, TWZReport *Report);
    ~TExprFrm() override;

    // The template offered for an empty print script.
    static const QString &PrintScriptTemplate();
    // The function catalogue; "---" separates its groups.
    static const QStringList &FunctionCatalogue();
    // The functions the report adds to the language, comma-terminated.
    static QString ReportIdentifiers();

    // Takes the mode, the text and its data source, and makes the editor
    // read-only on request (then the lower pane goes).
    void Setup(const QString &Text, TExpressionType ExprType, const QString &Caption, bool ReadOnly, TDataSet *DataSet,
               TwzReportDataSourceType DataSourceType);
    // The editor's text trimmed at the right, and at the left on request.
    QString ResultText(bool TrimLeft) const;

    TDataSet *DS() const { return m_ds; }
    QString AppExprIdentifiers;
    TExpressionType ExprType() const { return m_exprType; }
    TwzReportDataSourceType DataSourceType() const { return m_dataSourceType; }

    // The event handlers, as the window's controls call them.
    void BtnPlusClick(const QString &Caption);
    void AddBtnClick();
    void PagesChange(bool ByUser);
    void Edit1Change();
    void UndoBtnClick();
    void RedoBtnClick();
    void ClearBtnClick();
    void OpenBtnClick();
    void SaveBtnClick();
    void OKBtnClick();
    void HelpBtnClick();

    // The help topic of the tab shown.
    QString HelpTopic() const;
    // The list's text of an item; separators are "---".
    QStringList Items() const;
    // The column at which the types of the fields and parameters tabs start
    // (list coordinates); -1 on the other tabs.
    int TypeColumn() const { return m_typeColumn; }

    TwzPanel *PnlExpr = nullptr;
    TwzPanel *PnlToolbar = nullptr;
    TwzSoftButton *OpenBtn = nullptr;
    TwzSoftButton *SaveBtn = nullptr;
    TwzSoftButton *UndoBtn = nullptr;
    TwzSoftButton *RedoBtn = nullptr;
    TwzSoftButton *ClearBtn = nullptr;
    TwzSynEdit *Edit1 = nullptr;
    TSynWZRScriptSyn *SynWZRSyn1 = nullptr;
    TwzSplitter *Splitter1 = nullptr;
    TwzPanel *PnlItems = nullptr;
    QList<TWZButton *> OperatorButtons;
    QTabBar *Pages = nullptr;
    QWidget *PagesFrame = nullptr;
    QListWidget *ItemList = nullptr;
    TWZButton *AddBtn = nullptr;
    TwzPanel *PnlButtons = nullptr;
    TWZButton *OKBtn = nullptr;
    TWZButton *CancelBtn = nullptr;
    TWZButton *HelpBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void ApplyEditorLook();
    void ReadPlacement(QWidget *Owner);
    void WritePlacement();
    void FormActivate();
    void FormResize();
    void FillList();
    void InsertItem(const QString &Item, int Tab);
    QString FunctionCall(const QString &Entry) const;
    void SetEditorText(const QString &Text);
    // Character positions of the editor's selection (start, end) and the
    // byte positions the editor works with.
    int SelStart() const;
    int SelEnd() const;
    void SelectChars(int From, int To);

    QPointer<TWZReport> m_report;
    TDataSet *m_ds = nullptr;
    TExpressionType m_exprType = etyReport;
    TwzReportDataSourceType m_dataSourceType = rdstDB;
    bool m_readOnly = false;
    bool m_activated = false;
    int m_typeColumn = -1;
};

// Shows the builder modally over Owner; true when the user confirmed it,
// then Text is the result (trimmed at the right, and at the left with
// TrimLeftResult). An empty Caption keeps "Expression Builder". Report
// supplies the report's functions, variables and parameters (see TExprFrm).
bool ShowExpressionBuilder(QString &Text, TExpressionType ExprType, const QString &Caption, QWidget *Owner,
                           bool ReadOnly, TDataSet *DataSet, TwzReportDataSourceType DataSourceType,
                           bool TrimLeftResult, TWZReport *Report);

// The builder checks once per program run that its stored place is on the
// main window's monitor; this starts a new run for that check.
void ForgetExpressionBuilderPlacementCheck();

} // namespace tabulix
