// Placing new objects, copying, cutting, deleting and pasting objects as
// component text, and undo and redo through the surface.

#include "app/designer/wzReportDesignerBox.h"

#include "app/designer/wzDesignerTransaction.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/graphics/Canvas.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/expressions/wzPascalParser.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzPropertyCommands.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"


#include <charconv>

namespace tabulix {

using designer::isColumnBandIndex;
using designer::TransactionScope;

namespace {

// A length in millimetres as template text: the shortest form that reads
// back as the same value, always with a point, whatever the user's locale.
QString millimetres(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

bool isObjectText(const QString &text)
{
    const QString head = text.trimmed().toLower();
    return head.startsWith(QLatin1String("object ")) && head.indexOf(QLatin1String("twz")) >= 7;
}

// Whether taking the step back or again makes or deletes objects; objects
// that are only restacked come back under their names.
bool holdsCreateDelete(const IwzUndoRedoCommandGroupPtr &step)
{
    if (!step)
        return false;
    for (const TwzUndoRedoChange &change : step->Changes())
        if (change.Kind == urcCreateDeleteObject && change.Structure != TwzStructureChange::Restacked)
            return true;
    return false;
}

} // namespace

// --- new objects ------------------------------------------------------------

void TwzReportDesignerBox::PlaceNewObject(TComponent *Parent, int ParentBandIndex, QPoint Pos, QPoint ClientPoint,
                                          Qt::MouseButton Button, Qt::KeyboardModifiers Shift)
{
    if (!FReport || !Parent)
        return;
    if (BeforeAddingObject)
        BeforeAddingObject(this);
    FAdding = false;
    const QString className = DesignKindClassName(FAddType);
    int textHeight = 0;
    {
        QImage scratch(1, 1, QImage::Format_RGB32);
        TCanvas canvas(&scratch);
        canvas.Font.Name = QStringLiteral("Arial");
        canvas.Font.setSize(8);
        textHeight = canvas.TextHeight(QStringLiteral("I"));
    }
    const TwzReportPageOptions &page = *FReport->PageOptions();
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("object ") + className + crlf;
    text += QStringLiteral("LeftMM = ") + millimetres(page.PixelsToMMHorz(Pos.x())) + crlf;
    text += QStringLiteral("TopMM = ") + millimetres(page.PixelsToMMVert(Pos.y())) + crlf;
    text += QStringLiteral("WidthMM = ") + millimetres(page.PixelsToMMHorz(60)) + crlf;
    text += QStringLiteral("HeightMM = ") + millimetres(page.PixelsToMMVert(textHeight + 3)) + crlf;
    if (FAddType == TDesignKind::Expression) {
        // The calculation kind of a total on its totals band.
        const char *calc = nullptr;
        switch (ParentBandIndex) {
        case 5: calc = "2"; break;
        case 6: calc = "1"; break;
        case 11: calc = "3"; break;
        case 12: calc = "4"; break;
        default: break;
        }
        if (calc)
            text += QStringLiteral("CalcType = ") + QLatin1String(calc) + crlf;
    }
    text += QStringLiteral("end");

    int commands = 0;
    {
        TransactionScope transaction(*FReport);
        transaction.Add(std::make_shared<TCreateDeleteObjectCommand>(FReport, nullptr, text, Parent, false, false, true,
                                                                     QString(), className));
        if (isColumnBandIndex(ParentBandIndex))
            SwitchColumnsOff();
        commands = transaction.Execute();
    }
    // The step marked the report and the window follows it.
    FireChange(commands);
    SelectReport();
    // The new object is now the topmost at the point: this press selects it
    // and starts moving it.
    MouseDown(Button, Shift, ClientPoint, false);
    if (AfterAddingObject)
        AfterAddingObject(this);
}

// --- copy, cut and delete ---------------------------------------------------

void TwzReportDesignerBox::CopySelection()
{
    CopyCutDelete(SelectionAction::Copy);
}

void TwzReportDesignerBox::CutSelection()
{
    CopyCutDelete(SelectionAction::Cut);
}

void TwzReportDesignerBox::DeleteSelection()
{
    CopyCutDelete(SelectionAction::Delete);
}

void TwzReportDesignerBox::CopyCutDelete(SelectionAction Mode)
{
    FAdding = false;
    if (!FReport)
        return;
    PurgeSelection();
    const QList<TWZPrintable *> selected = SelectedObjects();
    const qsizetype selectedCount = selected.size();
    const bool removes = Mode != SelectionAction::Copy;

    // One operation handles the objects of one band, or of the page: those
    // that share the owner of the first object in selection order.
    TComponent *owner = nullptr;
    QList<TWZPrintable *> objects;
    for (TWZPrintable *item : selected) {
        if (qobject_cast<TWZBand *>(item))
            continue;
        if (!owner)
            owner = item->Owner();
        else if (item->Owner() != owner)
            break;
        objects.append(item);
    }
    // Only bands selected: nothing to copy, cut or delete, and nothing
    // about the report or the selection changes.
    if (objects.isEmpty())
        return;

    // One object deleted hands the selection on to the one after it in
    // its band or on the page.
    QPointer<TWZPrintable> next;
    if (removes && selectedCount == 1) {
        TWZPrintable *deleted = objects.first();
        for (int i = deleted->ComponentIndex() + 1; i < owner->ComponentCount() && !next; ++i) {
            auto *object = qobject_cast<TWZPrintable *>(owner->Components(i));
            if (object && !qobject_cast<TWZBand *>(object))
                next = object;
        }
    }

    QString text;
    int commands = 0;
    {
        TransactionScope transaction(*FReport);
        for (TWZPrintable *obj : objects) {
            if (Mode != SelectionAction::Delete)
                text += ComponentToText(obj);
            if (removes)
                transaction.Add(
                    std::make_shared<TCreateDeleteObjectCommand>(FReport, obj, QString(), owner, false, false, false));
        }
        auto *band = qobject_cast<TWZBand *>(owner);
        if (removes && band && isColumnBandIndex(band->Index()))
            SwitchColumnsOff();
        commands = transaction.Execute();
        // The deleted objects leave the selection before the step that
        // marks the report ends and the window follows it.
        if (removes) {
            RedrawArea(darSelection);
            FSelectedObjects.clear();
            FSelecting = false;
            FSelectType = {};
            UpdateSelectRect();
        }
    }
    FireChange(commands);
    if (Mode != SelectionAction::Delete)
        setClipboardText(text);
    FDeletedOwner = owner;
    if (removes) {
        if (selectedCount == 1) {
            if (OnDeleteSelection)
                OnDeleteSelection(this, next);
        } else {
            SelectReport();
        }
        RedrawArea(darAll);
    }
}

QString TwzReportDesignerBox::GetSelectedAsString() const
{
    if (!FReport)
        return {};
    const QList<TWZPrintable *> selected = SelectedObjects();
    if (selected.isEmpty())
        return ComponentToText(FReport);
    QString text;
    for (TWZPrintable *item : selected)
        text += ComponentToText(item);
    return text;
}

// --- paste ------------------------------------------------------------------

void TwzReportDesignerBox::Paste()
{
    if (!FReport)
        return;
    PurgeSelection();
    const int bandIndex = FBandIndex;
    TComponent *target = bandIndex >= 0 && bandIndex < int(FReport->Bands.size())
                             ? static_cast<TComponent *>(FReport->Bands[bandIndex])
                             : static_cast<TComponent *>(FReport.data());
    const QString text = clipboardText();
    int commands = 0;
    {
        // One step, which ends after the loading context below: it marks
        // the report and the window follows it.
        TransactionScope transaction(*FReport);
        // New objects are created for this report and band while the text
        // is read.
        const TReportLoadingScope loading(FReport, target == FReport.data() ? -1 : bandIndex);
        RedrawArea(darSelection);
        FSelectedObjects.clear();
        FSelecting = false;
        FBandIndex = FCompIndex = -1;
        FSelectType = {};
        UpdateSelectRect();
        TDfmObjects blocks;
        ReadDfmObjects(text, 0, true, blocks);
        // Text around the blocks is no object.
        std::erase_if(blocks, [](const TDfmObject &block) {
            return block.ClassName.isEmpty() || !block.Text.startsWith(QLatin1String("object"), Qt::CaseInsensitive);
        });
        // A class this program does not know, or one that is no object of
        // a band or the page (a report, a band, its options), fails the
        // paste before anything is created, so that no half paste lands in
        // the undo history.
        for (const TDfmObject &block : blocks) {
            const TRegisteredClass &registered = FindClass(block.ClassName);
            if (!registered.meta || !registered.meta->inherits(&TWZPrintable::staticMetaObject)
                || registered.meta->inherits(&TWZBand::staticMetaObject))
                throw EReadError(QStringLiteral("%1 is no report object and cannot be pasted").arg(block.ClassName));
        }
        const bool toOldParent = target == FDeletedOwner.data();
        for (const TDfmObject &block : blocks) {
            transaction.Add(std::make_shared<TCreateDeleteObjectCommand>(FReport, nullptr, block.Text, target,
                                                                         toOldParent, true, true, block.ComponentName,
                                                                         block.ClassName));
        }
        commands = transaction.Execute();
    }
    FireChange(commands);
    const int count = target->ComponentCount();
    QList<TWZPrintable *> created;
    for (int i = qMax(0, count - commands); i < count; ++i) {
        if (auto *obj = qobject_cast<TWZPrintable *>(target->Components(i)))
            created.append(obj);
    }
    if (created.isEmpty()) {
        RedrawArea(darAll);
        return;
    }
    for (qsizetype i = 0; i + 1 < created.size(); ++i)
        AddObjectToSelection(created.at(i));
    SelectReportObject(created.last(), true);
    RedrawArea(darAll);
}

// --- the clipboard test -----------------------------------------------------

bool TwzReportDesignerBox::ClipboardHasObject()
{
    if (!withClipboardRetry([] { return clipboardHasText(); }, ClipboardRetryWait))
        return false;
    const QString head = withClipboardRetry([] { return clipboardText().left(40); }, ClipboardRetryWait);
    return isObjectText(head);
}

// --- undo and redo ----------------------------------------------------------

void TwzReportDesignerBox::Undo()
{
    if (!FReport || !FReport->CanUndo())
        return;
    // Objects may vanish: the selection must not keep them. Restacked ones
    // stay selected: the window selects them again under their names.
    if (holdsCreateDelete(FReport->UndoRedoManager()->UndoList().last()))
        SelectReport();
    FReport->Undo();
    PurgeSelection();
    UpdateSelectRect();
    RedrawArea(darAll);
}

void TwzReportDesignerBox::Redo()
{
    if (!FReport || !FReport->CanRedo())
        return;
    if (holdsCreateDelete(FReport->UndoRedoManager()->RedoList().last()))
        SelectReport();
    FReport->Redo();
    PurgeSelection();
    UpdateSelectRect();
    RedrawArea(darAll);
}

} // namespace tabulix
