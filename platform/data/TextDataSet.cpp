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
    m_next = 0;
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
    const QList<QVariantList> &all = m_reader->Rows();
    while (count-- > 0 && m_next < all.size())
        rows.AppendRow(all.at(m_next++));
    return m_next < all.size();
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_TextDataSet.cpp"
