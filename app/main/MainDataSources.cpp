// The report's database data: the dataset of a database source with its
// macros and parameters, and closing the registered connections.
#include "app/main/MainDataSources.h"

#include "app/main/BusyStatus.h"
#include "app/main/MainConnections.h"
#include "app/services/CommandLine.h"
#include "app/services/myutils.h"
#include "platform/data/AdoConnection.h"
#include "platform/data/PostgresRows.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/WZTblUtilsOpen.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/dialects/WZTblUtilsObjectName.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportParams.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>

namespace tabulix {

namespace {

// The number after a marker in an error text, up to the first non-digit.
int numberAfter(const QString &text, qsizetype from)
{
    // For "12, char 7" read from 0 the loop stops at the comma and 12 comes back. No digit at all,
    // or a number too large for an int, fails the conversion and gives 0.
    qsizetype end = from;
    while (end < text.size() && text[end].isDigit())
        ++end;
    bool ok = false;
    const int value = text.mid(from, end - from).toInt(&ok);
    return ok ? value : 0;
}

// Marks a connection whose refused changes the user chose to keep.
constexpr const char *keptChangesProperty = "keptChangesAfterRefusedCommit";

// Databases whose drivers cannot read comments in a statement.
bool commentsUnsupported(const TConnectionAttrs &attrs)
{
    // Under FireDAC only the Access driver counts. Under ADO the connection string decides first,
    // so a Jet or ACE provider answers true whatever driver is set, and the driver list is asked
    // only after that. Other engines are taken to read comments.
    const TDbEngine engine = attrs.DBInterface();
    const TDBDrv drv = attrs.DBDriver();
    if (engine == grwFireDAC && drv == ddACCESS)
        return true;
    if (engine != grwADO)
        return false;
    const QString connection = attrs.ConnectionString().toLower();
    if (connection.contains(QLatin1String(".jet.")) || connection.contains(QLatin1String(".ace.")))
        return true;
    switch (drv) {
    case ddDBASE:
    case ddPDOX:
    case ddTXT:
    case ddHTML:
    case ddACCESS:
    case ddLotus:
    case ddExcelXlsx:
    case ddExcel: return true;
    default: return false;
    }
}

} // namespace

MainDataSources::MainDataSources(TDBConnectionInfoList &databases, const TCommandLineState &commandLine,
                                 MainConnections &connections, IDataSourceQuestions &questions)
    : m_databases(databases), m_commandLine(commandLine), m_connections(connections), m_questions(questions)
{
    // A read may run inside a paint of the grid: the message waits for the
    // event loop.
    m_previousValueWarnings = SetValueWarningHandler([this](const QString &message) {
        // A text is shown once until CreateReportDataset empties the set, so a bad value repeated
        // over many rows brings up one message box.
        if (m_valueWarningsShown.contains(message))
            return;
        m_valueWarningsShown.insert(message);
        QMetaObject::invokeMethod(
            qApp, [message] { PromptMessage(message, QString(), MB_OK, MB_ICONEXCLAMATION); }, Qt::QueuedConnection);
    });
}

MainDataSources::~MainDataSources()
{
    // The installed handler captures this, so the former one has to be back before the object
    // goes.
    SetValueWarningHandler(std::move(m_previousValueWarnings));
}

void MainDataSources::CloseAndFree(std::unique_ptr<TDataSet> &dataset)
{
    if (!dataset)
        return;
    try {
        // A dataset standing past its last row is moved back a row first; an empty one is at both
        // ends and is left alone. If Prior or Close raises an Exception, control still goes on to
        // the reset below, so the caller's pointer is null afterwards.
        if (dataset->Active() && dataset->Eof() && !dataset->Bof())
            dataset->Prior();
        dataset->Close();
        // Ignored: the dataset is freed next whatever its connection says.
    } catch (const Exception &) {
    }
    dataset.reset();
}

// The class of the object, not the engine argument, picks the way to close. False means that there
// was nothing to close or that the user kept refused changes, and the caller must then keep the
// connection; true is also returned for a class not handled here. An error raised by Close itself
// goes to the caller.
bool MainDataSources::DisconnectDatabaseObject(TDbEngine, QObject *Connection)
{
    if (!Connection)
        return false;
    if (auto *sql = qobject_cast<TSQLConnection *>(Connection)) {
        // Changes kept after a refused commit are still in the server's open
        // transaction, which the connection no longer counts as its own.
        const bool kept = sql->property(keptChangesProperty).toBool();
        if (sql->InTransaction() || kept) {
            try {
                if (kept) {
                    QSqlDatabase db = sql->Database();
                    // QSqlDatabase::commit reports failure by its result; raising it here brings
                    // both ways of committing to the one question below.
                    if (!db.commit())
                        TSQLConnection::RaiseSqlError(db.lastError());
                    sql->setProperty(keptChangesProperty, QVariant());
                } else {
                    sql->Commit();
                }
            } catch (const Exception &e) {
                // The server refused the changes: closing now would drop them
                // without a word. They are only let go when the user says so.
                const int answer = PromptMessage(
                    QStringLiteral("The changes made on the connection could not be saved:\n%1\n\nDiscard them "
                                   "and close the connection?")
                        .arg(e.message()),
                    QString(), MB_YESNO, MB_ICONSTOP);
                // Any answer but Yes leaves the connection open and marked; the next call tries
                // the commit again and asks again if it is refused.
                if (answer != IDYES) {
                    sql->setProperty(keptChangesProperty, true);
                    return false;
                }
                sql->setProperty(keptChangesProperty, QVariant());
                // The server may have ended the transaction with the failed
                // commit; whatever is left of it is undone before the close.
                sql->Database().rollback();
            }
        }
        sql->Close();
    } else if (auto *ado = qobject_cast<TADOConnection *>(Connection)) {
        ado->Close();
    } else if (auto *bde = qobject_cast<TBdeDatabase *>(Connection)) {
        bde->Close();
    }
    return true;
}

void MainDataSources::CloseRegisteredConnection(TDBConnectionInfoList *List, int Index)
{
    if (!List || Index < 0 || Index >= List->Count())
        return;
    TDBConnectionInfo *info = List->GetItem(Index);
    TDbConnectionObjects *objects = info->ConnectionObjects();
    if (!objects || !objects->Connection())
        return;
    const TDbEngine engine = info->ConnectionAttrs()->DBInterface();
    try {
        // The main connection goes first, since its refusal must leave the children untouched as
        // well. The children are then closed from last to first; one whose changes are kept stays
        // as it is while the others are deleted.
        if (DisconnectDatabaseObject(engine, objects->Connection())) {
            // Every component the program made for the connection goes.
            QList<TDbConnectionObjects *> children = info->ChildConnections();
            for (qsizetype i = children.size() - 1; i >= 0; --i) {
                TDbConnectionObjects *child = children[i];
                if (!child->Connection() || DisconnectDatabaseObject(engine, child->Connection())) {
                    delete child->Trans();
                    delete child->Connection();
                    child->SetConnection(nullptr);
                }
            }
            delete objects->Trans();
            delete objects->Connection();
        } else {
            // Still connected with changes the user kept: the entry keeps
            // its connection so that they are not lost with it.
            return;
        }
        // Ignored: a refused commit was asked about above; what is left is closing
        // a connection the server may already have dropped.
    } catch (const Exception &) {
    }
    objects->SetTrans(nullptr);
    objects->SetConnection(nullptr);
}

bool MainDataSources::IsDBConnectionConnected(const TDBConnectionInfoList *List, int Index)
{
    if (!List || Index < 0 || Index >= List->Count())
        return false;
    const TDbConnectionObjects *objects = List->GetItem(Index)->ConnectionObjects();
    QObject *connection = objects ? objects->Connection() : nullptr;
    if (auto *sql = qobject_cast<TSQLConnection *>(connection))
        return sql->Connected();
    if (auto *ado = qobject_cast<TADOConnection *>(connection))
        return ado->Connected();
    if (auto *bde = qobject_cast<TBdeDatabase *>(connection))
        return bde->Connected();
    return false;
}

// Connects first and touches DataSet only once that succeeded: a cancelled login leaves the
// caller's dataset as it was, a cancelled parameter question leaves it null. A connection that
// offers no SQL raises EDatabaseError, by which time the old dataset is already freed.
bool MainDataSources::CreateReportDataset(TwzReportDataOptions *Options, std::unique_ptr<TDataSet> &DataSet)
{
    TConnectionAttrs *attrs = Options->ConnectionAttrs();
    int index = -1;
    QString name;
    if (!m_connections.ConnectReportDatabase(attrs->User_Name(), attrs->Password(), attrs, index, name, true, true,
                                             coDocument))
        return false;
    if (index < 0 || index >= m_databases.Count())
        return false;
    TDBConnectionInfo *info = m_databases.GetItem(index);
    QObject *connection = info->ConnectionObjects() ? info->ConnectionObjects()->Connection() : nullptr;
    if (!IsDBConnectionConnected(&m_databases, index))
        return false;

    CloseAndFree(DataSet);
    m_valueWarningsShown.clear();
    const TDbEngine engine = info->ConnectionAttrs()->DBInterface();
    const TDBDrv drv = info->ConnectionAttrs()->DBDriver();
    const QString text = Options->DatasetText();
    // A dataset returned here is used as it is, without macros or parameters; null leads on to the
    // SQL statement.
    if (std::unique_ptr<TDataSet> table = CreateFileTableOnConnection(connection, engine, Options->DatasetType(),
                                                                      text)) {
        DataSet = std::move(table);
    } else {
        QString sql = Options->DatasetType() == rdstQuery
                          ? text
                          : QStringLiteral("select * from ")
                                + QuoteDBObjectName(QStringLiteral("TABLE"), text.trimmed(), QString(), drv, engine);
        // Runs before the macros are filled in, so a macro inside a removed comment is not asked
        // for.
        if (sql.contains(QLatin1String("/*")) && commentsUnsupported(*info->ConnectionAttrs()))
            sql = DeleteSQLComments(sql, drv);
        sql = ApplyMacros(sql, drv);

        TSQLConnection *sqlConnection = qobject_cast<TSQLConnection *>(connection);
        if (auto *ado = qobject_cast<TADOConnection *>(connection))
            sqlConnection = ado->SqlConnection();
        if (!sqlConnection)
            throw EDatabaseError(QStringLiteral("The connection offers no SQL tables or queries."));
        auto query = std::make_unique<TSQLQuery>();
        query->SetConnection(sqlConnection);
        // False only for a query whose text equals a non-empty m_typedSql. The comparison takes
        // the text as it was before comments were removed and macros filled in, so neither affects
        // it; a table, or a query that differs by one character, gets true.
        query->SetOnlyReads(Options->DatasetType() != rdstQuery || m_typedSql.isEmpty() || text != m_typedSql);
        query->SetSQL(sql);
        DataSet = std::move(query);
        if (!ApplyReportQueryParams(DataSet.get(), Options->ParamList(), index)) {
            DataSet.reset();
            return false;
        }
    }
    return true;
}

QString MainDataSources::ApplyMacros(const QString &Sql, TDBDrv Drv)
{
    TSQLTokens tokens;
    SQLTokenize(Sql, Drv, stPlaceholder, true, false, false, 0, 0, 0, tokens);
    QString result = Sql;
    QStringList done;
    for (const TSQLToken &token : tokens) {
        if (token.TokenString.size() <= 4)
            continue;
        // <<Year>> has eight characters; cutting two at each side leaves the four of Year. A bare
        // <<>> has just four and was skipped above.
        const QString name = token.TokenString.mid(2, token.TokenString.size() - 4);
        // One answer for every use of a macro.
        if (done.contains(name, Qt::CaseInsensitive))
            continue;
        // Noted before the question, so a macro left unanswered is not asked about again and its
        // placeholder stays in the text.
        done << name;
        QString value;
        // The replacement works on the whole result and ignores case: one answer for <<Year>> also
        // fills <<YEAR>>. The tokens come from the untouched Sql, so a new macro brought in by an
        // answer is not asked about.
        if (m_questions.AskMacroValue(name, value))
            result.replace(QStringLiteral("<<") + name + QStringLiteral(">>"), value, Qt::CaseInsensitive);
    }
    return result;
}

bool MainDataSources::ApplyReportQueryParams(TDataSet *DataSet, const TwzParamList *Params, int DBIndex)
{
    TwzSQLParams params = Params ? Params->GetSQLParams() : TwzSQLParams();
    // The command line's values answer the parameters of its preview.
    if (m_commandLine.PreviewRunning && !m_commandLine.SQLParams.isEmpty())
        MergeSQLParams(params, m_commandLine.SQLParams);
    const TConnectionAttrs *attrs = DBIndex >= 0 && DBIndex < m_databases.Count()
                                        ? m_databases.GetItem(DBIndex)->ConnectionAttrs()
                                        : nullptr;
    const TDbEngine engine = attrs ? attrs->DBInterface() : grwUnknown;
    const TDBDrv drv = attrs ? attrs->DBDriver() : ddUnknown;
    return ApplySQLParams(
        nullptr, engine, drv,
        [this, drv](QObject *, QObject *, TDbEngine, TwzSQLParam &param, bool &cancelled) {
            CheckSQLParam(drv, param, cancelled);
        },
        params, DataSet);
}

void MainDataSources::CheckSQLParam(TDBDrv Drv, TwzSQLParam &SQLParam, bool &Cancelled)
{
    TFieldType type = ftUnknown;
    QString value;
    // System parameters are answered without asking. The exact text NULL marks the value as null,
    // and ValuePrompt is cleared because the value is now known; Cancelled is left as the caller
    // set it.
    if (tabulix::GetSystemParamValue(SQLParam.Name, type, value)) {
        SQLParam.Datatype = type;
        SQLParam.Value = value;
        SQLParam.IsNull = value == QLatin1String("NULL");
        SQLParam.ValuePrompt = false;
        return;
    }
    Cancelled = !m_questions.AskParamValue(Drv, SQLParam);
}

// ErrLine and ErrCol are written only when opening a database dataset fails; after a cancelled
// question or a failure of another kind of source they keep the caller's values. A cancelled
// question gives false without a message from here.
bool MainDataSources::TestReportDataSource(TwzReportDataOptions *Options, int &ErrCol, int &ErrLine)
{
    if (Options->DataSourceType() != rdstDB) {
        try {
            Options->ActivateDataset();
        } catch (const Exception &e) {
            ShowErrorMessage(e.message());
            return false;
        }
        try {
            Options->DeactivateDataset();
            // Ignored: the test opened the source, which is what it reports.
        } catch (const Exception &) {
        }
        return true;
    }
    std::unique_ptr<TDataSet> dataset;
    if (!CreateReportDataset(Options, dataset))
        return false;
    bool opened = false;
    {
        TBusyStatus busy(m_questions.OpeningStatusPanel(), GetLngText(920, QStringLiteral("Opening dataset...")));
        try {
            dataset->Open();
            opened = true;
        } catch (const Exception &e) {
            ShowErrorMessage(GetLngText(30, QStringLiteral("Table opening error.")) + QLatin1Char('\n')
                             + GetLngText(22, QStringLiteral("Message:")) + QStringLiteral("\n\n") + e.message());
            // ErrorPosition takes the line before the column, the reverse of this method's own
            // parameters.
            ErrorPosition(e.message(), ErrLine, ErrCol);
        }
    }
    CloseAndFree(dataset);
    return opened;
}

void MainDataSources::ErrorPosition(const QString &Error, int &Line, int &Col)
{
    const QString text = Error.toLower();
    Line = 0;
    Col = 1;
    const QLatin1String lineNumber("line number: "), tokenUnknown("token unknown - line ");
    if (const qsizetype at = text.indexOf(lineNumber); at >= 0) {
        bool ok = false;
        const int value = text.mid(at + lineNumber.size()).trimmed().toInt(&ok);
        Line = ok ? value : 0;
    } else if (const qsizetype at = text.indexOf(tokenUnknown); at >= 0) {
        qsizetype pos = at + tokenUnknown.size();
        Line = numberAfter(text, pos);
        while (pos < text.size() && text[pos].isDigit())
            ++pos;
        if (pos < text.size() && text[pos] == QLatin1Char(','))
            ++pos;
        while (pos < text.size() && text[pos] == QLatin1Char(' '))
            ++pos;
        if (text.mid(pos).startsWith(QLatin1String("char "))) {
            const int col = numberAfter(text, pos + 5);
            if (col > 0)
                Col = col;
        }
    }
}

} // namespace tabulix
