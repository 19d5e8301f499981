// The error policy of an export run and its record, bad-record and
// progress logs.

#include "wzcommon/dataexport/wzExport.h"

#include "platform/rtl/DiskFloor.h"
#include "platform/rtl/Encoding.h"

#include <QBuffer>
#include <QFile>

namespace tabulix {

// Settles what one failed record does to the run. The decision goes back three ways: SkipRecord to
// the caller, SkipFile and Cancel in FExportResult, and an exception when a cancel may raise and
// no handler took care of it.
void TWZExport::HandleRowError(const QString &ErrorMessage, const QString &TargetName, quint32 RowNo, bool &SkipRecord,
                               bool CanRaise)
{
    ++FErrorCount;
    const bool inRecord = FExportLevel == elRow || FExportLevel == elCell;
    const quint32 errorRow = inRecord && RowNo > 0 ? RowNo : 0;
    // Logged before the policy is applied, so records that are then skipped or ignored appear in
    // the log too.
    if (FInProgress && inRecord && !FBadRecordLogFileName.isEmpty() && !FBadRecordLogExpression.isEmpty())
        WriteLogLine(true, ErrorMessage);

    QString message = ErrorMessage;
    bool skipFile = false, cancel = false, handled = false;
    if (FErrorHandlingType == ehtPrompt && OnError) {
        OnError(this, message, FExportLevel, TargetName, SkipRecord, skipFile, cancel, handled);
    } else {
        switch (FErrorHandlingType) {
        case ehtCancelCritical:
            // The count already includes this error: with a critical count of 3, errors 1 and 2
            // skip their records and the third cancels.
            if (FErrorCount >= FCriticalErrorCount) {
                cancel = true;
                message = message.trimmed() + QStringLiteral("\r\n\r\nExpErr-00005: Critical error count reached.");
            } else {
                // Below the count the record is dropped whole, as under
                // ehtIgnore, rather than left half written.
                SkipRecord = true;
            }
            break;
        case ehtIgnore: SkipRecord = true; break;
        case ehtSkipFile: skipFile = true; break;
        default: cancel = true;
        }
    }
    FExportResult.SkipFile = skipFile;
    FExportResult.Cancel = cancel;
    if (FInProgress && (skipFile || cancel))
        FInProgress = false;
    if (SkipRecord || skipFile || cancel)
        ResetRunBuffers();
    // A plain cancel leaves the row state alone, since no further record follows.
    if (SkipRecord || skipFile)
        RestoreRowState();
    // A handled cancel still ends the run but raises nothing, so the caller must look at
    // FExportResult.Cancel.
    if (cancel && CanRaise && !handled) {
        if (errorRow > 0)
            FExportResult.ErrRow = errorRow;
        throw EExportCancelled(message);
    }
}

// Each text is kept once, so a warning repeated for 1000 rows gives one entry.
void TWZExport::AddWarning(const QString &Warning)
{
    if (!FExportResult.Warnings.contains(Warning))
        FExportResult.Warnings.append(Warning);
}

// For errors not tied to a record. The error count is not touched, and ehtIgnore and
// ehtCancelCritical cancel at once because there is no record to drop. A row skip chosen by the
// handler only resets the buffers; the caller is not told of it.
void TWZExport::HandleError(const QString &ErrorMessage, const QString &TargetName, bool CanRaise)
{
    bool skipRow = false, skipFile = false, cancel = false, handled = false;
    if (FErrorHandlingType == ehtPrompt && OnError)
        OnError(this, ErrorMessage, FExportLevel, TargetName, skipRow, skipFile, cancel, handled);
    else if (FErrorHandlingType == ehtSkipFile)
        skipFile = true;
    else
        cancel = true;
    FExportResult.SkipFile = skipFile;
    FExportResult.Cancel = cancel;
    if (skipFile || cancel)
        FInProgress = false;
    if (skipRow || skipFile || cancel)
        ResetRunBuffers();
    if (cancel && CanRaise && !handled)
        throw EExportCancelled(ErrorMessage);
}

QString TWZExport::LogExpressionText(const QString &expression, const QString &message) const
{
    // The index counts from 0 and the placeholder from 1: index 2 gives 3, and a negative index
    // gives 1.
    const int tableNo = FMultiExportItemIndex >= 0 ? FMultiExportItemIndex + 1 : 1;
    QString text = expression;
    text.replace(QLatin1String("<TABLE_NUM>"), QString::number(tableNo));
    text.replace(QLatin1String("<ROW_NUM>"), QString::number(FSourceRowNo));
    // Replaced last, so placeholder names inside the message itself stay as text. A null message
    // leaves <ERROR_MESSAGE> in place, while an empty one removes it.
    if (!message.isNull()) {
        // The message goes into the expression as data: one line, and its
        // apostrophes doubled so it cannot end a string and run as code.
        QString flat = message;
        flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        flat.replace(QLatin1Char('\''), QLatin1String("''"));
        text.replace(QLatin1String("<ERROR_MESSAGE>"), flat);
    }
    return text;
}

// Evaluates the expression first and opens the log on the first line written, so a run without log
// lines creates no file here. The open log is kept for later calls.
void TWZExport::WriteLogLine(bool bad, const QString &message)
{
    CreateCalculator();
    const QString expression = LogExpressionText(bad ? FBadRecordLogExpression : FRecordLogExpression,
                                                 bad ? message : QString());
    bool cancel = false;
    quint16 kind = 0;
    const QString line = FCalculator->Parse(expression, false, cancel, kind);

    std::unique_ptr<QFile> &log = bad ? FBadRecordLog : FRecordLog;
    if (!log) {
        const QString fileName = bad ? FBadRecordLogFileName : FRecordLogFileName;
        bool append = bad ? FAppendBadRecordLogFile : FAppendRecordLogFile;
        // A later table whose mapping names the same log must append, or truncating would wipe the
        // lines of the tables before it.
        if (!append && FMultiExportItemIndex >= 1 && FTableMappings
            && FMultiExportItemIndex < FTableMappings->Count()) {
            const TTableMapping *t = FTableMappings->GetItem(FMultiExportItemIndex);
            append = SameMappingName(fileName, bad ? t->BadRecordLogFileName() : t->RecordLogFileName());
        }
        auto file = std::make_unique<TFlooredFile<QFile>>(TDiskFloor::ForFile(fileName), fileName);
        if (!file->open(QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate)))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file->errorString()));
        // The UTF-8 mark belongs only at the start of a file, so appending to one with content
        // leaves it out.
        if (file->size() == 0)
            file->write(TEncoding::UTF8()->GetPreamble());
        // Stored only once it is open, so after a failed open the next call tries again.
        log = std::move(file);
    }
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    if (log->write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(log->fileName(), log->errorString()));
}

} // namespace tabulix
