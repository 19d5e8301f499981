// The check of a template text in a scratch report.
#include "app/main/TemplateTextCheck.h"

#include "platform/rtl/Exceptions.h"
#include "wzreport/engine/wzReport.h"

#include <QDir>
#include <QTemporaryFile>

namespace tabulix {

namespace {

// The line number after " on line " in a loading error; -1 for none.
int namedLine(const QString &error)
{
    const qsizetype at = error.indexOf(QLatin1String(" on line "));
    if (at <= 0)
        return -1;
    const QString number = error.mid(at + 9).trimmed();
    qsizetype digits = 0;
    while (digits < number.size() && number[digits].isDigit())
        ++digits;
    bool ok = false;
    const int line = number.left(digits).toInt(&ok);
    return ok ? line : -1;
}

} // namespace

QString TTemplateTextCheck::ShownErrors() const
{
    QStringList shown;
    for (const QString &error : Errors)
        shown << (error.size() > 200 ? error.left(197) + QStringLiteral("...") : error);
    return shown.join(QLatin1Char('\n'));
}

TTemplateTextCheck CheckTemplateText(
    const QString &Text,
    const std::function<void(QObject *Sender, const QString &Version, bool &NeedAbort)> &BeforeLoad)
{
    TTemplateTextCheck check;
    check.Text = Text;
    if (check.Text.trimmed().toLower().startsWith(QLatin1String("reportversion")))
        check.Text = QStringLiteral("[Report Template]\n") + check.Text;
    // A private scratch file: nobody else can put a file in its place.
    QTemporaryFile scratchFile(QDir::tempPath() + QStringLiteral("/~temprepXXXXXX.dtt"));
    if (!scratchFile.open()) {
        check.Errors << scratchFile.errorString();
        return check;
    }
    // UTF-8 with its byte-order mark keeps every character typed into the
    // editor; the template reader knows the mark.
    scratchFile.write(QByteArrayLiteral("\xEF\xBB\xBF") + check.Text.toUtf8());
    scratchFile.close();
    TWZReport scratch;
    scratch.OnBeforeLoad = [&](QObject *Sender, const QString &Version, bool &NeedAbort) {
        if (BeforeLoad)
            BeforeLoad(Sender, Version, NeedAbort);
        check.Aborted = check.Aborted || NeedAbort;
    };
    try {
        scratch.LoadFromFile(scratchFile.fileName());
        check.Errors = scratch.LastLoadingErrros();
    } catch (const Exception &e) {
        check.Errors << e.message();
    }
    for (const QString &error : check.Errors) {
        if (error.contains(QLatin1String("Report version "))) {
            check.ErrLine = 1;
            continue;
        }
        if (check.ErrLine < 0)
            check.ErrLine = namedLine(error);
    }
    return check;
}

} // namespace tabulix
