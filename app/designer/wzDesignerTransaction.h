#pragma once

// Helpers the designer surface's parts share.

#include "platform/rtl/Exceptions.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzPrintable.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzUndoRedo.h"

#include <QImage>
#include <QPointer>

#include <optional>
#include <utility>

namespace tabulix::designer {

// The bands whose objects can stand as columns: all but the page header,
// the report title and the page footer.
inline bool isColumnBandIndex(int index)
{
    return (index >= 2 && index <= 7) || (index >= 9 && index <= 12);
}

// One undo step: closes the report's undo transaction also when a change
// inside it fails.
class TransactionScope {
public:
    explicit TransactionScope(TWZReport &report) : m_manager(*report.UndoRedoManager())
    {
        m_manager.BeginTransaction();
    }
    ~TransactionScope() { m_manager.EndTransaction(); }
    TransactionScope(const TransactionScope &) = delete;
    TransactionScope &operator=(const TransactionScope &) = delete;
    void Add(const IwzUndoRedoCommandPtr &command) { m_manager.AddCommand(command); }
    // Executes what the step collected; returns how many commands ran.
    int Execute() { return m_manager.ExecCommandGroup(); }

private:
    TUndoRedoManager &m_manager;
};

// Moves an object to another place in its owner's component order, the
// order it is drawn and listed in, as a command of an undo step. The views
// follow its undo as they follow a made or deleted object.
class TComponentOrderCommand : public IwzUndoRedoCommand {
public:
    TComponentOrderCommand(TWZPrintable &object, int position)
        : m_object(&object), m_from(object.ComponentIndex()), m_to(position)
    {
    }
    int Execute() override
    {
        Redo();
        return 1;
    }
    void Redo() override { moveTo(m_to); }
    void Undo() override { moveTo(m_from); }
    QString GetData() override
    {
        return QStringLiteral("Object=%1;ComponentIndex=%2").arg(m_object ? m_object->Name() : QString()).arg(m_to);
    }
    TwzUndoRedoChanges Changes() const override
    {
        TwzUndoRedoChange change;
        change.Kind = urcCreateDeleteObject;
        return {change};
    }

private:
    void moveTo(int position)
    {
        if (m_object)
            m_object->SetZOrder(position);
    }
    QPointer<TWZPrintable> m_object;
    int m_from;
    int m_to;
};

// Gives an image the picture of the picture editor as a command of an undo
// step: the embedded picture and its Source text are swapped with those
// kept, so executing, undoing and redoing are one swap. An image made
// again by an undone deletion is found by its name.
class TPictureCommand : public IwzUndoRedoCommand {
public:
    TPictureCommand(TWZReport &report, TWZImage &image, const QImage &picture)
        : m_report(&report), m_image(&image), m_name(image.Name()), m_picture(picture)
    {
    }
    int Execute() override
    {
        swap();
        return 1;
    }
    void Redo() override { swap(); }
    void Undo() override { swap(); }
    QString GetData() override
    {
        return QStringLiteral("Type=ChangeStringProperty;ComponentName=%1;PropertyName=Source").arg(m_name);
    }
    TwzUndoRedoChanges Changes() const override
    {
        TwzUndoRedoChange change;
        change.Kind = urcChangeStringProperty;
        change.Component = m_image.data();
        change.PropertyName = QStringLiteral("Source");
        return {change};
    }

private:
    void swap()
    {
        if (!m_image && m_report)
            m_image = qobject_cast<TWZImage *>(m_report->FindReportObject(m_name));
        if (!m_image)
            throw EInvalidOperation(
                QStringLiteral("The picture of %1 cannot be changed: it is no longer there").arg(m_name));
        const QImage picture = m_image->Bitmap() ? m_image->Bitmap()->Image() : QImage();
        const QString source = m_image->Source();
        {
            TReportUpdateLock lock(m_report);
            m_image->AssignPicture(m_picture.isNull() ? nullptr : &m_picture);
            // The first time the picture names its size; after that the
            // text it had comes back with it.
            if (m_source)
                m_image->SetSource(*m_source);
        }
        m_picture = picture;
        m_source = source;
        m_name = m_image->Name();
    }
    QPointer<TWZReport> m_report;
    QPointer<TWZImage> m_image;
    QString m_name;
    QImage m_picture;
    std::optional<QString> m_source;
};

// Runs the setters as one undo step: they collect their commands, which
// then run together; the report's change event follows when any ran. Once
// they ran, FollowUp may add commands it has run itself to the same step
// and returns how many. A failing setter still ends the step before the
// error goes on. Returns how many commands ran.
template <typename Setters, typename FollowUp>
int RunUndoStep(TWZReport &report, Setters &&setters, FollowUp &&followUp)
{
    TUndoRedoManager &undo = *report.UndoRedoManager();
    int executed = 0;
    undo.BeginTransaction();
    try {
        std::forward<Setters>(setters)();
        executed = undo.ExecCommandGroup();
        if (executed > 0)
            executed += std::forward<FollowUp>(followUp)();
    } catch (...) {
        undo.EndTransaction();
        if (executed > 0 && report.OnChange)
            report.OnChange(&report);
        throw;
    }
    undo.EndTransaction();
    if (executed > 0 && report.OnChange)
        report.OnChange(&report);
    return executed;
}

template <typename Setters>
int RunUndoStep(TWZReport &report, Setters &&setters)
{
    return RunUndoStep(report, std::forward<Setters>(setters), [] { return 0; });
}

} // namespace tabulix::designer
