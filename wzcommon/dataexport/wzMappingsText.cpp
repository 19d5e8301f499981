// The text forms of field-mapping and table-mapping sets: the line form
// ("source=target", or values between name tags) and the XML form, with
// loading and saving through streams and files.

#include "wzcommon/dataexport/wzFieldMappings.h"
#include "wzcommon/dataexport/wzTableMappings.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/documents/WZXml.h"
#include "wzcommon/documents/wzHtml.h"
#include "wzcommon/documents/wzXlsx.h"
#include "wzcommon/expressions/wzHTMLParser.h"
#include "wzcommon/expressions/wzPascalParser.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzDialectCaps.h"
#include "wzcommon/foundation/wzEnvVars.h"

#include <QFile>
#include <QIODevice>
#include <QMap>
#include <QRegularExpression>

#include <vector>

namespace tabulix {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// A negative count gives an empty string, so a negative offset means no indentation.
QString blanks(int count)
{
    return QString(qMax(count, 0), QLatin1Char(' '));
}

// One element line of the XML form: prefix, start tag, escaped text, end tag.
QString elementLine(const QString &prefix, const QString &name, const QString &text)
{
    return prefix + QLatin1Char('<') + name + QLatin1Char('>') + XmlEscape(text, true) + QStringLiteral("</") + name
           + QLatin1Char('>') + kLineEnd;
}

QString flagText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Reads "1" and "true", the latter in any letter case, with blanks around them ignored. Everything
// else is false, so a missing element, which childText returns as an empty string, leaves its flag
// off.
bool flagValue(const QString &text)
{
    const QString t = text.trimmed();
    return t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Empty counts as 0; anything else must be an integer.
int integerValue(const QString &text)
{
    // Text that is no integer leaves as the conversion error of StrToInt, without the line number
    // that taggedInteger adds in the line form.
    return text.isEmpty() ? 0 : StrToInt(text);
}

// A tag token taken apart: its name without blanks, in lower case, and
// whether it closes or closes itself. Declarations and comments are neither.
struct TagInfo {
    QString name;
    bool closing = false;
    bool selfClosing = false;
    bool special = false;
};

// Takes the token apart from the outside in: the angle brackets, a trailing slash, a leading
// slash, then the name up to the first blank. "</ Name >" gives "name" with closing set, and
// "<Name a="b"/>" gives "name" with selfClosing set.
TagInfo tagInfo(const QString &token)
{
    TagInfo info;
    QString inner = token;
    if (inner.startsWith(QLatin1Char('<')))
        inner.remove(0, 1);
    if (inner.endsWith(QLatin1Char('>')))
        inner.chop(1);
    // Returns before a name is read, so a declaration or comment matches no wanted element and
    // childElement leaves its depth alone.
    if (inner.startsWith(QLatin1Char('?')) || inner.startsWith(QLatin1Char('!'))) {
        info.special = true;
        return info;
    }
    inner = inner.trimmed();
    if (inner.endsWith(QLatin1Char('/'))) {
        info.selfClosing = true;
        inner.chop(1);
    }
    inner = inner.trimmed();
    if (inner.startsWith(QLatin1Char('/'))) {
        info.closing = true;
        inner = inner.mid(1).trimmed();
    }
    // The name ends at the first blank (attributes follow it).
    const qsizetype blank = inner.indexOf(QRegularExpression(QStringLiteral("\\s")));
    // Callers compare with lower-case names: childElement lowers the wanted name itself, and the
    // tag lists of the line form are spelled that way.
    info.name = (blank < 0 ? inner : inner.left(blank)).toLower();
    return info;
}

// The tokens inside the first element of that name that stands directly in
// the given tokens (not inside one of their elements); found tells whether
// there is one.
THTMLTokens childElement(const THTMLTokens &tokens, const QString &name, bool *found = nullptr)
{
    const QString wanted = name.toLower();
    THTMLTokens result;
    // depth counts the elements open at the current token, so a tag met at depth 0 stands directly
    // in the given tokens. Take <Source><FieldName>A</FieldName></Source> and the name Source:
    // start becomes 1, the inner pair moves depth to 2 and back to 1, and the closing tag at index
    // 4 brings it to 0. The result is the three tokens from index 1 to 3.
    int depth = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const THTMLToken &t = tokens.at(i);
        if (t.TokenType != htTag)
            continue;
        const TagInfo tag = tagInfo(t.TokenString);
        if (tag.special || tag.selfClosing) {
            // A self-closing element has nothing inside, so it is reported as found with an empty
            // result. Other tags of this kind are passed over without touching depth, since no
            // closing tag follows them.
            if (depth == 0 && start < 0 && tag.selfClosing && tag.name == wanted) {
                if (found)
                    *found = true;
                return result;
            }
            continue;
        }
        if (tag.closing) {
            --depth;
            // The end is found by depth alone; the name in the closing tag is not compared.
            if (depth == 0 && start >= 0) {
                result = tokens.mid(start, i - start);
                if (found)
                    *found = true;
                return result;
            }
            continue;
        }
        if (depth == 0 && start < 0 && tag.name == wanted)
            start = i + 1;
        ++depth;
    }
    // Reached when no such element stands at the top level, and also when it was opened but not
    // closed. The result is empty in both cases.
    if (found)
        *found = false;
    return result;
}

// The unescaped text of a child element; empty when there is none.
QString childText(const THTMLTokens &tokens, const QString &name)
{
    // Unescaping comes after the tokenizer has split the text, so an escaped angle bracket in a
    // value stays text and is not taken for a tag. Callers cannot tell a missing element from an
    // empty one here.
    return XmlUnescape(HTMLTokensToText(childElement(tokens, name), 0), true);
}

THTMLTokens xmlTokens(const QString &text)
{
    return HTMLTokenize(text, false, true, false, false, nullptr);
}

// The tokens of one line in the names syntax; a line the tokenizer cannot
// read to its end is refused rather than cut short.
[[noreturn]] void raiseLine(int lineIndex, const QString &detail)
{
    // Counted lines start at 1. The 0 comes from the AddAsString that counts nothing, and then the
    // message carries neither a line nor the detail.
    if (lineIndex <= 0)
        throw EMappingError(QStringLiteral("MapErr-00002: Invalid mapping."));
    QString message = QStringLiteral("MapErr-00001: Invalid mapping in line %1.").arg(lineIndex);
    if (!detail.isEmpty())
        message += kLineEnd + detail;
    throw EMappingError(message);
}

TPascalTokens nameTokens(const QString &line, int lineIndex)
{
    TPascalTokens tokens;
    if (!PascalTokenizeSource(line, tokens))
        raiseLine(lineIndex, QString());
    // The end marker has to go because both AddNamesLine methods treat a token they do not
    // recognise as part of a name.
    std::erase_if(tokens, [](const TPascalToken &t) { return t.TokenType == ptEndOfText; });
    return tokens;
}

// The line of the extended syntax: tags and texts, and what the reader of
// each collection does with one value.
struct TaggedValue {
    bool target = false;
    QString tag;
    QString value;
};

// Walks a line of the extended syntax: "=" switches to the target side,
// every tag must be one that known accepts for its side, and each closing
// tag hands the text just before it to store.
void readTaggedLine(const QString &line, int lineIndex,
                    const std::function<bool(const QString &tag, bool target)> &known,
                    const std::function<void(const TaggedValue &)> &store, const std::function<bool()> &hasSource)
{
    // In <name>A</name>=<name>B</name> the first closing tag stores A for the source side, "="
    // switches sides, and the last closing tag stores B for the target side.
    const THTMLTokens tokens = xmlTokens(line);
    bool target = false;
    QString open;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const THTMLToken &t = tokens.at(i);
        if (t.TokenType != htTag) {
            // Text is not stored when it is met; it waits for the closing tag that follows. A line
            // may switch sides once, and not before hasSource reports a source name.
            if (t.TokenString.trimmed() == QLatin1String("=")) {
                if (target || !hasSource())
                    raiseLine(lineIndex, QString());
                target = true;
            }
            continue;
        }
        // Blanks are removed from the whole tag first, so "< size >" is read as size.
        const TagInfo tag = tagInfo(QString(t.TokenString).remove(QLatin1Char(' ')));
        if (tag.special || tag.selfClosing || !known(tag.name, target))
            raiseLine(lineIndex, QString());
        // An opening tag is just remembered. One opened inside another replaces it, so the outer
        // closing tag no longer matches and the line is refused.
        if (!tag.closing) {
            open = tag.name;
            continue;
        }
        // The closing tag must match the tag opened last and have text right before it, so an
        // empty pair such as <size></size> is an error and not an empty value. The test on i has
        // to stand before the look back at i - 1.
        if (tag.name != open || i == 0 || tokens.at(i - 1).TokenType == htTag)
            raiseLine(lineIndex, QString());
        store(TaggedValue{target, tag.name, tokens.at(i - 1).TokenString});
        // Without this, a second closing tag after more text, as in <name>A</name>B</name>, would
        // be accepted and store B as well.
        open.clear();
    }
}

// An integer value of a tag; a failed conversion is reported with its text.
int taggedInteger(const QString &value, int lineIndex)
{
    // Turns the conversion error into a mapping error that names the line and keeps the
    // converter's text as its detail. No return is needed after the handler, because raiseLine
    // does not come back.
    try {
        return StrToInt(value);
    } catch (const EConvertError &e) {
        raiseLine(lineIndex, e.message());
    }
}

} // namespace

QString XmlEncodingName(const TEncoding *Encoding)
{
    // XML readers know no "ANSI": the page goes by its own name.
    const int page = Encoding ? Encoding->CodePage() : 0;
    // An ANSI page of 1252 gives "windows-1252". ANSI pages outside this list, other encodings and
    // a null pointer, whose page counts as 0, go on to EncodingToName. The comparison with the
    // ANSI object keeps other encoding objects out of this branch even if their page is in the
    // range.
    if (Encoding == TEncoding::ANSI() && ((page >= 1250 && page <= 1258) || page == 874))
        return QStringLiteral("windows-%1").arg(page);
    return EncodingToName(Encoding);
}

// ---- what both sets share ---------------------------------------------------------

void TMappingsCollection::RaiseInvalidLine(int LineIndex, const QString &Detail)
{
    raiseLine(LineIndex, Detail);
}

void TMappingsCollection::ReadLines(const QString &Text)
{
    // "\r\n" stands first in the pattern so that it counts as one break. Matched as two, it would
    // add an empty line and shift the line numbers in errors.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    int counter = 0;
    for (const QString &line : Text.split(lineBreak))
        AddAsString(line, counter);
}

void TMappingsCollection::AddAsString(const QString &S)
{
    // The plain form counts nothing: its errors name no line.
    AddLine(S, 0);
}

void TMappingsCollection::AddAsString(const QString &S, int &LineIndex)
{
    // Counted before the line is read, so an error names this line and the caller's counter has
    // moved on even when the call throws.
    ++LineIndex;
    AddLine(S, LineIndex);
}

void TMappingsCollection::AddLine(const QString &S, int LineIndex)
{
    // Trimming comes first, so an indented comment is still skipped and blanks around a tagged
    // line do not hide its angle brackets.
    const QString line = S.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
        return;
    // Both ends must be angle brackets. A line such as <name>A</name>=B, with a bare target, goes
    // to the names syntax.
    if (line.startsWith(QLatin1Char('<')) && line.endsWith(QLatin1Char('>')))
        AddTaggedLine(line, LineIndex);
    else
        AddNamesLine(line, LineIndex);
}

void TMappingsCollection::ReplaceItems(const std::function<void()> &fill)
{
    BeginUpdate();
    try {
        // Clear marks the set modified before fill runs, so the mark is set even when the new text
        // turns out to be unreadable.
        Clear();
        fill();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QString TMappingsCollection::SoftwareLines(const QString &Prefix) const
{
    if (!SerializeSoftwareDetails())
        return QString();
    // Two blanks deeper than the root element, which puts these lines level with the Items
    // element.
    return elementLine(Prefix + blanks(2), QStringLiteral("Software"), Software())
           + elementLine(Prefix + blanks(2), QStringLiteral("SoftwareVersion"), SoftwareVersion());
}

void TMappingsCollection::LoadFromStream(QIODevice &Stream)
{
    LoadFromStream(Stream, EncodingObject());
}

void TMappingsCollection::LoadFromStream(QIODevice &Stream, const TEncoding *Encoding)
{
    // The update spans reading, parsing and the check of the whole set. It encloses the shorter
    // one that SetTextStr opens through ReplaceItems.
    BeginUpdate();
    try {
        const QByteArray bytes = Stream.readAll();
        int preamble = 0;
        // preamble receives the length of the byte-order mark. Those bytes are cut off before
        // decoding, as they would otherwise end up in front of the first name or tag.
        const TEncoding *encoding = TEncoding::DetectBOM(bytes, &preamble);
        if (!encoding)
            encoding = Encoding ? Encoding : TEncoding::ANSI();
        QString text = encoding->GetString(bytes.mid(preamble));
        // Variables are replaced in the decoded text before it is parsed, so a name, a file or a
        // number may come from one. The switch is looked up again on every load.
        if (ReadEnvironmentVariable(QStringLiteral("IS_KORVANE_ACTION")) != QLatin1String("Y"))
            text = ExpandVariables(text);
        SetTextStr(text);
        // Called here and not in SetTextStr, so a text that is set directly does not go through
        // this check.
        CheckLoadedText();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TMappingsCollection::LoadFromFile(const QString &FileName)
{
    LoadFromFile(FileName, EncodingObject());
}

void TMappingsCollection::LoadFromFile(const QString &FileName, const TEncoding *Encoding)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    LoadFromStream(file, Encoding);
    // Reached once the whole text has been read and checked. After a failure the set keeps its
    // former file name, and the modified mark made by Clear stays.
    SetFileName(FileName);
    AfterLoadFromFile();
    // Has to come last, because replacing the items has marked the set modified.
    SetModified(false);
}

void TMappingsCollection::SaveToStream(QIODevice &Stream) const
{
    SaveToStream(Stream, EncodingObject());
}

void TMappingsCollection::SaveToStream(QIODevice &Stream, const TEncoding *Encoding) const
{
    // A null encoding means the set's own here, whereas loading without a byte-order mark falls
    // back to ANSI.
    const TEncoding *encoding = Encoding ? Encoding : EncodingObject();
    // The text is built and encoded before anything is written, so a failure in either step leaves
    // the stream untouched, without a lone byte-order mark in it.
    const QByteArray bytes = encoding->GetBytes(SavedText(encoding));
    if (IncludeBOM())
        WriteEncodingPreamble(Stream, encoding);
    // A short write is treated as a failure too, not just the -1 that QIODevice returns for an
    // error.
    if (Stream.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Cannot write the mappings. %1").arg(Stream.errorString()));
}

void TMappingsCollection::SaveToFile(const QString &FileName)
{
    SaveToFile(FileName, EncodingObject());
}

void TMappingsCollection::SaveToFile(const QString &FileName, const TEncoding *Encoding)
{
    // The name is taken and the mark cleared after the write has returned, so a save that throws
    // leaves the set modified under its former name. SaveToStream changes neither of them.
    writeFileAtomically(FileName, [&](QIODevice &device) { SaveToStream(device, Encoding); });
    SetFileName(FileName);
    SetModified(false);
}

// ---- field mappings ------------------------------------------------------------------

void TFieldMappings::SetTextStr(const QString &Value)
{
    ReplaceItems([&] {
        // The XML form is recognised by its root tag anywhere in the text, since a declaration may
        // stand before it. Letter case does not matter, but the tag must have no blanks or
        // attributes; otherwise the text is read as lines.
        const bool xml = Value.trimmed().contains(QLatin1String("<FieldMappings>"), Qt::CaseInsensitive);
        try {
            if (xml)
                ReadXml(Value);
            else
                ReadLines(Value);
        } catch (...) {
            // Mappings read before the failure stay in the set, so the flags are brought in line
            // with them before the exception goes on.
            UpdateFlagsAfterText(xml);
            throw;
        }
        UpdateFlagsAfterText(xml);
    });
}

void TFieldMappings::UpdateFlagsAfterText(bool XmlForm)
{
    // The flag becomes true for an empty set, and for the XML form when every mapping has both a
    // target name and a target SQL type. The line form with at least one mapping gives false, even
    // if its target side carries a type tag. The loop stops at the first mapping that lacks one of
    // the two.
    bool typed = XmlForm || Count() == 0;
    for (int i = 0; XmlForm && i < Count() && typed; ++i)
        typed = !GetItem(i)->TrgFieldName().isEmpty() && !GetItem(i)->TrgFieldSQLType().isEmpty();
    FTargetTypesInitialized = typed;
    HasTargetColumns();
    UpdateTargetFlags();
}

void TFieldMappings::AfterLoadFromFile()
{
    // Reading the text has already done the last two steps through UpdateFlagsAfterText; the look
    // for expressions is what a file load adds.
    HasExpressions();
    HasTargetColumns();
    UpdateTargetFlags();
}

void TFieldMappings::AddNamesLine(const QString &S, int LineIndex)
{
    // Builds both names token by token. In "vez_expr(A = B)=C" the parenthesis raises depth to 1,
    // so the first "=" joins the source; after ")" depth is 0 again and the second "=" switches
    // sides. The source becomes "vez_expr(A = B)" and the target "C".
    QString source, target;
    bool onTarget = false, expression = false;
    int depth = 0;
    bool first = true;
    for (const TPascalToken &t : nameTokens(S, LineIndex)) {
        const QString &s = t.TokenString;
        if (t.TokenType == ptSymbol && s.compare(QLatin1String("vez_expr"), Qt::CaseInsensitive) == 0) {
            // The word is accepted as the first token of the line and nowhere else, so
            // "A=vez_expr(B)" is refused.
            if (!first)
                RaiseInvalidLine(LineIndex);
            source = s;
            expression = true;
        } else if (s == QLatin1String("(")) {
            // Parentheses belong to a source expression; in a plain source name or on the target
            // side they make the line invalid.
            if (!expression || onTarget)
                RaiseInvalidLine(LineIndex);
            // Added without the blanks before it, unlike other tokens: "vez_expr (A)" is stored as
            // "vez_expr(A)".
            source += s;
            ++depth;
        } else if (s == QLatin1String(")")) {
            // The depth test refuses a ")" that has no open "(" before it; depth therefore cannot
            // fall below 0.
            if (!expression || onTarget || depth < 1)
                RaiseInvalidLine(LineIndex);
            source += s;
            --depth;
        } else if (s == QLatin1String("=")) {
            // A line needs a source before its "=", and a second "=" on the target side is
            // refused, as in "A=B=C".
            if (onTarget || source.isEmpty())
                RaiseInvalidLine(LineIndex);
            // Inside an open expression "=" is a comparison.
            if (!expression || depth == 0)
                onTarget = true;
            else
                source += t.BlanksBeforeToken + s;
        } else if (onTarget) {
            target += t.BlanksBeforeToken + s;
        } else {
            // The blanks before the token are kept, so a name of several words such as "First
            // Name" comes through whole.
            source += t.BlanksBeforeToken + s;
        }
        first = false;
    }
    // Added after the entire line has been read, so a refused line leaves no half-filled mapping
    // behind. Without "=" the target name is empty.
    TFieldMapping *m = Add();
    m->SetSrcFieldName(source);
    m->SetTrgFieldName(target);
}

void TFieldMappings::AddTaggedLine(const QString &S, int LineIndex)
{
    // Index 0 is the source side and 1 the target side. The source tags
    // <name>A</name><size>10</size><precision>2</precision> give sides[0] the name A, size 10 and
    // scale 2, while sides[1] keeps its zeros until "=" has passed.
    struct Side {
        QString name, type;
        int size = 0, scale = 0;
        bool typed = false;
    } sides[2];
    const auto known = [](const QString &tag, bool) {
        return tag == QLatin1String("name") || tag == QLatin1String("type") || tag == QLatin1String("size")
               || tag == QLatin1String("precision");
    };
    const auto store = [&](const TaggedValue &v) {
        Side &side = sides[v.target ? 1 : 0];
        if (v.tag == QLatin1String("name")) {
            if (!side.name.isEmpty())
                RaiseInvalidLine(LineIndex);
            side.name = v.value;
        } else if (v.tag == QLatin1String("type")) {
            // typed records that the tag was met. For the source side it also decides below
            // whether the mapping's type is set at all.
            if (side.typed)
                RaiseInvalidLine(LineIndex);
            side.type = v.value;
            side.typed = true;
        } else {
            // "precision" fills scale, which ends up in FSrcFieldPrecision on one side and
            // FTrgFieldScale on the other. A repeated number is refused once the value held is
            // above 0.
            int &slot = v.tag == QLatin1String("size") ? side.size : side.scale;
            if (slot > 0)
                RaiseInvalidLine(LineIndex);
            slot = taggedInteger(v.value, LineIndex);
        }
    };
    // The line is read to its end before Add is called, so an error in a late tag adds no mapping.
    readTaggedLine(S, LineIndex, known, store, [&] { return !sides[0].name.isEmpty(); });
    TFieldMapping *m = Add();
    m->FSrcFieldName = sides[0].name;
    m->FTrgFieldName = sides[1].name;
    // Without a type tag on the source side, the mapping keeps the type it was created with.
    if (sides[0].typed)
        m->FSrcFieldType = FieldTypeFromSQLType(sides[0].type, ddUnknown);
    m->FSrcFieldSize = sides[0].size;
    m->FSrcFieldPrecision = sides[0].scale;
    m->FTrgFieldSQLType = sides[1].type.trimmed();
    m->FTrgFieldSize = sides[1].size;
    m->FTrgFieldScale = sides[1].scale;
    // The name went straight into its field, so the expression flag that depends on it is worked
    // out here. Trimming lets an expression with blanks before it be recognised.
    m->FSrcIsExpression = IsExportExpression(m->FSrcFieldName.trimmed());
    if (m->FSrcIsExpression)
        NoteExpression();
}

void TFieldMappings::ReadXml(const QString &Text)
{
    const THTMLTokens tokens = xmlTokens(Text);
    if (tokens.isEmpty())
        throw EMappingError(QStringLiteral("MapErr-00004: Invalid field mappings structure."));
    // The key fields are read before the items are checked, so a text that fails for want of items
    // has replaced them already.
    FKeyFields = childText(childElement(tokens, QStringLiteral("FieldMappings")), QStringLiteral("KeyFields"));
    // Each row has to hold Source and Target at its top level, since childElement looks no deeper.
    const THTMLTokensMatrix items = SplitHTMLTokensByTag(tokens, QStringLiteral("/FieldMappings/Items"));
    if (items.isEmpty())
        throw EMappingError(QStringLiteral("MapErr-00004: Invalid field mappings structure."));
    for (const THTMLTokens &item : items) {
        // A missing Source or Target gives no tokens, and then its texts are read as empty, its
        // numbers as 0 and its flags as off.
        const THTMLTokens source = childElement(item, QStringLiteral("Source"));
        const THTMLTokens target = childElement(item, QStringLiteral("Target"));
        const auto src = [&](const char *name) { return childText(source, QLatin1String(name)); };
        const auto trg = [&](const char *name) { return childText(target, QLatin1String(name)); };
        // Every number is read before the mapping is added, so a bad one
        // adds nothing.
        const int srcSize = integerValue(src("FieldSize"));
        const int srcScale = integerValue(src("FieldScale"));
        const int trgSize = integerValue(trg("FieldSize"));
        const int trgScale = integerValue(trg("FieldScale"));
        TFieldMapping *m = Add();
        m->FSrcFieldName = src("FieldName");
        const QString srcType = src("FieldType");
        // XmlForm leaves the type out when its name is "Unknown"; such a mapping keeps the type it
        // was created with.
        if (!srcType.isEmpty())
            m->FSrcFieldType = FieldTypeFromSQLType(srcType, ddUnknown);
        m->FSrcFieldSize = srcSize;
        m->FSrcFieldPrecision = srcScale;
        m->FSrcIsExpression = IsExportExpression(m->FSrcFieldName.trimmed());
        m->FTrgFieldName = trg("FieldName");
        m->FTrgFieldSQLType = trg("FieldType").trimmed();
        m->FTrgFieldSize = trgSize;
        m->FTrgFieldScale = trgScale;
        m->SetTrgFieldNotNull(flagValue(trg("FieldNotNull")));
        m->SetTrgFieldComputed(trg("FieldComputedBy"));
        m->SetTrgFieldComputedStored(flagValue(trg("FieldComputedStored")));
        m->SetTrgFieldCharset(trg("FieldCharset"));
        m->SetTrgFieldCollation(trg("FieldCollation"));
        m->SetTrgFieldIdentityType(trg("FieldIdentity"));
        m->SetTrgFieldIdentityParams(trg("FieldIdentitySequence"));
        m->SetTrgPrimaryKey(flagValue(trg("PrimaryKey")));
        m->SetTrgFieldDefaultValue(trg("FieldDefaultValue"));
        m->FTrgFieldDescription = trg("FieldDescription");
        m->FTrgSQLSpecification = trg("FieldSQLSpecification");
        m->FTrgFileName = trg("FileName");
        m->FTrgFileIsExpression = IsExportExpression(m->FTrgFileName.trimmed());
        m->FTrgTotalsExpression = trg("TotalsExpression");
        // An expression on either side is enough: the source name or the target file name.
        if (m->FSrcIsExpression || m->FTrgFileIsExpression)
            NoteExpression();
    }
}

QString TFieldMappings::SavedText(const TEncoding *Encoding) const
{
    // The negative offset asks AsXml for the set's own one.
    return AsXml(-1, Encoding);
}

QString TFieldMappings::AsXml(int AOffset, const TEncoding *Encoding) const
{
    // This form holds one "source=target" line per mapping; types, sizes and key fields are not
    // part of it. Offset and encoding have no effect here. The other styles, mpExtended included,
    // go on to the XML form.
    if (Style() == mpNames) {
        QString out;
        for (int i = 0; i < Count(); ++i)
            out += GetItem(i)->SrcFieldName().trimmed() + QLatin1Char('=') + GetItem(i)->TrgFieldName().trimmed()
                   + kLineEnd;
        return out;
    }
    // An offset of 0 or more from the caller wins over the stored one, and a null encoding gives
    // way to the set's own.
    return XmlForm(AOffset < 0 ? SaveToFileOffset() : AOffset, Encoding ? Encoding : EncodingObject(),
                   IncludeXMLDocHeader(), true);
}

QString TFieldMappings::XmlForm(int Offset, const TEncoding *Encoding, bool Declaration, bool Software) const
{
    const QString p = blanks(Offset);
    // Each level is two blanks deeper than the one around it. With Offset 6, as for the first
    // level of use inside an unindented table set, the root stands at 6, Items at 8, FieldMapping
    // at 10, Source and Target at 12 and the values at 14.
    const QString p2 = p + blanks(2), p4 = p + blanks(4), p6 = p + blanks(6), p8 = p + blanks(8);
    const TDBDrv drv = FTargetDbDrv;
    QString out;
    if (Declaration)
        out += XmlDeclaration(XmlEncodingName(Encoding), false) + kLineEnd;
    out += p + QStringLiteral("<FieldMappings>") + kLineEnd;
    if (Software)
        out += SoftwareLines(p);
    out += elementLine(p2, QStringLiteral("KeyFields"), FKeyFields);
    out += p2 + QStringLiteral("<Items>") + kLineEnd;
    for (int i = 0; i < Count(); ++i) {
        const TFieldMapping *m = GetItem(i);
        const auto line = [&](const char *name, const QString &text) {
            out += elementLine(p8, QLatin1String(name), text);
        };
        out += p4 + QStringLiteral("<FieldMapping>") + kLineEnd;
        out += p6 + QStringLiteral("<Source>") + kLineEnd;
        line("FieldName", m->SrcFieldName());
        const QString typeName = FieldTypeToName(m->SrcFieldType());
        // An unknown type is left out together with its size and scale. Reading the text back then
        // gives 0 for both numbers.
        if (typeName != QLatin1String("Unknown")) {
            line("FieldType", typeName);
            line("FieldSize", QString::number(m->SrcFieldSize()));
            line("FieldScale", QString::number(m->SrcFieldPrecision()));
        }
        out += p6 + QStringLiteral("</Source>") + kLineEnd;
        out += p6 + QStringLiteral("<Target>") + kLineEnd;
        line("FieldName", m->TrgFieldName());
        const QString sqlType = m->TrgFieldSQLType().trimmed();
        // An empty type is written as VARCHAR, so FieldType has a value for every mapping. After a
        // reload, UpdateFlagsAfterText then looks for nothing more than the target names.
        line("FieldType", sqlType.isEmpty() ? QStringLiteral("VARCHAR") : sqlType);
        line("FieldSize", QString::number(m->TrgFieldSize()));
        line("FieldScale", QString::number(m->TrgFieldScale()));
        // From here to PrimaryKey the target's database kind decides which elements appear. The
        // reader takes an absent one as empty or off, so a value held for a kind that does not
        // support it is not carried through the text.
        if (DrvSupportsNotNull(FTargetDBE, drv))
            line("FieldNotNull", flagText(m->TrgFieldNotNull()));
        if (IsDatabaseDrv(drv))
            line("FieldDefaultValue", m->TrgFieldDefaultValue());
        if (DrvSupportsComputedColumns(drv, 0)) {
            line("FieldComputedBy", m->TrgFieldComputed());
            // The stored flag has a meaning just for computed columns, hence the test inside the
            // one for those.
            if (DrvSupportsStoredComputedColumns(drv, 0))
                line("FieldComputedStored", flagText(m->TrgFieldComputedStored()));
        }
        if (DrvSupportsColumnCharset(drv))
            line("FieldCharset", m->TrgFieldCharset());
        if (DrvSupportsColumnCollation(drv))
            line("FieldCollation", m->TrgFieldCollation());
        if (DrvSupportsIdentityColumns(drv, 0)) {
            line("FieldIdentity", m->TrgFieldIdentityType());
            line("FieldIdentitySequence", m->TrgFieldIdentityParams());
        }
        if (DrvSupportsColumnComments(drv))
            line("FieldDescription", m->TrgFieldDescription());
        if (DrvSupportsPrimaryKey(drv))
            line("PrimaryKey", flagText(m->TrgPrimaryKey()));
        line("FieldSQLSpecification", m->StoredTrgSQLSpecification());
        line("FileName", m->TrgFileName());
        line("TotalsExpression", m->TrgTotalsExpression());
        out += p6 + QStringLiteral("</Target>") + kLineEnd;
        out += p4 + QStringLiteral("</FieldMapping>") + kLineEnd;
    }
    out += p2 + QStringLiteral("</Items>") + kLineEnd;
    out += p + QStringLiteral("</FieldMappings>") + kLineEnd;
    return out;
}

// ---- table mappings ------------------------------------------------------------------

void TTableMappings::SetTextStr(const QString &Value)
{
    ReplaceItems([&] {
        // The field mappings nested in a table mapping have a root tag of their own; this test
        // asks for the outer one.
        if (Value.trimmed().contains(QLatin1String("<TableMappings>"), Qt::CaseInsensitive))
            ReadXml(Value);
        else
            ReadLines(Value);
    });
}

void TTableMappings::AddNamesLine(const QString &S, int LineIndex)
{
    // There are no expressions here, unlike in field mappings: parentheses are ordinary parts of a
    // name, and a second "=" is refused wherever it stands. "Old Orders=New" gives the source "Old
    // Orders" and the target "New".
    QString source, target;
    bool onTarget = false;
    for (const TPascalToken &t : nameTokens(S, LineIndex)) {
        if (t.TokenString == QLatin1String("=")) {
            if (onTarget || source.isEmpty())
                RaiseInvalidLine(LineIndex);
            onTarget = true;
        } else {
            (onTarget ? target : source) += t.BlanksBeforeToken + t.TokenString;
        }
    }
    // Reached when the line has no errors; a line without "=" gives a mapping with an empty target
    // name.
    TTableMapping *t = Add();
    t->SetSrcTableName(source);
    t->SetTrgTableName(target);
}

void TTableMappings::AddTaggedLine(const QString &S, int LineIndex)
{
    // Spelled in lower case because tagInfo lowers each tag before it is looked up; an entry with
    // a capital letter would not match.
    static const QStringList targetTags{
        QStringLiteral("tablename"),      QStringLiteral("filename"),          QStringLiteral("tabletitle"),
        QStringLiteral("htmldoctitle"),   QStringLiteral("htmltableid"),       QStringLiteral("recordlogfilename"),
        QStringLiteral("badrecordlogfilename"), QStringLiteral("sheetname"),   QStringLiteral("rangename"),
        QStringLiteral("htmlstepno"),     QStringLiteral("sqlstatementtype"),  QStringLiteral("exportmode")};
    QString source;
    QMap<QString, QString> values;
    int stepNo = 0;
    // The source side takes the table name and nothing else, while the target side takes the whole
    // list.
    const auto known = [](const QString &tag, bool target) {
        return target ? targetTags.contains(tag) : tag == QLatin1String("tablename");
    };
    const auto store = [&](const TaggedValue &v) {
        if (!v.target) {
            if (!source.isEmpty())
                RaiseInvalidLine(LineIndex);
            source = v.value;
        } else if (v.tag == QLatin1String("htmlstepno")) {
            // A second step number is refused once the first was above 1. A first value of 0 or 1
            // does not count as given.
            if (stepNo > 1)
                RaiseInvalidLine(LineIndex);
            stepNo = taggedInteger(v.value, LineIndex);
        } else {
            // A tag counts as repeated when its stored value is not empty. QMap::value adds no
            // entry for a tag that has not been seen.
            if (!values.value(v.tag).isEmpty())
                RaiseInvalidLine(LineIndex);
            values[v.tag] = v.value;
        }
    };
    readTaggedLine(S, LineIndex, known, store, [&] { return !source.isEmpty(); });
    TTableMapping *t = Add();
    // Tags that the line did not carry come out of the map as empty strings. Blanks around file
    // names, the statement type and the export mode are cut off, whereas titles, the table id and
    // sheet and range names keep theirs.
    t->FSrcTableName = source;
    t->FTrgTableName = values.value(QStringLiteral("tablename"));
    t->FTrgTableTitle = values.value(QStringLiteral("tabletitle"));
    t->FTrgHtmlDocTitle = values.value(QStringLiteral("htmldoctitle"));
    t->FTrgHtmlTableId = values.value(QStringLiteral("htmltableid"));
    t->FTrgSheetName = values.value(QStringLiteral("sheetname"));
    t->FTrgRangeName = values.value(QStringLiteral("rangename"));
    t->FTrgFileName = values.value(QStringLiteral("filename")).trimmed();
    t->FRecordLogFileName = values.value(QStringLiteral("recordlogfilename")).trimmed();
    t->FBadRecordLogFileName = values.value(QStringLiteral("badrecordlogfilename")).trimmed();
    t->FSQLStatementType = values.value(QStringLiteral("sqlstatementtype")).trimmed();
    t->FExportMode = values.value(QStringLiteral("exportmode")).trimmed();
    // The lowest step is 1: a missing tag, 0 and negative numbers all end there.
    t->FTrgHtmlStepNo = stepNo < 1 ? 1 : stepNo;
}

void TTableMappings::ReadXml(const QString &Text)
{
    const THTMLTokens tokens = xmlTokens(Text);
    if (tokens.isEmpty())
        throw EMappingError(QStringLiteral("MapErr-00005: Invalid table mappings structure."));
    // As with field mappings, a row holds the inside of one mapping, with Source, Target and
    // FieldMappings at its top level.
    const THTMLTokensMatrix items = SplitHTMLTokensByTag(tokens, QStringLiteral("/TableMappings/Items"));
    if (items.isEmpty())
        throw EMappingError(QStringLiteral("MapErr-00005: Invalid table mappings structure."));
    for (const THTMLTokens &item : items) {
        const THTMLTokens source = childElement(item, QStringLiteral("Source"));
        const THTMLTokens target = childElement(item, QStringLiteral("Target"));
        const auto src = [&](const char *name) { return childText(source, QLatin1String(name)); };
        const auto trg = [&](const char *name) { return childText(target, QLatin1String(name)); };
        // Read before Add, so a step number that is no integer leaves no mapping behind for this
        // item.
        const int stepNo = integerValue(trg("HtmlStepNo"));
        TTableMapping *t = Add();
        t->FSrcDatasetType = StrToDatasetType(src("DatasetType"));
        t->FSrcDatasetTitle = src("DatasetTitle");
        t->FSrcSQLFile = src("SQLFile");
        t->FSrcSQLText = src("SQLText");
        t->FSrcTableName = src("TableName");
        t->FSrcDbObjectName = src("DbObjectName");
        t->FTrgTableName = trg("TableName");
        t->FTrgTableDescription = trg("TableDescription");
        t->FTrgFileName = trg("FileName").trimmed();
        t->FTrgTableTitle = trg("TableTitle");
        t->FTrgHtmlDocTitle = trg("HtmlDocTitle");
        t->FTrgHtmlTableId = trg("HtmlTableId");
        t->FTrgHtmlStepNo = stepNo < 1 ? 1 : stepNo;
        t->FTrgSheetName = trg("SheetName");
        t->FTrgRangeName = trg("RangeName");
        t->FRecordLogFileName = trg("RecordLogFileName").trimmed();
        t->FBadRecordLogFileName = trg("BadRecordLogFileName").trimmed();
        t->FSQLStatementType = trg("SQLStatementType").trimmed();
        t->FExportMode = trg("ExportMode").trimmed();
        bool nested = false;
        const THTMLTokens fields = childElement(item, QStringLiteral("FieldMappings"), &nested);
        // childElement returns what stands inside the element, so its tags are put back: the field
        // set recognises the XML form by them and looks for /FieldMappings/Items. The text is
        // still escaped here; childText unescapes it in the nested read. The table mapping has
        // been added by now, so it stays if the nested text fails.
        if (nested)
            t->FieldMappings()->SetTextStr(QStringLiteral("<FieldMappings>") + HTMLTokensToText(fields, 0)
                                           + QStringLiteral("</FieldMappings>"));
    }
}

void TTableMappings::CheckLoadedText()
{
    for (int i = 0; i < Count(); ++i) {
        TTableMapping *t = GetItem(i);
        // Done before the comparisons below, which go by file name. Two mappings without a file
        // but with the same target table therefore count as sharing one file.
        if (t->TrgFileName().isEmpty())
            t->FTrgFileName = t->TrgTableName();
        const auto invalid = [](const QString &value) {
            return EMappingError(QStringLiteral("MapErr-00011: Parameter '%1' is invalid here.").arg(value));
        };
        // Sheet, range and table id may be empty; a name that is given must be valid.
        if (!t->TrgSheetName().isEmpty() && !IsValidXlsxSheetName(t->TrgSheetName()))
            throw invalid(t->TrgSheetName());
        if (!t->TrgRangeName().isEmpty() && !IsValidXlsxRangeName(t->TrgRangeName()))
            throw invalid(t->TrgRangeName());
        if (!t->TrgHtmlTableId().isEmpty() && !IsValidTagName(t->TrgHtmlTableId()))
            throw invalid(t->TrgHtmlTableId());
        // Comparing with earlier mappings alone meets each pair once: for three mappings (1,0),
        // (2,0) and (2,1). The earlier ones already have their file name filled in at this point.
        for (int j = 0; j < i; ++j) {
            const TTableMapping *o = GetItem(j);
            // Names have to be unique within one file, so mappings to different files may share a
            // sheet, range or id. File names that differ in letter case alone count as the same
            // file.
            if (!SameMappingName(o->TrgFileName(), t->TrgFileName()))
                continue;
            if (!t->TrgSheetName().isEmpty() && SameMappingName(o->TrgSheetName(), t->TrgSheetName()))
                throw EMappingError(QStringLiteral("MapErr-00008: Each file-sheet pair must be unique."));
            if (!t->TrgRangeName().isEmpty() && SameMappingName(o->TrgRangeName(), t->TrgRangeName()))
                throw EMappingError(QStringLiteral("MapErr-00009: Each file-range pair must be unique."));
            // Ids are compared exactly, unlike sheets and ranges: "T1" and "t1" may stand in one
            // file.
            if (!t->TrgHtmlTableId().isEmpty() && o->TrgHtmlTableId() == t->TrgHtmlTableId())
                throw EMappingError(QStringLiteral("MapErr-00010: Each file-id pair must be unique."));
        }
    }
}

QString TTableMappings::SavedText(const TEncoding *Encoding) const
{
    // The names form keeps the source and target table of each mapping and leaves out everything
    // else, nested field mappings included.
    if (Style() == mpNames) {
        QString out;
        for (int i = 0; i < Count(); ++i)
            out += GetItem(i)->SrcTableName().trimmed() + QLatin1Char('=') + GetItem(i)->TrgTableName().trimmed()
                   + kLineEnd;
        return out;
    }
    return XmlText(Encoding);
}

QString TTableMappings::XmlText(const TEncoding *Encoding) const
{
    const int offset = SaveToFileOffset();
    const QString p = blanks(offset);
    const QString p2 = p + blanks(2), p4 = p + blanks(4), p6 = p + blanks(6), p8 = p + blanks(8);
    const TDBDrv drv = FTrgDBDrv;
    // These flags depend on the target kind and not on a single mapping, so they are worked out
    // once before the loop.
    const bool database = drv == ddBdeStd || IsDatabaseDrv(drv);
    const bool titled = drv == ddHTML || drv == ddExcelXlsx || drv == ddExcelXML || drv == ddExcel
                        || drv == ddExcelOLE || drv == ddOds || drv == ddWordOLE || drv == ddRTF || drv == ddPDF;
    const bool sheets = drv == ddExcelXlsx || drv == ddOds;
    // The export mode is left out in one case: several sources go into one target and that target
    // is no database.
    const bool modes = !(MultipleToOneTarget() && !database);
    QString out;
    if (IncludeXMLDocHeader())
        out += XmlDeclaration(XmlEncodingName(Encoding), false) + kLineEnd;
    out += p + QStringLiteral("<TableMappings>") + kLineEnd;
    out += SoftwareLines(p);
    out += p2 + QStringLiteral("<Items>") + kLineEnd;
    for (int i = 0; i < Count(); ++i) {
        const TTableMapping *t = GetItem(i);
        const auto line = [&](const char *name, const QString &text) {
            out += elementLine(p8, QLatin1String(name), text);
        };
        // Leaves out a blank value and trims the others. ReadXml takes a missing element as empty,
        // so nothing but blanks is lost.
        const auto lineIfSet = [&](const char *name, const QString &text) {
            if (!text.trimmed().isEmpty())
                line(name, text.trimmed());
        };
        out += p4 + QStringLiteral("<TableMapping>") + kLineEnd;
        out += p6 + QStringLiteral("<Source>") + kLineEnd;
        line("DatasetType", DatasetTypeToStr(t->SrcDatasetType()));
        lineIfSet("DatasetTitle", t->SrcDatasetTitle());
        // The data set's type decides which source element is written, so a value held for another
        // type does not reach the text. A table mapping that still has an old SQL text, for
        // example, is saved with its table name alone.
        switch (t->SrcDatasetType()) {
        case tmtSQLText: line("SQLText", t->SrcSQLText().trimmed()); break;
        case tmtSQLFile: line("SQLFile", t->SrcSQLFile().trimmed()); break;
        case tmtJobStatistics:
        case tmtSessions: line("DbObjectName", t->SrcDbObjectName().trimmed()); break;
        case tmtSQLQueryPlan:
            // A query plan can come from a text or from a file. The text wins when both are there,
            // and with neither no element is written.
            if (!t->SrcSQLText().trimmed().isEmpty())
                line("SQLText", t->SrcSQLText().trimmed());
            else
                lineIfSet("SQLFile", t->SrcSQLFile());
            break;
        case tmtTable: line("TableName", t->SrcTableName().trimmed()); break;
        }
        out += p6 + QStringLiteral("</Source>") + kLineEnd;
        out += p6 + QStringLiteral("<Target>") + kLineEnd;
        if (database || drv == ddSQL)
            line("TableName", t->TrgTableName().trimmed());
        // A description is written even for a target without table comments, provided it is not
        // blank.
        if (DrvSupportsTableComments(drv) || !t->TrgTableDescription().trimmed().isEmpty())
            line("TableDescription", t->TrgTableDescription().trimmed());
        // A database target gets this line just when a file name is there; other targets get it
        // even when it is empty.
        if (!t->TrgFileName().trimmed().isEmpty() || !database)
            line("FileName", t->TrgFileName().trimmed());
        if (titled)
            line("TableTitle", t->TrgTableTitle());
        if (drv == ddHTML) {
            line("HtmlDocTitle", t->TrgHtmlDocTitle());
            line("HtmlTableId", t->TrgHtmlTableId());
            line("HtmlStepNo", QString::number(t->TrgHtmlStepNo()));
        }
        if (sheets) {
            line("SheetName", t->TrgSheetName());
            line("RangeName", t->TrgRangeName().trimmed());
        }
        lineIfSet("RecordLogFileName", t->RecordLogFileName());
        lineIfSet("BadRecordLogFileName", t->BadRecordLogFileName());
        lineIfSet("SQLStatementType", t->SQLStatementType());
        if (modes)
            lineIfSet("ExportMode", t->ExportMode());
        out += p6 + QStringLiteral("</Target>") + kLineEnd;
        // TableMapping stands at offset + 4 and its children at offset + 6, so the nested set
        // lines up with Source and Target. It is written without a declaration, which XML allows
        // at the start of a document alone, and without software lines, which the outer root
        // already has if they are wanted.
        if (t->FieldMappings()->Count() > 0)
            out += t->FieldMappings()->XmlForm(offset + 6, Encoding, false, false);
        out += p4 + QStringLiteral("</TableMapping>") + kLineEnd;
    }
    out += p2 + QStringLiteral("</Items>") + kLineEnd;
    out += p + QStringLiteral("</TableMappings>") + kLineEnd;
    return out;
}

} // namespace tabulix
