#pragma once

// Read-only dBase tables: dBase III and IV and FoxPro free tables, with their
// memo files (.dbt block memos, .fpt FoxPro memos). Text is decoded with the
// code page the header's language-driver byte names, or the configured OEM
// page when the byte is unset. Damaged files raise EReadError before any
// record is read; sizes are checked against the file, never trusted.

#include "platform/data/FieldType.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace tabulix {

class TEncoding;

struct TDbfField {
    QString Name;
    char Type = 'C';   // the descriptor's letter: C N F D L M I B Y T G P
    int Offset = 0;    // in the record; the deleted flag is byte 0
    int Length = 0;
    int Decimals = 0;
    TFieldType DataType = ftString;
    int NullBit = -1;  // bit in the FoxPro null flags; -1 when not nullable
};

// Raises ENotSupported naming the format when fileName is a Paradox table.
void CheckNotParadoxTable(const QString &fileName);

class TDbfTableReader {
public:
    // `encoding` overrides the header's code page when given. Raises
    // EFOpenError when a file cannot be opened, EReadError for a damaged
    // table or memo file, ENotSupported for other table formats and for
    // code pages this system cannot decode.
    explicit TDbfTableReader(const QString &fileName, const TEncoding *encoding = nullptr);
    ~TDbfTableReader();
    TDbfTableReader(const TDbfTableReader &) = delete;
    TDbfTableReader &operator=(const TDbfTableReader &) = delete;

    int Version() const { return m_version; }
    // The code page the header names; 0 when unset.
    int HeaderCodePage() const { return m_headerCodePage; }
    const TEncoding *Encoding() const { return m_encoding; }
    const QList<TDbfField> &Fields() const { return m_fields; }
    // Records in the file, deleted ones included.
    quint32 RecordCount() const { return m_recordCount; }
    // The next record that is not deleted, in field order: integers qint64,
    // numbers double, dates QDate, timestamps QDateTime, logicals bool, text
    // and text memos QString, binary memos QByteArray, blanks null. False at
    // the end. Raises EConvertError naming record and field for a value that
    // cannot be read.
    bool ReadNext(QVariantList &values);

private:
    enum MemoKind { mkNone, mkDbt3, mkDbt4, mkFpt };
    QVariant readField(const TDbfField &f, const QByteArray &record, quint32 recNo);
    QVariant readMemo(const TDbfField &f, quint32 block, quint32 recNo);
    void readHeader(const TEncoding *encoding);
    bool readFieldDescriptors();
    void openMemo();

    QString m_fileName;
    QFile m_file;
    std::unique_ptr<QFile> m_memo;
    MemoKind m_memoKind = mkNone;
    quint32 m_memoBlockSize = 512;
    int m_version = 0;
    int m_headerCodePage = 0;
    const TEncoding *m_encoding = nullptr;
    QList<TDbfField> m_fields;
    int m_nullFlagsOffset = -1;
    int m_nullFlagsLength = 0;
    quint32 m_recordCount = 0;
    quint32 m_headerLength = 0;
    quint32 m_recordLength = 0;
    quint32 m_next = 0;
};

} // namespace tabulix
