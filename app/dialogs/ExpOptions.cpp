/*
 * Lets the user pick the file type, its options, the pages and the target file of a report export,
 * as a modal dialog or embedded in a page of another window. SetExportType and a change of tab
 * both go through MoveControls and CheckControls, which bring one shared set of fields to the
 * current tab, show those its type uses and fit the layout. OKBtnClick checks the input, then
 * stores it in MainSettings, ExportDocumentInfo and the recent files. The modal dialog then closes
 * and leaves the export to its caller, while the embedded one calls OnExport itself. During that
 * call m_exportRunning blocks a second export and makes Release wait.
 */
#include "app/dialogs/ExpOptions.h"

#include "app/services/AppStartup.h"
#include "app/services/DialogKit.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/os/UserPrompt.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>

#include <algorithm>

namespace tabulix {

namespace {

// Lower bounds, not fixed sizes: FitPage raises the height of the tabs and Arrange the minimum
// height of the dialog when a page needs more room.
constexpr int kClientWidth = 466;
constexpr int kClientHeight = 387;
constexpr int kTabsHeight = 262;
constexpr int kMargin = 8;
// Digits a page number may have where the count is not known yet.
constexpr int kPageDigits = 6;
const QString kRecentGroup = QStringLiteral("RecentReportExportFiles");

// The page types in page order.
constexpr TwzReportExportType kPageTypes[] = {retStt,  retPdf, retXlsx, retHtml, retXls,
                                              RetText, retBmp, retPng,  retJpeg, retGif};

// The dialog embedded at present, if there is one. The QPointer turns null by itself when Qt
// deletes the dialog along with the page that holds it.
QPointer<TExpOptionsFrm> g_embedded;

// A cell tolerance: 0 to 12 by its up-down buttons; left empty it holds 1.
class TCellDiffEdit : public QSpinBox {
public:
    explicit TCellDiffEdit(QWidget *parent) : QSpinBox(parent)
    {
        // The 2 lasts only until ReadSettings puts the stored tolerance in its place.
        setRange(0, 12);
        setValue(2);
    }

protected:
    // Qt calls this when editing ends on a text it cannot accept. Without it an empty box would go
    // back to its previous value instead of taking 1.
    void fixup(QString &input) const override
    {
        if (input.trimmed().isEmpty())
            input = QStringLiteral("1");
    }
};

QLabel *labelFor(QWidget *parent, int id, const char *english, int left, int top)
{
    return MakeLabel(parent, GetLngText(id, QString::fromLatin1(english)), left, top);
}

QLabel *labelWithColon(QWidget *parent, int id, const char *english, int left, int top)
{
    return MakeLabel(parent, GetLngText(id, QString::fromLatin1(english)) + u':', left, top);
}

QRadioButton *radio(QWidget *parent, int id, const char *english, const QRect &rect)
{
    auto *button = new QRadioButton(GetLngText(id, QString::fromLatin1(english)), parent);
    button->setGeometry(rect);
    return button;
}

QCheckBox *check(QWidget *parent, int id, const char *english, const QRect &rect)
{
    auto *box = new QCheckBox(GetLngText(id, QString::fromLatin1(english)), parent);
    box->setGeometry(rect);
    return box;
}

QLineEdit *edit(QWidget *parent, const QRect &rect)
{
    auto *box = new QLineEdit(parent);
    box->setGeometry(rect);
    return box;
}

// The filter of the save dialog for a type.
QString browseFilter(TwzReportExportType type)
{
    // Each filter is a caption and its patterns, divided by a bar, with semicolons between the
    // patterns. Text and types without a case of their own get the text filter.
    switch (type) {
    case retStt: return GetLngText(244, QStringLiteral("Static reports (*.stt)|*.stt"));
    case retPdf: return GetLngText(218, QStringLiteral("PDF documents (*.pdf)|*.pdf"));
    case retXlsx: return GetLngText(233, QStringLiteral("Microsoft Excel 2007+ workbooks (*.xlsx)|*.xlsx"));
    case retHtml: return GetLngText(224, QStringLiteral("HTML documents (*.html, *.htm)|*.html;*.htm"));
    case retXls:
        return GetLngText(231, QStringLiteral("Microsoft Excel workbooks (*.xls, *.xlsx, *.xlsm, *.xlsb)|"
                                              "*.xls;*.xlsx;*.xlsm;*.xlsb"));
    case retBmp: return GetLngText(220, QStringLiteral("Bitmap images (*.bmp)|*.bmp"));
    case retPng: return GetLngText(248, QStringLiteral("PNG images (*.png)|*.png"));
    case retJpeg: return GetLngText(221, QStringLiteral("JPEG images (*.jpg, *.jpeg)|*.jpg;*.jpeg"));
    case retGif: return GetLngText(247, QStringLiteral("GIF images (*.gif)|*.gif"));
    case retEmf: return GetLngText(239, QStringLiteral("Metafiles (*.emf, *.wmf)|*.emf;*.wmf"));
    default: return GetLngText(207, QStringLiteral("Text files (*.txt)|*.txt"));
    }
}

// The name with the type's extension in place of its own, unless it has
// that one already (in any case); HTML keeps ".htm" as written.
QString withTypeExtension(const QString &name, TwzReportExportType type)
{
    const QString ext = ExportTypeToExt(type, true);
    if (name.endsWith(ext, Qt::CaseInsensitive))
        return name;
    if (type == retHtml && name.endsWith(QLatin1String(".htm")))
        return name;
    // The last dot starts an extension only when it stands after the last slash with at least one
    // character between them. For PDF, "C:/out/sales.xls" becomes "C:/out/sales.pdf", but
    // "C:/v1.2/sales" keeps its folder and becomes "C:/v1.2/sales.pdf", and ".profile" becomes
    // ".profile.pdf".
    const int slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const int dot = name.lastIndexOf(u'.');
    return (dot > slash + 1 ? name.left(dot) : name) + ext;
}

// The folder new export files go to: the last one exported to, else the
// report's own folder, else the user's documents folder (the home folder
// without one), never the folder the program happened to start in.
QString exportFolder(const TWZReport *report)
{
    const QString last = MainSettings().LastExportFolder;
    if (!last.isEmpty())
        return last;
    if (report && !report->TemplateFileName().isEmpty()) {
        const QFileInfo file(report->TemplateFileName());
        if (file.dir().exists())
            return file.absolutePath();
    }
    // Qt may name a documents folder that does not exist, so it is checked before use.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Null when the settings could not be opened; reading and writing the recent files then both do
// nothing.
QSettings *recentStore(TRegistryKey &key)
{
    return key.IsOpen() ? key.Store() : nullptr;
}

} // namespace

// One object for the whole program, made at the first call. OKBtnClick leaves the author and title
// here rather than in the settings, so they last only as long as the program runs.
TExportDocumentInfo &ExportDocumentInfo()
{
    static TExportDocumentInfo info;
    return info;
}

// The steps depend on their order: the two panels are created on tabs that BuildPages makes, and
// ReadSettings and TakeReportValues fill fields that must all exist by then. The export type is
// not known yet; SetExportType has to follow before the dialog is shown.
TExpOptionsFrm::TExpOptionsFrm(QWidget *Owner, TWZReport *Report)
    : QDialog(VisibleOwner(Owner), kDialogFlags), m_report(Report), m_tabsHeight(kTabsHeight)
{
    setObjectName(QStringLiteral("ExpOptionsFrm"));
    setModal(true);
    setWindowTitle(GetLngText(20701, QStringLiteral("Export options")));
    resize(kClientWidth, kClientHeight);
    setMinimumSize(kClientWidth, kClientHeight);

    pgcFileType = new QTabWidget(this);
    pgcFileType->setObjectName(QStringLiteral("pgcFileType"));
    pgcFileType->setGeometry(kMargin, kMargin, kClientWidth - 2 * kMargin, kTabsHeight);
    pgcFileType->setUsesScrollButtons(true);
    BuildPages();
    BuildFilePanel();
    BuildPicturePanel();

    const int fileTop = kMargin + kTabsHeight + 8;
    lbl1 = MakeLabel(this, GetLngText(40172, QStringLiteral("File name")) + u':', kMargin, fileTop);
    FileEdit = new QComboBox(this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    FileEdit->setEditable(true);
    // Otherwise Enter in the edit would add the typed text to the list, which FillFileList alone
    // is to fill.
    FileEdit->setInsertPolicy(QComboBox::NoInsert);
    FileEdit->setGeometry(kMargin, fileTop + 18, 400, 24);
    lbl1->setBuddy(FileEdit);
    connect(FileEdit, &QComboBox::editTextChanged, this, [this] { UpdateOkButton(); });
    BrowseBtn = MakeDialogButton(this, QStringLiteral("..."), mrNone, 0, FileEdit->y());
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    BrowseBtn->resize(26, FileEdit->height());
    BrowseBtn->setToolTip(GetLngText(505, QStringLiteral("Select file")));
    BrowseBtn->OnClick = [this](QObject *) { BrowseBtnClick(); };

    chkOpenFile = check(this, 40777, "Open target file after successful exporting",
                        QRect(kMargin, fileTop + 48, 300, 20));
    chkOpenFile->setObjectName(QStringLiteral("chkOpenFile"));
    // The page in the main window is made anew each time it shows: the
    // user's choice there is kept at once, not only by an export.
    connect(chkOpenFile, &QCheckBox::toggled, this, [this](bool on) {
        // ReadSettings also toggles the box, but m_embedded is set only later in EmbedInto, so
        // loading the setting does not write it back.
        if (m_embedded)
            MainSettings().ExportOpenFile = on;
    });

    const int buttonTop = kClientHeight - 36;
    // The three buttons stand 92 apart: OK at 466 - 276 - 8 + 4 = 186, Cancel at 278 and Help at
    // 370. OK has no result of its own, because OKBtnClick may refuse the input.
    OKBtn = MakeDialogButton(this, QStringLiteral("OK"), mrNone, kClientWidth - 3 * 92 - kMargin + 4, buttonTop);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setEnabled(false);
    OKBtn->OnClick = [this](QObject *) { OKBtnClick(); };
    CancelBtn = MakeDialogButton(this, GetLngText(1, QStringLiteral("Cancel")), mrCancel, OKBtn->x() + 92, buttonTop);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);
    HelpBtn = MakeDialogButton(this, GetLngText(2, QStringLiteral("&Help")), mrNone, CancelBtn->x() + 92, buttonTop);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->OnClick = [](QObject *) { ShowHelpCommand(QStringLiteral("export")); };

    ExportProgress = new QProgressBar(this);
    ExportProgress->setObjectName(QStringLiteral("ExportProgress"));
    ExportProgress->setRange(0, 100);
    ExportProgress->hide();
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->hide();

    ReadSettings();
    TakeReportValues();
    // These three calls bring the dependent fields in line with their buttons. The signals alone
    // would not do it: setChecked sends none when the state stays the same, and the page range
    // button was checked before its signal was connected.
    PasswordCheckClick();
    SepBtnClick();
    PageRangeClick();
    ReadExportFiles();

    // Connected last on purpose: Qt reports a current tab as soon as the first one is added, which
    // would run pgcFileTypeChange before the panels exist.
    connect(pgcFileType, &QTabWidget::currentChanged, this, [this] { CallHandler([this] { pgcFileTypeChange(); }); });
    ApplyFormStyle(this);
}

// The recent files are written back however the dialog ends. After Cancel that is the list as it
// was read.
TExpOptionsFrm::~TExpOptionsFrm()
{
    WriteExportFiles();
}

void TExpOptionsFrm::BuildPages()
{
    // The order must match kPageTypes entry for entry, since PageIndexOf and pgcFileTypeChange
    // turn a type into a tab index and back through that table. PasswordCheckClick also counts on
    // STT being tab 0, and ShowExportOptions hands out the tab icons by the same index.
    const struct {
        QWidget *TExpOptionsFrm::*page;
        const char *name;
        const char *caption;
    } pages[] = {
        {&TExpOptionsFrm::tsSTT, "tsSTT", "STT"},    {&TExpOptionsFrm::tsPDF, "tsPDF", "PDF (Beta)"},
        {&TExpOptionsFrm::tsXLSX, "tsXLSX", "XLSX"}, {&TExpOptionsFrm::tsHTML, "tsHTML", "HTML"},
        {&TExpOptionsFrm::tsXLS, "tsXLS", "XLS"},    {&TExpOptionsFrm::tsText, "tsText", "Text"},
        {&TExpOptionsFrm::tsBMP, "tsBMP", "BMP"},    {&TExpOptionsFrm::tsPNG, "tsPNG", "PNG"},
        {&TExpOptionsFrm::tsJPEG, "tsJPEG", "JPEG"}, {&TExpOptionsFrm::tsGIF, "tsGIF", "GIF"},
    };
    for (const auto &p : pages) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(p.name));
        pgcFileType->addTab(page, QString::fromLatin1(p.caption));
        this->*p.page = page;
    }

    chkPasswordProtection = check(tsSTT, 20016, "Password protection", QRect(12, 12, 300, 20));
    chkPasswordProtection->setObjectName(QStringLiteral("chkPasswordProtection"));
    connect(chkPasswordProtection, &QCheckBox::toggled, this, [this] { PasswordCheckClick(); });
    Label5 = labelFor(tsSTT, 20004, "Password:", 30, 46);
    Edit5 = edit(tsSTT, QRect(170, 42, 220, 23));
    Edit5->setObjectName(QStringLiteral("Edit5"));
    Edit5->setEchoMode(QLineEdit::Password);
    Label5->setBuddy(Edit5);
    Label6 = labelFor(tsSTT, 20006, "Confirm password:", 30, 76);
    Edit6 = edit(tsSTT, QRect(170, 72, 220, 23));
    Edit6->setObjectName(QStringLiteral("Edit6"));
    Edit6->setEchoMode(QLineEdit::Password);
    Label6->setBuddy(Edit6);

    chkUnicode = new QCheckBox(QStringLiteral("Unicode"), tsPDF);
    chkUnicode->setObjectName(QStringLiteral("chkUnicode"));
    chkUnicode->setGeometry(12, 12, 200, 20);
    chkUnicode->setChecked(true);
    chkUnicode->setEnabled(false);
    Label10 = labelWithColon(tsPDF, 40010, "Author", 12, 46);
    AuthorEdit = edit(tsPDF, QRect(130, 42, 300, 23));
    AuthorEdit->setObjectName(QStringLiteral("AuthorEdit"));
    Label10->setBuddy(AuthorEdit);
    Label8 = labelWithColon(tsPDF, 40012, "Document title", 12, 46 + 23 + 12);
    DocTitleEdit = edit(tsPDF, QRect(130, 42 + 23 + 12, 300, 23));
    DocTitleEdit->setObjectName(QStringLiteral("DocTitleEdit"));
    Label8->setBuddy(DocTitleEdit);

    chkSeparatePages = check(tsXLSX, 40764, "Separate pages", QRect(12, 10, 300, 20));
    chkSeparatePages->setObjectName(QStringLiteral("chkSeparatePages"));

    lblLayout = labelFor(tsHTML, 40778, "Layout:", 12, 40);
    rbLayoutDivs = radio(tsHTML, 40779, "Divisions", QRect(90, 38, 110, 20));
    rbLayoutDivs->setObjectName(QStringLiteral("rbLayoutDivs"));
    rbLayoutTable = radio(tsHTML, 40780, "Table", QRect(210, 38, 110, 20));
    rbLayoutTable->setObjectName(QStringLiteral("rbLayoutTable"));
    // One signal serves both layouts, as the two buttons exclude each other. It first fires in
    // ReadSettings, when the tolerance fields it changes have been built.
    connect(rbLayoutDivs, &QRadioButton::toggled, this, [this] { UpdateTolerances(); });
}

void TExpOptionsFrm::BuildFilePanel()
{
    // The XLSX tab is only the first home of this panel; MoveControls carries it to the tab that
    // needs it.
    FilePanel = new QWidget(tsXLSX);
    FilePanel->setObjectName(QStringLiteral("FilePanel"));
    FilePanel->setGeometry(12, 40, 420, 180);

    VirtBox = new QGroupBox(GetLngText(20709, QStringLiteral("Ignore difference in pixels between table cells")),
                            FilePanel);
    VirtBox->setObjectName(QStringLiteral("VirtBox"));
    VirtBox->setGeometry(0, 0, 420, 56);
    Label1 = labelFor(VirtBox, 20710, "horizontally", 12, 28);
    Edit1 = new TCellDiffEdit(VirtBox);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(110, 24, 52, 23);
    Label1->setBuddy(Edit1);
    Label2 = labelFor(VirtBox, 20711, "vertically", 200, 28);
    Edit2 = new TCellDiffEdit(VirtBox);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(290, 24, 52, 23);
    Label2->setBuddy(Edit2);

    Label3 = labelFor(FilePanel, 20702, "Encoding:", 0, 70);
    EncodeEdit = edit(FilePanel, QRect(150, 66, 150, 23));
    EncodeEdit->setObjectName(QStringLiteral("EncodeEdit"));
    Label3->setBuddy(EncodeEdit);
    Label7 = labelFor(FilePanel, 20712, "Target image format:", 0, 100);
    TrgImgFmtCombo = new QComboBox(FilePanel);
    TrgImgFmtCombo->setObjectName(QStringLiteral("TrgImgFmtCombo"));
    TrgImgFmtCombo->addItems({QStringLiteral("PNG"), QStringLiteral("JPEG")});
    TrgImgFmtCombo->setGeometry(150, 96, 150, 23);
    Label7->setBuddy(TrgImgFmtCombo);

    SepGrp = new QGroupBox(GetLngText(20703, QStringLiteral("Field separator")), FilePanel);
    SepGrp->setObjectName(QStringLiteral("SepGrp"));
    // The group lies over the rows for encoding and image format. CheckControls shows those rows
    // for HTML only and this group for text only, so the two never appear together.
    SepGrp->setGeometry(0, 64, 420, 80);
    SepBtn1 = radio(SepGrp, 20704, "Tab", QRect(12, 24, 90, 20));
    SepBtn2 = radio(SepGrp, 20705, "Space", QRect(110, 24, 90, 20));
    SepBtn3 = radio(SepGrp, 20706, "Comma", QRect(208, 24, 90, 20));
    SepBtn4 = radio(SepGrp, 20707, "Semicolon", QRect(306, 24, 100, 20));
    SepBtn5 = radio(SepGrp, 20708, "Another", QRect(12, 50, 90, 20));
    SepEdit = edit(SepGrp, QRect(110, 48, 30, 23));
    SepEdit->setObjectName(QStringLiteral("SepEdit"));
    // The setting holds a single character.
    SepEdit->setMaxLength(1);
    int n = 1;
    for (QRadioButton *button : {SepBtn1, SepBtn2, SepBtn3, SepBtn4, SepBtn5}) {
        button->setObjectName(QStringLiteral("SepBtn%1").arg(n++));
        // A change of choice sends two signals, one from the button going off and one from the
        // button going on; only the second is acted on.
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                SepBtnClick();
        });
    }

    // Never shown: these two boxes just carry their settings from ReadSettings to OKBtnClick, so
    // that storing leaves them as they were.
    chkSuppressBlankRows = new QCheckBox(FilePanel);
    chkSuppressBlankRows->hide();
    chkSuppressBlankCols = new QCheckBox(FilePanel);
    chkSuppressBlankCols->hide();
}

void TExpOptionsFrm::BuildPicturePanel()
{
    PicturePanel = new QWidget(tsPNG);
    PicturePanel->setObjectName(QStringLiteral("PicturePanel"));
    PicturePanel->setGeometry(12, 40, 420, 150);
    chkGrayScale = check(PicturePanel, 40766, "Convert to gray scale", QRect(0, 0, 300, 20));
    chkGrayScale->setObjectName(QStringLiteral("chkGrayScale"));
    GroupBox1 = new QGroupBox(GetLngText(40753, QStringLiteral("Pages")), PicturePanel);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(0, 30, 320, 104);
    RBtn1 = radio(GroupBox1, 40754, "&All", QRect(12, 22, 200, 20));
    RBtn1->setObjectName(QStringLiteral("RBtn1"));
    RBtn2 = radio(GroupBox1, 40755, "&Current page", QRect(12, 46, 200, 20));
    RBtn2->setObjectName(QStringLiteral("RBtn2"));
    RBtn3 = radio(GroupBox1, 40756, "&Pages from", QRect(12, 72, 100, 20));
    RBtn3->setObjectName(QStringLiteral("RBtn3"));
    RBtn1->setChecked(true);
    // Digits only, but an empty text passes as well. The event filter puts a 1 into a box left
    // empty, and CheckPageRange deals with one that still has the focus.
    const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    Edit3 = edit(GroupBox1, QRect(120, 70, 60, 23));
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setValidator(digits);
    Label4 = labelFor(GroupBox1, 40757, "to", 190, 74);
    Edit4 = edit(GroupBox1, QRect(220, 70, 60, 23));
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setValidator(digits);
    for (QLineEdit *box : {Edit3, Edit4})
        box->installEventFilter(this);
    for (QRadioButton *button : {RBtn1, RBtn2, RBtn3})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                PageRangeClick();
        });
}

void TExpOptionsFrm::ReadSettings()
{
    const TMainSettings &settings = MainSettings();
    chkOpenFile->setChecked(settings.ExportOpenFile);
    chkGrayScale->setChecked(settings.ExportGrayScale);
    chkSeparatePages->setChecked(settings.ExportSeparatePages);
    // A stored value outside the range of the box is brought to its nearer end, so 20 shows as 12.
    Edit1->setValue(std::clamp(settings.ExportHorzCellDiff, 0, 12));
    Edit2->setValue(std::clamp(settings.ExportVertCellDiff, 0, 12));
    const QChar separator = settings.ExportTextSeparator;
    // A missing separator counts as Tab. A character without a button of its own, such as "|",
    // selects "Another" and goes into its edit, from where OKBtnClick reads it back.
    if (separator.isNull() || separator == u'\t')
        SepBtn1->setChecked(true);
    else if (separator == u' ')
        SepBtn2->setChecked(true);
    else if (separator == u',')
        SepBtn3->setChecked(true);
    else if (separator == u';')
        SepBtn4->setChecked(true);
    else {
        SepBtn5->setChecked(true);
        SepEdit->setText(QString(separator));
    }
    EncodeEdit->setText(settings.ExportEncoding);
    // Any stored format other than PNG shows as JPEG, and any layout other than TABLE as
    // divisions, so an empty or unknown setting still leaves one choice selected.
    TrgImgFmtCombo->setCurrentIndex(
        settings.ExportTargetImageFormat.compare(QLatin1String("PNG"), Qt::CaseInsensitive) == 0 ? 0 : 1);
    (settings.ExportLayout.compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0 ? rbLayoutTable : rbLayoutDivs)
        ->setChecked(true);
    chkSuppressBlankRows->setChecked(settings.ExportSuppressBlankRows);
    chkSuppressBlankCols->setChecked(settings.ExportSuppressBlankCols);
    // An export of all pages from the embedded form stores the end as 0, which shows here as 1.
    // The first showEvent sets the start to 1 in any case and, in the modal dialog, the end to the
    // page count.
    Edit3->setText(QString::number(std::max(settings.ExportPageStart, 1)));
    Edit4->setText(QString::number(std::max(settings.ExportPageEnd, 1)));
}

void TExpOptionsFrm::ReadExportFiles()
{
    TRegistryKey key(SettingsStoreFile(AppEnvironment().MajorVersion));
    QSettings *store = recentStore(key);
    if (!store)
        return;
    store->beginGroup(kRecentGroup);
    // The keys are two-digit numbers written in list order, so sorting them as text brings back
    // the newest file first.
    QStringList names = store->childKeys();
    std::sort(names.begin(), names.end());
    for (const QString &name : names.mid(0, MaxExportFiles)) {
        const QString value = store->value(name).toString();
        // Only the first semicolon divides type and name, so a file name may contain more of them.
        // An entry without one is skipped.
        const int bar = value.indexOf(u';');
        if (bar < 0)
            continue;
        FExportFiles.append({NameToExportType(value.left(bar)), value.mid(bar + 1)});
    }
    store->endGroup();
}

void TExpOptionsFrm::WriteExportFiles() const
{
    TRegistryKey key(SettingsStoreFile(AppEnvironment().MajorVersion));
    QSettings *store = recentStore(key);
    if (!store)
        return;
    // Clearing the group first keeps entries of a longer old list from surviving behind a shorter
    // new one. It has to happen before beginGroup, after which keys are taken relative to the
    // group.
    store->remove(kRecentGroup);
    store->beginGroup(kRecentGroup);
    // The number is padded to two digits, 3 giving "03", so that 10 sorts after 09 when the list
    // is read. What exceeds MaxExportFiles is dropped here, not when a name is added.
    for (int i = 0; i < std::min<int>(FExportFiles.size(), MaxExportFiles); ++i)
        store->setValue(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')),
                        QString(ExportTypeToName(FExportFiles[i].ExportType) + u';' + FExportFiles[i].FileName));
    store->endGroup();
    key.Flush();
}

// Moves the name to the front of the list. An older entry goes only if both type and name match,
// the name without regard to case, so the same name under another type stays.
void TExpOptionsFrm::AddExportFile(const QString &FileName)
{
    FExportFiles.erase(std::remove_if(FExportFiles.begin(), FExportFiles.end(),
                                      [&](const TRegistryExportFile &entry) {
                                          return entry.ExportType == ExportType
                                                 && entry.FileName.compare(FileName, Qt::CaseInsensitive) == 0;
                                      }),
                       FExportFiles.end());
    FExportFiles.prepend({ExportType, FileName});
    FillFileList();
}

void TExpOptionsFrm::FillFileList()
{
    // clear, the first addItem and setCurrentIndex(-1) each change the text of an editable box.
    // The typed name is therefore saved, put back last and kept from UpdateOkButton meanwhile;
    // since it ends as it began, the state of OK still fits.
    const QString text = FileEdit->currentText();
    const QSignalBlocker blocker(FileEdit);
    FileEdit->clear();
    for (const TRegistryExportFile &entry : FExportFiles)
        if (entry.ExportType == ExportType)
            FileEdit->addItem(entry.FileName);
    FileEdit->setCurrentIndex(-1);
    FileEdit->setEditText(text);
}

bool TExpOptionsFrm::IsPictureType(TwzReportExportType Type)
{
    // A metafile counts as a picture although it has no tab of its own, so it gets the picture
    // panel on the Text tab.
    return Type == retBmp || Type == retPng || Type == retJpeg || Type == retGif || Type == retEmf;
}

int TExpOptionsFrm::PageIndexOf(TwzReportExportType Type)
{
    // Any other type (a metafile) shows on the Text page.
    const auto *found = std::find(std::begin(kPageTypes), std::end(kPageTypes), Type);
    // RetText stands at index 5 of the table, so that is the tab a metafile gets.
    return int(
        (found == std::end(kPageTypes) ? std::find(std::begin(kPageTypes), std::end(kPageTypes), RetText) : found)
        - std::begin(kPageTypes));
}

// Sets the type and its tab together. With ShowAllTabs off the other tabs are hidden and the type
// stays fixed for the life of the dialog, unless this is called again.
void TExpOptionsFrm::SetExportType(TwzReportExportType Type, bool ShowAllTabs)
{
    m_showAllTabs = ShowAllTabs;
    ExportType = Type;
    const int index = PageIndexOf(Type);
    {
        // With its signal on, the tab change would reach pgcFileTypeChange, which takes the type
        // from the tab and would turn a metafile into text. The index is set before any tab is
        // hidden, because Qt moves on to another tab when the current one disappears.
        const QSignalBlocker blocker(pgcFileType);
        pgcFileType->setCurrentIndex(index);
        for (int i = 0; i < pgcFileType->count(); ++i)
            pgcFileType->setTabVisible(i, ShowAllTabs || i == index);
    }
    MoveControls(pgcFileType->widget(index));
    CheckControls();
}

QString TExpOptionsFrm::InitFileName(const QString &DefaultDir, const QString &DefaultExt) const
{
    // Just the last extension is dropped, so "sales.q1.tpl" gives "sales.q1". Without a report, or
    // with one that has no file yet, the name is "Report".
    QString base = m_report ? QFileInfo(m_report->TemplateFileName()).completeBaseName() : QString();
    if (!m_report || m_report->TemplateFileName().isEmpty())
        base = QStringLiteral("Report");
    return MakeUniqueFileName(DefaultDir, base, DefaultExt, 0, true, true);
}

// Brings the shared fields to the given tab and fits the file name to the type. ExportType must be
// set before the call, since it decides which panel moves. CheckControls must follow, as it sorts
// out which fields inside the panels show.
void TExpOptionsFrm::MoveControls(QWidget *aParentTabSheet)
{
    const bool stt = aParentTabSheet == tsSTT;
    const bool pdf = aParentTabSheet == tsPDF;
    const bool html = aParentTabSheet == tsHTML;

    // The document title: below the author on the PDF page, below the image
    // format inside the file panel on the HTML page.
    if (pdf) {
        Label8->setParent(tsPDF);
        DocTitleEdit->setParent(tsPDF);
        // At design size the author edit ends at 42 + 23 = 65; adding the label's left margin of
        // 12 gives 77, the place BuildPages chose.
        const int top = AuthorEdit->geometry().bottom() + 1 + Label10->x();
        DocTitleEdit->setGeometry(AuthorEdit->x(), top, AuthorEdit->width(), AuthorEdit->height());
        Label8->move(Label10->x(), top + 4);
    } else if (html) {
        Label8->setParent(FilePanel);
        DocTitleEdit->setParent(FilePanel);
        // At design size the image format box ends at pixel 118, which puts the title at 126
        // within the file panel.
        const int top = TrgImgFmtCombo->geometry().bottom() + 8;
        DocTitleEdit->setGeometry(TrgImgFmtCombo->x(), top, 260, TrgImgFmtCombo->height());
        Label8->move(Label7->x(), top + 4);
    }
    // Qt hides a widget when it gets a new parent, so the visibility has to be set after the move.
    Label8->setVisible(pdf || html);
    DocTitleEdit->setVisible(pdf || html);

    chkSeparatePages->setVisible(!stt && !pdf);
    if (!stt && !pdf) {
        // The new parent hides the box again, hence the second show below.
        chkSeparatePages->setParent(aParentTabSheet);
        chkSeparatePages->move(12, 10);
        chkSeparatePages->show();
        QWidget *panel = IsPictureType(ExportType) ? PicturePanel : FilePanel;
        panel->setParent(aParentTabSheet);
        const int below = html ? rbLayoutDivs->geometry().bottom() : chkSeparatePages->geometry().bottom();
        // At design size the panel starts at 29 + 30 = 59, below the check box. On the HTML tab it
        // starts at 57 + 30 = 87, below the layout buttons.
        panel->move(12, below + rbLayoutDivs->height() * 3 / 2);
        panel->show();
        if (html)
            QWidget::setTabOrder(chkSeparatePages, rbLayoutDivs);
    }

    // The name follows the type: "sales.pdf" becomes "sales.xlsx" when the user changes to that
    // tab. An empty edit stays empty instead of receiving a bare extension.
    const QString name = FileEdit->currentText();
    if (!name.trimmed().isEmpty())
        FileEdit->setEditText(withTypeExtension(name, ExportType));
    FillFileList();
}

// Shows the fields of the current type and hides the rest. For STT the file panel is shown as
// well, but MoveControls never moves it to that tab, so it does not appear there.
void TExpOptionsFrm::CheckControls()
{
    const bool picture = IsPictureType(ExportType);
    if (picture) {
        PicturePanel->show();
        FilePanel->hide();
        chkUnicode->hide();
        PageRangeClick();
    } else if (ExportType == retPdf) {
        PicturePanel->hide();
        FilePanel->hide();
        chkUnicode->show();
    } else {
        FilePanel->show();
        PicturePanel->hide();
        chkUnicode->hide();
        const bool html = ExportType == retHtml;
        for (QWidget *w : std::initializer_list<QWidget *>{Label3, EncodeEdit, Label7, TrgImgFmtCombo})
            w->setVisible(html);
        SepGrp->setVisible(ExportType == RetText);
    }
    UpdateTolerances();
    // Has to come last: childrenRect leaves hidden widgets out, so FitPage measures correctly only
    // after the fields have been shown and hidden.
    FitPage();
}

void TExpOptionsFrm::FitPage()
{
    // The shared panels end below their last field shown.
    for (QWidget *panel : {FilePanel, PicturePanel})
        if (!panel->isHidden())
            panel->resize(panel->width(), panel->childrenRect().bottom() + 1);
    // The page shown holds every field it shows: the tabs grow for it (the
    // others ask nothing, the panels move between them).
    for (int i = 0; i < pgcFileType->count(); ++i)
        pgcFileType->widget(i)->setMinimumSize(0, 0);
    QWidget *page = pgcFileType->currentWidget();
    const QRect content = page->childrenRect();
    page->setMinimumSize(content.right() + 1 + kMargin, content.bottom() + 1 + kMargin);
    m_tabsHeight = std::max(kTabsHeight, pgcFileType->minimumSizeHint().height());
    Arrange();
}

// Runs from FitPage and on each resize. Its own resize at the end can bring it in once more
// through resizeEvent, but by then the height is sufficient and the recursion stops.
void TExpOptionsFrm::Arrange()
{
    // From the top: the tabs, the file name, the open-file check box and
    // the buttons; the dialog is never smaller than that, and its page
    // scrolls it when the page is smaller.
    pgcFileType->resize(width() - 2 * kMargin, m_tabsHeight);
    const int fileTop = kMargin + m_tabsHeight + 8;
    lbl1->move(kMargin, fileTop);
    FileEdit->setGeometry(kMargin, fileTop + 18, width() - lbl1->x() - BrowseBtn->width() - kMargin,
                          FileEdit->height());
    // In a dialog 466 wide the edit takes 466 - 8 - 26 - 8 = 424, so the button begins at 432 and
    // ends at 458, 8 short of the edge.
    BrowseBtn->move(FileEdit->geometry().right() + 1, FileEdit->y());
    chkOpenFile->move(kMargin, fileTop + 48);
    // With the tabs at 262 the file label is at 278 and the buttons at 351; 36 more make 387,
    // exactly kClientHeight. Taller tabs push the minimum height up by the same amount.
    const int buttonTop = fileTop + 73;
    for (TWZButton *button : {OKBtn, CancelBtn, HelpBtn})
        button->move(button->x(), buttonTop);
    PlaceProgress();
    // Embedded, room for the progress text on a line of its own.
    const int least = std::max(kClientHeight, buttonTop + 36 + (m_embedded ? lblProgress->fontMetrics().height() : 0));
    setMinimumSize(kClientWidth, least);
    if (height() < least)
        resize(width(), least);
}

// The cell tolerances are off in a single case, HTML laid out as divisions. Both the type and the
// layout button decide it, so CheckControls and the button's signal call this.
void TExpOptionsFrm::UpdateTolerances()
{
    const bool enabled = !(ExportType == retHtml && rbLayoutDivs->isChecked());
    VirtBox->setEnabled(enabled);
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, Label2, Edit1, Edit2})
        w->setEnabled(enabled);
    SetEditLook(Edit1, enabled ? elNormal : elGray);
    SetEditLook(Edit2, enabled ? elNormal : elGray);
}

void TExpOptionsFrm::pgcFileTypeChange()
{
    // With a single tab the type was set by SetExportType and must not be derived from the tab,
    // which for a metafile would say text.
    if (!m_showAllTabs)
        return;
    const int index = pgcFileType->currentIndex();
    if (index < 0 || index >= int(std::size(kPageTypes)))
        return;
    ExportType = kPageTypes[index];
    MoveControls(pgcFileType->widget(index));
    CheckControls();
}

// Moves the focus only when the user can see the password edit. While the constructor runs the
// dialog is not visible, so nothing takes the focus then.
void TExpOptionsFrm::PasswordCheckClick()
{
    EnablePasswordFields();
    if (chkPasswordProtection->isChecked() && isVisible() && pgcFileType->currentIndex() == 0)
        Edit5->setFocus();
}

// Kept apart from PasswordCheckClick so that TakeReportValues can set the fields without moving
// the focus.
void TExpOptionsFrm::EnablePasswordFields()
{
    const bool on = chkPasswordProtection->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{Label5, Edit5, Label6, Edit6})
        w->setEnabled(on);
    SetEditLook(Edit5, on ? elNormal : elGray);
    SetEditLook(Edit6, on ? elNormal : elGray);
}

// Loads the password, author and title of the report, or empties the fields when there is none.
// Both password edits get the same text, so the comparison in OKBtnClick holds until the user
// changes one of them.
void TExpOptionsFrm::TakeReportValues()
{
    const QString password = m_report ? m_report->StaticPassword() : QString();
    {
        // The user is in the report list: the focus stays there.
        const QSignalBlocker blocker(chkPasswordProtection);
        Edit5->setText(password);
        Edit6->setText(password);
        chkPasswordProtection->setChecked(!password.isEmpty());
    }
    // The blocked signal did not do this, so it is called directly.
    EnablePasswordFields();
    AuthorEdit->setText(m_report ? m_report->ReportOptions()->Author() : QString());
    DocTitleEdit->setText(m_report ? m_report->ReportOptions()->DocumentTitle() : QString());
}

// Called when the report has changed while the form stays open. It replaces the fields taken from
// the report and offers a new file name, whatever was typed before.
void TExpOptionsFrm::ReportSelected()
{
    // The export under way keeps the report it formats.
    if (m_exportRunning)
        return;
    TakeReportValues();
    FileEdit->setEditText(InitFileName(exportFolder(m_report), ExportTypeToExt(ExportType, true)));
    UpdateOkButton();
}

void TExpOptionsFrm::SepBtnClick()
{
    const bool another = SepBtn5->isChecked();
    SepEdit->setEnabled(another);
    SetEditLook(SepEdit, another ? elNormal : elGray);
    if (another && isVisible())
        SepEdit->setFocus();
}

void TExpOptionsFrm::PageRangeClick()
{
    const bool range = RBtn3->isChecked();
    for (QLineEdit *box : {Edit3, Edit4}) {
        box->setEnabled(range);
        SetEditLook(box, range ? elNormal : elHidden);
    }
    if (range && isVisible())
        Edit3->setFocus();
}

void TExpOptionsFrm::UpdateOkButton()
{
    // A name of blanks alone counts as none, as OKBtnClick trims it before use.
    OKBtn->setEnabled(!m_exportRunning && !FileEdit->currentText().trimmed().isEmpty());
}

void TExpOptionsFrm::PlaceProgress()
{
    // Right of the Export button (and of Cancel while an export runs),
    // across the rest of the dialog's width.
    const TWZButton *last = m_embedded && !CancelBtn->isHidden() ? CancelBtn : OKBtn;
    const int left = last->geometry().right() + 1 + kMargin;
    // With Cancel ending at 188 in a form 466 wide, left is 196 and 262 remain. The bar takes a
    // third of that, 87, and the text gets 262 - 87 - 8 = 167.
    const int width = std::max(0, this->width() - kMargin - left);
    const int barWidth = std::min(160, width / 3);
    ExportProgress->setGeometry(left, OKBtn->y(), barWidth, OKBtn->height());
    // The text right of the bar, or on a line of its own below the buttons
    // where it would be cut there.
    const int textRoom = std::max(0, width - barWidth - kMargin);
    if (lblProgress->sizeHint().width() <= textRoom)
        lblProgress->setGeometry(left + barWidth + kMargin, OKBtn->y(), textRoom, OKBtn->height());
    else
        lblProgress->setGeometry(kMargin, OKBtn->geometry().bottom() + 5, this->width() - 2 * kMargin,
                                 lblProgress->fontMetrics().height());
}

void TExpOptionsFrm::ShowExportProgress(const QString &Text, int Percent)
{
    lblProgress->setText(Text);
    ExportProgress->setValue(std::clamp(Percent, 0, 100));
    // Placed after the text is set, because the width of the new text decides whether the label
    // fits beside the bar.
    PlaceProgress();
    lblProgress->show();
    ExportProgress->show();
    // The export itself runs without the event loop: shown now.
    lblProgress->repaint();
    ExportProgress->repaint();
}

void TExpOptionsFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The page range and the file name are preset at the first showing only, so hiding and showing
    // the form again keeps what the user entered.
    if (m_shown)
        return;
    m_shown = true;
    Edit3->setText(QStringLiteral("1"));
    if (m_embedded) {
        // The Export page formats the report only once Export is clicked:
        // the pages it holds now are those of an earlier run (a preview
        // stopped half way, another report), not the ones to be exported.
        // The end box keeps the last range asked for.
        FPageCount = 0;
        for (QLineEdit *box : {Edit3, Edit4})
            box->setMaxLength(kPageDigits);
    } else {
        FPageCount = m_report ? m_report->PageCount() : 0;
        // The boxes take as many digits as the page count has: 3 for 120 pages, and 1 when there
        // are no pages.
        const int digits = int(QString::number(std::max(FPageCount, 1)).size());
        Edit3->setMaxLength(digits);
        Edit4->setMaxLength(digits);
        Edit4->setText(QString::number(FPageCount));
    }
    // Done here rather than in the constructor because the extension depends on the type that
    // SetExportType sets in between.
    FileEdit->setEditText(InitFileName(exportFolder(m_report), ExportTypeToExt(ExportType, true)));
    UpdateOkButton();
}

void TExpOptionsFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Arrange();
}

void TExpOptionsFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelpCommand(QStringLiteral("export"));
        return;
    }
    // Embedded in a page Escape stops an export under way, as its Cancel
    // button does, and never hides the page's content.
    if (m_embedded && event->key() == Qt::Key_Escape) {
        // With no export running the key is passed on, so that Qt offers it to the widget around
        // the form.
        if (m_exportRunning)
            CancelExport();
        else
            event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Puts a 1 into a page box left empty as the focus goes. The event is only watched and goes on to
// the box as usual.
bool TExpOptionsFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && (watched == Edit3 || watched == Edit4)) {
        auto *box = static_cast<QLineEdit *>(watched);
        if (box->text().isEmpty())
            box->setText(QStringLiteral("1"));
    }
    return QDialog::eventFilter(watched, event);
}

void TExpOptionsFrm::BrowseBtnClick()
{
    TWZSaveDialog dialog;
    dialog.Options |= ofOverwritePrompt;
    dialog.Title = IsPictureType(ExportType) ? GetLngText(215, QStringLiteral("Save Picture"))
                                             : GetLngText(223, QStringLiteral("Export report to file"));
    dialog.Filter = browseFilter(ExportType);
    dialog.FilterIndex = 1;
    dialog.DefaultExt = ExportTypeToExt(ExportType, false);
    // A fallback: the folder of the name already typed takes its place if that folder exists.
    // Otherwise the whole typed name is handed over as the file name.
    dialog.InitialDir = exportFolder(m_report);
    const QString name = FileEdit->currentText().trimmed();
    if (!name.isEmpty()) {
        const QFileInfo info(name);
        if (info.dir().exists()) {
            dialog.InitialDir = info.absolutePath();
            dialog.FileName = info.fileName();
        } else {
            dialog.FileName = name;
        }
    } else {
        dialog.FileName = InitFileName(dialog.InitialDir, ExportTypeToExt(ExportType, true));
    }
    if (dialog.Execute())
        FileEdit->setEditText(dialog.FileName);
}

// Always returns false, so a check can report its message and fail in one statement. The focus is
// set after the message is closed, which leaves the user at the field to correct.
bool TExpOptionsFrm::Refuse(const QString &Message, QWidget *Field)
{
    PromptMessage(Message, QString(), MB_OK, MB_ICONSTOP);
    Field->setFocus();
    return false;
}

// Gives the pages to export in Start and End, or false after a message. Only picture types have a
// page choice; the others take the whole report. The limit tests come before the order test: with
// 10 pages, 3 to 12 is refused at the end box and 5 to 2 at the start box.
bool TExpOptionsFrm::CheckPageRange(int &Start, int &End)
{
    Start = 1;
    // On the Export page the count is not known before the report is
    // formatted for the export: the end 0 stands for its last page, and a
    // range beyond it is refused by the export, which names the count.
    End = m_embedded ? 0 : FPageCount;
    if (!IsPictureType(ExportType) || RBtn1->isChecked())
        return true;
    if (RBtn2->isChecked()) {
        Start = End = m_report ? m_report->CurrentPage() : 1;
        return true;
    }
    const QString startText = Edit3->text().trimmed();
    if (startText.isEmpty())
        return Refuse(GetLngText(40793, QStringLiteral("Enter the number.")), Edit3);
    Start = startText.toInt();
    const QString endText = Edit4->text().trimmed();
    // An empty end box means the start page alone: 4 and nothing gives 4 to 4.
    End = endText.isEmpty() ? Start : endText.toInt();
    const QString outOfLimit = GetLngText(40794, QStringLiteral("Number is out of limit."));
    if (!m_embedded && Start > FPageCount)
        return Refuse(outOfLimit, Edit3);
    if (!m_embedded && End > FPageCount)
        return Refuse(outOfLimit, Edit4);
    if (End < Start)
        return Refuse(GetLngText(40795, QStringLiteral("The end page must not be less than the start page.")), Edit3);
    return true;
}

// Runs the checks first and stores afterwards, so a refusal leaves the report and the settings as
// they were. The result tells whether the input was accepted, not how the export went.
bool TExpOptionsFrm::OKBtnClick()
{
    const QString fileName = FileEdit->currentText().trimmed();
    if (fileName.isEmpty())
        return false;
    // A mistyped password would lock its owner out of the prepared report.
    if (ExportType == retStt && chkPasswordProtection->isChecked() && Edit5->text() != Edit6->text())
        return Refuse(GetLngText(79, QStringLiteral("Passwords are not identical.")), Edit6);
    int start = 1;
    int end = 1;
    if (!CheckPageRange(start, end))
        return false;
    // The name may be another report's export, or typed over an existing
    // file: replaced only when the user says so, as Browse asks.
    if (QFileInfo(fileName).isFile() && !ConfirmOverwrite(fileName)) {
        FileEdit->setFocus();
        return false;
    }

    // Clearing the check box removes a password the report had, as an empty one is then set.
    if (ExportType == retStt && m_report)
        m_report->SetStaticPassword(chkPasswordProtection->isChecked() ? Edit5->text() : QString());

    TMainSettings &settings = MainSettings();
    settings.ExportPageStart = start;
    settings.ExportPageEnd = end;
    settings.ExportSeparatePages = chkSeparatePages->isChecked();
    settings.ExportOpenFile = chkOpenFile->isChecked();
    settings.ExportSuppressBlankRows = chkSuppressBlankRows->isChecked();
    settings.ExportSuppressBlankCols = chkSuppressBlankCols->isChecked();
    settings.ExportHorzCellDiff = Edit1->value();
    settings.ExportVertCellDiff = Edit2->value();
    // From here on a setting is stored only if the current type uses it, so exporting a PDF does
    // not disturb the HTML or text choices.
    if (ExportType == retPdf) {
        ExportDocumentInfo().Author = AuthorEdit->text();
        ExportDocumentInfo().DocTitle = DocTitleEdit->text();
    } else if (ExportType == retHtml) {
        settings.ExportEncoding = EncodeEdit->text();
        settings.ExportTargetImageFormat = TrgImgFmtCombo->currentIndex() <= 0 ? QStringLiteral("PNG")
                                                                               : QStringLiteral("JPEG");
        settings.ExportLayout = rbLayoutTable->isChecked() ? QStringLiteral("TABLE") : QStringLiteral("DIVISIONS");
        // The HTML tab has no field for the author, so the one from an earlier PDF export stays.
        ExportDocumentInfo().DocTitle = DocTitleEdit->text();
    } else if (IsPictureType(ExportType)) {
        settings.ExportGrayScale = chkGrayScale->isChecked();
    } else if (ExportType == RetText || ExportType == retStt) {
        // Tab is the fallback, also when "Another" is chosen but its edit is empty or holds a
        // blank.
        QChar separator = u'\t';
        if (SepBtn2->isChecked())
            separator = u' ';
        else if (SepBtn3->isChecked())
            separator = u',';
        else if (SepBtn4->isChecked())
            separator = u';';
        else if (SepBtn5->isChecked() && !SepEdit->text().trimmed().isEmpty())
            separator = SepEdit->text().at(0);
        settings.ExportTextSeparator = separator;
    }

    // The name and folder are remembered before the export runs, so they stay on offer even if it
    // fails.
    AddExportFile(fileName);
    settings.LastExportFolder = QFileInfo(fileName).absolutePath();

    if (m_embedded) {
        RunExport(fileName);
    } else {
        done(mrOk);
    }
    return true;
}

// Runs the export synchronously and tidies up behind it. It works on its own copy of OnExport, so
// the function being called stays alive even if that member is changed during the call.
void TExpOptionsFrm::RunExport(const QString &FileName)
{
    if (!OnExport || m_exportRunning)
        return;
    // The user may leave the page while the report is formatted: the
    // dialog then goes once the export has returned.
    const auto exportFile = OnExport;
    m_exportRunning = true;
    UpdateOkButton();
    // Escape reaches the dialog while the button is off; Cancel beside it
    // stops the export too.
    setFocus();
    CancelBtn->setEnabled(true);
    CancelBtn->show();
    ShowExportProgress(QString(), 0);
    // The guard also runs when the export leaves by an exception. The flag has to be cleared
    // first: with it still set, Release would merely postpone itself again and the form would
    // never go.
    const auto ended = qScopeGuard([this] {
        m_exportRunning = false;
        ExportEnded();
        if (m_releasePending)
            Release();
    });
    exportFile(ExportType, FileName);
}

// Takes the progress display and Cancel away. OK is set from the file name directly, because
// UpdateOkButton would hold it off for as long as m_exportRunning is set, as it still is when this
// is called during the export.
void TExpOptionsFrm::ExportEnded()
{
    CancelBtn->hide();
    CancelBtn->setEnabled(false);
    lblProgress->hide();
    ExportProgress->hide();
    // Export is ready again once the message is closed; the message box
    // keeps it from a click meanwhile.
    OKBtn->setEnabled(!FileEdit->currentText().trimmed().isEmpty());
}

// Only asks for the stop. The form returns to its normal state when the export function comes back
// to RunExport.
void TExpOptionsFrm::CancelExport()
{
    if (m_exportRunning && OnCancelExport)
        OnCancelExport();
}

// Hides the form and frees it, at once or, during an export, when that ends: the first call then
// only sets m_releasePending, and the guard in RunExport calls again. After the immediate delete
// no member may be touched.
void TExpOptionsFrm::Release()
{
    hide();
    if (m_exportRunning) {
        m_releasePending = true;
        return;
    }
    // The scrolling area holds the dialog; freeing it frees both.
    QWidget *area = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    // The scroll area keeps its widget inside a viewport, so it is the dialog's grandparent. When
    // there is none, the dialog is freed alone.
    auto *scroll = qobject_cast<QScrollArea *>(area);
    QWidget *freed = scroll ? static_cast<QWidget *>(scroll) : this;
    if (!m_releasePending) {
        delete freed;
        return;
    }
    // After an export the Export button that ran it is still on the stack;
    // a dialog made meanwhile reads the recent files written now.
    WriteExportFiles();
    freed->deleteLater();
}

// Turns the dialog into a part of the given sheet. m_embedded must be set before the first
// showing, as showEvent and Arrange choose the page range and the room for the progress text by
// it.
void TExpOptionsFrm::EmbedInto(QWidget *ParentSheet)
{
    m_embedded = true;
    OKBtn->setText(GetLngText(705, QStringLiteral("Export")));
    OKBtn->move(chkOpenFile->x(), OKBtn->y());
    HelpBtn->hide();
    // Cancel shows only while an export runs, and stops it; the page stays.
    CancelBtn->hide();
    CancelBtn->setEnabled(false);
    CancelBtn->SetCancel(false);
    CancelBtn->SetModalResult(mrNone);
    CancelBtn->move(OKBtn->x() + 92, OKBtn->y());
    CancelBtn->OnClick = [this](QObject *) { CancelExport(); };

    // The page scrolls the dialog when it is smaller than the dialog.
    auto *area = new QScrollArea(ParentSheet);
    area->setObjectName(QStringLiteral("ExportOptionsArea"));
    area->setFrameShape(QFrame::NoFrame);
    // The area stretches the dialog to its own size but not below the minimum Arrange sets; past
    // that point scroll bars appear.
    area->setWidgetResizable(true);
    // Changing the window flags hides the dialog, which is why it is shown explicitly at the end.
    setWindowFlags(Qt::Widget);
    setModal(false);
    area->setWidget(this);
    area->setGeometry(ParentSheet->rect());
    // The area follows the page's size.
    struct Follower : QObject {
        QScrollArea *area;
        explicit Follower(QScrollArea *a) : QObject(a), area(a) {}
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Resize)
                area->setGeometry(static_cast<QWidget *>(watched)->rect());
            // False lets the sheet handle its own resize as well.
            return false;
        }
    };
    // The area owns the filter, so both go together, and Qt drops a deleted filter from the sheet
    // by itself.
    ParentSheet->installEventFilter(new Follower(area));
    area->show();
    show();
}

// Runs the form modally and returns true on OK with the name in FileName. With a ParentSheet it
// returns false at once and leaves FileName alone, since the embedded form has no answer to wait
// for and exports by itself later.
bool ShowExportOptions(QWidget *Owner, TwzReportExportType ExportType, bool ShowAllTabs, QWidget *ParentSheet,
                       QString &FileName, const QList<QImage> *Images, TWZReport *Report)
{
    const auto create = [&] {
        auto *dialog = new TExpOptionsFrm(Owner, Report);
        if (Images) {
            for (int i = 0; i < dialog->pgcFileType->count() && i < Images->size(); ++i)
                dialog->pgcFileType->setTabIcon(i, QIcon(QPixmap::fromImage(Images->at(i))));
        }
        dialog->SetExportType(ExportType, ShowAllTabs);
        return dialog;
    };

    if (ParentSheet) {
        // The earlier form goes first, so only one is current at a time. If it is still exporting
        // it is just hidden and frees itself afterwards.
        FreeEmbeddedExportOptions();
        TExpOptionsFrm *dialog = create();
        g_embedded = dialog;
        dialog->EmbedInto(ParentSheet);
        return false;
    }

    const int answer = ExecuteDialog(QStringLiteral("ExportOptions"), [&] {
        // The dialog may be destroyed with its owner while exec runs; the pointer is then null and
        // this counts as Cancel.
        QPointer<TExpOptionsFrm> dialog = create();
        TDialogDeleter guard(dialog);
        CenterFormOnOwner(dialog);
        const int result = dialog->exec();
        if (!dialog || result != mrOk)
            return int(IDCANCEL);
        FileName = dialog->FileEdit->currentText().trimmed();
        return int(IDOK);
    });
    return answer == IDOK;
}

TExpOptionsFrm *EmbeddedExportOptions()
{
    return g_embedded;
}

void FreeEmbeddedExportOptions()
{
    if (!g_embedded)
        return;
    TExpOptionsFrm *dialog = g_embedded;
    // Cleared before Release, which may leave the form alive until its export ends;
    // EmbeddedExportOptions must not return it during that time.
    g_embedded = nullptr;
    dialog->Release();
}

} // namespace tabulix
