#pragma once

// The values of the designer's properties: the text of a property of one
// object or option component, the text shown over a selection, and the
// applying of a row's text to the selected objects (one undo step) or to
// an option component, all by the property table.

#include "app/designer/RepProperties.h"

#include <QList>
#include <QPointer>
#include <QString>

namespace tabulix {

class TWZLabel;
class TWZPrintable;
class TWZReport;
struct FormatSettings;

class TPropertyValues {
public:
    // Numbers are read and written with the settings, which outlive this.
    TPropertyValues(TWZReport *Report, const FormatSettings &Settings);

    // The raw text of one property of an object or an option component:
    // what several objects are compared by.
    QString GetObjectPropText(const QObject *Object, TPropertyId Id) const;
    // The text shown over a selection; without a list, over the option
    // components. Several objects that differ show nothing.
    QString GetSelectionPropText(const QList<TWZPrintable *> *List, TPropertyId Id) const;
    // The text shown for a raw text common to objects, of which First is one.
    QString ShownText(const QObject &First, TPropertyId Id, const QString &Raw) const;
    // The option component an option's id reads.
    QObject *OptionComponent(TPropertyId Id) const;

    // The text an edit is applied as: trimmed unless the row keeps its
    // blanks, and yes/no and typed captions in their canonical form. An
    // empty text stays empty while blank does not count, and for a yes/no
    // row while several bands are selected together.
    QString CanonicalText(TPropertyId Id, const QString &Text, bool BlankCounts, bool SeveralBands) const;

    // Applies a text to an option component (an undo step of its own).
    void ApplyOptionValue(TPropertyId Id, const QString &Text) const;

    // What applying a text to objects did.
    struct TApplied {
        // Commands run by the step this opened; 0 when the step joined an
        // open transaction.
        int Executed = 0;
        bool Geometry = false;
        // A text object or database image of a column band moved or
        // resized: the step switched the report's columns off.
        bool ColumnChanged = false;
        bool Modified() const { return Executed > 0; }
    };
    // Applies a text to every object in order: one undo step of its own, or
    // a part of the transaction already open. An empty text changes nothing
    // unless blank counts. A failure ends the step before it propagates.
    TApplied ApplyToObjects(const QList<TWZPrintable *> &Objects, TPropertyId Id, const QString &Text,
                            bool BlankCounts) const;
    // Applies the text to one object; reports its share.
    void ApplyValueToObject(TWZPrintable &Object, TPropertyId Id, const QString &Text, TApplied &Applied,
                            QList<TWZLabel *> &TextObjects) const;
    // Inside an open undo step whose commands ran: the auto-sized text
    // objects take the size of their text, by commands of the same step.
    // Returns how many ran.
    static int FitAutoSizedTexts(TWZReport &Report, const QList<TWZLabel *> &Labels);
    // Inside an open undo step whose commands ran: labels that were just
    // given their first text grow to its width (by their alignment's edge),
    // so that a new label shows its whole text. Returns how many ran.
    static int FitFirstTexts(TWZReport &Report, const QList<TWZLabel *> &Labels);
    // Inside an open undo step whose commands ran: the report's columns are
    // switched off by a command of the same step. Returns how many ran.
    static int SwitchColumnsOff(TWZReport &Report);

private:
    QPointer<TWZReport> m_report;
    const FormatSettings &m_settings;
};

} // namespace tabulix
