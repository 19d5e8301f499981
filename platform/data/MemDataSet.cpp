/*
 * Keeps its own field definitions and a queue of rows, which together describe what the next open
 * will show. InternalInitFieldDefs copies the definitions into the live list, and InternalFetch
 * moves the queued rows out in one go. The queue must therefore be filled or cleared between Close
 * and Open, as CreateDataSet and CopyFrom do.
 */
#include "platform/data/MemDataSet.h"

namespace tabulix {

TMemDataSet::TMemDataSet(QObject *owner)
    : TDataSet(owner)
{
}

TFieldDef &TMemDataSet::AddFieldDef(const QString &name, TFieldType type, int size, bool required)
{
    CheckInactive();
    if (m_defined.IndexOf(name) >= 0)
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    return m_defined.Add(name, type, size, required);
}

void TMemDataSet::ClearFieldDefs()
{
    CheckInactive();
    m_defined.Clear();
}

void TMemDataSet::CreateDataSet()
{
    Close();
    m_pending.clear();
    Open();
}

void TMemDataSet::CopyFrom(TDataSet &source)
{
    Close();
    m_defined = source.FieldDefs();
    m_pending.clear();
    // Reading moves the source's cursor, so its place is remembered first and restored only while
    // the bookmark is still valid.
    const TBookmark mark = source.GetBookmark();
    source.DisableControls();
    try {
        source.First();
        while (!source.Eof()) {
            m_pending.append(source.RecordValues(source.CurrentPosition()));
            source.Next();
        }
        if (!mark.isEmpty() && source.BookmarkValid(mark))
            source.GotoBookmark(mark);
    } catch (...) {
        // Balances DisableControls on the failing path too; this dataset then stays closed.
        source.EnableControls();
        throw;
    }
    source.EnableControls();
    Open();
}

void TMemDataSet::InternalInitFieldDefs()
{
    for (int i = 0; i < m_defined.Count(); ++i) {
        const TFieldDef &d = m_defined[i];
        TFieldDef &added = MutableFieldDefs().Add(d.Name, d.DataType, d.Size, d.Required);
        added.Precision = d.Precision;
        added.ReadOnly = d.ReadOnly;
    }
}

bool TMemDataSet::InternalFetch(int, TFetchedRows &rows)
{
    for (QVariantList &values : m_pending)
        rows.AppendRow(std::move(values));
    // The queued values have been moved from, so a later open starts without rows unless the queue
    // is filled again.
    m_pending.clear();
    return false;
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_MemDataSet.cpp"
