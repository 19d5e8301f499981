// Component streaming speed: a root owning 1,000 objects, written and read
// in the text and the binary form. Items per second are objects per second.
// What each benchmark wrote or read is checked once against the objects it
// came from, property by property; a difference ends the program with
// status 1.

#include "bench/support/BenchSupport.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/ComponentStream.h"
#include "platform/classes/PropertyTable.h"

#include <QBuffer>

namespace tabulix {

class TBenchObject : public TComponent {
    Q_OBJECT
public:
    // baLeft is 0, the number that DefineProperties gives as the default of Alignment; reordering
    // the values changes what that default means.
    enum TBenchAlign { baLeft, baRight, baCenter };
    Q_ENUM(TBenchAlign)

private:
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(double WidthMM READ WidthMM WRITE SetWidthMM)
    Q_PROPERTY(double HeightMM READ HeightMM WRITE SetHeightMM)
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(QString BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TBenchAlign Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(QStringList Script READ Script WRITE SetScript)

public:
    using TComponent::TComponent;
    int Left() const { return m_left; }
    void SetLeft(int v) { m_left = v; }
    int Top() const { return m_top; }
    void SetTop(int v) { m_top = v; }
    double WidthMM() const { return m_width; }
    void SetWidthMM(double v) { m_width = v; }
    double HeightMM() const { return m_height; }
    void SetHeightMM(double v) { m_height = v; }
    QString Expression() const { return m_expression; }
    void SetExpression(const QString &v) { m_expression = v; }
    QString BackgroundColor() const { return m_color; }
    void SetBackgroundColor(const QString &v) { m_color = v; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    TBenchAlign Alignment() const { return m_alignment; }
    void SetAlignment(TBenchAlign v) { m_alignment = v; }
    QStringList Script() const { return m_script; }
    void SetScript(const QStringList &v) { m_script = v; }

    void DefineProperties(TPropertyTable &t) const override
    {
        TComponent::DefineProperties(t);
        // These defaults repeat the member initialisers below, and the two must stay equal: a
        // value left out of a stream as default is then the one a fresh object already has.
        t.SetDefault("Left", 0).SetDefault("Top", 0).SetDefault("Visible", true).SetDefault("Alignment", 0);
    }

private:
    int m_left = 0;
    int m_top = 0;
    double m_width = 0;
    double m_height = 0;
    QString m_expression;
    QString m_color;
    bool m_visible = true;
    TBenchAlign m_alignment = baLeft;
    QStringList m_script;
};

namespace {

constexpr int kObjects = 1000;

// Builds the same tree on each call, which lets requireSameObjects make its own copy to compare
// with instead of keeping the one that was written.
std::unique_ptr<TBenchObject> makeRoot()
{
    // Each benchmark calls makeRoot before its first read, so the class is registered by then. The
    // call repeats with every tree built.
    RegisterClass<TBenchObject>();
    auto root = std::make_unique<TBenchObject>();
    root->SetName(QStringLiteral("Band1"));
    for (int i = 0; i < kObjects; ++i) {
        // The root passed to the constructor takes the object in and lists it under Components(i);
        // nothing here deletes it.
        auto *o = new TBenchObject(root.get());
        o->SetName(QStringLiteral("Label%1").arg(i + 1));
        o->SetLeft(i * 3);
        o->SetTop(i * 7 % 500);
        // Many of these widths have no exact binary form, and the check compares doubles with ==,
        // so the text form must carry enough digits to give back the very same double.
        o->SetWidthMM(25.4 + i * 0.1);
        o->SetHeightMM(4.5);
        // Both %1 marks take the same number: i = 7 gives 'CUSTOMER_NAME_7' and to_string(7). The
        // quotes inside the value must survive the text form.
        o->SetExpression(QStringLiteral("dataset_field_val('CUSTOMER_NAME_%1') + ' ' + to_string(%1)").arg(i));
        o->SetBackgroundColor(QStringLiteral("#ffeedd"));
        // False for i = 0, 5, 10 and so on: 200 objects differ from the default and 800 hold it.
        o->SetVisible(i % 5 != 0);
        o->SetAlignment(TBenchObject::baCenter);
        // One object in ten gets a script of two lines, the second with leading spaces that must
        // be kept; the others keep an empty list.
        if (i % 10 == 0)
            o->SetScript({QStringLiteral("if page_number > 1 then"), QStringLiteral("  VISIBLE := False")});
    }
    return root;
}

// The objects read into `target` are those of makeRoot, with their values.
void requireSameObjects(const TBenchObject &target, const QString &form)
{
    const auto root = makeRoot();
    // The count comes first because the loop below indexes the target up to kObjects.
    bench::require(target.ComponentCount() == kObjects,
                   QStringLiteral("%1 objects read from the %2 form").arg(target.ComponentCount()).arg(form));
    for (int i = 0; i < kObjects; ++i) {
        const auto *a = static_cast<const TBenchObject *>(root->Components(i));
        // The cast gives null if the reader made an object of another class, and the test of b
        // then fails before anything is dereferenced.
        const auto *b = qobject_cast<const TBenchObject *>(target.Components(i));
        bench::require(b && a->Name() == b->Name() && a->Left() == b->Left() && a->Top() == b->Top()
                           && a->WidthMM() == b->WidthMM() && a->HeightMM() == b->HeightMM()
                           && a->Expression() == b->Expression() && a->BackgroundColor() == b->BackgroundColor()
                           && a->Visible() == b->Visible() && a->Alignment() == b->Alignment()
                           && a->Script() == b->Script(),
                       QStringLiteral("object %1 differs after the %2 form").arg(i).arg(form));
    }
}

// Written text is checked by reading it back, so a difference may come from the writer or from the
// reader.
void requireText(const QString &text)
{
    TBenchObject target;
    ReadComponentText(text, &target);
    requireSameObjects(target, QStringLiteral("text"));
}

// Taken by value because QBuffer needs a pointer to a modifiable array.
void requireBinary(QByteArray bytes)
{
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TBenchObject target;
    ReadComponent(in, &target);
    requireSameObjects(target, QStringLiteral("binary"));
}

void BM_WriteText(benchmark::State &state)
{
    const auto root = makeRoot();
    QString text;
    for (auto _ : state) {
        text = WriteComponentText(root.get());
        benchmark::DoNotOptimize(text);
    }
    requireText(text);
    state.SetItemsProcessed(state.iterations() * kObjects);
    bench::reportPeakMemory(state);
}

void BM_ReadText(benchmark::State &state)
{
    // The temporary root is destroyed at the end of this statement, before timing starts.
    const QString text = WriteComponentText(makeRoot().get());
    for (auto _ : state) {
        // Made anew in each pass, so the time includes creating the objects and destroying them
        // again.
        TBenchObject target;
        ReadComponentText(text, &target);
        benchmark::DoNotOptimize(target.ComponentCount());
    }
    requireText(text);
    state.SetItemsProcessed(state.iterations() * kObjects);
    bench::reportPeakMemory(state);
}

void BM_WriteBinary(benchmark::State &state)
{
    const auto root = makeRoot();
    QByteArray written;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        WriteComponent(buffer, root.get());
        benchmark::DoNotOptimize(buffer.data().size());
        // QByteArray shares its data when assigned, so keeping the last result for the check adds
        // little to the timed work.
        written = buffer.data();
    }
    requireBinary(written);
    state.SetItemsProcessed(state.iterations() * kObjects);
    bench::reportPeakMemory(state);
}

void BM_ReadBinary(benchmark::State &state)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    WriteComponent(out, makeRoot().get());
    QByteArray bytes = out.data();
    for (auto _ : state) {
        // A new buffer starts at position 0, so each pass reads the whole stream again.
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        TBenchObject target;
        ReadComponent(in, &target);
        benchmark::DoNotOptimize(target.ComponentCount());
    }
    requireBinary(bytes);
    state.SetItemsProcessed(state.iterations() * kObjects);
    bench::reportPeakMemory(state);
}

} // namespace

} // namespace tabulix

BENCHMARK(tabulix::BM_WriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(tabulix::BM_ReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(tabulix::BM_WriteBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(tabulix::BM_ReadBinary)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

#include "bench_streaming.moc"
