#pragma once

// The new-report wizard: a data source, the fields to show, the look and
// names of the generated objects, the printer, the page and the report's
// properties, stored as a template file or as a record of the current
// database repository. The same window registers report repositories: a
// folder of report files, or a database table with one report per record.

#include "wzcommon/foundation/wzTypes.h"
#include "wzreport/engine/wzReportHelpers.h"

#include <QAbstractSpinBox>
#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QAbstractSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QRadioButton;
class QSplitter;
class QTabWidget;

namespace tabulix {

class TConnectionAttrs;
class TDataSet;
class TDataSource;
class TDBConnectionInfoList;
class TSQLEdit;
class TStrings;
class TWZButton;
class TWZCombobox;
class TWZReport;
class TWZSaveDialog;
class TwzDBGridEx;
class TwzParamList;
class TwzReportDataOptions;
class TwzReportRepository;
class TwzReportRepositoryList;
class TwzSoftButton;
struct TRegisteredRepository;

enum TAddWizardType { awtReport, awtRepository };

// A number edit with spin buttons: the buttons step the value read in the
// current locale and write it with the edit's decimals; typing is free (unless
// the text is read-only), so a bad text reaches Value, which raises the
// conversion error.
class TWizardNumberEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    TWizardNumberEdit(double Minimum, double Maximum, double Step, int Decimals, bool ReadOnlyText,
                      QWidget *parent = nullptr);
    void SetText(const QString &text);
    QString Text() const;
    double Value() const;
    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    double m_min, m_max, m_step;
    int m_decimals;
};

// The expression builder's modes the wizard opens it in.
enum TAddWizardExprKind { awekCreateField, awekReport };

// What the wizard needs of the main window. The main window fills it; a
// member left empty falls back to the program's own dialog where there is
// one, else the step it serves does nothing.
struct TAddWizardContext {
    TDBConnectionInfoList *Databases = nullptr;
    TwzReportRepositoryList *Repositories = nullptr;
    // The main window's current repository; null when none.
    std::function<TwzReportRepository *()> CurrentRepository;
    // The name of the database chosen in the main window; empty when none.
    std::function<QString()> CurrentDatabaseName;
    // Applies a chosen database (the main window routes it back to
    // ApplySelectedDB while the wizard shows).
    std::function<void(const TConnectionAttrs &Attrs)> SelectDB;
    // The data-source dialog over a fresh attribute collection; true on OK.
    std::function<bool(TConnectionAttrs &Attrs)> OpenDataSource;
    // The tables of a registered database; an error text instead.
    std::function<QStringList(const QString &DBName, QString &Error)> TableList;
    // Offers a schema for a text table; false when the user cancelled.
    std::function<bool(const TConnectionAttrs &Attrs, const QString &TableName)> CheckCreateNewSchema;
    // Makes (not opens) the dataset of the data options; false when refused.
    std::function<bool(TwzReportDataOptions *Options, std::unique_ptr<TDataSet> &DataSet)> CreateReportDataset;
    // The SQL parameters dialog; true on OK with the edited list.
    std::function<bool(const QString &SQLText, TwzParamList &Params)> SQLParams;
    // The expression builder; true on OK with the edited text.
    std::function<bool(QWidget *Owner, TAddWizardExprKind Kind, TDataSet *DataSet, TwzReportDataSourceType Type,
                       QString &Text)>
        ExpressionBuilder;
    // The key values of a new record of a database repository; true on OK.
    std::function<bool(QWidget *Owner, TwzReportRepository *Repository, TStrings &KeyValues)> ImportReportFields;
    // The main window's save dialog; the wizard prepares and runs it.
    TWZSaveDialog *SaveDlg = nullptr;
    // The folder dialog: true on OK with the chosen folder.
    std::function<bool(const QString &StartFolder, QString &Folder)> ChooseFolder;
    // Loading and saving the editor's text, and a file dropped on it.
    std::function<void(TSQLEdit *Memo)> LoadText;
    std::function<void(TSQLEdit *Memo)> SaveText;
    std::function<void(TSQLEdit *Memo, const QString &FileName)> LoadFile;
    // The second panel of the main window's status bar.
    std::function<void(const QString &Text)> StatusText;
    // The main window's editor look and completion, given the wizard's
    // editor at creation and null when the wizard goes.
    std::function<void(TSQLEdit *Memo)> AttachEditor;
    // The main window's handler of a change of the grid's record view.
    std::function<void()> RecordViewChange;
};

class TAddWizardFrm : public QDialog {
    Q_OBJECT
public:
    TAddWizardFrm(QWidget *Owner, TAddWizardContext Context);
    ~TAddWizardFrm() override;

    // The wizard while one is open; null otherwise.
    static TAddWizardFrm *Current();

    // Step indexes.
    enum { StepDatabase, StepFields, StepSchema, StepPrinter, StepPage, StepProperties, StepReposName };

    // Prepares the window for registering a repository.
    void PrepareRepositoryMode();
    // Refills the database list with the registered names.
    void UpdateMRUDBList();
    // The wizard's part of applying a chosen database; Text is the dialog's
    // text for the editor when HasText. The chosen database's interface,
    // driver and user shown as the main window shows its own.
    void ApplySelectedDB(const TConnectionAttrs &Attrs, const QString &Text, bool HasText);
    void ShowChosenDatabaseInfo();
    // The step shown, and whether Next may be pressed.
    int CurrentStep() const;
    bool CanGoNext() const;
    // Key values joined as the caller receives them.
    static QString JoinKeyValues(const QStringList &Lines);
    // The SQL editor and the database list, as the main window's editor
    // commands and data-source steps reach them.
    TSQLEdit *SqlEditor() const { return Memo; }
    TWZCombobox *DatabaseCombo() const { return DSCombo; }

    // What the wizard made: the new report over its dataset, the database
    // chosen, and where the report was stored (its file, or the key values
    // of its record in a database repository).
    TWZReport *NewReport() const { return R.get(); }
    TDataSet *DataSet() const { return DS.get(); }
    const TConnectionAttrs *ChosenDatabase() const { return ConnectionAttrs.get(); }
    const QString &SavedFileName() const { return FileName; }
    const QString &SavedKeyValues() const { return RepositoryKeyFieldValues; }
    // The width of the longest name in the list of the report's fields.
    int TargetNameWidth() const { return TrgFieldListMaxW; }

    // Results of repository mode.
    QString ResultName() const;
    QString ResultFolder() const;
    TwzDatasetType ResultDatasetType() const;
    QString ResultDatasetText() const;
    QString ResultKeyFieldNames() const;
    TDbEngine ResultDBInterface() const;

protected:
    // The two entry points set the mode up and read what the user chose.
    friend bool ShowNewReportWizard(QWidget *Owner, const TAddWizardContext &Context, QString &FileName,
                                    QString &RepositoryKeyFieldValues);
    friend bool ShowRegisterRepositoryWizard(QWidget *Owner, const TAddWizardContext &Context,
                                             TRegisteredRepository &Result);

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The report being made, its dataset and data source, and where it
    // went.
    std::unique_ptr<TDataSet> DS;
    QString DSName;
    std::unique_ptr<TWZReport> R;
    int SrcFieldListMaxW = 0;
    int TrgFieldListMaxW = 0;
    std::unique_ptr<TConnectionAttrs> ConnectionAttrs;
    QString FileName;
    QString RepositoryKeyFieldValues;
    TAddWizardType WizardType = awtReport;

    // Stepping and the buttons that follow the step and the field lists.
    void SetStepButtons(const QString &Step, const QString &Last);
    void StepBack();
    void StepNext();
    void UpdateFieldButtons();
    void ShowObjectsNotice();

    // Controls.
    QTabWidget *Steps = nullptr;
    QSplitter *Splitter = nullptr;
    TwzDBGridEx *DBGrid = nullptr;
    TDataSource *DataSource = nullptr;
    TWZButton *BackBtn = nullptr;
    TWZButton *NextBtn = nullptr;
    TWZButton *CancelBtn = nullptr;
    TWZButton *HelpBtn = nullptr;
    // Database step.
    QWidget *ReposPanel = nullptr;
    QRadioButton *RBtnFolder = nullptr;
    QRadioButton *RBtnDatabase = nullptr;
    QLineEdit *FolderEdit = nullptr;
    TwzSoftButton *FolderBtn = nullptr;
    QLabel *LblDatabase = nullptr;
    TWZCombobox *DSCombo = nullptr;
    TwzSoftButton *DSComboBtn = nullptr;
    QLabel *LblInterface = nullptr;
    QLabel *LblDriver = nullptr;
    QLabel *LblUserName = nullptr;
    QLabel *LblDataset = nullptr;
    QRadioButton *RBtnQuery = nullptr;
    QRadioButton *RBtnTable = nullptr;
    QRadioButton *RBtnXml = nullptr;
    QLabel *LblTableName = nullptr;
    TWZCombobox *CmbTableName = nullptr;
    TSQLEdit *Memo = nullptr;
    TwzSoftButton *LoadBtn = nullptr;
    TwzSoftButton *SaveBtn = nullptr;
    // Fields step.
    QLabel *LblSrc = nullptr;
    QLabel *LblDest = nullptr;
    QListWidget *FldList = nullptr;
    QListWidget *DestFldList = nullptr;
    TwzSoftButton *RightBtn = nullptr;
    TwzSoftButton *LeftBtn = nullptr;
    TwzSoftButton *AllBtn = nullptr;
    TwzSoftButton *ClearBtn = nullptr;
    TwzSoftButton *UpBtn = nullptr;
    TwzSoftButton *DownBtn = nullptr;
    TwzSoftButton *AddExprBtn = nullptr;
    TwzSoftButton *EditExprBtn = nullptr;
    TwzSoftButton *DelExprBtn = nullptr;
    QCheckBox *BlankBox = nullptr;
    QLabel *LblReportField = nullptr;
    TWZCombobox *CmbReportField = nullptr;
    // Objects step.
    QWidget *SchemaPage = nullptr;
    QLabel *LblSchema = nullptr;
    QGroupBox *StyleGroup = nullptr;
    QListWidget *ViewSchemaList = nullptr;
    QLabel *ViewSchemaPicture = nullptr;
    QGroupBox *NameGroup = nullptr;
    QRadioButton *NameSchema[3] = {};
    QLabel *ObjectsNotice = nullptr;
    // Printer step.
    TWZCombobox *PrinterCombo = nullptr;
    QCheckBox *SelectPrinterBox = nullptr;
    TWZCombobox *DuplexCombo = nullptr;
    TWZCombobox *BinCombo = nullptr;
    // Page step.
    TWizardNumberEdit *LeftMargin = nullptr;
    TWizardNumberEdit *RightMargin = nullptr;
    TWizardNumberEdit *TopMargin = nullptr;
    TWizardNumberEdit *BottomMargin = nullptr;
    QCheckBox *ClearMarginsBox = nullptr;
    QRadioButton *PortraitBtn = nullptr;
    QRadioButton *LandscapeBtn = nullptr;
    QLabel *OrientationPicture = nullptr;
    TWizardNumberEdit *RecordsPerPage = nullptr;
    TWizardNumberEdit *ColumnCount = nullptr;
    TWizardNumberEdit *ColumnSpace = nullptr;
    TWZCombobox *PaperCombo = nullptr;
    // Report Properties step.
    QTabWidget *PropPages = nullptr;
    QPlainTextEdit *DescrMemo = nullptr;
    QPlainTextEdit *TitleMemo = nullptr;
    TWZCombobox *CharsetCombo = nullptr;
    QLineEdit *AuthorEdit = nullptr;
    TWZCombobox *FormatCombo = nullptr;
    QLineEdit *DocTitleEdit = nullptr;
    QLineEdit *GroupEdit[3] = {};
    TwzSoftButton *GroupBtn[3] = {};
    QCheckBox *GroupHeadersBox = nullptr;
    QCheckBox *GroupFootersBox = nullptr;
    QCheckBox *TotalsBox = nullptr;
    QCheckBox *PageTotalsBox = nullptr;
    QCheckBox *PageNumberingBox = nullptr;
    QCheckBox *TemplateNameBox = nullptr;
    // Repository Name step.
    QLineEdit *ReposNameEdit = nullptr;

    void DSComboSelect(int Index);
    void DSComboBtnClick();
    void DatasetKindClick();
    void FolderOrDatabaseClick();
    void FolderBtnClick();
    void RightBtnClick();
    void LeftBtnClick();
    void AllBtnClick();
    void ClearBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    void AddExprBtnClick();
    void EditExprBtnClick();
    void DelExprBtnClick();
    void BlankBoxClick();
    void PrinterChange();
    void GroupBtnClick(int Index);
    void GridColEnter();
    void HelpBtnClick();

    // Handlers of the controls.
    void BuildDatabaseStep(QWidget *page);
    void BuildFieldsStep(QWidget *page);
    void BuildSchemaStep(QWidget *page);
    void BuildPrinterStep(QWidget *page);
    void BuildPageStep(QWidget *page);
    void BuildPropertiesStep(QWidget *page);
    void BuildReposNameStep(QWidget *page);
    void FillPrinters();
    void GoTo(int Index, const QString &Step, const QString &Last);
    bool DatabaseStepNext();
    void RepositoryFieldsNext();
    void RepositoryFinish();
    void ProposeRepositoryName();
    void DefaultDescription();
    void Finish();
    bool EditorFocused() const;
    void AddField(int Index);
    int MaxNameWidth(const QListWidget *List) const;
    void RecomputeTrgWidth();
    void FollowField(const QString &Name);
    QString FieldTypeText(const QString &Name) const;
    QString StepLast() const;
    void UpdateViewSchemaPicture();
    void UpdateOrientationPicture();
    void SetEnabledColored(QWidget *Control, bool On);

    TAddWizardContext m_context;
    QString m_last = QStringLiteral("6");
    bool m_fieldsFromDatabase = false;
    bool m_stepping = false;
    bool m_shownOnce = false;
    QPointer<TAddWizardFrm> m_previous;
    std::function<std::optional<QString>()> m_previousCombo;
};

// Runs the wizard for a new report: the saved file's name, or the key values
// of the new record of a database repository. False when cancelled.
bool ShowNewReportWizard(QWidget *Owner, const TAddWizardContext &Context, QString &FileName,
                         QString &RepositoryKeyFieldValues);

// What a registered repository is made of.
struct TRegisteredRepository {
    QString Name;
    TDbEngine DBInterface = grwFileSystem;
    QString Folder;
    QString DBConnectionInfoName;
    TwzDatasetType DatasetType = rdstXmlDescription;
    QString DatasetText;
    QString ReportFieldName;
    QString KeyFieldNames;
};

// Runs the wizard in its repository mode; false when cancelled. Query
// parameters are given for opening the dataset only and never returned.
bool ShowRegisterRepositoryWizard(QWidget *Owner, const TAddWizardContext &Context, TRegisteredRepository &Result);

} // namespace tabulix
