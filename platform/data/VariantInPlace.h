#pragma once

// Values set into a variant that may already hold one of the same kind: the
// row readers fill the same record again for every row, and a value of the
// same kind is then overwritten where it stands instead of being made anew.
// Copies made of the variant before stay unchanged.

#include <QString>
#include <QVariant>

#include <cstring>

namespace tabulix {

// The storage of a variant that holds a non-null T in place, or null. Read
// from the variant's own data, as this runs for every value of every row.
template <class T>
T *StoredInPlace(QVariant &value)
{
    static_assert(QVariant::Private::CanUseInternalSpace<T>);
    QVariant::Private &d = value.data_ptr();
    if (d.is_null || d.is_shared || d.typeId() != QMetaType::fromType<T>().id())
        return nullptr;
    return reinterpret_cast<T *>(&d.data.data);
}

// A value of type T set into a variant, in place where it already holds a
// non-null T.
template <class T>
void SetInPlace(QVariant &value, T v)
{
    if (T *stored = StoredInPlace<T>(value))
        *stored = v;
    else
        value = QVariant(v);
}

inline bool IsAsciiText(const unsigned char *text, qsizetype size)
{
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, text + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < size; ++i) {
        if (text[i] & 0x80)
            return false;
    }
    return true;
}

// Plain ASCII text set into a variant, written over a text it already
// holds (a text shared with a copy is left to the copy).
inline void SetAsciiText(QVariant &value, const unsigned char *text, qsizetype size)
{
    if (QString *target = StoredInPlace<QString>(value)) {
        target->resize(size);
        char16_t *out = reinterpret_cast<char16_t *>(target->data());
        for (qsizetype k = 0; k < size; ++k)
            out[k] = text[k];
    } else {
        value = QVariant(QString::fromLatin1(reinterpret_cast<const char *>(text), size));
    }
}

} // namespace tabulix
