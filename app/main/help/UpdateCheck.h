#pragma once

// The check for a newer version: the site's history page and information
// file are fetched in the background, a newer version's changes are shown in
// the Software Update window, and the information file gives the date from
// which the help pages count as current.

#include "platform/rtl/DateTime.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

namespace tabulix {

class TwzDownloadFileThread;

struct TMainSettings;

// Today for the update and help checks; a test sets the clock (an empty
// function gives the system's back).
TDateTime CheckToday();
void SetCheckClock(std::function<TDateTime()> Clock);

// The day of the program's first start, kept in the settings as
// "FirstStartDate"; 0 while none is kept. RecordFirstStart writes today at
// the first start (start counter 1) and nothing at any other.
double FirstStartDate();
void RecordFirstStart(int StartCount);

// The version history page's and the information file's addresses below the
// site (the history page in German below "de/").
QString HistoryPageAddress(int LanguageIndex);
QString InformationFileAddress();

class TUpdateCheck : public QObject {
    Q_OBJECT
public:
    // Owner: the window the questions and the Software Update window belong
    // to. ShowStatus: puts a text into the main window's first status panel.
    // UpdateKnown: called once update information has been stored.
    struct THost {
        QWidget *Owner = nullptr;
        std::function<void(const QString &)> ShowStatus;
        std::function<void()> UpdateKnown;
    };
    TUpdateCheck(TMainSettings &Settings, THost Host, QObject *parent = nullptr);
    ~TUpdateCheck() override;

    // Whether a start runs the check: not with command-line arguments, and
    // only as UpdateCheckDue tells for the start counter and the settings.
    bool StartupCheckDue(bool WithArguments, int StartCount) const;

    // Starts both downloads, the history page first, and returns at once.
    void CheckForUpdates();
    // One background download whose outcome comes to OnUpdateFileDownloaded.
    void StartFileDownload(const QString &Url, const QString &TempFileName);
    // A download's outcome, on the user-interface thread.
    void OnUpdateFileDownloaded(QObject *Sender, const QString &Url, const QString &FileContent, bool Success,
                                const QString &ErrorMessage);
    // Shows the stored information in the Software Update window and records
    // the version and today as shown.
    void ShowAppUpdateInfo();
    // Check for Update: asks whether to look on the web site; Yes checks in
    // the background that the site answers and then opens it, or says
    // within the time-out that it could not be reached.
    void NUpdateClick();
    // The user's check: the history page is fetched in the background, a
    // site that answers is opened, one that does not is named with the
    // reason, at the latest when the time-out has passed.
    void CheckOnRequest();
    // Whether a check the user asked for is waiting for its answer.
    bool RequestRunning() const { return !m_requestUrl.isEmpty(); }
    // How long a check the user asked for waits, in milliseconds (15 s
    // unless a test sets it).
    void SetRequestTimeout(int Milliseconds) { m_requestTimer.setInterval(Milliseconds); }

    // What the last history page announcing a newer version told.
    const TSoftwareUpdateData &Data() const { return m_data; }
    // The day from which help pages count as current; 0 while unknown.
    double MinHelpFileDate() const { return m_minHelpFileDate; }
    // Downloads started and not yet delivered.
    int RunningDownloads() const { return m_running; }
    // The start counter the failure question looks at; the program's own
    // unless a test sets it.
    void SetStartCount(int StartCount) { m_startCount = StartCount; }

private:
    TwzDownloadFileThread *startDownload(
        const QString &Url, const QString &TempFileName,
        std::function<void(const QString &, const QString &, bool, const QString &)> Outcome);
    void FinishRequest(const QString &Url, bool Success, const QString &ErrorMessage);
    bool AskToCheck();
    void AskToVisitSite();
    void ReadInformationFile(const QString &Content);
    void ReadHistoryPage(const QString &Url, const QString &Content);

    TMainSettings &m_settings;
    THost m_host;
    TSoftwareUpdateData m_data;
    double m_minHelpFileDate = 0;
    int m_running = 0;
    int m_startCount = -1;
    QTimer m_requestTimer;
    QString m_requestUrl;
    QPointer<TwzDownloadFileThread> m_request;
};

} // namespace tabulix
