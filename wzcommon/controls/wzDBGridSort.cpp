// Sorting the data grid by a title click: a client sort for datasets of the
// ADO route, index field names for tables, and for queries a new ORDER BY
// clause and a reopen. The grid remembers the sort it applied.

#include "wzcommon/controls/wzDBGrid.h"

#include "platform/data/SqlDataSet.h"
#include "platform/graphics/WaitCursor.h"
#include "platform/rtl/IgnoreErrors.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScopeGuard>

namespace tabulix {

namespace {

// A null dataset and one of another class both give null, so callers need a single test.
const TCustomSQLDataSet *SqlDataSetOf(const TDataSet *ds)
{
    return qobject_cast<const TCustomSQLDataSet *>(ds);
}

// The 1-based position of a field name among the dataset's field
// definitions; 0 when it is none of them.
int FieldNumberOf(const TDataSet *ds, const QString &fieldName)
{
    if (!ds)
        return 0;
    const TFieldDefs &defs = ds->FieldDefs();
    // Names compare without regard to case and the first match wins, so a repeated name yields its
    // lowest position.
    for (int i = 0; i < defs.Count(); ++i) {
        if (defs[i].Name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

// The trailing end tokens are dropped, so a caller may look at the token after the current one and
// know it is real text.
TSQLTokens Tokens(const QString &text)
{
    TSQLTokens tokens;
    SQLTokenize(text, ddUnknown, 0, false, false, false, 0, 0, 0, tokens);
    // The tokenizer closes the list with its end-of-text token.
    while (!tokens.empty() && tokens.back().TokenType == stEndOfText)
        tokens.pop_back();
    return tokens;
}

} // namespace

TDBDrv TWZDBGrid::GetDbDriver() const
{
    const TCustomSQLDataSet *sql = SqlDataSetOf(DataSet());
    return sql ? sql->DBDrv() : ddUnknown;
}

// This only forgets the remembered sort. It neither changes the dataset's order nor repaints the
// titles.
void TWZDBGrid::ClearSortState()
{
    m_sortedFieldNames.clear();
    m_sortedFieldIndexes.clear();
}

// Records a sort that has already taken effect. The first character picks the list: "2 desc,3" is
// kept as field numbers and "City,Name" as names. The other list is cleared, so that the two do
// not compete.
void TWZDBGrid::UpdateNotApplySortedFieldNames(const QString &sortedFieldNames)
{
    if (!sortedFieldNames.isEmpty() && sortedFieldNames.front().isDigit()) {
        m_sortedFieldIndexes = sortedFieldNames;
        m_sortedFieldNames.clear();
    } else {
        m_sortedFieldNames = sortedFieldNames;
        m_sortedFieldIndexes.clear();
    }
    InvalidateRow(0);
}

// Names made of plain identifier characters come back unchanged. A name already wrapped in the
// driver's quotes is also returned as it is, so quoting twice does not add a second pair.
QString TWZDBGrid::QuoteFieldName(const QString &fieldName) const
{
    if (!HasNonIdentifierChars(fieldName))
        return fieldName;
    const TDBDrv drv = GetDbDriver();
    QString quoted = fieldName;
    if (drv == ddMYSQL) {
        if (quoted.size() >= 2 && quoted.startsWith(QLatin1Char('`')) && quoted.endsWith(QLatin1Char('`')))
            return quoted;
        // A backtick inside the name is doubled, so the name cannot end the quoting early.
        return QLatin1Char('`') + quoted.replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
    }
    if (quoted.size() >= 2 && ((quoted.startsWith(QLatin1Char('"')) && quoted.endsWith(QLatin1Char('"'))) ||
                               (quoted.startsWith(QLatin1Char('[')) && quoted.endsWith(QLatin1Char(']')))))
        return quoted;
    // The closing character is doubled inside the name: a]b becomes [a]]b] for the drivers listed
    // here, and a"b becomes "a""b" for the others.
    switch (drv) {
    case ddDBASE:
    case ddPDOX:
    case ddTXT:
    case ddHTML:
    case ddACCESS:
    case ddExcel:
    case ddCSV:
        return QLatin1Char('[') + quoted.replace(QLatin1Char(']'), QStringLiteral("]]")) + QLatin1Char(']');
    default:
        return QLatin1Char('"') + quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }
}

// Splits a remembered sort into keys. A key may begin only at the start of the text or after a
// comma, which "before" tracks. The text "2 desc,City" gives field number 2 descending, then the
// name City ascending.
void TWZDBGrid::ParseSortList(const QString &text, TwzDbGridSortItems &items) const
{
    items.clear();
    const TSQLTokens tokens = Tokens(text);
    QString before;
    for (const TSQLToken &token : tokens) {
        const QString word = token.TokenString;
        if (word == QLatin1String(",")) {
            before = word;
            continue;
        }
        if (before.isEmpty() || before == QLatin1String(",")) {
            TwzDbGridSortItem item;
            // Keys start only at names, quoted names and whole numbers:
            // anything else in a remembered list cannot reach the statement.
            if (IsNumberText(word, false)) {
                item.Index = word.toInt();
            } else if (token.TokenType == stIdentifier || token.TokenType == stString) {
                item.Name = word;
            } else {
                before = word;
                continue;
            }
            // Ascending holds unless a later word of the same key begins with "desc", so an
            // explicit "asc" needs no handling.
            item.SortDirection = sdAscending;
            items.push_back(item);
        } else if (!items.empty() && word.startsWith(QLatin1String("desc"), Qt::CaseInsensitive)) {
            items.back().SortDirection = sdDescending;
        }
        before = word;
    }
}

// Looks for the field in the remembered sort and reports where its key stands, so that Sort can
// edit the text in place. Sort subtracts one from the position, treating it as 1-based. The length
// is that of the form found, quoted or plain.
bool TWZDBGrid::IsFieldSorted(const QString &fieldName, int &position, int &length, bool &descending) const
{
    position = 0;
    length = 0;
    descending = false;
    const int number = FieldNumberOf(DataSet(), fieldName);
    if (number == 0)
        return false;
    // The number list is used whenever it holds anything; the names are read only when it is
    // empty.
    const bool byNames = m_sortedFieldIndexes.isEmpty();
    // Lower case is needed because the check for a following "desc" further down is
    // case-sensitive.
    const QString list = (byNames ? m_sortedFieldNames : m_sortedFieldIndexes).toLower().trimmed();
    if (list.isEmpty())
        return false;
    const TSQLTokens tokens = Tokens(list);
    const QString quoted = QuoteFieldName(fieldName);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const QString &word = tokens[i].TokenString;
        if (word == QLatin1String(","))
            continue;
        bool match = false;
        if (byNames) {
            if (word.compare(fieldName, Qt::CaseInsensitive) == 0) {
                match = true;
                length = int(fieldName.size());
            } else if (word.compare(quoted, Qt::CaseInsensitive) == 0) {
                match = true;
                length = int(quoted.size());
            }
        } else if (word == QString::number(number)) {
            // The whole token is compared, so field 1 is not mistaken for field 12.
            match = true;
            length = int(word.size());
        }
        if (!match)
            continue;
        position = tokens[i].Offset;
        if (i + 1 < tokens.size() && tokens[i + 1].TokenString.startsWith(QLatin1String("desc")))
            descending = true;
        return true;
    }
    length = 0;
    return false;
}

// Decides whether a click on this cell may sort. The enabled corner button is allowed before the
// other checks, so it works even with automatic sorting off.
void TWZDBGrid::CanSortColumn(int col, int row, bool &allowed)
{
    allowed = false;
    if (col == 0 && row == 0 && m_enableCornerButton) {
        allowed = true;
        return;
    }
    if (!m_autoSort || row >= TitleOffset())
        return;
    const TColumn *column = ColumnAt(col);
    const TField *field = column ? column->Field() : nullptr;
    if (!field)
        return;
    const TFieldType type = field->DataType();
    // Blob columns are refused, except memo fields that the grid shows as text, and those only on
    // the three drivers named here.
    if (IsBlobFieldType(type)) {
        const bool memo = IsGridMemoType(type);
        const TDBDrv drv = GetDbDriver();
        if (!(memo && m_showMemo && (drv == ddPGSQL || drv == ddRedshift || drv == ddSQLite)))
            return;
    }
    // Alias tables over files have no index definitions to sort by.
    if (IsTableDataset(DataSet()) && GetDatasetEngine(DataSet()) == grwBDE)
        return;
    allowed = true;
}

// A host handler replaces the built-in sort completely. Without one, the click must pass
// CanSortColumn before Sort runs, and row 0 is passed because a title click always concerns the
// title row.
void TWZDBGrid::TitleClick(TColumn *column)
{
    if (!(DBOptions() & dgTitleClick) || !column)
        return;
    if (OnTitleClick) {
        // The host's handler takes the click instead; the option comes back
        // whatever it did with it.
        auto restore = qScopeGuard([this] { SetDBOptions(DBOptions() | dgTitleClick); });
        OnTitleClick(this, column);
        return;
    }
    bool allowed = false;
    CanSortColumn(GridColumnOf(column->Index()), 0, allowed);
    if (!allowed)
        return;
    TWaitCursor hourglass;
    // Shift keeps the present sort and adds this column to it, or turns its direction if it is
    // already there. A plain click sorts by this column alone.
    Sort(column->Index(), QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
}

void TWZDBGrid::Sort(const QString &fieldName, bool adding)
{
    // An unknown name gives a negative index and leaves the sort alone.
    const int index = ColIndexByName(fieldName);
    if (index >= 0)
        Sort(index, adding);
}

// Takes one of three routes: the dataset's own sort for ADO, index field names for tables, or a
// rewritten statement for queries. The ADO test comes first, so a table on that engine is sorted
// there and does not reach the table branch.
void TWZDBGrid::Sort(int columnIndex, bool adding)
{
    TDataSet *ds = DataSet();
    TColumn *column = Columns(columnIndex);
    if (!ds || !column)
        return;
    const QString fieldName = column->FieldName();
    // The number is also what the query route writes into ORDER BY, so a field outside the
    // definitions cannot be sorted.
    const int number = FieldNumberOf(ds, fieldName);
    if (number == 0)
        return;
    const TDBDrv drv = GetDbDriver();
    const TDbEngine engine = GetDatasetEngine(ds);
    const QString quoted = QuoteFieldName(fieldName);
    const bool isTable = IsTableDataset(ds);
    const bool isQuery = qobject_cast<TSQLQuery *>(ds) != nullptr;

    // The ADO route: a client sort by names, but for MySQL queries.
    if (engine == grwADO && !(drv == ddMYSQL && isQuery)) {
        QString sort;
        // Extending makes sense only when something other than this column is sorted. If this
        // column is the whole sort, a Shift click falls through to the plain toggle below.
        if (adding && !m_sortedFieldNames.isEmpty() &&
            m_sortedFieldNames.compare(quoted, Qt::CaseInsensitive) != 0 &&
            m_sortedFieldNames.compare(quoted + QStringLiteral(" desc"), Qt::CaseInsensitive) != 0) {
            sort = m_sortedFieldNames;
            int position = 0;
            int length = 0;
            bool descending = false;
            if (IsFieldSorted(fieldName, position, length, descending)) {
                // Five characters are the length of " desc". With "City DESC,Name", position 1 and
                // length 4, removal at index 4 leaves "City,Name"; the insertion at the same index
                // turns it back.
                if (descending)
                    sort.remove(position - 1 + length, 5);
                else
                    sort.insert(position - 1 + length, QStringLiteral(" DESC"));
            } else {
                sort += QLatin1Char(',') + quoted;
            }
        } else {
            sort = quoted;
            // Repeated clicks alternate: "City" becomes "City DESC", which no longer equals the
            // bare name, so the next click gives "City" again.
            if (quoted.compare(m_sortedFieldNames, Qt::CaseInsensitive) == 0)
                sort = quoted + QStringLiteral(" DESC");
        }
        // The dataset is sorted before the text is remembered, so if this call throws, the grid
        // still holds the earlier sort.
        ds->SetSort(sort);
        m_sortedFieldNames = sort;
        InvalidateRow(0);
        return;
    }

    // Tables sort by their index field names, ascending only.
    if (isTable) {
        // The present order is read from the dataset, because this route does not write the grid's
        // own remembered lists.
        QString current;
        GetDatasetSortFields(ds, current);
        QString keys = quoted;
        const QString lowerKeys = keys.toLower();
        const QString lowerCurrent = current.toLower();
        if (keys.compare(current, Qt::CaseInsensitive) == 0)
            return;
        // Nothing is to be done when the field is already the last key. For "City;Name" and Name,
        // ";name" is found at 4, which equals 9 - 4 - 1.
        if (adding && keys.size() < current.size() &&
            lowerCurrent.indexOf(QLatin1Char(';') + lowerKeys) == current.size() - keys.size() - 1)
            return;
        // A key that stands earlier in the list moves to its end: adding City to "City;Name;Zip"
        // first leaves "Name;Zip" and then gives "Name;Zip;City".
        if (adding) {
            const qsizetype at = lowerCurrent.indexOf(lowerKeys + QLatin1Char(';'));
            if (at >= 0)
                current.remove(at, keys.size() + 1);
            if (!current.isEmpty())
                keys = current + QLatin1Char(';') + keys;
        }
        // Read before the change, since the handler below needs it to put the old order back.
        const QString previous = ds->IndexFieldNames();
        try {
            ds->SetIndexFieldNames(keys);
        } catch (const Exception &) {
            // The table keeps the order it had.
            ignoreErrors("the table keeps whatever order it is left with", [&] { ds->SetIndexFieldNames(previous); });
        }
        return;
    }

    // Queries get a new ORDER BY clause and are opened again.
    auto *query = qobject_cast<TSQLQuery *>(ds);
    if (!query)
        return;
    // Comments are removed so that the checks for a closing ";" and a trailing ORDER BY meet the
    // statement itself. The reopened query therefore runs without them.
    QString text = DeleteSQLComments(query->SQL(), drv).trimmed();
    // The statement's own ";" goes first: a wrapped query cannot hold it.
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    QString tail;
    QString head;
    // The head receives the new ORDER BY, and the tail is put back behind it further down.
    SplitTrailingOrderBy(text, drv, tail, head);
    head = head.trimmed();
    if (head.endsWith(QLatin1Char(';')))
        head.chop(1);
    QString sql = head + QStringLiteral("\r\norder by ");
    const QString remembered = m_sortedFieldNames.isEmpty() ? m_sortedFieldIndexes : m_sortedFieldNames;
    QString list;
    // With "2 desc,3" remembered, adding field 3 gives "2 desc,3 desc", while adding field 5 gives
    // "2 desc,3,5". The other keys keep their place and direction.
    if (adding && !remembered.isEmpty()) {
        TwzDbGridSortItems items;
        ParseSortList(remembered, items);
        bool found = false;
        for (TwzDbGridSortItem &item : items) {
            if (item.Index == number || (!item.Name.isEmpty() && (item.Name.compare(quoted, Qt::CaseInsensitive) == 0 ||
                                                                 item.Name.compare(QuoteFieldName(quoted),
                                                                                   Qt::CaseInsensitive) == 0))) {
                item.SortDirection = item.SortDirection == sdAscending ? sdDescending : sdAscending;
                found = true;
                break;
            }
        }
        if (!found)
            items.push_back(TwzDbGridSortItem{number, QString(), sdAscending});
        QStringList keys;
        for (const TwzDbGridSortItem &item : items) {
            // An index of zero or more marks a key given by number; otherwise the key is written
            // by name.
            QString key = item.Index >= 0 ? QString::number(item.Index) : item.Name;
            if (item.SortDirection == sdDescending)
                key += QStringLiteral(" desc");
            keys << key;
        }
        list = keys.join(QLatin1Char(','));
    } else {
        // The same toggle as on the ADO route, but by number: "3", then "3 desc", then "3" again.
        // It also serves a Shift click when no sort is remembered yet.
        if (m_sortedFieldIndexes == QString::number(number))
            m_sortedFieldIndexes += QStringLiteral(" desc");
        else
            m_sortedFieldIndexes = QString::number(number);
        list = m_sortedFieldIndexes;
    }
    sql += list;
    if (!tail.trimmed().isEmpty())
        sql += tail;
    // The list goes along with the statement so that it is recorded once the query is open.
    ReopenKeepingLayout(sql, list);
}

// Applies a ready-made list without checking or quoting it; its form must suit the dataset.
// Datasets that are neither tables nor on the ADO engine are left as they are.
void TWZDBGrid::SortBy(const QString &fieldList)
{
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    if (GetDatasetEngine(ds) == grwADO && !IsTableDataset(ds)) {
        ds->SetSort(fieldList);
        m_sortedFieldNames = fieldList;
        InvalidateRow(0);
    } else if (IsTableDataset(ds)) {
        ds->SetIndexFieldNames(fieldList);
    }
}

// Replaces the statement and opens the query with its controls disabled, then restores the
// selected column. An error from the opening is passed on to the caller after the controls work
// again.
void TWZDBGrid::ReopenKeepingLayout(const QString &sql, const QString &sortedFieldNames)
{
    auto *query = qobject_cast<TSQLQuery *>(DataSet());
    if (!query)
        return;
    const int selected = SelectedIndex();
    query->DisableControls();
    // The flag keeps EnableControls to one call, matching the single DisableControls above.
    bool enabled = false;
    auto enable = [&] {
        if (!enabled) {
            enabled = true;
            query->EnableControls();
        }
    };
    try {
        // The parameters keep their values through the new text.
        query->SetSQL(sql);
        query->Open();
    } catch (...) {
        // The controls come back before the handler runs, so AfterClose does not work with a
        // disabled dataset. It is called only if the query ended up closed.
        enable();
        if (!query->Active() && query->AfterClose)
            query->AfterClose(query);
        throw;
    }
    enable();
    // The sort is recorded only for a query that is really open, so the titles do not show an
    // order that was not applied.
    if (query->Active()) {
        UpdateNotApplySortedFieldNames(sortedFieldNames);
        if (selected >= 0)
            SetSelectedIndex(selected);
    } else if (query->AfterClose) {
        query->AfterClose(query);
    }
}

} // namespace tabulix
