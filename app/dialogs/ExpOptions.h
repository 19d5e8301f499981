#pragma once

// The target file and the options of a report export. Modal from the
// preview's export command, with only the page of its export type; or
// embedded in the main window's Export page with every type's page, where
// its Export button hands the type and the file to the main window.

#include "wzreport/export/wzReportExportTypes.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace tabulix {

class TWZButton;
class TWZReport;

// One file exported to recently.
struct TRegistryExportFile {
    TwzReportExportType ExportType = retStt;
    QString FileName;
};

// What an export takes from the dialog besides the settings: the PDF author
// and the document title start from the report's and are not stored.
struct TExportDocumentInfo {
    QString Author;
    QString DocTitle;
};
TExportDocumentInfo &ExportDocumentInfo();

class TExpOptionsFrm : public QDialog {
    Q_OBJECT
public:
    // Most recent export files kept.
    static constexpr int MaxExportFiles = 40;

    // Reads the settings and the recent files. The report exported gives
    // the file name, the password, the author, the title and the pages; the
    // caller passes it (without one these start empty).
    explicit TExpOptionsFrm(QWidget *Owner = nullptr, TWZReport *Report = nullptr);
    // Writes the recent files.
    ~TExpOptionsFrm() override;

    int FPageCount = 0;
    QList<TRegistryExportFile> FExportFiles;
    TwzReportExportType ExportType = retStt;

    // Sets the type and shows its page; with ShowAllTabs every page stays
    // reachable (the embedded form), else only this one.
    void SetExportType(TwzReportExportType Type, bool ShowAllTabs);
    // The first free name base, base1, base2, ... of the report's template
    // (or "Report") in the folder, with folder and extension.
    QString InitFileName(const QString &DefaultDir, const QString &DefaultExt) const;
    // Arranges the shared controls for a page, and what shows for the type.
    void MoveControls(QWidget *aParentTabSheet);
    void CheckControls();
    // Turns the dialog into the Export page's content: borderless, inside
    // a scrolling area that fills the page.
    void EmbedInto(QWidget *ParentSheet);
    bool Embedded() const { return m_embedded; }

    // Another report was selected while the embedded dialog shows: the
    // file name, the password and the document's author and title follow
    // it, as when the page is entered.
    void ReportSelected();
    // The export has ended and its result is about to be told: the page
    // looks settled behind the message.
    void ExportEnded();

    void pgcFileTypeChange();
    void BrowseBtnClick();
    // Checks and stores the options; false when the dialog stays open.
    bool OKBtnClick();

    // The embedded dialog's Export: the main window formats the report and
    // exports it with this type into this file. It returns when the export
    // has ended; meanwhile the page shows its progress.
    std::function<void(TwzReportExportType Type, const QString &FileName)> OnExport;
    // Escape or Cancel while the export runs: the main window stops it.
    std::function<void()> OnCancelExport;
    void CancelExport();
    // What the export under way does (the preview's status text) and how
    // far it is, in percent.
    void ShowExportProgress(const QString &Text, int Percent);
    bool ExportRunning() const { return m_exportRunning; }
    // Frees the embedded dialog with its scrolling area; an export under
    // way finishes first.
    void Release();

    static bool IsPictureType(TwzReportExportType Type);
    static int PageIndexOf(TwzReportExportType Type);

    QTabWidget *pgcFileType = nullptr;
    QWidget *tsSTT = nullptr;
    QWidget *tsPDF = nullptr;
    QWidget *tsXLSX = nullptr;
    QWidget *tsHTML = nullptr;
    QWidget *tsXLS = nullptr;
    QWidget *tsText = nullptr;
    QWidget *tsBMP = nullptr;
    QWidget *tsPNG = nullptr;
    QWidget *tsJPEG = nullptr;
    QWidget *tsGIF = nullptr;
    QLabel *lbl1 = nullptr;
    QComboBox *FileEdit = nullptr;
    TWZButton *BrowseBtn = nullptr;
    QCheckBox *chkOpenFile = nullptr;
    TWZButton *OKBtn = nullptr;
    TWZButton *CancelBtn = nullptr;
    TWZButton *HelpBtn = nullptr;
    // STT
    QCheckBox *chkPasswordProtection = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *Edit6 = nullptr;
    // PDF (the document title also on the HTML page)
    QCheckBox *chkUnicode = nullptr;
    QLabel *Label10 = nullptr;
    QLineEdit *AuthorEdit = nullptr;
    QLabel *Label8 = nullptr;
    QLineEdit *DocTitleEdit = nullptr;
    // HTML
    QLabel *lblLayout = nullptr;
    QRadioButton *rbLayoutDivs = nullptr;
    QRadioButton *rbLayoutTable = nullptr;
    // Every page but STT and PDF
    QCheckBox *chkSeparatePages = nullptr;
    // Table-like types
    QWidget *FilePanel = nullptr;
    QGroupBox *VirtBox = nullptr;
    QLabel *Label1 = nullptr;
    QSpinBox *Edit1 = nullptr;
    QLabel *Label2 = nullptr;
    QSpinBox *Edit2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *EncodeEdit = nullptr;
    QLabel *Label7 = nullptr;
    QComboBox *TrgImgFmtCombo = nullptr;
    QGroupBox *SepGrp = nullptr;
    QRadioButton *SepBtn1 = nullptr;
    QRadioButton *SepBtn2 = nullptr;
    QRadioButton *SepBtn3 = nullptr;
    QRadioButton *SepBtn4 = nullptr;
    QRadioButton *SepBtn5 = nullptr;
    QLineEdit *SepEdit = nullptr;
    QCheckBox *chkSuppressBlankRows = nullptr;
    QCheckBox *chkSuppressBlankCols = nullptr;
    // Picture types
    QWidget *PicturePanel = nullptr;
    QCheckBox *chkGrayScale = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QRadioButton *RBtn1 = nullptr;
    QRadioButton *RBtn2 = nullptr;
    QRadioButton *RBtn3 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *Edit4 = nullptr;
    // The embedded dialog's export under way.
    QLabel *lblProgress = nullptr;
    QProgressBar *ExportProgress = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildPages();
    void BuildFilePanel();
    void BuildPicturePanel();
    void ReadSettings();
    void ReadExportFiles();
    void WriteExportFiles() const;
    void AddExportFile(const QString &FileName);
    void FillFileList();
    void PasswordCheckClick();
    void EnablePasswordFields();
    // The report's own password, author and document title.
    void TakeReportValues();
    void SepBtnClick();
    void PageRangeClick();
    void UpdateTolerances();
    void UpdateOkButton();
    // A failure with the stop icon; the focus goes to the field.
    bool Refuse(const QString &Message, QWidget *Field);
    bool CheckPageRange(int &Start, int &End);
    void RunExport(const QString &FileName);
    void PlaceProgress();
    // Sizes the tabs to the fields of the page shown, then arranges.
    void FitPage();
    // Places the controls below the tabs and sets the least size.
    void Arrange();

    TWZReport *m_report;
    bool m_embedded = false;
    bool m_showAllTabs = false;
    bool m_shown = false;
    // The tabs' height: the page shown holds all its fields.
    int m_tabsHeight = 0;
    bool m_exportRunning = false;
    bool m_releasePending = false;
};

// Shows the options of an export. Embedded (ParentSheet given): the dialog
// fills the page and stays until FreeEmbeddedExportOptions; the result is
// false. Modal: true on OK with the file in FileName; a handler of the
// prompt seam answers in its place as "ExportOptions" (IDOK keeps FileName).
// Images are the tab pictures of the ten types; Report is the report
// exported.
bool ShowExportOptions(QWidget *Owner, TwzReportExportType ExportType, bool ShowAllTabs, QWidget *ParentSheet,
                       QString &FileName, const QList<QImage> *Images = nullptr, TWZReport *Report = nullptr);
// The embedded dialog; null when there is none.
TExpOptionsFrm *EmbeddedExportOptions();
// Hides and frees the embedded dialog, when there is one.
void FreeEmbeddedExportOptions();

} // namespace tabulix
