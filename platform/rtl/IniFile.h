#pragma once

// INI files as the data drivers and their schema files use them: sections of
// key=value lines, names compared without regard to case, order kept. The
// whole file is held in memory; UpdateFile writes it back atomically.

#include <QList>
#include <QString>
#include <QStringList>

namespace tabulix {

class TEncoding;

class TIniFile {
public:
    // Reads the file when it exists: a byte-order mark chooses the encoding,
    // else `encoding` (the ANSI page when null). Writing uses the same.
    explicit TIniFile(const QString &fileName, const TEncoding *encoding = nullptr);

    const QString &FileName() const { return m_fileName; }
    // The encoding the next UpdateFile writes in, with its byte-order mark.
    const TEncoding *Encoding() const { return m_encoding; }
    void SetEncoding(const TEncoding *encoding) { m_encoding = encoding; }
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const; // the keys, in order
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Raises EInvalidOperation for a section or key that would not read back
    // as written (line breaks, "]" in a section, "=" in a key).
    void WriteString(const QString &section, const QString &key, const QString &value);
    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);
    // Raises EWriteError when the file cannot be written.
    void UpdateFile() const;

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    Section *find(const QString &section);
    const Section *find(const QString &section) const;

    QString m_fileName;
    const TEncoding *m_encoding;
    QList<Section> m_sections;
};

} // namespace tabulix
