#pragma once

// The program's one worker thread: fetches the text of one web address and
// hands the outcome to the user-interface thread.

#include <QString>
#include <QThread>

#include <exception>
#include <functional>

namespace tabulix {

class TwzDownloadFileThread;

// Called on the user-interface thread.
using TDownloadFileGetFileEvent =
    std::function<void(TwzDownloadFileThread *sender, const QString &url, const QString &fileContent,
                       bool success, const QString &errorMessage)>;

class TwzDownloadFileThread : public QThread {
public:
    // A thread created running starts once control is back in the event
    // loop, so that the creator can still set its properties.
    explicit TwzDownloadFileThread(bool createSuspended = true, QObject *parent = nullptr);
    ~TwzDownloadFileThread() override;

    QString Url() const { return FUrl; }
    void SetUrl(const QString &url) { FUrl = url; }
    QString TempFileName() const { return FTempFileName; }
    void SetTempFileName(const QString &name) { FTempFileName = name; }
    bool IsUnicode() const { return FIsUnicode; }
    void SetIsUnicode(bool on) { FIsUnicode = on; }
    bool FreeOnTerminate() const { return FFreeOnTerminate; }
    void SetFreeOnTerminate(bool on);
    void SetOnGetFile(TDownloadFileGetFileEvent event) { FOnGetFile = std::move(event); }

    void Start() { start(); }
    // Asks a running transfer to stop; it then ends as a failure.
    void Terminate() { requestInterruption(); }

    // Fetches url over HTTP(S), decoding the answer as UTF-8 (utf8 set, which
    // also asks the server for it) or in the ANSI code page. False, with the
    // reason in *errorMessage, when the address is not an http or https one,
    // the transfer fails, the server answers with an error status, or
    // cancelled() turns true while waiting.
    static bool DownloadUrlText(const QString &url, bool utf8, QString &text,
                                QString *errorMessage = nullptr,
                                const std::function<bool()> &cancelled = {});

protected:
    void run() final;
    virtual void Execute();
    // Reports an exception that ended the work; called on the thread.
    virtual void HandleException(const std::exception &e);
    // Delivers the outcome; runs on the user-interface thread.
    void DoWork();

private:
    void postToUiThread(std::function<void()> call);
    void reportFailure(const QString &message);

    QString FFileName;
    QString FFileContent;
    QString FUrl;
    QString FTempFileName;
    bool FIsUnicode = false;
    bool FFreeOnTerminate = false;
    bool FSuccess = false;
    QString FErrorMessage;
    TDownloadFileGetFileEvent FOnGetFile;
};

} // namespace tabulix
