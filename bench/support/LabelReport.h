#pragma once

// A report for the designer's benchmarks: `count` labels of 60 x 16 pixels
// spread over an A4 page, every other one on the visible data band and the
// rest on the page itself.

#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"

#include <QList>
#include <QString>

#include <memory>

namespace tabulix::bench {

inline std::unique_ptr<TWZReport> reportOfLabels(int count, QList<TWZLabel *> *labels = nullptr)
{
    RegisterReportModelClasses();
    auto report = std::make_unique<TWZReport>();
    report->Sizing(794, 1123);
    TWZBand *data = report->Bands[4];
    data->SetVisible(true);
    data->SetHeightMM(200);
    for (int i = 0; i < count; ++i) {
        TComponent *owner = i % 2 ? static_cast<TComponent *>(report.get()) : data;
        auto *label = new TWZLabel(owner);
        label->SetName(QStringLiteral("L%1").arg(i));
        label->SetLeftPix((i * 37) % 680);
        label->SetTopPix((i * 11) % 700);
        label->SetWidthPix(60);
        label->SetHeightPix(16);
        if (labels)
            *labels << label;
    }
    return report;
}

} // namespace tabulix::bench
