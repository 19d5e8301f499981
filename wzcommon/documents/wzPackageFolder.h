#pragma once

// The folder in which a document writer assembles the parts of a ZIP
// package before zipping it: a folder the caller names, kept afterwards, or
// a private temporary one, removed with this object.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tabulix {

class TPackageFolder {
public:
    // Creates `folder` with its parents, or when it is empty a private folder
    // named after `prefix` in the temporary folder. Raises EFOpenError.
    void open(const QString &folder, const QString &prefix);
    bool isOpen() const { return !m_path.isEmpty(); }
    const QString &path() const { return m_path; }
    QString filePath(const QString &relative) const { return m_path + u'/' + relative; }
    // Creates the sub-folder and its parents; raises EFOpenError.
    void makeFolder(const QString &relative) const;
    // Writes a new file (its folders made as needed) holding `head` and
    // `body`; raises EFOpenError or EWriteError.
    void writeFile(const QString &relative, const QByteArray &head, const QByteArray &body) const;
    // Removes a private folder now; a named one stays.
    void close() { m_owned.reset(); }

private:
    std::unique_ptr<QTemporaryDir> m_owned;
    QString m_path;
};

} // namespace tabulix
