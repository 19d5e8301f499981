#pragma once

// The undoable commands of the designer: property changes of the option
// components, bands and printed objects, renames, and the creation and
// deletion of objects. Each command swaps: executing it again takes its
// change back, so one command serves for Execute, Undo and Redo.

#include "wzreport/engine/wzReport.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>

namespace tabulix {

// The number of a kind name of a command text, ignoring case; 0 for any
// other name (including the check-box type command's).
int ParseUndoRedoCommandType(const QString &Name);

// Shared part of the property commands: the report, the component, the
// property and the swap under the report's update lock.
class TwzPropertyCommand : public IwzUndoRedoCommand {
public:
    // Swaps the kept value with the component's; returns 0.
    int Execute() override;
    void Redo() override;
    void Undo() override;
    // "Type=<kind>;ComponentName=<name>;PropertyName=<property>".
    QString GetData() override;
    // The component and the property, once.
    TwzUndoRedoChanges Changes() const override;

    TWZReport *Report() const { return FReport; }
    TComponent *Component() const { return FComponent; }
    QString PropertyName() const { return FPropertyName; }
    QString KindName() const;
    TwzUndoRedoCommandType Kind() const { return FKind; }

protected:
    TwzPropertyCommand(TWZReport *AReport, TComponent *AComponent, QString APropertyName, TwzUndoRedoCommandType AKind);
    // Called with the report locked.
    virtual void SwapValue() = 0;

private:
    void Swap();

    TWZReport *FReport;
    QPointer<TComponent> FComponent;
    // Undoing and redoing the component's creation makes it anew: the
    // command then finds the new one by the name it had last.
    QString FComponentName;
    QString FPropertyName;
    TwzUndoRedoCommandType FKind;
};

class TChangeNamePropertyCommand : public TwzPropertyCommand {
public:
    TChangeNamePropertyCommand(TWZReport *AReport, const QString &AValue, TComponent *AComponent);
    QString Value() const { return FValue; }

protected:
    void SwapValue() override;

private:
    QString FValue;
};

// The commands of enumeration properties with a fixed name: the value is
// kept as its ordinal and written through the property table.
class TwzEnumPropertyCommand : public TwzPropertyCommand {
public:
    qint64 Value() const { return FValue; }

protected:
    TwzEnumPropertyCommand(TWZReport *AReport, qint64 AValue, TComponent *AComponent, const QString &APropertyName,
                           TwzUndoRedoCommandType AKind);
    void SwapValue() override;

private:
    qint64 FValue;
};

class TChangeDataSourceTypePropertyCommand : public TwzEnumPropertyCommand {
public:
    TChangeDataSourceTypePropertyCommand(TWZReport *AReport, qint64 AValue, TComponent *AComponent);
};

class TChangeDatasetTypePropertyCommand : public TwzEnumPropertyCommand {
public:
    TChangeDatasetTypePropertyCommand(TWZReport *AReport, qint64 AValue, TComponent *AComponent);
};

class TChangeImageTypePropertyCommand : public TwzEnumPropertyCommand {
public:
    TChangeImageTypePropertyCommand(TWZReport *AReport, qint64 AValue, TComponent *AComponent);
};

class TChangeDuplexModePropertyCommand : public TwzEnumPropertyCommand {
public:
    TChangeDuplexModePropertyCommand(TWZReport *AReport, qint64 AValue, TComponent *AComponent);
};

class TChangeReportFormatPropertyCommand : public TwzEnumPropertyCommand {
public:
    TChangeReportFormatPropertyCommand(TWZReport *AReport, qint64 AValue, TComponent *AComponent);
};

class TChangeCheckboxTypePropertyCommand : public TwzEnumPropertyCommand {
public:
    TChangeCheckboxTypePropertyCommand(TWZReport *AReport, qint64 AValue, TComponent *AComponent);
};

class TChangeIntegerPropertyCommand : public TwzPropertyCommand {
public:
    TChangeIntegerPropertyCommand(TWZReport *AReport, qint32 AValue, const QString &APropertyName,
                                  TComponent *AComponent);
    qint32 Value() const { return FValue; }

protected:
    void SwapValue() override;

private:
    qint32 FValue;
    // The millimetres of a pixel property before the last swap.
    std::optional<double> FMillimetres;
};

class TChangeSinglePropertyCommand : public TwzPropertyCommand {
public:
    TChangeSinglePropertyCommand(TWZReport *AReport, float AValue, const QString &APropertyName,
                                 TComponent *AComponent);
    float Value() const { return FValue; }

protected:
    void SwapValue() override;

private:
    float FValue;
};

class TChangeStringPropertyCommand : public TwzPropertyCommand {
public:
    TChangeStringPropertyCommand(TWZReport *AReport, const QString &AValue, const QString &APropertyName,
                                 TComponent *AComponent);
    QString Value() const { return FValue; }

protected:
    void SwapValue() override;

private:
    QString FValue;
};

// Keeps the list's whole text (every line followed by a line break).
class TChangeStringListPropertyCommand : public TwzPropertyCommand {
public:
    TChangeStringListPropertyCommand(TWZReport *AReport, const QString &AValue, const QString &APropertyName,
                                     TComponent *AComponent);
    QString Value() const { return FValue; }

protected:
    void SwapValue() override;

private:
    QString FValue;
};

class TInvertBooleanPropertyCommand : public TwzPropertyCommand {
public:
    TInvertBooleanPropertyCommand(TWZReport *AReport, const QString &APropertyName, TComponent *AComponent);

protected:
    void SwapValue() override;
};

// Deletes an existing object (keeping its component text) or creates one
// from the kept text, alternately. On the first creation the name can be
// made unique (ACheckName) and the object pulled inside its parent
// (AUpdateBounds; a pasted copy, AAddToOldParent, first moves 8 pixels
// right and down).
class TCreateDeleteObjectCommand : public IwzUndoRedoCommand {
public:
    TCreateDeleteObjectCommand(TWZReport *AReport, TComponent *AObject, const QString &AObjectText, TComponent *AParent,
                               bool AAddToOldParent, bool AUpdateBounds, bool ACheckName,
                               const QString &AObjectName = QString(), const QString &AObjectClassName = QString());

    int Execute() override;
    void Redo() override;
    void Undo() override;
    // "Type=CreateDeleteObject;ComponentName=<report>;ClassName=;Parent=<parent>".
    QString GetData() override;
    // A change of the report's objects, with no component: which way it
    // went, the object's name and its owner.
    TwzUndoRedoChanges Changes() const override;

    TComponent *Object() const { return FObject; }
    QString ObjectText() const { return FObjectText; }

private:
    void Swap();
    void DeleteObject();
    void CreateObject();
    void MakeNameUnique(const QString &ClassName);
    void FitIntoParent(TWZPrintable &Object);

    TWZReport *FReport;
    TComponent *FObject;
    TComponent *FParent;
    QString FObjectText;
    bool FAddToOldParent;
    bool FUpdateBounds;
    bool FCheckName;
    QString FObjectName;
    QString FObjectClassName;
    // The name of the object this command deleted last.
    QString FDeletedName;
    // Never filled: the text carries it empty.
    QString FClassName;
};

// The command a setter's undo branch records; installed as the report's
// property-command factory by RegisterReportModelClasses.
IwzUndoRedoCommandPtr CreatePropertyCommand(TWZReport &Report, TComponent *Object, TwzPropertyCommandKind Kind,
                                            const QString &PropertyName, const QVariant &Value);

} // namespace tabulix
