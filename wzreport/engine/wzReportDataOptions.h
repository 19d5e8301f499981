#pragma once

// The data source of a report. So far only the component and its binding
// to the report; the source settings, their reset and copy, and the opening
// of data join this class with the data options.

#include "platform/classes/Component.h"

namespace tabulix {

class TWZReport;

class TwzReportDataOptions : public TComponent {
    Q_OBJECT
public:
    explicit TwzReportDataOptions(TWZReport *report = nullptr)
        : FOwnReport(report)
    {
    }

    TWZReport *OwnReport() const { return FOwnReport; }

private:
    TWZReport *FOwnReport;
};

} // namespace tabulix
