/*
 * Registers three fixture classes and loads a TFixtureAll with sample values. The integers cross
 * size borders: -300 needs more than 8 bits, 70000 more than 16 and -5000000000 more than 32.
 */
#include "FixtureClasses.h"

#include "platform/classes/ClassRegistry.h"

namespace tabulix::test {

void RegisterFixtureClasses()
{
    RegisterClass<TFixtureAll>();
    RegisterClass<TFixturePart>();
    RegisterClass<TFixtureFont>();
}

void FillEveryKind(TFixtureAll &o)
{
    o.SetName(QStringLiteral("All1"));
    o.SetSmall(-300);
    o.SetCount(70000);
    o.SetTag(5);
    o.SetBig(Q_INT64_C(-5000000000));
    o.SetRatio(1.25f);
    o.SetFactor(0.1);
    o.SetPrecise(-123456.789e-3);
    o.SetPrice(1234.5678);
    o.SetWhen(45123.75);
    o.SetCaption(QStringLiteral("It's a caption of more than sixty-four characters, "
                                "with a tab\tand \u0444\u0430\u0439\u043b and \u00e9 that goes on and on."));
    o.SetLines({QStringLiteral("select *"), QString(), QStringLiteral("from t where a = 'x'")});
    o.SetAlign(TFixtureAll::alClient);
    o.SetShape(fsTriangle);
    o.SetEnabled(false);
    o.Font()->SetName(QStringLiteral("Liberation Sans"));
    o.Font()->SetSize(12);
    o.Font()->SetStyle(TFixtureFont::fsBold | TFixtureFont::fsUnderline);
    // Add hands back the base item type; the cast holds because Items was built with the class of
    // TFixtureItem.
    auto *a = static_cast<TFixtureItem *>(o.Items()->Add());
    a->SetCaption(QStringLiteral("first"));
    a->SetWidth(40);
    static_cast<TFixtureItem *>(o.Items()->Add())->SetCaption(QStringLiteral("second"));
    QByteArray data;
    // The products run up to 483 and wrap past one byte: i = 37 gives 259, stored as 3.
    for (int i = 0; i < 70; ++i)
        data.append(char(i * 7));
    o.SetData(data);
    auto *part = new TFixturePart(&o);
    part->SetName(QStringLiteral("Part1"));
    part->SetLeft(17);
}

} // namespace tabulix::test
