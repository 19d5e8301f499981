#pragma once

// The SQL parameters of a report: name, data type, null flag, whether the
// user is asked for the value, the value as text, the prompt and the values
// to offer. The report, its data options and database repositories each own
// a list.

#include "platform/classes/Collection.h"
#include "platform/data/FieldType.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>

namespace tabulix {

class TWZReport;

class TwzParam : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(tabulix::TFieldType DataType READ DataType WRITE SetDataType)
    Q_PROPERTY(bool IsNull READ IsNull WRITE SetIsNull)
    Q_PROPERTY(bool ValuePrompt READ ValuePrompt WRITE SetValuePrompt)
    Q_PROPERTY(QString Value READ Value WRITE SetValue)
    Q_PROPERTY(QString PromptText READ PromptText WRITE SetPromptText)
    Q_PROPERTY(QString PossibleValues READ PossibleValues WRITE SetPossibleValues)
public:
    explicit TwzParam(TCollection *collection = nullptr);

    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;

    QString Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    bool IsNull() const { return FIsNull; }
    bool ValuePrompt() const { return FValuePrompt; }
    QString Value() const { return FValue; }
    QString PromptText() const { return FPromptText; }
    // Separated by ";".
    QString PossibleValues() const { return FPossibleValues; }
    TWZReport *OwnReport() const { return FOwnReport; }
    void SetOwnReport(TWZReport *report) { FOwnReport = report; }

    // A changed value marks the owning report modified; not undoable.
    void SetName(const QString &value);
    // Only the plain scalar types are taken; any other is ignored.
    void SetDataType(TFieldType value);
    void SetIsNull(bool value);
    void SetValuePrompt(bool value);
    void SetValue(const QString &value);
    void SetPromptText(const QString &value);
    void SetPossibleValues(const QString &value);

private:
    friend class TwzParamList;
    void Changed();

    QString FName;
    TFieldType FDataType = ftInteger;
    bool FIsNull = false;
    bool FValuePrompt = true;
    QString FValue = QStringLiteral("0");
    QString FPromptText;
    QString FPossibleValues;
    TWZReport *FOwnReport = nullptr;
};

class TwzParamList : public TCollection {
    Q_OBJECT
public:
    explicit TwzParamList(TWZReport *report = nullptr);

    void Assign(const TPersistent *source) override;

    TWZReport *OwnReport() const { return FOwnReport; }

    // Both raise the list-index error outside the bounds; SetParam copies
    // the given parameter into the item at Index.
    TwzParam *GetParam(int Index) const;
    void SetParam(int Index, const TwzParam *Value);
    TwzParam *operator[](int Index) const { return GetParam(Index); }

    TwzParam *Add();
    // Stored as given (no change mark) and bound to the list's report.
    TwzParam *Add(const QString &AName, const QString &APromptText, const QString &AValue, bool AIsNull,
                  bool AValuePrompt, TFieldType ADataType, const QString &APossibleValues);
    // Case-insensitive; -1 when there is none.
    int IndexOf(const QString &ParamName) const;
    TwzSQLParams GetSQLParams() const;

private:
    TWZReport *FOwnReport;
};

} // namespace tabulix
