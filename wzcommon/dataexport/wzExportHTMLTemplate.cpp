// Filling an HTML template: the template is copied token by token, and the
// commands it carries in comments are replaced by expression values, image
// tags and repeated parts. Commands of another step stay as commands for a
// later pass.

#include "wzcommon/dataexport/wzExportHTML.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/DiskFloor.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/PathInFolder.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/expressions/wzDBStats.h"
#include "wzcommon/expressions/wzHTMLParser.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QUrl>

namespace tabulix {

namespace {

const QString kParamBreak = QStringLiteral("<wzExportParamBreak>");

enum TCommandKind { ckNone, ckExpression, ckImage, ckLoopStart };

bool isComment(const THTMLToken &t)
{
    return t.TokenType == htComment;
}

// A command written back by an earlier pass keeps its "vez_expr(" wrapper;
// it is still the image or loop command inside.
TCommandKind commandKind(const THTMLToken &t)
{
    if (!isComment(t))
        return ckNone;
    const QString text = t.TokenString.toLower();
    const bool wrapped = text.contains(QLatin1String("vez_expr"));
    if (text.contains(QLatin1String("vez_make_img_tag")))
        return ckImage;
    if (text.contains(QLatin1String("vez_loop_start")))
        return ckLoopStart;
    return wrapped ? ckExpression : ckNone;
}

bool isLoopEnd(const THTMLToken &t)
{
    return isComment(t) && t.TokenString.toLower().contains(QLatin1String("vez_loop_end"));
}

// The call of an image or loop command, without a wrapper an earlier pass
// put around it.
QString innerCall(const QString &commandText)
{
    const QString lower = commandText.toLower();
    if (lower.startsWith(QLatin1String("vez_expr(")) && commandText.endsWith(QLatin1Char(')')))
        return commandText.mid(9, commandText.size() - 10).trimmed();
    return commandText;
}

QString comment(const QString &text)
{
    return QStringLiteral("<!--") + text + QStringLiteral("-->");
}

// A text written back for a later pass: one "vez_expr(" wrapper.
QString keptCommand(const QString &result)
{
    if (result.trimmed().toLower().startsWith(QLatin1String("vez_expr(")))
        return comment(result);
    return comment(QStringLiteral("vez_expr(") + result + QLatin1Char(')'));
}

} // namespace

// The state of one template fill.
struct THTMLTemplateState {
    enum TLoopKind { lkNone, lkCopy, lkRecords, lkNumbers };
    THTMLTokens Tokens;
    THTMLTokens Body;
    TLoopKind Loop = lkNone;
    qint64 From = 0;
    qint64 To = 0;
    bool StatsPrepared = false;
    bool Rendering = false;
};

class THTMLTemplateFiller {
public:
    explicit THTMLTemplateFiller(TWZExport2HTML &exporter) : e(exporter) {}

    void Run(THTMLTemplateState &state);
    void RenderBody(const THTMLTokens &body, bool evaluate);

private:
    // The text with its "vez_expr(" pieces evaluated; an error stays visible
    // as a comment (failed set), its text escaped so that it cannot end the
    // comment.
    QString EvaluatePiece(const QString &text, bool &kept, bool *failed = nullptr);
    void Write(const THTMLToken &t, const QString &text) { e.WriteString(t.BlanksBeforeToken + text); }
    void CopyToken(const THTMLToken &t, bool interpretLoops, THTMLTemplateState *state);
    QString ImageCommand(const THTMLToken &t);
    void PrepareStats(const THTMLTokens &tokens, qsizetype from);
    void EndLoop(THTMLTemplateState &state, const THTMLToken &end);

    TWZExport2HTML &e;
};

QString THTMLTemplateFiller::EvaluatePiece(const QString &text, bool &kept, bool *failed)
{
    kept = false;
    quint16 type = 0;
    const QString result = e.Calculator()->Parse(text, true, kept, type);
    const bool error = !kept && result.contains(QLatin1String("CalcErr-"));
    if (failed)
        *failed = error;
    return error ? comment(e.EscapeHTMLText(result)) : result;
}

void THTMLTemplateFiller::PrepareStats(const THTMLTokens &tokens, qsizetype from)
{
    TFunctionDescrs calls;
    for (qsizetype i = from; i < tokens.size(); ++i) {
        const TCommandKind kind = commandKind(tokens.at(i));
        if (kind == ckNone)
            continue;
        const QString text = HTMLCommentText(tokens.at(i).TokenString);
        e.CollectFunctionCalls(kind == ckExpression ? text
                                                    : QStringLiteral("vez_expr(") + innerCall(text) + QLatin1Char(')'),
                               calls);
    }
    if (!calls.isEmpty())
        e.PrepareStats(calls);
}

QString THTMLTemplateFiller::ImageCommand(const THTMLToken &t)
{
    bool kept = false;
    const QString result = EvaluatePiece(QStringLiteral("vez_expr(") + innerCall(HTMLCommentText(t.TokenString))
                                             + QLatin1Char(')'),
                                         kept);
    if (kept)
        return comment(result);
    if (result.contains(QLatin1String("CalcErr-")))
        return result;
    const TStringArray v = SplitToArray(result, kParamBreak);
    if (v.size() < 9)
        return comment(CalcErrMessage(ceTypeMismatchInFunction, QStringLiteral("vez_make_img_tag")));
    if (v[0].trimmed() != e.StepNo())
        return t.TokenString;
    const QString fieldName = v[1];
    TField *field = e.SrcDataset() ? e.SrcDataset()->FindField(fieldName) : nullptr;
    if (!field)
        return comment(CalcErrMessage(ceUnknownField, fieldName));
    THTMLImageRequest request;
    request.FromTemplate = true;
    request.ImageType = v[2].isEmpty() ? QStringLiteral("png") : v[2];
    static const QStringList types{QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("jpg"),
                                   QStringLiteral("jpeg"), QStringLiteral("<autodetect>")};
    if (!types.contains(request.ImageType))
        return comment(CalcErrMessage(ceUnknownImageType, v[2]));
    request.Folder = v[3].isEmpty() ? QStringLiteral("<auto>") : v[3];
    request.BaseName = v[4];
    request.FileName = v[5];
    request.AltText = v[6];
    bool ok = true;
    const QString width = v[7].trimmed(), height = v[8].trimmed();
    request.Width = width == QLatin1String("-1") ? -1 : width.toInt(&ok);
    if (!ok)
        return comment(CalcErrMessage(ceInvalidImageWidth, v[7]));
    request.Height = height == QLatin1String("-1") ? -1 : height.toInt(&ok);
    if (!ok)
        return comment(CalcErrMessage(ceInvalidImageHeight, v[8]));
    QString alignment;
    return e.MakeImageTag(field, -1, request, alignment);
}

void THTMLTemplateFiller::CopyToken(const THTMLToken &t, bool interpretLoops, THTMLTemplateState *state)
{
    const TCommandKind kind = commandKind(t);
    if (kind == ckNone || (kind == ckLoopStart && !interpretLoops)) {
        Write(t, t.TokenString);
        return;
    }
    if (kind == ckExpression) {
        // Only the template's own text is markup: a value (a database
        // field's among them) is written as text.
        bool kept = false, failed = false;
        const QString result = EvaluatePiece(HTMLCommentText(t.TokenString), kept, &failed);
        if (kept)
            Write(t, keptCommand(result));
        else
            Write(t, failed ? result : e.EscapeHTMLText(result));
        return;
    }
    if (kind == ckImage) {
        Write(t, ImageCommand(t));
        return;
    }
    // A loop start outside a loop.
    bool kept = false;
    const QString result = EvaluatePiece(QStringLiteral("vez_expr(") + innerCall(HTMLCommentText(t.TokenString))
                                             + QLatin1Char(')'),
                                         kept);
    if (kept) {
        Write(t, comment(result));
        state->Loop = THTMLTemplateState::lkCopy;
        return;
    }
    if (result.contains(QLatin1String("CalcErr-"))) {
        Write(t, result);
        return;
    }
    const TStringArray v = SplitToArray(result, kParamBreak);
    if (v.size() < 4 || v[0].trimmed() != e.StepNo()) {
        Write(t, t.TokenString);
        return;
    }
    const QString loopKind = v[1].trimmed();
    if (loopKind == QLatin1String("for")) {
        // A bound that is no integer ends the export.
        state->From = StrToInt64(v[2].trimmed());
        state->To = StrToInt64(v[3].trimmed());
        state->Loop = THTMLTemplateState::lkNumbers;
    } else if (loopKind == QLatin1String("each_row_in_dataset")) {
        state->Loop = THTMLTemplateState::lkRecords;
    } else {
        Write(t, comment(CalcErrMessage(ceUnknownLoopType)));
    }
}

void THTMLTemplateFiller::RenderBody(const THTMLTokens &body, bool evaluate)
{
    for (const THTMLToken &t : body) {
        if (evaluate)
            CopyToken(t, false, nullptr);
        else
            Write(t, t.TokenString);
    }
}

void THTMLTemplateFiller::EndLoop(THTMLTemplateState &state, const THTMLToken &end)
{
    const THTMLTokens body = std::move(state.Body);
    state.Body.clear();
    const auto kind = state.Loop;
    state.Loop = THTMLTemplateState::lkNone;
    switch (kind) {
    case THTMLTemplateState::lkCopy:
        RenderBody(body, false);
        Write(end, end.TokenString);
        break;
    case THTMLTemplateState::lkNumbers:
        e.FlushMemoryStream(true);
        e.FTemplateBody = &body;
        e.FTemplateRecordLoop = false;
        // Counted so that a bound at the top of the range still ends the loop.
        for (qint64 i = state.From; i <= state.To && e.InProgress(); ++i) {
            e.ExportRow();
            if (i == state.To)
                break;
        }
        break;
    case THTMLTemplateState::lkRecords:
        e.FlushMemoryStream(true);
        e.FTemplateBody = &body;
        e.FTemplateRecordLoop = true;
        e.ExportRecords();
        e.SetInProgress(true);
        break;
    default: break;
    }
    e.FTemplateBody = nullptr;
}

void THTMLTemplateFiller::Run(THTMLTemplateState &state)
{
    for (qsizetype i = 0; i < state.Tokens.size(); ++i) {
        const THTMLToken &t = state.Tokens.at(i);
        if (state.Loop != THTMLTemplateState::lkNone) {
            if (isLoopEnd(t))
                EndLoop(state, t);
            else
                state.Body.append(t);
            continue;
        }
        if (isComment(t) && !state.StatsPrepared) {
            state.StatsPrepared = true;
            PrepareStats(state.Tokens, i);
        }
        CopyToken(t, true, &state);
    }
    // A loop without its end: what was gathered is copied as it stood.
    if (state.Loop != THTMLTemplateState::lkNone)
        RenderBody(state.Body, false);
}

// ---- the exporter's side -----------------------------------------------------------

namespace {

// The largest picture a template's page takes along.
constexpr qint64 maxStagedPicture = qint64(16) << 20;

// The bytes of a picture the program's readers take (PNG, JPEG, GIF, BMP,
// ICO) by its name and by its content, at most maxStagedPicture of them;
// empty for anything else.
QByteArray stageablePicture(const QString &source)
{
    static const QStringList suffixes{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("jpe"), QStringLiteral("gif"), QStringLiteral("bmp"),
                                      QStringLiteral("ico")};
    if (!suffixes.contains(QFileInfo(source).suffix().toLower()))
        return {};
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || in.size() > maxStagedPicture)
        return {};
    QByteArray bytes = in.read(maxStagedPicture + 1);
    if (bytes.size() > maxStagedPicture)
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    static const QList<QByteArray> formats{"png", "jpeg", "gif", "bmp", "ico"};
    if (!formats.contains(QImageReader::imageFormat(&buffer)))
        return {};
    return bytes;
}

} // namespace

void TWZExport2HTML::ExportTemplateToFile(QString &FileName)
{
    if (!QFileInfo::exists(FTemplate)) {
        FailExport(QStringLiteral("ExpErr-00003: File '%1' does not exist.").arg(FTemplate));
        return;
    }
    FInTemplate = true;
    struct Leave {
        bool &flag;
        ~Leave() { flag = false; }
    } leave{FInTemplate};
    // The run checks the target, writes next to it and moves the result into
    // place; ExportData fills the template.
    TWZExport::ExportToFile(FileName);
}

void TWZExport2HTML::StageTemplatePictures(const THTMLTokens &Tokens)
{
    static const QRegularExpression img(QStringLiteral(
                                            R"re(^<img\b.*?\ssrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"),
                                        QRegularExpression::CaseInsensitiveOption
                                            | QRegularExpression::DotMatchesEverythingOption);
    const QString templateFolder = QFileInfo(FTemplate).absolutePath();
    const QString exportFolder = ExportFolder();
    QStringList copied;
    for (const THTMLToken &t : Tokens) {
        if (t.TokenType != htTag)
            continue;
        const QRegularExpressionMatch m = img.match(t.TokenString);
        if (!m.hasMatch())
            continue;
        QString src = m.captured(1) + m.captured(2) + m.captured(3);
        src.replace(QLatin1String("&amp;"), QLatin1String("&"));
        const QUrl url(src.trimmed());
        // Addresses, absolute paths and embedded data stay as they are.
        if (!url.isValid() || !url.isRelative() || url.path().isEmpty() || url.path().startsWith(u'/'))
            continue;
        const QString relative = url.path(QUrl::FullyDecoded);
        if (copied.contains(relative))
            continue;
        // Both places stay inside their folders: the template's for what is
        // read, the one the user chose for what is written. A file already
        // there is the user's and stays.
        const QString source = resolveInsideFolder(templateFolder, relative);
        const QString target = resolveInsideFolder(exportFolder, relative);
        if (source.isEmpty() || target.isEmpty() || !QFileInfo(source).isFile() || QFileInfo::exists(target))
            continue;
        // Only pictures go with the page: anything else the template names
        // stays where it is.
        const QByteArray bytes = stageablePicture(source);
        if (bytes.isEmpty())
            continue;
        // Made with the target, like the pictures themselves.
        MakeSideFolder(QFileInfo(target).absolutePath());
        writeFileAtomically(SideFilePath(target), bytes, true);
        copied << relative;
    }
}

void TWZExport2HTML::FillTemplate()
{
    if (MultipleToOneFile() && TableMappings() && MultiExportItemIndex() >= 0
        && MultiExportItemIndex() < TableMappings()->Count())
        SetStepNo(QString::number(TableMappings()->GetItem(MultiExportItemIndex())->TrgHtmlStepNo()));
    THTMLTemplateState state;
    const TEncoding *encoding = nullptr;
    state.Tokens = HTMLTokenizeFile(FTemplate, false, true, true, &encoding);
    SetEncodingObject(encoding ? encoding : TEncoding::ANSI());
    StageTemplatePictures(state.Tokens);
    WriteBOM();

    TDataSet *ds = SrcDataset();
    const bool keepPosition = ds && ds->Active() && !ds->UniDirectional();
    TBookmark saved;
    if (keepPosition) {
        ds->DisableControls();
        saved = ds->GetBookmark();
    }
    FreeCalculator();
    CreateCalculator();
    SetExportLevel(elCalcPreparation);
    SetInProgress(true);
    struct Restore {
        TWZExport2HTML &e;
        TDataSet *ds;
        bool keep;
        TBookmark &saved;
        ~Restore()
        {
            e.FreeCalculator();
            e.SetInProgress(false);
            if (keep) {
                if (!saved.isEmpty() && !ds->IsEmpty() && ds->BookmarkValid(saved))
                    ds->GotoBookmark(saved);
                ds->EnableControls();
            }
        }
    } restore{*this, ds, keepPosition, saved};
    THTMLTemplateFiller filler(*this);
    filler.Run(state);
    // What follows the last token (blanks, or text the tokenizer stopped
    // before) is copied as it stands.
    QFile file(FTemplate);
    if (file.open(QIODevice::ReadOnly)) {
        const QString whole = TEncoding::DecodeText(file.readAll(), encoding ? encoding : TEncoding::ANSI());
        const QString copied = HTMLTokensToText(state.Tokens, 0);
        if (whole.startsWith(copied) && whole.size() > copied.size())
            WriteString(whole.mid(copied.size()));
    }
}

void TWZExport2HTML::WriteTemplateBody()
{
    SetExportLevel(elCell);
    if (FTemplateRecordLoop && Stats() && Stats()->Count() > 0)
        Stats()->FillAll(Calculator(), 0, true, true);
    THTMLTemplateFiller(*this).RenderBody(*FTemplateBody, true);
    SetExportLevel(elRow);
    if (FTemplateRecordLoop)
        SetRowsExported(RowsExported() + 1);
    FinishRecordOutput(false);
}

void TWZExport2HTML::ExportData()
{
    if (!FInTemplate) {
        TWZExport::ExportData();
        return;
    }
    try {
        FillTemplate();
    } catch (const EExportCancelled &) {
        throw;
    } catch (const EDiskFloor &) {
        throw;
    } catch (const Exception &e) {
        bool skip = false;
        HandleRowError(e.message(), ExportFileName(), 0, skip, true);
    }
}

} // namespace tabulix
