/*
 * Feeds a dataset from a dBase table reader: taking the field definitions opens the table and
 * turns its fields into read-only ones, each fetch then pulls records forward from that reader,
 * and closing lets it go.
 */
#include "platform/data/DbfDataSet.h"

namespace tabulix {

TDbfDataSet::TDbfDataSet(QObject *owner)
    : TDataSet(owner)
{
}

TDbfDataSet::~TDbfDataSet() = default;

void TDbfDataSet::SetFileName(const QString &fileName)
{
    CheckInactive();
    m_fileName = fileName;
}

void TDbfDataSet::SetEncoding(const TEncoding *encoding)
{
    CheckInactive();
    m_encoding = encoding;
}

void TDbfDataSet::InternalInitFieldDefs()
{
    m_reader = std::make_unique<TDbfTableReader>(m_fileName, m_encoding);
    for (const TDbfField &f : m_reader->Fields()) {
        TFieldDef &def = MutableFieldDefs().Add(f.Name, f.DataType, f.DataType == ftString ? f.Length : 0);
        if (f.DataType == ftFloat && f.Type == 'N')
            def.Precision = f.Length;
        def.ReadOnly = true;
    }
}

void TDbfDataSet::InternalClose()
{
    m_reader.reset();
}

bool TDbfDataSet::InternalFetch(int count, TFetchedRows &rows)
{
    // There is no reader before the definitions are taken or after a close; such a fetch ends at
    // once.
    if (!m_reader)
        return false;
    QVariantList values;
    while (count-- > 0) {
        if (!m_reader->ReadNext(values))
            return false;
        rows.AppendRow(values);
    }
    return true;
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_DbfDataSet.cpp"
