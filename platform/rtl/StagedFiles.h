#pragma once

#include <QHash>
#include <QString>

#include <vector>

namespace tabulix {

// The files a run writes beside its document (schema files, pictures, field
// files) follow the document: they are written under work names in their
// own folders and take their names only on Commit, so a run that fails or
// is cancelled leaves the folder as it was. Whatever was not committed goes
// when the object does, or on Discard.
class TStagedFiles {
public:
    TStagedFiles() = default;
    ~TStagedFiles();
    TStagedFiles(const TStagedFiles &) = delete;
    TStagedFiles &operator=(const TStagedFiles &) = delete;

    // Where to write the new content of fileName: an empty work file beside
    // it, with the old file's content when keepContent, the old file's mode
    // or else the mode the umask allows; the same path for every later call
    // with that name. A file inside a folder staged by StageFolder (at any
    // depth) is written there directly. Raises EFOpenError when the folder takes no
    // new file.
    QString Stage(const QString &fileName, bool keepContent = false);
    // A folder the run needs: nothing for one that exists; a new one is made
    // under a work name and takes its own on Commit, and so is the first
    // missing folder above it, the rest being made inside that one. Raises
    // EFOpenError when it cannot be made.
    void StageFolder(const QString &folder);
    // Moves every staged folder and file to its name, the folders first.
    // Raises EWriteError when a move fails; what was not moved yet goes.
    void Commit();
    void Discard();
    bool IsEmpty() const { return m_files.empty() && m_folders.empty(); }

private:
    // Where `absolute`, a path at or below a staged folder, is in its work
    // folder; empty for any other path.
    QString WorkPathInFolders(const QString &absolute) const;

    struct Entry {
        QString target; // absolute
        QString work;
    };
    std::vector<Entry> m_folders;
    std::vector<Entry> m_files;
    // Where each target is in m_files: a page may stage many pictures.
    QHash<QString, size_t> m_fileIndex;
};

} // namespace tabulix
