#pragma once

// Conversions with LibreOffice headless for interop tests. Every test that
// starts LibreOffice goes through here: one private profile, made on first
// use and kept in the build tree for the whole test run, and one conversion
// at a time (suites whose name ends in "OfficeInterop" share a CTest
// resource lock).

#include <QString>
#include <QStringList>

namespace tabulix::test {

struct OfficeConversion {
    bool ok = false;
    QString outputFile; // the converted file, when ok
    QString log;        // what LibreOffice printed, or why it failed
};

// Converts `input` into `outDir` with "--convert-to convertTo" (for example
// "csv", "png" or "dbf:dBase:1"); `extraArgs` go before the input, for
// example an input filter. The converted file is expected under the input's
// base name with `outputExtension` (the part of convertTo before ":" when
// empty).
OfficeConversion convertWithOffice(const QString &input, const QString &convertTo, const QString &outDir,
                                   const QStringList &extraArgs = {}, const QString &outputExtension = {});

} // namespace tabulix::test
