/*
 * Declares three families of printable, each a base class with a DB variant that adds no members
 * and differs by its meta-object. Only the barcode has stored properties of its own; charts and
 * rich texts rely on TWZPrintable for everything. The public constructors serve direct creation,
 * while the protected ones let a subclass pass its own meta-object up.
 */
#pragma once

// Barcodes, charts and rich texts: kept so that templates holding them
// load and save with their properties; they print their background and
// frame only.

#include "wzreport/engine/wzPrintable.h"

namespace tabulix {

class TWZBarcode : public TWZPrintable {
    Q_OBJECT
    Q_PROPERTY(bool ShowText READ ShowText WRITE SetShowText)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int BarType READ BarType WRITE SetBarType)
    Q_PROPERTY(int Angle READ Angle WRITE SetAngle)
public:
    explicit TWZBarcode(TComponent *AOwner = nullptr);
    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;
    // Also called by the constructor, so a new barcode and a reset one hold the same values.
    void SetToDefaults() override;

    bool ShowText() const { return FShowText; }
    QString Text() const { return FText; }
    int BarType() const { return FBarType; }
    int Angle() const { return FAngle; }
    void SetText(const QString &value);
    // Stored without an undo command.
    void SetShowText(bool value);
    void SetBarType(int value);
    void SetAngle(int value);

protected:
    // A subclass must come through here with its own staticMetaObject; the public constructor
    // would register it as a plain TWZBarcode.
    TWZBarcode(TComponent *AOwner, const QMetaObject &cls);

private:
    // The initial values match those in SetToDefaults.
    bool FShowText = false;
    QString FText;
    qint32 FBarType = 0;
    qint32 FAngle = 0;
};

class TWZDBBarcode : public TWZBarcode {
    Q_OBJECT
public:
    explicit TWZDBBarcode(TComponent *AOwner = nullptr);
};

class TWZChart : public TWZPrintable {
    Q_OBJECT
public:
    explicit TWZChart(TComponent *AOwner = nullptr);

protected:
    TWZChart(TComponent *AOwner, const QMetaObject &cls);
};

class TWZDBChart : public TWZChart {
    Q_OBJECT
public:
    explicit TWZDBChart(TComponent *AOwner = nullptr);
};

class TWZRichText : public TWZPrintable {
    Q_OBJECT
public:
    explicit TWZRichText(TComponent *AOwner = nullptr);

protected:
    TWZRichText(TComponent *AOwner, const QMetaObject &cls);
};

class TWZDBRichText : public TWZRichText {
    Q_OBJECT
public:
    explicit TWZDBRichText(TComponent *AOwner = nullptr);
};

} // namespace tabulix
