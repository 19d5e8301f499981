/*
 * Feeds a dataset from a text table that is read forwards. Opening picks a layout and builds a
 * reader from it, whose columns become the field definitions; fetching then pulls rows from the
 * same reader, and closing drops it. The setters first check that the dataset is inactive, since
 * their values are used at opening.
 */
#include "platform/data/TextDataSet.h"

namespace tabulix {

TTextDataSet::TTextDataSet(QObject *owner)
    : TDataSet(owner)
{
}

void TTextDataSet::SetFileName(const QString &fileName)
{
    CheckInactive();
    m_fileName = fileName;
}

void TTextDataSet::SetLayout(const TTextTableLayout &layout)
{
    CheckInactive();
    m_layout = layout;
}

void TTextDataSet::ClearLayout()
{
    CheckInactive();
    m_layout.reset();
}

void TTextDataSet::InternalInitFieldDefs()
{
    TTextTableLayout layout;
    if (m_layout)
        layout = *m_layout;
    else
        ReadTextTableSchema(m_fileName, layout);
    m_reader = std::make_unique<TTextTableReader>(m_fileName, layout);
    for (const TTextColumn &c : m_reader->Columns()) {
        const int size = c.DataType == ftString ? (c.Width > 0 ? c.Width : 255) : 0;
        MutableFieldDefs().Add(c.Name, c.DataType, size).ReadOnly = true;
    }
}

void TTextDataSet::InternalClose()
{
    m_reader.reset();
}

bool TTextDataSet::InternalFetch(int count, TFetchedRows &rows)
{
    if (!m_reader)
        return false;
    QVariantList row;
    while (count-- > 0) {
        // False marks the end of the table, even when this call appended some rows.
        if (!m_reader->Next(row))
            return false;
        rows.AppendRow(row);
    }
    return true;
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_TextDataSet.cpp"
