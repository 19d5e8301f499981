/*
 * Carries the program's settings between an INI file and one settings object that lives as long as
 * the process. TRegistryKey wraps the file, and tables pair stored names with member pointers, so
 * that reading and writing walk the same lists; values that need a check of their own are handled
 * one by one after them. ReadPlacement is a separate step for the main window's rectangle and
 * relies on the monitor functions, which ask a replaceable provider or else Qt's screens. Written
 * values are sure to be in the file only after Flush or the key's destruction.
 */
#include "app/services/MainSettings.h"

#include "platform/graphics/Colors.h"
#include "platform/os/PrivateFiles.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "wzreport/engine/wzEngineUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <climits>

namespace tabulix {

namespace {

const QString kPlacement = QStringLiteral("Placement");
const QString kSettings = QStringLiteral("Settings");
const QString kCodeEditor = QStringLiteral("CodeEditor");

// QSettings splits a key at the slash, so the section becomes the group heading in the INI file.
QString settingsKey(const QString &section, const QString &name)
{
    return section + u'/' + name;
}

TMonitorProvider &monitorProvider()
{
    // Built on first use, so it is ready whenever SetMonitorProvider is called. While it is empty,
    // Monitors asks Qt.
    static TMonitorProvider provider;
    return provider;
}

// The values that are read and written as they stand, by kind.
struct StringValue {
    const char *name;
    // A pointer to member lets one entry serve several objects: the defaults, the settings being
    // filled and those being written.
    QString TMainSettings::*field;
};
struct BoolValue {
    const char *name;
    bool TMainSettings::*field;
};
struct IntValue {
    const char *name;
    int TMainSettings::*field;
    int low, high; // clamped to these on reading
};

// The texts here and in the tables below are the keys in the stored file. Renaming one leaves the
// stored value unread, and the setting falls back to its default.
const StringValue stringValues[] = {
    {"VendorPathSQLite", &TMainSettings::VendorPathSQLite},
    {"ReportAuthor", &TMainSettings::ReportAuthor},
    {"ReportChangedBy", &TMainSettings::ReportChangedBy},
    {"DttColor", &TMainSettings::DttColor},
    {"SttColor", &TMainSettings::SttColor},
    {"LastAddWizardDBName", &TMainSettings::LastAddWizardDBName},
    {"NewVersionNotifyPrevVersion", &TMainSettings::NewVersionNotifyPrevVersion},
    {"LastDbEngine", &TMainSettings::LastDbEngine},
    {"LastDbKind", &TMainSettings::LastDbKind},
    {"LastExportGridExt", &TMainSettings::LastExportGridExt},
    {"LastExportFolder", &TMainSettings::LastExportFolder},
    {"ExportLineSeparator", &TMainSettings::ExportLineSeparator},
    {"ExportEncoding", &TMainSettings::ExportEncoding},
    {"ExportTargetImageFormat", &TMainSettings::ExportTargetImageFormat},
    {"ExportLayout", &TMainSettings::ExportLayout},
};

const BoolValue boolValues[] = {
    {"Stretch printing", &TMainSettings::StretchPrinting},
    {"Show extension", &TMainSettings::ShowExtension},
    {"Show icons", &TMainSettings::ShowIcons},
    {"MultilineDescr", &TMainSettings::MultilineDescr},
    {"Full description", &TMainSettings::FullDescription},
    {"Show report warnings", &TMainSettings::ShowReportWarnings},
    {"Make backup", &TMainSettings::MakeBackup},
    {"Close dataset after formatting", &TMainSettings::CloseDatasetAfterFormatting},
    {"OnlineHelp", &TMainSettings::OnlineHelp},
    {"AskCreateSchema", &TMainSettings::AskCreateSchema},
    {"NewVersionNotify", &TMainSettings::NewVersionNotify},
    {"ToolButtonsFlat", &TMainSettings::ToolButtonsFlat},
    {"ToolButtonsTransparent", &TMainSettings::ToolButtonsTransparent},
    {"ToolButtonsShowHint", &TMainSettings::ToolButtonsShowHint},
    {"SQLCompletion", &TMainSettings::SQLCompletion},
    {"FieldNamesCompletion", &TMainSettings::FieldNamesCompletion},
    {"TableNamesCompletion", &TMainSettings::TableNamesCompletion},
    {"RepToolbarStandard", &TMainSettings::RepToolbarStandard},
    {"RepToolbarFormat", &TMainSettings::RepToolbarFormat},
    {"RepToolbarLines", &TMainSettings::RepToolbarLines},
    {"RepToolbarPalette", &TMainSettings::RepToolbarPalette},
    {"RepToolbarInsp", &TMainSettings::RepToolbarInsp},
    {"RepToolbarTree", &TMainSettings::RepToolbarTree},
    {"Report Hints", &TMainSettings::ReportHints},
    {"Report Show Grid", &TMainSettings::ReportShowGrid},
    {"Report Band Labels", &TMainSettings::ReportBandLabels},
    {"Report Inverse", &TMainSettings::ReportInverse},
    {"Report Include Template File", &TMainSettings::ReportIncludeTemplateFile},
    {"Report Page Numbering", &TMainSettings::ReportPageNumbering},
    {"Can Edit", &TMainSettings::CanEdit},
    {"Integrated Preview", &TMainSettings::IntegratedPreview},
    {"ExportOpenFile", &TMainSettings::ExportOpenFile},
    {"ExportGrayScale", &TMainSettings::ExportGrayScale},
    {"ExportSeparateFiles", &TMainSettings::ExportSeparateFiles},
    {"ExportSeparatePages", &TMainSettings::ExportSeparatePages},
    {"ExportSuppressBlankRows", &TMainSettings::ExportSuppressBlankRows},
    {"ExportSuppressBlankCols", &TMainSettings::ExportSuppressBlankCols},
};

// A stored "Repository Count" of 300 reads as 254 and one of 1 as 4, while the entries from
// INT_MIN to INT_MAX pass unchanged. Writing does not clamp, so a value out of range is cut at the
// next reading.
const IntValue intValues[] = {
    {"DB History Count", &TMainSettings::DBHistoryCount, 4, 254},
    {"Repository Count", &TMainSettings::RepositoryCount, 4, 254},
    {"Report Grid Size", &TMainSettings::ReportGridSize, INT_MIN, INT_MAX},
    {"ExportHorzCellDiff", &TMainSettings::ExportHorzCellDiff, 0, 12},
    {"ExportVertCellDiff", &TMainSettings::ExportVertCellDiff, 0, 12},
    {"ExportPageStart", &TMainSettings::ExportPageStart, 1, INT_MAX},
    {"ExportPageEnd", &TMainSettings::ExportPageEnd, 1, INT_MAX},
    {"DesignerOpenCount", &TMainSettings::DesignerOpenCount, INT_MIN, INT_MAX},
};

// A code-editor value that reads as its fallback (its default) inside a
// range of stored values.
struct CodeEditorValue {
    const char *name;
    int TCodeEditorSettings::*field;
    // Both ends belong to the range. With -16 to 0, a stored -16, -1 or 0 gives the default, while
    // -17 and 1 are kept.
    int fallbackLow, fallbackHigh;
};

// The background range reaches eight numbers lower: a stored -20 gives the default for a
// background but is kept for a foreground.
constexpr int fg = -16, bg = -24;
const CodeEditorValue codeEditorValues[] = {
    {"CodeEditDefaultFGColor", &TCodeEditorSettings::DefaultFGColor, fg, 0},
    {"CodeEditDefaultBGColor", &TCodeEditorSettings::DefaultBGColor, bg, 0},
    {"CodeEditErrLineFGColor", &TCodeEditorSettings::ErrLineFGColor, fg, 0},
    {"CodeEditErrLineBGColor", &TCodeEditorSettings::ErrLineBGColor, bg, 0},
    {"CodeEditStrFGColor", &TCodeEditorSettings::StrFGColor, fg, 0},
    {"CodeEditStrBGColor", &TCodeEditorSettings::StrBGColor, bg, 0},
    {"CodeEditCommentFGColor", &TCodeEditorSettings::CommentFGColor, fg, 0},
    {"CodeEditCommentBGColor", &TCodeEditorSettings::CommentBGColor, bg, 0},
    {"CodeEditNumFGColor", &TCodeEditorSettings::NumFGColor, fg, 0},
    {"CodeEditNumBGColor", &TCodeEditorSettings::NumBGColor, bg, 0},
    {"CodeEditIdentFGColor", &TCodeEditorSettings::IdentFGColor, fg, 0},
    {"CodeEditIdentBGColor", &TCodeEditorSettings::IdentBGColor, bg, 0},
    {"CodeEditKeyFGColor", &TCodeEditorSettings::KeyFGColor, fg, 0},
    {"CodeEditKeyBGColor", &TCodeEditorSettings::KeyBGColor, bg, 0},
    {"CodeEditTblFGColor", &TCodeEditorSettings::TblFGColor, fg, 0},
    {"CodeEditTblBGColor", &TCodeEditorSettings::TblBGColor, bg, 0},
    {"CodeEditStrStyle", &TCodeEditorSettings::StrStyle, -16, -1},
    {"CodeEditNumStyle", &TCodeEditorSettings::NumStyle, -16, -1},
    {"CodeEditCommentStyle", &TCodeEditorSettings::CommentStyle, -16, -1},
    {"CodeEditIdentStyle", &TCodeEditorSettings::IdentStyle, -16, -1},
    {"CodeEditKeyStyle", &TCodeEditorSettings::KeyStyle, -16, -1},
    {"CodeEditTblStyle", &TCodeEditorSettings::TblStyle, -16, -1},
};

QString name(const char *text)
{
    return QString::fromLatin1(text);
}

// On each axis the gap is zero where the two ranges overlap, else the distance between the facing
// edges. A rectangle 300 pixels to the right at the same height gives 300 * 300 + 0 = 90000. The
// root is not needed, as the result serves only to compare distances.
qint64 squaredDistance(const QRect &a, const QRect &b)
{
    const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

QString ProgramConfigFolder()
{
    QString config = specialFolder(SpecialFolder::Config);
    // Without a configuration folder from the system, the settings live below the program's own
    // folder.
    if (config.isEmpty())
        config = programFolder();
    return config + QStringLiteral("/tabulix");
}

QString SettingsStoreFile(int majorVersion)
{
    // Each major version has a file of its own, "settings-3.ini" for 3, so one version's writes
    // leave another's values alone.
    return ProgramConfigFolder() + QStringLiteral("/settings-") + QString::number(majorVersion)
           + QStringLiteral(".ini");
}

// --- the store ---------------------------------------------------------------

TRegistryKey::TRegistryKey(const QString &fileName)
{
    // m_settings is set only after the checks below have passed. If one fails it stays null: reads
    // then give their defaults, writes are dropped and Flush returns false.
    const QFileInfo info(fileName);
    // The settings name databases, folders and users: they are the user's
    // alone, like the key file beside them. A folder whose mode cannot be
    // changed still keeps the settings.
    MakePrivateFolder(info.absolutePath());
    if (!QDir().mkpath(info.absolutePath()))
        return;
    // A file that does not exist yet is accepted and comes into being with the first write; a
    // folder of that name or an unreadable file is refused.
    if (info.exists() && (!info.isFile() || !info.isReadable()))
        return;
    auto settings = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
    // QSettings has read the file by now, so a malformed one shows here. Giving it up keeps later
    // writes from replacing its content.
    if (settings->status() != QSettings::NoError)
        return;
    m_settings = std::move(settings);
}

TRegistryKey::~TRegistryKey()
{
    // What is still pending is written now, and closed to others too.
    Flush();
}

bool TRegistryKey::ValueExists(const QString &section, const QString &name) const
{
    return m_settings && m_settings->contains(settingsKey(section, name));
}

QString TRegistryKey::ReadString(const QString &section, const QString &name, const QString &defaultValue) const
{
    if (!m_settings)
        return defaultValue;
    // Asked without a default, QSettings returns an invalid value for a missing key. That keeps it
    // apart from a stored empty text, which is returned as it is and does not give the default.
    const QVariant value = m_settings->value(settingsKey(section, name));
    if (!value.isValid())
        return defaultValue;
    // A hand-written value with unquoted commas reads as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

int TRegistryKey::ReadInteger(const QString &section, const QString &name, int defaultValue) const
{
    bool ok = false;
    // A missing key reads as an empty text, on which toInt fails, so missing, empty, non-numeric
    // and too large values take one way to the default. Blanks around a number do no harm.
    const int value = ReadString(section, name, QString()).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool TRegistryKey::ReadBool(const QString &section, const QString &name, bool defaultValue) const
{
    // Any number but 0 counts as true. A word such as "true" is no number and gives the default.
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

double TRegistryKey::ReadDate(const QString &section, const QString &name) const
{
    // A missing date and a text that is no number both give 0, so a caller cannot tell them from a
    // stored 0.
    return DateValueFromText(ReadString(section, name, QStringLiteral("0")));
}

void TRegistryKey::WriteString(const QString &section, const QString &name, const QString &value)
{
    // The other writers end here too, so a value is stored as text whatever its kind. QSettings
    // holds it in memory until the next sync.
    if (m_settings)
        m_settings->setValue(settingsKey(section, name), value);
}

void TRegistryKey::WriteInteger(const QString &section, const QString &name, int value)
{
    WriteString(section, name, QString::number(value));
}

void TRegistryKey::WriteBool(const QString &section, const QString &name, bool value)
{
    WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TRegistryKey::WriteDate(const QString &section, const QString &name, double value)
{
    WriteString(section, name, DateValueToText(value));
}

bool TRegistryKey::Flush()
{
    if (!m_settings)
        return false;
    // sync() writes what is pending and also takes in changes another process made to the file, so
    // later reads may see new values.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        return false;
    // The store writes beside the file and renames it over, keeping the old
    // file's mode; a new file gets the umask's, which others may read.
    const QString fileName = m_settings->fileName();
    // Without a file there is no mode to set, and that counts as success. If the mode cannot be
    // set the result is false, although the values have been written.
    return !QFileInfo::exists(fileName) || MakePrivateFile(fileName);
}

QString DateValueToText(double value)
{
    // The invariant format keeps the text independent of the regional settings, so it reads back
    // the same after those change.
    return FloatToStr(value, FormatSettings::invariant());
}

double DateValueFromText(const QString &text)
{
    double value = 0;
    const QString trimmed = text.trimmed();
    // The invariant form is tried first because DateValueToText writes it. The second try uses the
    // default format settings, which can accept a text with another decimal sign.
    if (TryStrToFloat(trimmed, value, FormatSettings::invariant()) || TryStrToFloat(trimmed, value))
        return value;
    return 0;
}

// --- monitors ----------------------------------------------------------------

void SetMonitorProvider(TMonitorProvider provider)
{
    // Passing an empty provider brings back Qt's own screens.
    monitorProvider() = std::move(provider);
}

QList<TMonitorInfo> Monitors()
{
    // The provider is asked anew at each call and its list replaces Qt's wholly. The indexes that
    // the functions below return count in this list's order.
    if (monitorProvider())
        return monitorProvider()();
    QList<TMonitorInfo> monitors;
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (const QScreen *screen : QGuiApplication::screens())
        monitors.append({screen->geometry(), screen->availableGeometry(), screen == primary});
    return monitors;
}

// Picks the monitor that shares the largest area with the rectangle, or the nearest one when none
// shares any; -1 means that there are no monitors. A window with 300x700 pixels on one monitor and
// 500x700 on the next belongs to the second.
int MonitorFromRect(const QRect &rect)
{
    const QList<TMonitorInfo> monitors = Monitors();
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < monitors.size(); ++i) {
        const QRect common = monitors[i].Bounds.intersected(rect);
        // The product is formed in 64 bits, because two large int sides can exceed the int range.
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        // With the strict comparison an area of 0 never wins, which leaves best at -1 for the
        // search by distance, and of two equal areas the monitor listed first is taken.
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    if (best >= 0)
        return best;
    // -1 stands for "none measured yet"; a squared distance is never negative.
    qint64 nearest = -1;
    for (int i = 0; i < monitors.size(); ++i) {
        // normalized() turns round a rectangle of negative width or height, whose edges would
        // otherwise measure wrongly.
        const qint64 distance = squaredDistance(monitors[i].Bounds, rect.normalized());
        if (nearest < 0 || distance < nearest) {
            nearest = distance;
            best = i;
        }
    }
    return best;
}

int MonitorFromPoint(const QPoint &point)
{
    // The rectangle is one pixel large because an empty one shares no area with any monitor. A
    // point between monitors gets the nearest.
    return MonitorFromRect(QRect(point, QSize(1, 1)));
}

QRect FittedToMonitor(QRect rect)
{
    const int monitor = MonitorFromRect(rect);
    if (monitor < 0)
        return rect;
    const QRect workArea = Monitors().at(monitor).WorkArea;
    // The size is cut before the position is set: std::clamp needs its lower bound not above its
    // upper one, which holds only once the rectangle is no larger than the work area.
    rect.setWidth(std::min(rect.width(), workArea.width()));
    rect.setHeight(std::min(rect.height(), workArea.height()));
    // right() is the last pixel inside, hence the + 1. In a work area from 0 to 1919, a rectangle
    // 800 wide may start at 1919 + 1 - 800 = 1120 at most, so one at 1500 moves to 1120.
    rect.moveLeft(std::clamp(rect.left(), workArea.left(), workArea.right() + 1 - rect.width()));
    rect.moveTop(std::clamp(rect.top(), workArea.top(), workArea.bottom() + 1 - rect.height()));
    return rect;
}

int PrimaryMonitor()
{
    const QList<TMonitorInfo> monitors = Monitors();
    for (int i = 0; i < monitors.size(); ++i)
        if (monitors[i].Primary)
            return i;
    // When no monitor is marked as primary the first one stands in; -1 is left for an empty list.
    return monitors.isEmpty() ? -1 : 0;
}

QColor EditorPaletteColor(int index, const QColor &own)
{
    // Only -1 selects the caller's own colour; other numbers are looked up as legacy colour
    // indexes.
    return index == -1 ? own : ColorToQColor(LegacyColorIndexToColor(index));
}

QFont StyledFont(QFont font, int styleCode)
{
    bool bold = false, italic = false, underline = false, strikeOut = false;
    FontStylesToFlags(FontStyleCodeToFontStyles(styleCode), bold, italic, underline, strikeOut);
    // The four flags are set both ways, so a style that the code lacks is switched off even if the
    // font passed in had it. The caller's font stays as it was, being passed by value.
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}

// --- the values --------------------------------------------------------------

TMainSettings &MainSettings()
{
    // Callers share this one object by reference. It holds the defaults of TMainSettings until
    // something fills it.
    static TMainSettings settings;
    return settings;
}

void ReadSettingsValues(const TRegistryKey &key, int languageIndex, TMainSettings &s)
{
    // Missing keys fall back to these fresh defaults and not to what s held before, so reading
    // twice leaves nothing over from the first time. The pane widths further down are the
    // exception.
    const TMainSettings defaults;
    s.LastRepository = key.ReadString(kSettings, QStringLiteral("LastRepository"), defaults.LastRepository);
    for (const StringValue &v : stringValues)
        s.*v.field = key.ReadString(kSettings, name(v.name), defaults.*v.field);
    for (const BoolValue &v : boolValues)
        s.*v.field = key.ReadBool(kSettings, name(v.name), defaults.*v.field);
    for (const IntValue &v : intValues)
        s.*v.field = std::clamp(key.ReadInteger(kSettings, name(v.name), defaults.*v.field), v.low, v.high);

    // A font text too short to name a font, size and style is not one.
    const QString font = key.ReadString(kSettings, QStringLiteral("ColHdrsFont"), defaults.ColHdrsFont);
    s.ColHdrsFont = font.size() < 10 ? defaults.ColHdrsFont : font;
    // Engine and export type are stored by name. The default is turned into its name as well, so a
    // missing key and a stored one go through the same conversion.
    s.LastAddWizardDBEngine = DbEngineFromName(key.ReadString(kSettings, QStringLiteral("LastAddWizardDBEngine"),
                                                              DbEngineToName(defaults.LastAddWizardDBEngine)));
    s.LastExportType = NameToExportType(
        key.ReadString(kSettings, QStringLiteral("LastExportType"), ExportTypeToName(defaults.LastExportType)));
    s.NewVersionNotifyPrevDate = key.ReadDate(kSettings, QStringLiteral("NewVersionNotifyPrevDate"));
    s.LastHelpFileObsoleteNoteDate = key.ReadDate(kSettings, QStringLiteral("LastHelpFileObsoleteNoteDate"));

    const int folderDriver = key.ReadInteger(kSettings, QStringLiteral("LastADOFolderDriver"), 0);
    // A number outside 0 to 4 is not moved to the nearest end: 7 gives 0, not 4.
    s.LastADOFolderDriver = folderDriver >= 0 && folderDriver <= 4 ? folderDriver : 0;

    const int charset = key.ReadInteger(kSettings, QStringLiteral("Default Charset"), languageIndex == 1 ? 15 : 1);
    // A charset outside 0 to 18 is replaced according to the language: 25 becomes 15 for language
    // index 1 or 2, else 1.
    s.DefaultCharset = charset >= 0 && charset <= 18 ? charset : (languageIndex == 1 || languageIndex == 2 ? 15 : 1);

    const QString separator = key.ReadString(kSettings, QStringLiteral("ExportTextSeparator"), QStringLiteral("\t"));
    // Only the first character of the stored text counts. An empty text must be caught before
    // front(), which needs at least one character, and gives a tab.
    s.ExportTextSeparator = separator.isEmpty() ? QLatin1Char('\t') : separator.front();

    // Without stored widths the window's own widths stand.
    s.LeftPaneWidth = std::clamp(key.ReadInteger(kSettings, QStringLiteral("LeftPaneWidth"), s.LeftPaneWidth), 152,
                                 500);
    // This has to follow the line above, as the fallback is two fifths of the pane width just
    // settled: 300 gives 300 * 2 / 5 = 120. The caller must have put the window's pane width into
    // s before the call, since it is the fallback there.
    s.DescriptionColWidth = key.ReadInteger(kSettings, QStringLiteral("DescriptionColWidth"), s.LeftPaneWidth * 2 / 5);

    const TCodeEditorSettings editorDefaults;
    for (const CodeEditorValue &v : codeEditorValues) {
        const int value = key.ReadInteger(kCodeEditor, name(v.name), editorDefaults.*v.field);
        // Numbers outside the fallback range are taken as they stand, without clamping.
        s.CodeEditor.*v.field = value >= v.fallbackLow && value <= v.fallbackHigh ? editorDefaults.*v.field : value;
    }
    s.CodeEditor.FontName = key.ReadString(kCodeEditor, QStringLiteral("CodeEditFontName"), editorDefaults.FontName);
    s.CodeEditor.FontSize = key.ReadInteger(kCodeEditor, QStringLiteral("CodeEditFontSize"), editorDefaults.FontSize);
}

// Uses the same sections and names as ReadSettingsValues and ReadPlacement. A setting added to one
// of the tables is handled on both sides at once; one written by a line of its own needs its
// matching read there.
void WriteSettingsValues(TRegistryKey &key, int languageIndex, const TMainSettings &s)
{
    key.WriteInteger(kSettings, QStringLiteral("Language"), languageIndex);
    key.WriteString(kSettings, QStringLiteral("LastRepository"), s.LastRepository);
    for (const StringValue &v : stringValues)
        key.WriteString(kSettings, name(v.name), s.*v.field);
    for (const BoolValue &v : boolValues)
        key.WriteBool(kSettings, name(v.name), s.*v.field);
    for (const IntValue &v : intValues)
        key.WriteInteger(kSettings, name(v.name), s.*v.field);
    key.WriteString(kSettings, QStringLiteral("ColHdrsFont"), s.ColHdrsFont);
    key.WriteString(kSettings, QStringLiteral("LastAddWizardDBEngine"), DbEngineToName(s.LastAddWizardDBEngine));
    key.WriteString(kSettings, QStringLiteral("LastExportType"), ExportTypeToName(s.LastExportType));
    key.WriteDate(kSettings, QStringLiteral("NewVersionNotifyPrevDate"), s.NewVersionNotifyPrevDate);
    key.WriteDate(kSettings, QStringLiteral("LastHelpFileObsoleteNoteDate"), s.LastHelpFileObsoleteNoteDate);
    key.WriteInteger(kSettings, QStringLiteral("LastADOFolderDriver"), s.LastADOFolderDriver);
    key.WriteInteger(kSettings, QStringLiteral("Default Charset"), s.DefaultCharset);
    key.WriteString(kSettings, QStringLiteral("ExportTextSeparator"), QString(s.ExportTextSeparator));

    for (const CodeEditorValue &v : codeEditorValues)
        key.WriteInteger(kCodeEditor, name(v.name), s.CodeEditor.*v.field);
    key.WriteString(kCodeEditor, QStringLiteral("CodeEditFontName"), s.CodeEditor.FontName);
    key.WriteInteger(kCodeEditor, QStringLiteral("CodeEditFontSize"), s.CodeEditor.FontSize);

    // The right and bottom values stored are left + width and top + height, one more than QRect's
    // right() and bottom(). ReadPlacement gets the size back by subtraction: 100 and 900 give a
    // width of 800.
    const QRect &r = s.MainRect;
    key.WriteInteger(kPlacement, QStringLiteral("MainLeft"), r.x());
    key.WriteInteger(kPlacement, QStringLiteral("MainTop"), r.y());
    key.WriteInteger(kPlacement, QStringLiteral("MainRight"), r.x() + r.width());
    key.WriteInteger(kPlacement, QStringLiteral("MainBottom"), r.y() + r.height());
    key.WriteBool(kPlacement, QStringLiteral("MainMaximized"), s.MainMaximized);
    key.WriteInteger(kSettings, QStringLiteral("LeftPaneWidth"), s.LeftPaneWidth);
    key.WriteInteger(kSettings, QStringLiteral("DescriptionColWidth"), s.DescriptionColWidth);
}

void ReadPlacement(const TRegistryKey &key, const QRect &current, TMainSettings &s)
{
    s.MainMaximized = key.ReadBool(kPlacement, QStringLiteral("MainMaximized"), false);
    // Each missing edge is filled from the current rectangle by itself, so a store that has only
    // some of them gives a mixture of both.
    const int left = key.ReadInteger(kPlacement, QStringLiteral("MainLeft"), current.x());
    const int top = key.ReadInteger(kPlacement, QStringLiteral("MainTop"), current.y());
    const int right = key.ReadInteger(kPlacement, QStringLiteral("MainRight"), current.x() + current.width());
    const int bottom = key.ReadInteger(kPlacement, QStringLiteral("MainBottom"), current.y() + current.height());
    // Edges that no window can span (or turned round) are as good as off
    // every monitor.
    const qint64 width = qint64(right) - left;
    const qint64 height = qint64(bottom) - top;
    // The 64-bit difference cannot overflow whatever the file holds: edges at -2000000000 and
    // 2000000000 give 4000000000, which is above INT_MAX and refused. A width or height of 0
    // passes.
    const bool spans = width >= 0 && width <= INT_MAX && height >= 0 && height <= INT_MAX;
    QRect rect;
    if (spans)
        rect = QRect(QPoint(left, top), QSize(int(width), int(height)));
    // The -1 for impossible edges leads to the same branch as a rectangle on a secondary monitor,
    // so both are replaced by the primary monitor's work area.
    const int monitor = spans ? MonitorFromRect(rect) : -1;
    if (monitor < 0 || !Monitors().at(monitor).Primary) {
        const int primary = PrimaryMonitor();
        // With no monitor at all, rect stays as built above: the stored edges if they span a
        // rectangle, else an empty one.
        if (primary >= 0)
            rect = Monitors().at(primary).WorkArea;
    }
    s.MainRect = rect;
}

} // namespace tabulix
