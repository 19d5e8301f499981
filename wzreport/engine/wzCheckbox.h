#pragma once

// Check boxes: a square with a check mark when checked. The data check box
// decides from a data field or from conditions, and prints only its
// background and frame when the value matches neither.

#include "wzreport/engine/wzPrintable.h"

namespace tabulix {

// Kept in templates and copied; every type draws the same box.
enum TCheckBoxType { cbtCheck, cbtFill, cbtRadioButton };

class TWZCheckbox : public TWZPrintable {
    Q_OBJECT
    Q_PROPERTY(tabulix::TCheckBoxType CheckBoxType READ CheckBoxType WRITE SetCheckBoxType)
    Q_PROPERTY(bool Checked READ GetChecked WRITE SetChecked)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    explicit TWZCheckbox(TComponent *AOwner = nullptr);

    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;
    void SetToDefaults() override;

    TCheckBoxType CheckBoxType() const { return FCheckBoxType; }
    bool Transparent() const { return FTransparent; }
    void SetCheckBoxType(TCheckBoxType value);
    void SetChecked(bool value);
    void SetTransparent(bool value);

    // Whether the box prints checked.
    virtual bool GetChecked();

    QRect GetForegroundRect() override;
    void DrawForeGround(TCanvas *Canvas, QRect &OutRect) override;

protected:
    TWZCheckbox(TComponent *AOwner, const QMetaObject &cls);

    TCheckBoxType FCheckBoxType = cbtCheck;
    bool FChecked = true;
    bool FTransparent = false;
};

class TWZDBCheckbox : public TWZCheckbox {
    Q_OBJECT
    Q_PROPERTY(bool UnChecked READ UnChecked STORED false)
    Q_PROPERTY(QString ConditionTrue READ ConditionTrue WRITE SetConditionTrue)
    Q_PROPERTY(QString ConditionFalse READ ConditionFalse WRITE SetConditionFalse)
    Q_PROPERTY(QString Source READ Source WRITE SetSource)
public:
    explicit TWZDBCheckbox(TComponent *AOwner = nullptr);

    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;
    void SetToDefaults() override;

    QString Source() const { return FSource; }
    QString ConditionTrue() const { return FConditionTrue; }
    QString ConditionFalse() const { return FConditionFalse; }
    void SetSource(const QString &value);
    void SetConditionTrue(const QString &value);
    void SetConditionFalse(const QString &value);

    // Whether the data matches ConditionTrue (GetChecked) or ConditionFalse
    // (UnChecked); both false without open data or a page stream.
    bool GetChecked() override;
    bool UnChecked();

    QRect GetForegroundRect() override;
    void Draw(TCanvas *Canvas, QRect &OutRect, bool &AVisible) override;

private:
    bool Matches(const QString &condition);

    bool FUnChecked = true;
    QString FSource;
    QString FConditionTrue;
    QString FConditionFalse;
};

} // namespace tabulix
