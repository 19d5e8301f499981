/*
 * Turns F1 into a help page. Once Install has run, an application-wide event filter looks up the
 * context number of the focused widget and sends it through the application's help event to
 * HandleHelpCommand, which maps it to a topic name and shows that topic. Unless online help is on,
 * the local help folder is checked first, and the user's answer there can switch the settings to
 * online help. The filter and the help event both point at the THelpCommands object, so Uninstall,
 * which the destructor also calls, has to take them back.
 */
#include "app/main/help/HelpCommands.h"

#include "app/main/help/UpdateCheck.h"
#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "app/services/WebSite.h"
#include "app/services/myutils.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzcommon/foundation/wzHelpUtils.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tabulix {

namespace {

struct HelpContextEntry {
    int context;
    const char *topic;
};

// Context numbers have gaps; one that is not listed, such as 6, gets an empty topic and
// HandleHelpCommand then shows nothing.
constexpr HelpContextEntry kHelpContextTopics[] = {
    {1, "property-report-description"}, {2, "property-grouping-expression"},
    {3, "property-engine-version"},     {4, "property-printer"},
    {5, "property-select-printer"},     {8, "property-filter"},
    {9, "property-sort-order"},         {10, "property-report-author"},
    {11, "property-report-format"},     {12, "property-document-title"},
    {13, "property-duplex-mode"},       {14, "property-paper-source"},
    {15, "property-report-changed-by"}, {20, "property-data-source"},
    {21, "property-report-version"},    {31, "property-clear-margins"},
    {32, "property-columns"},           {33, "property-column-space"},
    {34, "property-margins"},           {39, "property-orientation"},
    {40, "property-records-per-page"},  {41, "property-paper-size"},
};

// Called from the event filter: an exception must not travel through Qt's event delivery, so it
// ends here as an error message.
void runHelpGuarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Exception &e) {
        ShowApplicationError(e.message());
    } catch (const std::exception &e) {
        ShowApplicationError(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

void SetHelpContext(QWidget *Control, int Context)
{
    if (Control)
        Control->setProperty(kHelpContextProperty, Context);
}

int HelpContextOf(const QWidget *Control)
{
    // The window itself is still looked at, but the walk stops there, so a dialog does not take
    // over the context of the window that owns it.
    for (const QWidget *w = Control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        // A property never set reads as 0, so a widget without a context and one set to 0 both
        // pass the question on to the parent.
        if (const int context = w->property(kHelpContextProperty).toInt(); context != 0)
            return context;
    }
    return 0;
}

namespace {
constexpr char kCtrlF1Property[] = "CtrlF1ContextHelp";

bool takesCtrlF1(const QWidget *Control)
{
    for (const QWidget *w = Control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->property(kCtrlF1Property).toBool())
            return true;
    }
    return false;
}
} // namespace

void SetCtrlF1ContextHelp(QWidget *Control)
{
    if (Control)
        Control->setProperty(kCtrlF1Property, true);
}

int HelpContextOfKey(const QWidget *Control, const QKeyEvent &Key)
{
    if (Key.key() != Qt::Key_F1)
        return 0;
    // Other modifier bits, such as the keypad's, are masked out so that they do not spoil the
    // exact comparison below.
    const Qt::KeyboardModifiers mods = Key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // In a control marked for Ctrl+F1, plain F1 compares unequal and gives 0, which leaves the key
    // to the editor; elsewhere Ctrl+F1 gives 0 in the same way.
    const Qt::KeyboardModifiers wanted = takesCtrlF1(Control) ? Qt::ControlModifier : Qt::NoModifier;
    return mods == wanted ? HelpContextOf(Control) : 0;
}

QString HelpContextTopic(int Context)
{
    for (const HelpContextEntry &entry : kHelpContextTopics) {
        if (entry.context == Context)
            return QString::fromLatin1(entry.topic);
    }
    return QString();
}

bool HelpFileExists(const QString &HelpFile)
{
    return !HelpFile.isEmpty() && QFileInfo(HelpFile).isDir();
}

double HelpFileDate(const QString &HelpFile)
{
    // Stays 0 for a folder without pages, which CheckHelpFile then finds older than any positive
    // minimum date.
    double newest = 0;
    QDirIterator pages(HelpFile, {QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (pages.hasNext())
        newest = std::max(newest, double(GetFileLastWriteTime(pages.next())));
    return newest;
}

THelpCommands::THelpCommands(TMainSettings &Settings, QWidget *MainWindow, std::function<double()> MinHelpFileDate,
                             QObject *parent)
    : QObject(parent), m_settings(Settings), m_mainWindow(MainWindow), m_minHelpFileDate(std::move(MinHelpFileDate))
{
}

THelpCommands::~THelpCommands()
{
    Uninstall();
}

void THelpCommands::Install()
{
    SetOnlineHelpBaseAddress(WebSiteAddress() + QStringLiteral("/documentation/tabulix"));
    SetApplicationHelpEvent([this](unsigned command, qintptr data) {
        // HandleHelpCommand needs a variable to write to; the flag goes no further than this
        // lambda.
        bool callHelp = true;
        return HandleHelpCommand(command, data, callHelp);
    });
    if (!m_installed && qApp)
        qApp->installEventFilter(this);
    m_installed = true;
}

void THelpCommands::Uninstall()
{
    if (!m_installed)
        return;
    m_installed = false;
    SetApplicationHelpEvent({});
    if (qApp)
        qApp->removeEventFilter(this);
}

void THelpCommands::CheckHelpFile()
{
    const QString helpFile = ApplicationHelpFile();
    QString first;
    if (HelpFileExists(helpFile)) {
        const double today = std::floor(CheckToday());
        // With a minimum of 0 no page date can be too old, so only a missing folder is reported.
        const double minimum = m_minHelpFileDate ? m_minHelpFileDate() : 0;
        // The note rests for ten days: shown on day 100, it stays away through day 110 and may
        // return on day 111.
        if (HelpFileDate(helpFile) < minimum && today - m_settings.LastHelpFileObsoleteNoteDate > 10) {
            // Recorded before the question is asked, so answering No also starts the ten days.
            m_settings.LastHelpFileObsoleteNoteDate = today;
            WriteRegString(QStringLiteral("Settings"), QStringLiteral("LastHelpFileObsoleteNoteDate"),
                           DateValueToText(today));
            first = GetLngText(195, QStringLiteral("Help file '%s' is out of date."));
        }
    } else if (m_mainWindow && m_mainWindow->isVisible()) {
        // This case has no waiting period: each help request reports the missing folder while the
        // main window is visible.
        first = GetLngText(194, QStringLiteral("Help file '%s' does not exist."));
    }
    if (first.isEmpty())
        return;
    const QString question =
        first.replace(QLatin1String("%s"), helpFile) + QStringLiteral("\n\n")
        + GetLngText(196, QStringLiteral("You can either download help file from the program website or use online "
                                         "help. In the latter case, internet connection is required."))
        + QStringLiteral("\n\n") + GetLngText(197, QStringLiteral("Do you wish to use the online help?"));
    if (PromptMessage(question, QString(), MB_YESNO, MB_ICONQUESTION) == IDYES) {
        m_settings.OnlineHelp = true;
        SetOnlineHelp(true);
    }
}

bool THelpCommands::HandleHelpCommand(unsigned Command, qintptr Data, bool &CallHelp)
{
    Q_UNUSED(Command);
    if (!m_settings.OnlineHelp)
        CheckHelpFile();
    CallHelp = false;
    // The setting is read again because CheckHelpFile may just have turned online help on.
    // Outdated local pages do not stop the topic; only a missing folder without online help does.
    if ((!HelpFileExists(ApplicationHelpFile()) && !m_settings.OnlineHelp) || Data < 1 || Data > 999)
        return false;
    if (const QString topic = HelpContextTopic(int(Data)); !topic.isEmpty())
        ShowHelpTopic(topic + QStringLiteral("|>Tips"));
    return false;
}

void THelpCommands::NHelpContentsClick()
{
    ShowHelpCommand(QString());
}

void THelpCommands::NTasksClick()
{
    ShowHelpCommand(QStringLiteral("typical-tasks-solutions"));
}

void THelpCommands::NFAQClick()
{
    OpenWebAddress(WebSiteAddress() + QStringLiteral("/faq.html"));
}

bool THelpCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // The filter sees key presses sent to any object of the application, so the context comes from
    // the focused widget and not from the watched object. Without a focused widget the result is
    // 0.
    const int context = HelpContextOfKey(QApplication::focusWidget(), *static_cast<QKeyEvent *>(event));
    if (context == 0)
        return false;
    runHelpGuarded([context] { CallApplicationHelpEvent(hcHelpContext, context); });
    // Consumes the key, so neither the control nor its parents handle the same F1 again.
    return true;
}

} // namespace tabulix
