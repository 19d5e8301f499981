#pragma once

// The check of a template text typed into the template editor: the text is
// loaded into a scratch report through a private scratch file, and the
// loading errors, with the line the first of them names, come back.

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace tabulix {

struct TTemplateTextCheck {
    // The text as the report takes it: a text that starts with the report
    // version gets the template's section header in front.
    QString Text;
    // The loading errors; empty when the text loads.
    QStringList Errors;
    // The line the errors name: 1 for a version the program cannot read, -1
    // when none is named.
    int ErrLine = -1;
    // The version check stopped the load (it has said why).
    bool Aborted = false;

    bool Loads() const { return Errors.isEmpty() && !Aborted; }
    // The errors as shown, each cut to 200 characters.
    QString ShownErrors() const;
};

// BeforeLoad: the version check the report asks for before loading.
TTemplateTextCheck CheckTemplateText(
    const QString &Text,
    const std::function<void(QObject *Sender, const QString &Version, bool &NeedAbort)> &BeforeLoad);

} // namespace tabulix
