#pragma once

// A band: a horizontal strip that page formatting prints at a fixed point
// of the walk over the data. Every report has thirteen, indexed 0..12; the
// objects placed on a band are owned by it.

#include "wzreport/engine/wzPrintable.h"

namespace tabulix {

class TWZBand : public TWZPrintable {
    Q_OBJECT
    Q_PROPERTY(bool OnFirstPage READ OnFirstPage WRITE SetOnFirstPage)
    Q_PROPERTY(bool OnLastPage READ OnLastPage WRITE SetOnLastPage)
    Q_PROPERTY(bool ForceNewPage READ ForceNewPage WRITE SetForceNewPage)
    Q_PROPERTY(bool AutoStretch READ AutoStretch WRITE SetAutoStretch)
    Q_PROPERTY(bool AdjustBottoms READ AdjustBottoms WRITE SetAdjustBottoms)
public:
    explicit TWZBand(TComponent *AOwner = nullptr);

    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;
    void SetToDefaults() override;

    // Position in the report's band array; set by the report.
    int Index() const { return FIndex; }
    // The caption drawn on the designer surface; empty for an unknown index.
    static QString Caption(int index);

    bool OnFirstPage() const { return FOnFirstPage; }
    bool OnLastPage() const { return FOnLastPage; }
    bool ForceNewPage() const { return FForceNewPage; }
    bool AutoStretch() const { return FAutoStretch; }
    bool AdjustBottoms() const { return FAdjustBottoms; }
    void SetOnFirstPage(bool value);
    void SetOnLastPage(bool value);
    void SetForceNewPage(bool value);
    void SetAutoStretch(bool value);
    void SetAdjustBottoms(bool value);

private:
    friend class TWZReport;
    int FIndex = 0;
    bool FAutoStretch = false;
    bool FOnFirstPage = true;
    bool FOnLastPage = true;
    bool FForceNewPage = false;
    bool FAdjustBottoms = false;
};

} // namespace tabulix
