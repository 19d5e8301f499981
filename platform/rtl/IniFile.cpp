/*
 * Parses INI text once, in the constructor, into a list of sections that each hold a list of
 * entries; the other methods work on that list. Lookups are linear and go through find and
 * sameName, so the first match in file order wins. Edits stay in memory until UpdateFile rebuilds
 * the whole text from the list. Comment lines, blank lines and lines before the first header never
 * enter the list, so a rewrite drops them.
 */
#include "platform/rtl/IniFile.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>

namespace tabulix {

namespace {

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool hasLineBreak(const QString &s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); }

} // namespace

TIniFile::TIniFile(const QString &fileName, const TEncoding *encoding)
    : m_fileName(fileName)
    , m_encoding(encoding ? encoding : TEncoding::ANSI())
{
    // A file that cannot be opened is no error: the object starts without sections and keeps the
    // encoding set above.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const TEncoding *used = nullptr;
    const QString text = TEncoding::DecodeText(file.readAll(), m_encoding, &used);
    // Kept for UpdateFile, so the text goes back in the encoding it was decoded with.
    m_encoding = used ? used : m_encoding;
    Section *current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            const QString name = t.mid(1, t.size() - 2).trimmed();
            // A repeated header continues the section already held, so "[A]" and a later "[a]"
            // merge under the first spelling.
            current = find(name);
            if (!current) {
                m_sections.append({name, {}});
                // Points into m_sections, which an append may reallocate; that happens only here,
                // where current is set anew.
                current = &m_sections.last();
            }
            continue;
        }
        if (!current)
            continue;
        // Only the first "=" splits: "a=b=c" gives key "a" and value "b=c". A line without one
        // becomes a key with an empty value and is written back as "key=".
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq < 0)
            current->entries.append({t, QString()});
        else
            current->entries.append({t.left(eq).trimmed(), t.mid(eq + 1).trimmed()});
    }
}

TIniFile::Section *TIniFile::find(const QString &section)
{
    for (Section &s : m_sections)
        if (sameName(s.name, section))
            return &s;
    return nullptr;
}

const TIniFile::Section *TIniFile::find(const QString &section) const
{
    return const_cast<TIniFile *>(this)->find(section);
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            keys << e.key;
    return keys;
}

bool TIniFile::SectionExists(const QString &section) const { return find(section) != nullptr; }

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return ReadSection(section).contains(key, Qt::CaseInsensitive);
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    // A key present with an empty value returns that empty value, not the default.
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            if (sameName(e.key, key))
                return e.value;
    return defaultValue;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // Checked before anything changes, so a refused entry leaves the sections as they were. "=" is
    // allowed in a value because reading splits at the first one.
    if (section.trimmed().isEmpty() || hasLineBreak(section) || section.contains(QLatin1Char(']'))
        || key.trimmed().isEmpty() || hasLineBreak(key) || key.contains(QLatin1Char('=')) || hasLineBreak(value))
        throw EInvalidOperation(QStringLiteral("Invalid INI file entry [%1] %2").arg(section, key));
    Section *s = find(section);
    if (!s) {
        m_sections.append({section.trimmed(), {}});
        s = &m_sections.last();
    }
    for (Entry &e : s->entries) {
        if (sameName(e.key, key)) {
            e.value = value;
            return;
        }
    }
    s->entries.append({key.trimmed(), value});
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    // Removes every entry of that name; with duplicates, WriteString changes only the first.
    if (Section *s = find(section))
        s->entries.removeIf([&](const Entry &e) { return sameName(e.key, key); });
}

void TIniFile::EraseSection(const QString &section)
{
    m_sections.removeIf([&](const Section &s) { return sameName(s.name, section); });
}

void TIniFile::UpdateFile() const
{
    QString text;
    for (const Section &s : m_sections) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const Entry &e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    writeFileAtomically(m_fileName, m_encoding->GetPreamble() + m_encoding->GetBytes(text));
}

} // namespace tabulix
