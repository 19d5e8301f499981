#pragma once

// While a TTopMostPause lives, the shown windows of the stay-on-top band
// (floating tool windows, a separate preview) are out of it, so that a
// dialog opened meanwhile is not hidden behind them; they go back when it
// ends.

#include <QList>
#include <QPointer>
#include <QWidget>

namespace tabulix {

class TTopMostPause {
public:
    TTopMostPause();
    ~TTopMostPause();
    TTopMostPause(const TTopMostPause &) = delete;
    TTopMostPause &operator=(const TTopMostPause &) = delete;

private:
    QList<QPointer<QWidget>> m_windows;
};

} // namespace tabulix
