#pragma once

// Packs every file below a folder into a new ZIP file, as the document
// writers need for their packages.

#include <QString>
#include <QStringList>

namespace tabulix {

struct TZipFolderOptions {
    // Relative names ("/"-separated) of entries that come first, in this
    // order; every other file follows in name order.
    QStringList LeadingEntries;
    // Store the first entry uncompressed (a package's media type entry).
    bool StoreFirstEntry = false;
    // Deflate level, 1 (fastest) to 9 (smallest). On the markup of large
    // sheets level 5 takes half the time of zlib's default 6 for a file
    // about a thousandth larger: 6 follows four times the match chain, and
    // the time goes on walking it. Below 5 files grow by a tenth or more.
    int CompressionLevel = 5;
};

// Entries are named by their path relative to `folder` with "/" between the
// parts and deflated; ZIP64 records are used where sizes need them. The
// archive is written beside `zipFileName` and renamed over it when complete,
// so a failure leaves an existing file as it was. Failures raise EWriteError
// or EFOpenError with the reason.
void ZipFolder(const QString &folder, const QString &zipFileName, const TZipFolderOptions &options = {});

} // namespace tabulix
