#pragma once

// What the document writers share when they spell out the parts of a file:
// XML text content and attribute values as UTF-8, whole numbers in plain
// decimals, and style tables that hold each entry once.

#include "wzcommon/documents/WZXml.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tabulix::partbytes {

inline QByteArray text(const QString &s)
{
    return XmlEscape(s, false).toUtf8();
}

inline QByteArray attr(const QString &s)
{
    return XmlEscape(s, true).toUtf8();
}

inline QByteArray num(qint64 v)
{
    return QByteArray::number(v);
}

// The index of the entry of list that same() finds equal to item; item is
// appended first when there is none.
template <typename T, typename Same>
int findOrAppend(QList<T> &list, const T &item, Same same)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (same(list.at(i), item))
            return int(i);
    }
    list.append(item);
    return int(list.size()) - 1;
}

} // namespace tabulix::partbytes
