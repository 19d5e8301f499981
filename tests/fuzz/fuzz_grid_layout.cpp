// Column layout files of the data grids: the whole file (columns,
// frozen-column count and selected column) as a grid loads it, and the
// columns part alone read and written again. A grid without data drops the
// columns it read, so the second keeps them.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzDBGrid.h"
#include "wzcommon/controls/wzDBGridColumnsStream.h"

#include <QApplication>
#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication *app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tabulix;
    if (size > fuzz::kMaxInput)
        return 0;
    QByteArray bytes = fuzz::bytesOf(data, size);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TWZDBGrid grid;
    try {
        grid.LoadColumns(in);
    } catch (const Exception &) {
    }
    TWZDBGrid columns;
    QBuffer part(&bytes);
    part.open(QIODevice::ReadOnly);
    try {
        ReadGridColumns(part, columns);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        WriteGridColumns(out, columns);
    } catch (const Exception &) {
    }
    return 0;
}
