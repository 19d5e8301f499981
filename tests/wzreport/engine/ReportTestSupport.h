#pragma once

// Shared pieces of the report model tests: a printable class of our own, a
// 96 dpi screen, a recording undo-command factory and scripted expressions.

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/PropertyTable.h"
#include "platform/rtl/Exceptions.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReport.h"

#include <QMap>
#include <QStringList>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace tabulix::test {

// A plain printable object with one property of its own.
class TWZTestBox : public TWZPrintable {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TWZTestBox(TComponent *AOwner = nullptr);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &value);
    void Assign(const TPersistent *source) override;

private:
    QString m_caption;
};

// Pins the engine's screen to 96 pixels per inch and an A4 page while it
// lives, and puts the values before back when it goes.
class PinnedScreen {
public:
    PinnedScreen()
        : m_saved{ScreenPixelsPerInchX, ScreenPixelsPerInchY, ScreenPixelsPerMMX,
                  ScreenPixelsPerMMY,   DefaultPageWidthPix,  DefaultPageHeightPix}
    {
        ScreenPixelsPerInchX = ScreenPixelsPerInchY = 96;
        ScreenPixelsPerMMX = ScreenPixelsPerMMY = float(96 / 25.4);
        DefaultPageWidthPix = 794;
        DefaultPageHeightPix = 1123;
    }
    ~PinnedScreen()
    {
        ScreenPixelsPerInchX = m_saved.ppiX;
        ScreenPixelsPerInchY = m_saved.ppiY;
        ScreenPixelsPerMMX = m_saved.ppmmX;
        ScreenPixelsPerMMY = m_saved.ppmmY;
        DefaultPageWidthPix = m_saved.width;
        DefaultPageHeightPix = m_saved.height;
    }
    PinnedScreen(const PinnedScreen &) = delete;
    PinnedScreen &operator=(const PinnedScreen &) = delete;

private:
    struct Saved {
        qint32 ppiX, ppiY;
        float ppmmX, ppmmY;
        qint32 width, height;
    } m_saved;
};

// Pins the engine's screen (see PinnedScreen) and registers the model
// classes for each test.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_screen.emplace();
        RegisterReportModelClasses();
        RegisterClass<TWZTestBox>();
    }
    void TearDown() override { m_screen.reset(); }

private:
    std::optional<PinnedScreen> m_screen;
};

// Sets a property by name with the report locked, the way property
// commands apply their values; remembers the value before for Undo.
class FakePropertyCommand : public IwzUndoRedoCommand {
public:
    FakePropertyCommand(TWZReport &report, TComponent *object, QString name, QVariant value)
        : m_report(report), m_object(object), m_name(std::move(name)), m_new(std::move(value))
    {
    }
    int Execute() override
    {
        m_old = GetPropValue(m_object, m_name);
        apply(m_new);
        return 1;
    }
    void Redo() override { apply(m_new); }
    void Undo() override { apply(m_old); }
    QString GetData() override { return QStringLiteral("Name=%1;Property=%2").arg(m_object->Name(), m_name); }

private:
    void apply(const QVariant &value)
    {
        m_report.BeginUpdate();
        try {
            SetPropValue(m_object, m_name, value);
        } catch (...) {
            m_report.EndUpdate();
            throw;
        }
        m_report.EndUpdate();
    }
    TWZReport &m_report;
    TComponent *m_object;
    QString m_name;
    QVariant m_new, m_old;
};

struct CommandCall {
    TComponent *object;
    TwzPropertyCommandKind kind;
    QString name;
    QVariant value;
};

// Installs a factory of fake commands for its lifetime and records the calls.
class RecordingCommands {
public:
    RecordingCommands()
        : m_scope([this](TWZReport &report, TComponent *object, TwzPropertyCommandKind kind, const QString &name,
                         const QVariant &value) -> IwzUndoRedoCommandPtr {
            calls.append({object, kind, name, value});
            return std::make_shared<FakePropertyCommand>(report, object, name, value);
        })
    {
    }
    QList<CommandCall> calls;

private:
    TPropertyCommandFactoryScope m_scope;
};

// The message of the Exception `run` raises; empty when it raises none.
inline QString errorOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

// Answers expressions from a table and records what it was asked.
class ScriptedExpressions : public IwzReportExpressions {
public:
    QMap<QString, QString> values;
    QStringList asked;
    QString ExpressionValue(const QString &sExpression, TComponent *) override
    {
        asked << sExpression;
        if (!values.contains(sExpression))
            throw Exception(QStringLiteral("CalcErr-00001: cannot evaluate ") + sExpression);
        return values.value(sExpression);
    }
    long double ParseCondition(const QString &Condition, TComponent *Component) override
    {
        return ExpressionValue(Condition, Component).toDouble();
    }
};

} // namespace tabulix::test
