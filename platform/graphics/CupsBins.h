#pragma once

// Paper bins of a CUPS queue: the InputSlot choices of its PPD, or the IPP
// media-source values of a driverless queue.

#include <QString>

#include <vector>

namespace tabulix {

struct TCupsBin {
    QString key;  // the value a job passes as InputSlot or media-source
    QString name; // the text the queue shows for it
};

struct TCupsBins {
    std::vector<TCupsBin> bins;
    QString defaultKey;
    // "InputSlot" for a PPD queue, "media-source" otherwise.
    QString option;
};

// Empty when the queue is unknown or has no bins.
TCupsBins cupsPaperBins(const QString &printer);

} // namespace tabulix
