#pragma once

// A Qt SQL driver that answers from recorded catalogue rows, for dialects
// and engines without a server here. Each statement is answered by the first
// recording whose key occurs in its text; every statement and its bound
// values are logged.

#include "platform/data/SqlConnection.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace tabulix::test {

struct RecordedStatement {
    QString sql;
    QVariantList values;
};

class RecordedCatalogue {
public:
    RecordedCatalogue() = default;
    ~RecordedCatalogue();
    RecordedCatalogue(const RecordedCatalogue &) = delete;
    RecordedCatalogue &operator=(const RecordedCatalogue &) = delete;

    // Rows for statements holding `key`. Columns are names, optionally
    // "name:int" or "name:float"; rows are lines of tab-separated cells in
    // which \t, \n, \r and \\ stand for themselves and a cell \N is null.
    void answer(const QString &key, const QStringList &columns, const QString &rows = QString());
    // A server error with exactly this message text.
    void fail(const QString &key, const QString &message);

    const QList<RecordedStatement> &log() const { return m_log; }
    // The logged statements holding `piece`.
    QList<RecordedStatement> statementsWith(const QString &piece) const;
    void clearLog() { m_log.clear(); }

    struct Recording {
        QString key;
        QStringList columns;
        QList<QVariantList> rows;
        QString error;
    };
    const Recording *find(const QString &sql) const;
    void record(const QString &sql, const QVariantList &values) { m_log.append({sql, values}); }

private:
    QList<Recording> m_recordings;
    QList<RecordedStatement> m_log;
};

// The Qt driver name the recorded catalogues are reached under.
QString recordedDriverName();

// Opens `connection` over `catalogue`, claiming the given dialect and engine.
// The catalogue must outlive the connection.
void openRecordedConnection(TSQLConnection &connection, RecordedCatalogue &catalogue, TDBDrv drv,
                            TDbEngine engine = grwFireDAC);

} // namespace tabulix::test
