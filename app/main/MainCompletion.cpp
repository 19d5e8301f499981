// Completion in the SQL editors: table names after FROM and JOIN, the
// tables of a schema or the columns of a table or alias after a dot, the
// system macros after a colon and, on PostgreSQL, type names after a double
// colon. Names come from the registered database chosen for the editor.
#include "app/main/MainCompletion.h"

#include "app/main/editors/CompletionPopup.h"
#include "app/services/myutils.h"
#include "platform/data/AdoConnection.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/dataaccess/WZTblUtilsOpen.h"
#include "wzcommon/dataaccess/WZTblUtilsQuote.h"
#include "wzcommon/dataaccess/WZTblUtilsSchema.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzBDEUtils.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/dataaccess/wzFileTables.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"
#include "wzcommon/dialects/WZTblUtilsColumns.h"
#include "wzcommon/dialects/WZTblUtilsObjectList.h"
#include "wzcommon/dialects/WZTblUtilsObjectName.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzDialectCaps.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QTabBar>

namespace tabulix {

namespace {

// Markup for the item text that the list draws. InsertList holds the same names without it,
// because its text goes into the editor.
const QString kCompletionBoldOn = QStringLiteral("\\style{+B}");
const QString kCompletionBoldOff = QStringLiteral("\\style{-B}");

// A token of the highlighter: its text and the name of its attribute
// ("Comment", "Symbol", "Space", "String" or "Identifier").
struct TCompletionToken {
    // False means there is no character at that place, which differs from a token whose attribute
    // is merely of no interest.
    bool Exists = false;
    // The whole word for an identifier, a single character for everything else.
    QString Text;
    QString Attribute;
};

// The token holding the character `Back` characters before the caret on its
// line; none at the line's start or past its end.
TCompletionToken completionTokenBefore(TSQLEdit *Editor, int Back)
{
    TCompletionToken token;
    int line = 0;
    int index = 0;
    Editor->getCursorPosition(&line, &index);
    const QString lineText = Editor->text(line);
    const QString before = QString::fromUtf8(lineText.toUtf8().left(index));
    const qsizetype ch = before.size() - Back;
    if (ch < 0 || ch >= lineText.size())
        return token;
    const QChar c = lineText.at(ch);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
        return token;
    const long pos = Editor->positionFromLineIndex(line, int(before.left(ch).toUtf8().size()));
    token.Exists = true;
    token.Attribute = EditorTokenAttribute(Editor, pos);
    if (token.Attribute == QLatin1String("Identifier")) {
        // The word is taken to both sides of the position, so with the caret after "ord" in
        // "orders" the text is still "orders".
        const long start = Editor->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, pos, true);
        const long end = Editor->SendScintilla(QsciScintillaBase::SCI_WORDENDPOSITION, pos, true);
        // SCI_GETTEXTRANGE writes a closing zero byte after the text, so a word of 6 bytes needs a
        // buffer of 7.
        QByteArray bytes(int(end - start) + 1, '\0');
        Editor->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, start, end, bytes.data());
        token.Text = QString::fromUtf8(bytes.constData());
    } else {
        token.Text = c;
    }
    return token;
}

QString completionBold(const QString &Name)
{
    return kCompletionBoldOn + Name + kCompletionBoldOff;
}

// The name without enclosing double quotes, single quotes or brackets.
QString completionUnenclosed(const QString &Name)
{
    // The size check keeps a lone quote character from counting as both its own opening and
    // closing mark.
    if (Name.size() >= 2
        && ((Name.front() == QLatin1Char('"') && Name.back() == QLatin1Char('"'))
            || (Name.front() == QLatin1Char('\'') && Name.back() == QLatin1Char('\''))
            || (Name.front() == QLatin1Char('[') && Name.back() == QLatin1Char(']'))))
        return Name.mid(1, Name.size() - 2);
    return Name;
}

// Where the completion lists the database's tables: the driver key (only
// "STANDARD", the tables-are-files driver, matters) and the folder of those
// files, with the dialect as the open connection reports it.
struct TCompletionSource {
    // For BDE "STANDARD" or the alias's driver name, for ADO "ADO-" and the ODBC driver's name,
    // and empty for the other engines.
    QString Key;
    QString Folder;
    TDBDrv Drv = ddUnknown;
    bool Standard() const { return Key == QLatin1String("STANDARD"); }
};

// The folder of a path that names a folder or a file; empty for neither.
QString completionFolderOf(const QString &Path)
{
    if (Path.isEmpty())
        return QString();
    const QFileInfo info(Path);
    if (info.isDir())
        return Path;
    if (info.isFile())
        return info.absolutePath();
    return QString();
}

TCompletionSource completionSource(TDbEngine Engine, TDBDrv Drv, QObject *Connection, const QString &DbName,
                                   const TConnectionAttrs &Attrs)
{
    TCompletionSource source;
    source.Drv = Drv;
    if (Engine == grwBDE) {
        // A name that is no alias is itself the folder of the table files, so it counts as the
        // file driver without any alias lookup.
        if (!IsBdeAlias(DbName)) {
            source.Key = QStringLiteral("STANDARD");
            source.Folder = DbName;
            return source;
        }
        source.Key = GetDbAliasDriverName(DbName);
        const QString driver = source.Key.toUpper();
        if (driver == QLatin1String("STANDARD"))
            source.Folder = GetAliasParamValue(QStringLiteral("PATH"), DbName);
        else if (driver == QLatin1String("INTRBASE"))
            source.Folder = QFileInfo(GetAliasParamValue(QStringLiteral("SERVER NAME"), DbName)).path();
        else if (driver == QLatin1String("MSACCESS"))
            source.Folder = QFileInfo(GetAliasParamValue(QStringLiteral("DATABASE NAME"), DbName)).path();
        // Drivers not named above arrive here with an empty folder, so the alias path is asked for
        // them as well as for a parameter that names no existing folder.
        if (!QFileInfo(source.Folder).isDir()) {
            try {
                source.Folder = GetBdeAliasPath(DbName);
            } catch (const Exception &) {
                source.Folder.clear(); // the alias went away: nothing to list from a folder
            }
        }
        return source;
    }
    if (Engine == grwADO) {
        auto *ado = qobject_cast<TADOConnection *>(Connection);
        const QString connectionString = ado ? ado->ConnectionString() : Attrs.ConnectionString();
        const QString dbName = Attrs.DBName();
        QString dsn;
        // The data source name is looked for in three places, the first hit winning: the database
        // name itself, a DSN= part inside it, then a DSN= part of the connection string.
        if (ODBCDataSourceExists(dbName))
            dsn = dbName;
        if (dsn.isEmpty())
            dsn = GetConnectionStringValue(dbName, QStringLiteral("DSN="));
        if (dsn.isEmpty())
            dsn = GetConnectionStringValue(connectionString, QStringLiteral("DSN="));
        source.Key = QStringLiteral("ADO-") + (dsn.isEmpty() ? QString() : GetODBCDataSourceDriver(dsn));
        source.Folder = completionFolderOf(GetConnectionStringDatabasePath(connectionString));
        if (source.Folder.isEmpty())
            source.Folder = completionFolderOf(dbName);
        // Only an open connection can tell which database is behind it; otherwise the driver
        // stored with the attributes stands.
        if (ado && ado->Connected())
            source.Drv = GetDbDriverFromADOConnection(ado, connectionString);
        return source;
    }
    // The other engines list their tables through the connection, so key and folder stay empty and
    // the driver stays as given.
    return source;
}

// The dataset that reads a table's columns: a query on the SQL connection
// (for ADO the ODBC connection it opened), else the table file in the
// folder. Raises when there is neither.
std::unique_ptr<TDataSet> completionColumnSource(QObject *Connection, const QString &Folder, const QString &Table)
{
    TSQLConnection *sql = qobject_cast<TSQLConnection *>(Connection);
    if (auto *ado = qobject_cast<TADOConnection *>(Connection))
        sql = ado->SqlConnection();
    // An ADO connection without an ODBC connection of its own leaves this null and goes on to the
    // table file.
    if (sql) {
        auto query = std::make_unique<TSQLQuery>();
        query->SetConnection(sql);
        return query;
    }
    if (Folder.isEmpty())
        throw EDatabaseError(QStringLiteral("The connection offers no table columns."));
    return CreateFolderTable(Folder, Table);
}

} // namespace


MainCompletion::MainCompletion(TDBConnectionInfoList &databases, ICompletionWindow &window, THost host)
    : m_databases(databases), m_window(window), m_host(host)
{
    m_proposal = new TSQLCompletionProposal(m_host.Window);
    // The callbacks keep a pointer to this object, so it must outlive the popup's last call. The
    // handlers write their results through references to the popup's arguments, so CallHandler has
    // to run them before it returns.
    m_proposal->OnExecute = [this](TSQLCompletionProposal *sender, const QString &input, bool &can) {
        CallHandler([&] { SynCompletionProposalExecute(sender, input, can); });
    };
    m_proposal->OnCodeCompletion = [this](TSQLCompletionProposal *sender, QString &value, int index) {
        CallHandler([&] { SynCompletionProposalCodeCompletion(sender, value, index); });
    };
    m_proposal->OnClose = [this](TSQLCompletionProposal *sender) {
        CallHandler([&] { SynCompletionProposalClose(sender); });
    };
    m_proposal->SetEditor(m_host.DSMemo);
}

void MainCompletion::AttachCompletion(TSQLEdit *Editor)
{
    // A null editor gives the popup back to the data source memo, so it is never left without an
    // editor by this call.
    m_proposal->SetEditor(Editor ? Editor : m_host.DSMemo);
}

// Works out from the text before the caret what can be proposed and fills ItemList (what is shown)
// and InsertList (what is typed) in step, entry by entry. CanExecute starts false, so every early
// return leaves the popup closed. Macros and type names need no connection; table and column names
// do. What is changed on the popup here is put back by the close handler.
void MainCompletion::SynCompletionProposalExecute(TSQLCompletionProposal *Sender, const QString &CurrentInput,
                                                  bool &CanExecute)
{
    Q_UNUSED(CurrentInput);
    // 1. A clean popup.
    CanExecute = false;
    Sender->setEnabled(true);
    Sender->Columns.clear();
    Sender->ItemList.clear();
    Sender->InsertList.clear();
    Sender->ItemFont.setFamily(m_host.Window->font().family());
    // Tells the insertion handler what was listed: 1 for table names, 2 for column names, 0 for
    // macros and type names, which are inserted as they stand.
    Sender->Tag = 0;

    // 2. The editor's database.
    TSQLEdit *editor = Sender->Editor();
    if (!editor)
        return;
    // The editor is known not to be null here, so a wizard without a shown memo cannot match it by
    // accident.
    const bool wizard = editor == m_window.ShownWizardMemo();
    TWZCombobox *combo = wizard ? m_window.WizardDSCombo() : m_host.DSCombo;
    if (!wizard && !(editor == m_host.DSMemo && m_window.DesignTab() == TDesignTab::DataSource))
        return;
    if (!combo)
        return;
    // The combo may hold free text; a name that is not registered proposes nothing.
    int dbIndex = m_databases.IndexOfName(combo->Text().trimmed());
    if (dbIndex < 0)
        return;
    TConnectionAttrs *attrs = m_databases.GetItem(dbIndex)->ConnectionAttrs();
    const TDbEngine engine = attrs->DBInterface();
    TDBDrv drv = attrs->DBDriver();

    // 3. The context from the highlighter.
    editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    TCompletionToken a = completionTokenBefore(editor, 1);
    QString prevSymbol;
    if (a.Exists) {
        if (a.Attribute == QLatin1String("Comment"))
            return;
        if (a.Attribute == QLatin1String("Symbol") && (a.Text == QLatin1String(".") || a.Text == QLatin1String(":"))) {
            const TCompletionToken b = completionTokenBefore(editor, 2);
            if (b.Exists) {
                // For "o." this is the word "o", for "::" the first colon. It stays empty when the
                // dot or colon is the first character of its line.
                prevSymbol = b.Text;
                if (b.Attribute == QLatin1String("Comment"))
                    return;
                if (a.Text == QLatin1String(".") && b.Attribute == QLatin1String("Space"))
                    return;
            }
        }
    } else {
        const TCompletionToken b = completionTokenBefore(editor, 2);
        if (b.Exists) {
            if (b.Attribute == QLatin1String("Comment"))
                return;
            const QString upper = b.Text.toUpper();
            if (upper != QLatin1String("FROM") && upper != QLatin1String("JOIN"))
                return;
            a = b;
        }
    }

    // 4. Parameter macros and type names after a colon.
    if (a.Text == QLatin1String(":")) {
        // The driver is the one stored with the database, since nothing has been connected yet.
        if (drv == ddPGSQL && prevSymbol == QLatin1String(":")) {
            TStringList types;
            GetFieldTypeNames(engine, drv, types);
            // PostgreSQL's serial types are shorthands for declaring a column and cannot be the
            // target of a cast, so they are left out.
            for (const QString &type : types.ToStringList())
                if (!type.toUpper().contains(QLatin1String("SERIAL")))
                    Sender->ItemList << type;
        } else {
            // A double colon means a cast and not a parameter, so other databases get no macros
            // after it.
            if (prevSymbol == QLatin1String(":"))
                return;
            // The macros themselves begin and end with angle brackets, which therefore must not
            // end the token being typed. The close handler restores the default set.
            Sender->EndOfTokenChr.remove(QStringLiteral("<>"));
            Sender->ItemList = {QStringLiteral("<<SYSTEM_DATE>>"),  QStringLiteral("<<SYSTEM_DATETIME>>"),
                                QStringLiteral("<<SYSTEM_TIME>>"),  QStringLiteral("<<SYSTEM_YEAR>>"),
                                QStringLiteral("<<SYSTEM_MONTH>>"), QStringLiteral("<<SYSTEM_DAY>>")};
        }
        Sender->InsertList = Sender->ItemList;
        CanExecute = !Sender->ItemList.isEmpty() && QApplication::activeWindow() != nullptr;
        return;
    }

    // 5. The database, connected on demand.
    if (engine == grwFileSystem)
        return;
    QString dbName;
    // Connects if needed and fills dbName, which is part of the cache's key below and may differ
    // from the text in the combo.
    QObject *connection = m_window.ConnectCompletionDatabase(attrs, dbIndex, dbName);
    if (!connection)
        return;

    // 6. The table files of the file drivers live in a folder.
    const TCompletionSource source = completionSource(engine, attrs->DBDriver(), connection, dbName, *attrs);
    const QString &folder = source.Folder;
    // From here on the driver is the one the open connection reports; the checks for schemas and
    // the quoting rules below depend on it.
    drv = source.Drv;
    const bool standard = source.Standard();

    // The table-name cache, refilled after another database was chosen.
    const auto fillCache = [&] {
        // Another report's database, chosen without the combo, is another
        // cache too.
        const QString source = QString::number(dbIndex) + u'|' + dbName;
        if (!m_tableNameCache.isEmpty() && !m_tableNameCacheDirty && source == m_tableNameCacheSource)
            return;
        m_tableNameCacheSource = source;
        TStringList list;
        QString login = attrs->User_Name();
        GetDBObjectList(list, false, false, true, true, engine, standard, drv, folder, dbName, login, connection);
        m_tableNameCache = list.ToStringList();
        m_tableNameCacheDirty = false;
    };

    // 7. The word before the caret.
    QString w = Sender->PreviousToken();
    // Right after a dot or a blank there may be no word to return; the character before the caret
    // then stands in for it.
    if (w.isEmpty())
        w = a.Text;
    const QString upperW = w.toUpper();

    // 8. Table names.
    if (upperW == QLatin1String("FROM") || upperW == QLatin1String("JOIN")) {
        if (editor->TNamesCompletion()) {
            fillCache();
            for (const QString &name : std::as_const(m_tableNameCache)) {
                Sender->ItemList << completionBold(name);
                Sender->InsertList << name;
            }
            if (!Sender->ItemList.isEmpty())
                Sender->Tag = 1;
            // With names such as "sales.orders" in the list, typing the dot must go on matching
            // the entry instead of ending the token. The dot is put back when the popup closes.
            if (DrvHasSchemas(drv)
                && std::any_of(Sender->InsertList.cbegin(), Sender->InsertList.cend(),
                               [](const QString &n) { return n.contains(QLatin1Char('.')); }))
                Sender->EndOfTokenChr.remove(QLatin1Char('.'));
        }
    }

    // 9. Members after a dot.
    if (a.Text == QLatin1String(".")) {
        bool done = false;
        // Table files are left out because their names hold dots of their own: "orders.db" would
        // be read as schema "orders" with a table "db".
        if (!standard && editor->TNamesCompletion()) {
            fillCache();
            for (const QString &name : std::as_const(m_tableNameCache)) {
                const qsizetype dot = name.indexOf(QLatin1Char('.'));
                QString yield;
                if (dot >= 0) {
                    // With "sales" before the dot, the cached "sales.orders" yields "orders",
                    // whatever the case of the letters.
                    if (name.left(dot).compare(w, Qt::CaseInsensitive) == 0)
                        yield = name.mid(dot + 1);
                } else if (!attrs->User_Name().isEmpty() && w.compare(attrs->User_Name(), Qt::CaseInsensitive) == 0) {
                    // A name listed without a schema belongs to the login user, so it is offered
                    // when the word before the dot is that user's name.
                    yield = name;
                }
                if (!yield.isEmpty()) {
                    Sender->ItemList << completionBold(yield);
                    Sender->InsertList << yield;
                }
            }
            if (!Sender->ItemList.isEmpty()) {
                Sender->Tag = 1;
                // The word was a schema, so it is not looked up as a table or alias as well.
                done = true;
            }
        }
        if (!done && editor->FNamesCompletion()) {
            // b. Candidate tables: the alias's table, else the word itself.
            int line = 0;
            int col = 0;
            editor->getCursorPosition(&line, &col);
            // Scintilla positions count bytes, but the parser works on a QString. The text up to
            // the caret is therefore fetched as bytes, with one more for the closing zero, and its
            // decoded length is the caret's place: an "é" before the caret is two bytes but one
            // character.
            QByteArray before(int(editor->positionFromLineIndex(line, col)) + 1, '\0');
            editor->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, 0, editor->positionFromLineIndex(line, col),
                                  before.data());
            const qint32 caret = qint32(QString::fromUtf8(before.constData()).size());
            const QString text = editor->text();
            QStringList candidates;
            // Adds the names a token may stand for, the one found in the statement first and then
            // its form without quotes. If the alias o leads to "Orders" in double quotes, the list
            // gets the quoted and the bare name, and for table files also Orders.db and
            // Orders.dbf. A token that is no alias stands for itself.
            const auto addCandidates = [&](const QString &token) {
                QString table;
                QString sqlTable;
                qint32 tablePos = 0;
                try {
                    FindAliasTable(text, QStringLiteral(";"), drv, table, sqlTable, tablePos, caret, token);
                } catch (const std::exception &) {
                    table.clear(); // an unreadable statement names no table
                }
                const QString name = sqlTable.isEmpty() ? (table.isEmpty() ? token : table) : sqlTable;
                candidates << name;
                const QString bare = completionUnenclosed(name);
                if (bare != name)
                    candidates << bare;
                if (standard && !bare.contains(QLatin1Char('.')))
                    candidates << bare + QStringLiteral(".db") << bare + QStringLiteral(".dbf");
            };
            addCandidates(w);
            // The popup and the highlighter may cut the word before the dot differently; when they
            // disagree, both readings become candidates.
            if (!prevSymbol.isEmpty() && prevSymbol != w)
                addCandidates(prevSymbol);
            // c. The table the cache holds.
            fillCache();
            // A name without a schema also stands for the one cached table of
            // that name in some schema (the listing qualifies tables that are
            // not the user's own).
            const bool schemas = DrvHasSchemas(drv);
            // Returns the name as the cache spells it, or an empty string. An exact match wins at
            // once. Otherwise "orders" finds "sales.orders" only while no other schema has a table
            // of that name: with "hr.orders" cached too, the count is 2 and the name is ambiguous,
            // so nothing is returned.
            const auto cachedAs = [this, schemas](const QString &name) {
                QString found;
                int qualified = 0;
                for (const QString &c : std::as_const(m_tableNameCache)) {
                    if (c.compare(name, Qt::CaseInsensitive) == 0)
                        return c;
                    if (schemas && !name.contains(QLatin1Char('.'))
                        && c.section(QLatin1Char('.'), 1).compare(name, Qt::CaseInsensitive) == 0) {
                        found = c;
                        ++qualified;
                    }
                }
                return qualified == 1 ? found : QString();
            };
            const auto cached = [&cachedAs](const QString &name) { return !cachedAs(name).isEmpty(); };
            QString chosen;
            if (engine == grwBDE) {
                // The first that is a table file of the folder or a cached name.
                for (const QString &candidate : std::as_const(candidates)) {
                    const QString name = UnquoteSQLIdentifiers(candidate, drv);
                    // A file in the folder counts even when the listing does not hold it; the
                    // cache's spelling is preferred when it does.
                    if ((!folder.isEmpty() && QFileInfo(QDir(folder).filePath(name)).isFile()) || cached(name)) {
                        chosen = cached(name) ? cachedAs(name) : name;
                        break;
                    }
                }
            } else if (engine == grwADO) {
                auto *ado = qobject_cast<TADOConnection *>(connection);
                // Goes from the last candidate to the first, so bare names are tried before their
                // quoted forms, and stops at the first table the connection knows. Without an ADO
                // connection the loop does not run.
                for (qsizetype i = candidates.size() - 1; i >= 0 && chosen.isEmpty() && ado; --i) {
                    const QString name = UnquoteSQLIdentifiers(candidates.at(i), drv);
                    try {
                        if (ADOTableExists(ado, name, QString()))
                            chosen = cached(name) ? cachedAs(name) : name;
                    } catch (const Exception &) {
                        // a name the connection cannot look up is no table of it
                    }
                }
            } else if (cached(w)) {
                chosen = cachedAs(w);
            } else {
                // Also from the end, but against the cache alone, without asking the database for
                // each candidate.
                for (qsizetype i = candidates.size() - 1; i >= 0 && chosen.isEmpty(); --i)
                    if (cached(candidates.at(i)))
                        chosen = cachedAs(candidates.at(i));
            }
            // d. Its columns, each with its type.
            if (!chosen.isEmpty()) {
                QString schema;
                QString table = chosen;
                // "sales.orders" becomes schema "sales" and table "orders". A driver without
                // schemas keeps the whole name, so "orders.db" stays a file name.
                if (DrvHasSchemas(drv) && table.contains(QLatin1Char('.'))) {
                    schema = table.section(QLatin1Char('.'), 0, 0);
                    table = table.section(QLatin1Char('.'), 1);
                }
                try {
                    TwzColDefs columns;
                    QString quoted;
                    // The dataset is a temporary that lives until this call returns, so the column
                    // definitions must not refer to it afterwards.
                    GetDBObjectDDL(table, schema, drv, completionColumnSource(connection, folder, table).get(), columns,
                                   quoted);
                    for (int i = 0; i < columns.Count(); ++i) {
                        const TwzColDef *col = columns.Items(i);
                        QString type = col->SQLType().isEmpty() ? FieldTypeToName(col->DataType()) : col->SQLType();
                        switch (col->DataType()) {
                        case ftString:
                        case ftFixedChar:
                        case ftWideString:
                        case ftFixedWideChar:
                            // A character type without a length gets the column's size: VARCHAR
                            // with size 40 is shown as VARCHAR(40), while a type that already has
                            // a bracket is left alone.
                            if (!type.contains(QLatin1Char('(')))
                                type += QStringLiteral("(%1)").arg(col->Size());
                            break;
                        default: break;
                        }
                        // The markup starts the second column, which shows the type. Only the bare
                        // name goes into InsertList, at the same index.
                        Sender->ItemList << completionBold(col->Name()) + QStringLiteral(" \\column{}") + type;
                        Sender->InsertList << col->Name();
                    }
                } catch (const std::exception &) {
                    // what was read stands; a table that cannot be read proposes nothing
                }
                if (!Sender->ItemList.isEmpty())
                    Sender->Tag = 2;
                // Some column names contain a double quote, which then must not end the token
                // while such a name is typed.
                if (std::any_of(Sender->InsertList.cbegin(), Sender->InsertList.cend(),
                                [](const QString &n) { return n.contains(QLatin1Char('"')); }))
                    Sender->EndOfTokenChr.remove(QLatin1Char('"'));
            }
        }
        // e. The names' column, wide enough for the longest in bold.
        if (!Sender->ItemList.isEmpty()) {
            // Measured in bold because the names are drawn in bold. If the widest takes 120
            // pixels, the column gets 130 and the popup at least 146. The popup is only widened
            // here; closing it brings back the default width.
            QFont bold = Sender->ItemFont;
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            int widest = 0;
            for (const QString &name : std::as_const(Sender->InsertList))
                widest = qMax(widest, metrics.horizontalAdvance(name));
            Sender->Columns.append({widest + 10, true});
            if (Sender->PopupWidth < widest + 10 + 16)
                Sender->PopupWidth = widest + 10 + 16;
        }
    }

    // 10. Open when there is something and the program is in front.
    CanExecute = !Sender->ItemList.isEmpty() && QApplication::activeWindow() != nullptr;
}

// Turns the chosen entry into the text to insert, quoted as the database needs it. The popup calls
// this apart from the listing, so editor, combo and database are worked out again. Each early
// return leaves Value as it was listed.
void MainCompletion::SynCompletionProposalCodeCompletion(TSQLCompletionProposal *Sender, QString &Value, int Index)
{
    Q_UNUSED(Index);
    TSQLEdit *editor = Sender->Editor();
    // The editor may be null here, and so may the wizard's memo; without the first check two nulls
    // would pass for a match.
    const bool wizard = editor && editor == m_window.ShownWizardMemo();
    if (!wizard && !(editor == m_host.DSMemo && m_window.DesignTab() == TDesignTab::DataSource))
        return;
    TWZCombobox *combo = wizard ? m_window.WizardDSCombo() : m_host.DSCombo;
    int dbIndex = combo ? m_databases.IndexOfName(combo->Text().trimmed()) : -1;
    if (dbIndex < 0)
        return;
    TConnectionAttrs *attrs = m_databases.GetItem(dbIndex)->ConnectionAttrs();
    if (attrs->DBInterface() == grwFileSystem)
        return;
    QString dbName;
    if (!m_window.ConnectCompletionDatabase(attrs, dbIndex, dbName))
        return;
    // The tag set while listing decides the quoting: table names may carry a schema, column names
    // are quoted only where needed, and anything else is inserted unchanged.
    if (Sender->Tag == 1) {
        // A listed "schema.table" is quoted part by part.
        QString schema;
        QString table = Value;
        if (DrvHasSchemas(attrs->DBDriver()) && table.contains(QLatin1Char('.'))) {
            schema = table.section(QLatin1Char('.'), 0, 0);
            table = table.section(QLatin1Char('.'), 1);
        }
        Value = QuoteDBObjectName(QStringLiteral("TABLE"), table, schema, attrs->DBDriver(), attrs->DBInterface());
    } else if (Sender->Tag == 2)
        Value = QuoteIdentifierIfNeeded(Value, QString(), QString(), attrs->DBDriver(), attrs->DBInterface());
}

// Undoes what filling the list changed, so that a width or a reduced set of end characters does
// not carry over to the next proposal. The tag is left alone; the next listing resets it and
// enables the popup again.
void MainCompletion::SynCompletionProposalClose(TSQLCompletionProposal *Sender)
{
    Sender->Columns.clear();
    Sender->ItemList.clear();
    Sender->InsertList.clear();
    Sender->PopupWidth = TSQLCompletionProposal::DefaultWidth;
    Sender->setEnabled(false);
    Sender->EndOfTokenChr = TSQLCompletionProposal::DefaultEndOfTokenChr();
}

} // namespace tabulix
