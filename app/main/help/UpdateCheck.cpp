/*
 * Looks for a newer program version in background downloads, along two paths that share
 * startDownload. CheckForUpdates fetches the history page and the information file;
 * OnUpdateFileDownloaded tells them apart by address, and a newer version ends in the update
 * dialog, with the day recorded for the next start's decision. CheckOnRequest fetches the history
 * page only to learn whether the site answers; the answer or the timer, whichever comes first,
 * goes to FinishRequest. A non-empty m_requestUrl is the mark of a waiting request.
 */
#include "app/main/help/UpdateCheck.h"

#include "app/dialogs/UpdateFrm.h"
#include "app/main/Unit1.h"
#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "app/services/WebSite.h"
#include "app/services/myutils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/documents/WZXml.h"
#include "wzcommon/expressions/wzHTMLParser.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzcommon/foundation/wzThreads.h"

#include <QPointer>

#include <cmath>

namespace tabulix {

namespace {

const QString kUpdateSettingsSection = QStringLiteral("Settings");

struct UpdateCheckSeams {
    std::function<TDateTime()> clock;
};

UpdateCheckSeams &updateCheckSeams()
{
    static UpdateCheckSeams seams;
    return seams;
}

// Drops the time of day, so the differences taken from it are whole days.
double checkDay()
{
    return std::floor(CheckToday());
}

// "yyyy-mm-dd" to a date; a text that is none raises the conversion error.
TDateTime isoDate(const QString &text)
{
    // "2024-03-05" splits into 2024, 3 and 5; "2024-03" has two parts and raises the error.
    const QStringList parts = text.split(u'-');
    if (parts.size() != 3)
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return EncodeDate(StrToInt(parts.at(0).trimmed()), StrToInt(parts.at(1).trimmed()),
                      StrToInt(parts.at(2).trimmed()));
}

} // namespace

TDateTime CheckToday()
{
    // The help file check reads this clock too, so a clock set by a test moves both.
    const auto &clock = updateCheckSeams().clock;
    return clock ? clock() : Now();
}

void SetCheckClock(std::function<TDateTime()> Clock)
{
    updateCheckSeams().clock = std::move(Clock);
}

double FirstStartDate()
{
    return DateValueFromText(ReadRegString(kUpdateSettingsSection, QStringLiteral("FirstStartDate"), QString()));
}

void RecordFirstStart(int StartCount)
{
    if (StartCount == 1)
        WriteRegString(kUpdateSettingsSection, QStringLiteral("FirstStartDate"), DateValueToText(checkDay()));
}

QString HistoryPageAddress(int LanguageIndex)
{
    return WebSiteAddress()
           + (LanguageIndex == 2 ? QStringLiteral("/de/history.html") : QStringLiteral("/history.html"));
}

QString InformationFileAddress()
{
    return WebSiteAddress() + QStringLiteral("/files/tbx.ini");
}

TUpdateCheck::TUpdateCheck(TMainSettings &Settings, THost Host, QObject *parent)
    : QObject(parent), m_settings(Settings), m_host(std::move(Host))
{
    m_requestTimer.setSingleShot(true);
    // An empty answer brings no outcome, so for a user's request this timer is then what ends the
    // wait.
    m_requestTimer.setInterval(15000);
    connect(&m_requestTimer, &QTimer::timeout, this, [this] {
        if (m_request)
            m_request->Terminate();
        // FinishRequest takes the address by reference and clears m_requestUrl before it builds
        // its message; passing the member itself would leave the message without an address.
        const QString url = m_requestUrl;
        FinishRequest(url, false,
                      QStringLiteral("No answer within %1 seconds.").arg(m_requestTimer.interval() / 1000.0));
    });
}

// Downloads still running are children: they are told to stop and waited
// for, and their outcome no longer reaches anyone.
TUpdateCheck::~TUpdateCheck() = default;

bool TUpdateCheck::StartupCheckDue(bool WithArguments, int StartCount) const
{
    // The date compared here is the one ShowAppUpdateInfo stored when it last showed an update.
    return !WithArguments
           && UpdateCheckDue(StartCount, m_settings.NewVersionNotify, m_settings.NewVersionNotifyPrevDate, checkDay());
}

void TUpdateCheck::CheckForUpdates()
{
    StartFileDownload(HistoryPageAddress(AppEnvironment().LanguageIndex), QStringLiteral("~tabulixhstr.tmp"));
    StartFileDownload(InformationFileAddress(), QStringLiteral("~tbxini.tmp"));
}

void TUpdateCheck::StartFileDownload(const QString &Url, const QString &TempFileName)
{
    startDownload(Url, TempFileName,
                  [this](const QString &url, const QString &content, bool success, const QString &error) {
                      OnUpdateFileDownloaded(nullptr, url, content, success, error);
                  });
}

TwzDownloadFileThread *TUpdateCheck::startDownload(
    const QString &Url, const QString &TempFileName,
    std::function<void(const QString &, const QString &, bool, const QString &)> Outcome)
{
    auto *thread = new TwzDownloadFileThread(true, this);
    thread->SetFreeOnTerminate(true);
    thread->SetIsUnicode(true);
    thread->SetUrl(Url);
    thread->SetTempFileName(TempFileName);
    // Outcome holds a bare pointer to this object, so it may run only while the object still
    // exists.
    QPointer<TUpdateCheck> self(this);
    thread->SetOnGetFile([self, Outcome](TwzDownloadFileThread *, const QString &url, const QString &content,
                                         bool success, const QString &error) {
        if (!self)
            return;
        // Nothing of a download may end up outside the event: a failure is
        // the application's error message.
        try {
            Outcome(url, content, success, error);
        } catch (const Exception &e) {
            ShowApplicationError(e.message());
        } catch (const std::exception &e) {
            ShowApplicationError(QString::fromLocal8Bit(e.what()));
        }
    });
    // The outcome is delivered before the thread reports its end, also when
    // an empty answer gives no outcome at all.
    connect(thread, &QThread::finished, this, [this] { --m_running; });
    // Counted before Start, so the decrement on the thread's end cannot come first.
    ++m_running;
    thread->Start();
    // The thread frees itself when it ends, so a caller that keeps the pointer needs a QPointer,
    // as m_request is.
    return thread;
}

void TUpdateCheck::OnUpdateFileDownloaded(QObject *Sender, const QString &Url, const QString &FileContent, bool Success,
                                          const QString &ErrorMessage)
{
    Q_UNUSED(Sender);
    Q_UNUSED(ErrorMessage);
    if (!Success) {
        // A negative m_startCount means none was set, and the program's own counter is used. With
        // a first start on day 100, the question comes at start 200 on day 111, but not on day 110
        // and not at start 201.
        const int count = m_startCount < 0 ? AppEnvironment().StartCount : m_startCount;
        const double firstStart = FirstStartDate();
        // Only a long-used program asks, and only now and then: a site that
        // cannot be reached is no news at every start.
        if (firstStart > 0 && checkDay() - firstStart > 10 && count > 0 && count % 100 == 0)
            AskToVisitSite();
        return;
    }
    if (FileContent.isEmpty())
        return;
    // Compared in lower case: "/files/tbx.ini" goes to the information file and "/de/history.html"
    // to the history page. An address with neither mark is ignored.
    const QString address = Url.toLower();
    if (address.contains(QLatin1String(".ini")))
        ReadInformationFile(FileContent);
    else if (address.contains(QLatin1String("history")))
        ReadHistoryPage(Url, FileContent);
}

void TUpdateCheck::ReadInformationFile(const QString &Content)
{
    TStringList lines;
    lines.SetText(Content);
    const QString value = lines.Values(QStringLiteral("HelpFilesActualityDate")).trimmed();
    // A value without a dash, or no value, keeps the minimum date already known. A malformed one
    // with a dash raises an error, which startDownload shows as a message.
    if (value.contains(u'-'))
        m_minHelpFileDate = isoDate(value);
}

void TUpdateCheck::ReadHistoryPage(const QString &Url, const QString &Content)
{
    // The paragraph carries the version with a remark in brackets: "2.5 (March)" gives version
    // "2.5", while the whole text is kept for display.
    const QString paragraph = GetHTMLElementContent(Content, QStringLiteral("p"), QStringLiteral("version_descr"),
                                                    nullptr, false, QString())
                                  .trimmed();
    QString version = paragraph;
    if (const qsizetype bracket = version.indexOf(u'('); bracket >= 0)
        version.truncate(bracket);
    version = version.trimmed();
    // Nothing newer: the paragraph only goes to the status panel, and the stored update data stay
    // as they were.
    if (CompareVersions(version, ProgramFileVersion()) <= 0) {
        if (m_host.ShowStatus)
            m_host.ShowStatus(paragraph);
        return;
    }
    TStringList lines;
    // The search for the list starts at the version paragraph, so a list further up the page is
    // not mistaken for the changes.
    const qsizetype at = Content.indexOf(QLatin1String("version_descr"));
    if (at < 0 || !HTMLTableToLines(Content.mid(at), QStringLiteral("ul"), lines, nullptr, false, QString(), QString()))
        return;
    // Filled only after the version and the list have both been read, so a page without a list
    // leaves the earlier data whole.
    m_data.HistoryUrl = Url;
    m_data.Version = version;
    m_data.VersionDate = paragraph;
    m_data.Changes = XmlUnescape(lines.ToStringList().join(u'\n'), true);
    if (m_host.UpdateKnown)
        m_host.UpdateKnown();
    ShowAppUpdateInfo();
}

void TUpdateCheck::ShowAppUpdateInfo()
{
    // VersionDate is the full paragraph, so the version line also shows the remark in brackets.
    const QString text = GetLngText(126, QStringLiteral("A new version is available on Tabulix website."))
                         + QStringLiteral("\n\n") + GetLngText(560, QStringLiteral("Version:")) + u' '
                         + m_data.VersionDate + QStringLiteral("\n\n") + m_data.Changes;
    ShowUpdateDialog(m_host.Owner, QString(), text, m_data.HistoryUrl);
    m_settings.NewVersionNotifyPrevVersion = m_data.Version;
    // Kept in memory and in the stored settings, so the next StartupCheckDue counts from today in
    // this run and in later ones.
    m_settings.NewVersionNotifyPrevDate = checkDay();
    WriteRegString(kUpdateSettingsSection, QStringLiteral("NewVersionNotifyPrevVersion"), m_data.Version);
    WriteRegString(kUpdateSettingsSection, QStringLiteral("NewVersionNotifyPrevDate"),
                   DateValueToText(m_settings.NewVersionNotifyPrevDate));
}

bool TUpdateCheck::AskToCheck()
{
    const QString question = GetLngText(54, QStringLiteral("Do you wish to check for a newer version?"))
                             + QStringLiteral("\n\n") + ProductName() + u' ' + ProgramFileVersion();
    return PromptMessage(question, QString(), MB_YESNO, MB_ICONQUESTION) == IDYES;
}

void TUpdateCheck::AskToVisitSite()
{
    if (AskToCheck())
        URLGo(WebSiteAddress());
}

void TUpdateCheck::NUpdateClick()
{
    if (AskToCheck())
        CheckOnRequest();
}

void TUpdateCheck::CheckOnRequest()
{
    // A check still waiting gives the answer for both.
    if (RequestRunning())
        return;
    // Set before the download starts, because RequestRunning and FinishRequest both go by this
    // address.
    m_requestUrl = HistoryPageAddress(AppEnvironment().LanguageIndex);
    m_requestTimer.start();
    // The page's content is dropped: here success alone counts, and no versions are compared.
    m_request = startDownload(m_requestUrl, QStringLiteral("~tabulixhstr.tmp"),
                              [this](const QString &url, const QString &, bool success, const QString &error) {
                                  FinishRequest(url, success, error);
                              });
}

void TUpdateCheck::FinishRequest(const QString &Url, bool Success, const QString &ErrorMessage)
{
    // The first of answer and time-out is the one the user gets.
    if (m_requestUrl.isEmpty())
        return;
    // The request is closed before the browser or the message box opens; an outcome arriving while
    // the message is on screen then finds no address and is not reported a second time.
    m_requestUrl.clear();
    m_requestTimer.stop();
    m_request = nullptr;
    if (Success) {
        URLGo(WebSiteAddress());
        return;
    }
    // One arg call fills all three places in a single pass, so a "%2" or "%3" inside the address
    // or the error text is not taken for a place to fill.
    PromptMessage(QStringLiteral("The %1 website could not be reached:\n%2\n\n%3")
                      .arg(ProductName(), Url, ErrorMessage.isEmpty() ? QStringLiteral("No answer.") : ErrorMessage),
                  QString(), MB_OK, MB_ICONEXCLAMATION);
}

} // namespace tabulix
