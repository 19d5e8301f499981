#pragma once

// The report's database data of the main window: the dataset of a database
// source made from the registered connection, with SQL macros replaced and
// query parameters given their values, and the closing of the registered
// connections.

#include "platform/data/DbKinds.h"
#include "wzcommon/dataaccess/wzConnectionOrigin.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QObject;

namespace tabulix {

class MainConnections;
class TDataSet;
class TDBConnectionInfoList;
class TwzParamList;
class TwzReportDataOptions;
struct TCommandLineState;
struct TwzSQLParam;

// The questions the data asks of the window.
class IDataSourceQuestions {
public:
    // The value of an SQL macro; false when none was given.
    virtual bool AskMacroValue(const QString &Name, QString &Value) = 0;
    // The value of a query parameter; false when cancelled.
    virtual bool AskParamValue(TDBDrv Drv, TwzSQLParam &Param) = 0;
    // The status-bar panel that says what is being opened; may be null.
    virtual QLabel *OpeningStatusPanel() const = 0;

protected:
    ~IDataSourceQuestions() = default;
};

class MainDataSources {
public:
    // The report's database is connected through Connections, registered
    // as the most recent one. While it lives, a value a read cannot hold is
    // reported to the user, after the event that read it: once per column
    // for each dataset made, however often the report reads it again.
    MainDataSources(TDBConnectionInfoList &databases, const TCommandLineState &commandLine,
                    MainConnections &connections, IDataSourceQuestions &questions);
    ~MainDataSources();
    MainDataSources(const MainDataSources &) = delete;
    MainDataSources &operator=(const MainDataSources &) = delete;

    // The dataset of the report's database source, not opened. False when
    // a question was cancelled or the database is not connected.
    bool CreateReportDataset(TwzReportDataOptions *Options, std::unique_ptr<TDataSet> &DataSet);
    // The SQL the user typed in the window's editor. A report's statement
    // may only read unless it is that text: whatever came with a document
    // is held to reading.
    void NoteTypedSql(const QString &Sql) { m_typedSql = Sql; }
    // Replaces each SQL macro of the text by its value, asking once per name.
    QString ApplyMacros(const QString &Sql, TDBDrv Drv);
    // Gives the dataset's parameters their values: the system's own, the
    // command line's, else asked. False when cancelled.
    bool ApplyReportQueryParams(TDataSet *DataSet, const TwzParamList *Params, int DBIndex);
    void CheckSQLParam(TDBDrv Drv, TwzSQLParam &SQLParam, bool &Cancelled);
    // Opens the data source for a test; an opening error is shown, with the
    // line and column it names (line 0 when none).
    bool TestReportDataSource(TwzReportDataOptions *Options, int &ErrCol, int &ErrLine);
    // The line and column an opening error names; line 0 when none.
    static void ErrorPosition(const QString &Error, int &Line, int &Col);

    // Commits what is pending and closes the connection. A commit the
    // server refuses is shown; unless the user discards the changes, the
    // connection stays open with them and the result is false.
    static bool DisconnectDatabaseObject(TDbEngine Engine, QObject *Connection);
    // Closes and frees the connections of a registered database.
    static void CloseRegisteredConnection(TDBConnectionInfoList *List, int Index);
    static bool IsDBConnectionConnected(const TDBConnectionInfoList *List, int Index);
    // Closes and frees a dataset of the window.
    static void CloseAndFree(std::unique_ptr<TDataSet> &DataSet);

private:
    TDBConnectionInfoList &m_databases;
    const TCommandLineState &m_commandLine;
    MainConnections &m_connections;
    IDataSourceQuestions &m_questions;
    std::function<void(const QString &)> m_previousValueWarnings;
    QSet<QString> m_valueWarningsShown;
    QString m_typedSql;
};

} // namespace tabulix
