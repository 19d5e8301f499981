#pragma once

// What the application's tests share: a home of their own, so that settings
// and workspaces of one test never reach another or the developer's, and
// monitors chosen by the test.

#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "app/services/Prompt.h"
#include "app/services/myutils.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace tabulix::test {

// HOME, the XDG folders and the ODBC files in a temporary folder; the
// process's own values come back afterwards.
class TemporaryHome {
public:
    TemporaryHome()
    {
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "ODBCINI", "ODBCSYSINI"})
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
        qputenv("ODBCINI", m_dir.filePath("odbc.ini").toUtf8());
        qputenv("ODBCSYSINI", m_dir.path().toUtf8());
        // The workspace of the program's windows lives here too.
        m_settingsFolder = AppEnvironment().SettingsFolder;
        AppEnvironment().SettingsFolder = m_dir.filePath("settings");
        QDir().mkpath(AppEnvironment().SettingsFolder);
    }
    ~TemporaryHome()
    {
        AppEnvironment().SettingsFolder = m_settingsFolder;
        for (const auto &[name, value, set] : m_saved) {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;
    QString path(const QString &name = QString()) const { return name.isEmpty() ? m_dir.path() : m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_settingsFolder;
    struct Saved {
        const char *name;
        QByteArray value;
        bool set;
    };
    QList<Saved> m_saved;
};

// The process's umask for the object's life: 022, the one most systems give
// their users, leaves new files readable by others.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask = 022) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_previous;
};

// The permission bits of a file or folder; -1 when there is none.
inline int fileMode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// The monitors the program sees while the object lives.
class ScopedMonitors {
public:
    explicit ScopedMonitors(QList<TMonitorInfo> monitors)
    {
        SetMonitorProvider([monitors] { return monitors; });
    }
    ~ScopedMonitors() { SetMonitorProvider({}); }
    ScopedMonitors(const ScopedMonitors &) = delete;
    ScopedMonitors &operator=(const ScopedMonitors &) = delete;
};

// A primary monitor of 1024 x 768 with a task bar of 28 pixels below, and a
// second one of 1280 x 1024 to its right.
inline QList<TMonitorInfo> twoMonitors()
{
    return {{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740), true},
            {QRect(1024, 0, 1280, 1024), QRect(1024, 0, 1280, 1024), false}};
}

// The process's current folder for the object's life.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const QString &folder) : m_previous(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~ScopedCurrentFolder() { QDir::setCurrent(m_previous); }
    ScopedCurrentFolder(const ScopedCurrentFolder &) = delete;
    ScopedCurrentFolder &operator=(const ScopedCurrentFolder &) = delete;

private:
    QString m_previous;
};

// Makes a SQLite file holding the table of a CREATE TABLE statement; false
// when it cannot be made.
inline bool createSQLiteTable(const QString &file, const QString &createTable)
{
    bool made = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("app-test-fixture"));
        db.setDatabaseName(file);
        made = db.open() && QSqlQuery(db).exec(createTable);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("app-test-fixture"));
    return made;
}

// Registers a SQLite file as the database "Report store" and the repository
// "Stored" on its table "reports" (templates in the field REPORT), keyed by
// the fields named ("ID;NAME").
inline TwzReportRepository *addStoredRepository(TDBConnectionInfoList &databases, TwzReportRepositoryList &repositories,
                                                const QString &file, const QString &keyFields)
{
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprName, QStringLiteral("Report store"));
    attrs.SetParamValue(cprDatabase, file);
    databases.Add(attrs);
    TwzReportRepository *repo = repositories.Add(QStringLiteral("Stored"), QStringLiteral("Report store"), rdstQuery,
                                                 QStringLiteral("SELECT * FROM reports"), QStringLiteral("REPORT"));
    repo->SetKeyFieldNames(keyFields);
    return repo;
}

// A template with nothing but its description.
inline QString saveTemplate(const QString &path, const QString &description)
{
    TWZReport report;
    report.ReportOptions()->SetDescription(description);
    report.SaveToFile(path);
    return path;
}

// A folder of the home holding one template with nothing but its
// description: a report repository for a window to open.
inline QString oneTemplateFolder(const TemporaryHome &home, const QString &description)
{
    const QString folder = home.path(QStringLiteral("reports"));
    QDir().mkpath(folder);
    saveTemplate(folder + QStringLiteral("/panel.dtt"), description);
    return folder;
}

// A template whose data source is a query of a database.
inline QString saveQueryTemplate(const QString &path, const QString &description, const QString &sql)
{
    TWZReport report;
    report.ReportOptions()->SetDescription(description);
    report.DataOptions()->SetDataSourceType(rdstDB);
    report.DataOptions()->SetDatasetType(rdstQuery);
    report.DataOptions()->SetDatasetText(sql);
    report.SaveToFile(path);
    return path;
}

// Windows of the program in a home of their own, with the settings at their
// defaults and every question recorded and answered: with `answer`, or as
// Escape would when it is -1.
class AppGuiTest : public GuiTest {
protected:
    TemporaryHome home;
    QList<TPromptRequest> prompts;
    int answer = -1;
    TScopedPromptHandler handler{[this](const TPromptRequest &request) -> std::optional<int> {
        prompts << request;
        return answer < 0 ? EscapeAnswer(request.Buttons) : answer;
    }};
    void SetUp() override { MainSettings() = TMainSettings(); }
    // The texts of the questions and messages shown so far.
    QStringList promptMessages() const
    {
        QStringList texts;
        for (const TPromptRequest &request : prompts)
            texts << request.Message;
        return texts;
    }
};

// A prepared report of one page, formatted from a list of one value.
inline QString savePrepared(const QString &path, const QString &description, const QString &author = QString(),
                            const QString &password = QString(), int copies = 1)
{
    TWZReport report;
    report.SetStaticPassword(password);
    report.ReportOptions()->SetPrinterCopies(copies);
    report.ReportOptions()->SetDescription(description);
    report.ReportOptions()->SetAuthor(author);
    report.DataOptions()->SetDataSourceType(rdstList);
    report.DataOptions()->DataList()->FromStringList({"one"});
    TPreviewImage image;
    EXPECT_TRUE(report.FormatPages(100, &image, nullptr, nullptr, nullptr));
    report.SaveStaticReport(path);
    report.UnloadPreview();
    return path;
}

// Presses Enter in the message box as soon as it is open, as a user who
// takes the answer the box offers; notes which button was the default and
// keeps a picture of the box under `picture` when one is named.
inline void pressEnterInNextMessageBox(QString &defaultButton, const QString &picture = QString())
{
    QTimer::singleShot(0, [&defaultButton, picture] {
        TPromptFrm *box = TPromptFrm::Current();
        ASSERT_NE(box, nullptr);
        box->activateWindow();
        (void)QTest::qWaitForWindowActive(box);
        for (QPushButton *button : box->findChildren<QPushButton *>())
            if (button->isDefault())
                defaultButton = button->objectName();
        if (!picture.isEmpty())
            keepArtefact(grabImage(box), QStringLiteral("app"), picture);
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : static_cast<QWidget *>(box), Qt::Key_Return);
    });
}

} // namespace tabulix::test
