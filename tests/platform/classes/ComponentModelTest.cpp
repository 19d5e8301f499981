/*
 * Checks the component model that streaming rests on: assignment, naming, owner lists,
 * collections, the class registry, and properties read and written by name. The tests build
 * fixture objects, call the public methods and compare exact values and full error messages, which
 * messageOf turns into plain strings. Components made with an owner belong to it and go when it
 * goes, so the tests delete by hand only where deletion is the point. Two things outlive a test:
 * the registry that RegisterFixtureClasses fills, and fixtureEngineMajor, which decides whether
 * Legacy is stored.
 */
#include "FixtureClasses.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/PropertyTable.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Callers name E and let F be deduced. An exception of another type passes through and fails the
// test, and a call that throws nothing yields a marker that equals no expected message, so the
// comparison fails too.
template <class E, class F>
QString messageOf(F &&f)
{
    try {
        f();
    } catch (const E &e) {
        return e.message();
    }
    return QStringLiteral("<no exception>");
}

// Counts change notifications. Its items are TFixtureItem objects, which is what makes the
// static_casts on Add, Insert and Items valid.
class CountingCollection : public TCollection {
public:
    CountingCollection()
        : TCollection(CollectionItemClass<TFixtureItem>())
    {
    }
    int updates = 0;

protected:
    void Update(TCollectionItem *) override { ++updates; }
};

} // namespace

TEST(ComponentModel, AssignFromUnsupportedSourceNamesBothClasses)
{
    TFixtureAll all;
    TFixtureFont font;
    // The source is named first and the target second; a null source is spelled nil.
    EXPECT_EQ(messageOf<EConvertAssignError>([&] { all.Assign(&font); }),
              QStringLiteral("Cannot assign a TFixtureFont to a TFixtureAll"));
    EXPECT_EQ(messageOf<EConvertAssignError>([&] { font.Assign(nullptr); }),
              QStringLiteral("Cannot assign a nil to a TFixtureFont"));
    TFixtureFont other;
    other.SetSize(20);
    font.Assign(&other);
    EXPECT_EQ(font.Size(), 20);
}

TEST(ComponentModel, NamesAreUniqueInTheOwnerIgnoringCase)
{
    TFixturePart owner;
    // The owner on the stack frees both parts at the end of the test.
    auto *a = new TFixturePart(&owner);
    auto *b = new TFixturePart(&owner);
    a->SetName(QStringLiteral("Label1"));
    // The message quotes the name that was asked for, not the spelling already in use. The check
    // below shows that a refused SetName leaves the old name, here empty, in place.
    EXPECT_EQ(messageOf<EInvalidOperation>([&] { b->SetName(QStringLiteral("LABEL1")); }),
              QStringLiteral("A component named LABEL1 already exists"));
    EXPECT_TRUE(b->Name().isEmpty());
    a->SetName(QStringLiteral("label1")); // renaming itself is no clash
    EXPECT_EQ(owner.FindComponent(QStringLiteral("LaBeL1")), a);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("Label2")), nullptr);

    // One case per rule: a leading digit, an inner space, a dot, and a letter outside ASCII. The
    // escape must be stored as UTF-8, because fromUtf8 decodes it.
    for (const char *bad : {"1abc", "a b", "a.b", "\u0444"}) {
        EXPECT_EQ(messageOf<EInvalidOperation>([&] { b->SetName(QString::fromUtf8(bad)); }),
                  QStringLiteral("'%1' is not a valid component name").arg(QString::fromUtf8(bad)));
    }

    // Moving a component into an owner that already has its name fails and
    // leaves it where it was.
    TFixturePart other;
    auto *c = new TFixturePart(&other);
    c->SetName(QStringLiteral("Label1"));
    // The clash is with a, now called label1, so case is ignored here as well.
    EXPECT_THROW(owner.InsertComponent(c), EInvalidOperation);
    EXPECT_EQ(c->Owner(), &other);
}

TEST(ComponentModel, OwnedComponentsKeepOrderAndAreFreedWithTheOwner)
{
    // On the heap, so that the test can delete it and then look at bGone.
    auto *owner = new TFixturePart;
    auto *a = new TFixturePart(owner);
    auto *b = new TFixturePart(owner);
    auto *c = new TFixturePart(owner);
    EXPECT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(c->ComponentIndex(), 2);
    // Moving c from index 2 to 0 shifts the others up by one: a, b, c becomes c, a, b.
    c->SetComponentIndex(0);
    EXPECT_EQ(owner->Components(0), c);
    EXPECT_EQ(owner->Components(1), a);
    EXPECT_EQ(messageOf<EListError>([&] { owner->Components(3); }), QStringLiteral("List index out of bounds (3)"));

    bool bGone = false;
    // Watches b because a is deleted by hand; only the owner's destructor is left to free b. The
    // flag is captured by reference and must outlive the owner.
    QObject::connect(b, &QObject::destroyed, [&] { bGone = true; });
    delete a; // leaves the owner's list
    EXPECT_EQ(owner->ComponentCount(), 2);
    delete owner;
    EXPECT_TRUE(bGone);
}

TEST(ComponentModel, CollectionItemsIndexesAndUpdateBrackets)
{
    CountingCollection items;
    auto *first = static_cast<TFixtureItem *>(items.Add());
    first->SetCaption(QStringLiteral("a"));
    static_cast<TFixtureItem *>(items.Add())->SetCaption(QStringLiteral("b"));
    // Inserting in front gives c, a, b, so first moves from index 0 to 1 while its ID still finds
    // it.
    auto *inserted = static_cast<TFixtureItem *>(items.Insert(0));
    inserted->SetCaption(QStringLiteral("c"));
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items.Items(0), inserted);
    EXPECT_EQ(first->Index(), 1);
    EXPECT_EQ(items.FindItemID(first->ID()), first);

    EXPECT_EQ(messageOf<EListError>([&] { items.Items(3); }), QStringLiteral("List index out of bounds (3)"));
    // With three items, 3 is the first bad index for Items and SetIndex, while Insert is tried
    // with 4, one beyond the append position.
    EXPECT_EQ(messageOf<EListError>([&] { items.Insert(4); }), QStringLiteral("List index out of bounds (4)"));
    EXPECT_EQ(messageOf<EListError>([&] { items.Delete(-1); }), QStringLiteral("List index out of bounds (-1)"));
    EXPECT_EQ(messageOf<EListError>([&] { first->SetIndex(3); }), QStringLiteral("List index out of bounds (3)"));

    // Starts from zero, since the changes made above may have counted already.
    items.updates = 0;
    items.BeginUpdate();
    // Removes c and leaves a, b; the two additions then make four items. EndUpdate turns these
    // three changes into a single notification.
    items.Delete(0);
    items.Add();
    items.Add();
    EXPECT_EQ(items.updates, 0);
    items.EndUpdate();
    EXPECT_EQ(items.updates, 1);

    // Leaves b and the two empty items, which is why the copy below starts with b.
    delete first; // an item freed on its own leaves the collection
    EXPECT_EQ(items.Count(), 3);

    CountingCollection copy;
    // An item that Assign has to replace: the count afterwards is 3, not 4.
    copy.Add();
    copy.Assign(&items);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(static_cast<TFixtureItem *>(copy.Items(0))->Caption(), QStringLiteral("b"));
    TFixtureFont font;
    EXPECT_THROW(copy.Assign(&font), EConvertAssignError);
}

TEST(ComponentModel, ClassRegistryFindsAndCreatesByNameIgnoringCase)
{
    RegisterFixtureClasses();
    RegisterFixtureClasses(); // again: no effect
    const TRegisteredClass *c = GetClass(QStringLiteral("tfixturepart"));
    ASSERT_NE(c, nullptr);
    // The entry keeps its registered spelling whatever case the lookup used.
    EXPECT_EQ(c->name, QStringLiteral("TFixturePart"));
    EXPECT_EQ(GetClass(QStringLiteral("TNoSuchClass")), nullptr);
    // For an unknown name GetClass returns null, but FindClass throws.
    EXPECT_EQ(messageOf<EReadError>([] { FindClass(QStringLiteral("TNoSuchClass")); }),
              QStringLiteral("Class TNoSuchClass not found"));

    TFixturePart owner;
    TComponent *made = CreateComponent(QStringLiteral("TFIXTUREPART"), &owner);
    EXPECT_EQ(made->Owner(), &owner);
    EXPECT_TRUE(qobject_cast<TFixturePart *>(made));
    // This differs from the "not found" message: the name is known, but its class cannot be
    // created as a component.
    EXPECT_EQ(messageOf<EReadError>([&] { CreateComponent(QStringLiteral("TFixtureFont"), &owner); }),
              QStringLiteral("Class TFixtureFont is not a component class"));
}

TEST(ComponentModel, PropertyTableFollowsDeclarationOrderWithKinds)
{
    TFixtureAll all;
    // The order matters beyond this test, because the writer emits properties in it; reordering
    // the fixture's declarations changes the streams too.
    const TPropertyTable &table = TPropertyTable::Of(&all);
    QStringList names;
    QList<TPropertyKind> kinds;
    for (const TPropertyInfo &p : table.Properties()) {
        names << p.name;
        kinds << p.kind;
    }
    EXPECT_EQ(names, QString("Name Small Count Tag Big Ratio Factor Precise Price When Caption Lines Align Shape "
                             "Enabled Font Items Legacy Transient Data")
                         .split(' '));
    EXPECT_EQ(kinds,
              (QList<TPropertyKind>{pkString, pkInt16, pkInt32, pkInt32, pkInt64, pkSingle, pkDouble, pkExtended,
                                    pkCurrency, pkDate, pkString, pkStringList, pkEnumeration, pkEnumeration,
                                    pkBoolean, pkObject, pkCollection, pkInt32, pkInt32, pkBinary}));
    ASSERT_NE(table.Find(u"fONT"), nullptr);
    EXPECT_EQ(table.Find(u"fONT")->name, QStringLiteral("Font"));
    // QObject's own objectName stays out of the table; the published property is Name.
    EXPECT_EQ(table.Find(u"objectName"), nullptr);

    TFixtureFont font;
    const TPropertyInfo *style = TPropertyTable::Of(&font).Find(u"Style");
    EXPECT_EQ(style->kind, pkSet);
    EXPECT_EQ(style->words, QString("fsBold fsItalic fsUnderline fsStrikeOut").split(' '));
}

TEST(ComponentModel, PropertiesReadAndWrittenByName)
{
    TFixtureAll all;
    // Property names and enumeration words match in any case, but reading back gives the declared
    // spelling, alTop.
    SetPropValue(&all, QStringLiteral("align"), QStringLiteral("ALTOP"));
    EXPECT_EQ(all.Align(), TFixtureAll::alTop);
    EXPECT_EQ(GetPropValue(&all, QStringLiteral("Align")).toString(), QStringLiteral("alTop"));
    SetPropValue(&all, QStringLiteral("Shape"), QStringLiteral("fsCircle"));
    EXPECT_EQ(all.Shape(), fsCircle);
    // A dotted path goes through the Font object to its own property; a set is passed and returned
    // as a list of words.
    SetPropValue(&all, QStringLiteral("font.style"), QStringList{QStringLiteral("fsItalic"), QStringLiteral("fsStrikeOut")});
    EXPECT_EQ(all.Font()->Style(), TFixtureFont::fsItalic | TFixtureFont::fsStrikeOut);
    EXPECT_EQ(GetPropValue(&all, QStringLiteral("Font.Style")).toStringList(),
              (QStringList{QStringLiteral("fsItalic"), QStringLiteral("fsStrikeOut")}));
    SetPropValue(&all, QStringLiteral("Small"), 1234);
    EXPECT_EQ(all.Small(), 1234);
    SetPropValue(&all, QStringLiteral("Price"), 9.5);
    EXPECT_EQ(all.Price(), 9.5);

    // The error gives the whole path, not just the last part.
    EXPECT_EQ(messageOf<EInvalidOperation>([&] { GetPropValue(&all, QStringLiteral("Font.Colour")); }),
              QStringLiteral("Property Font.Colour does not exist"));
    // Small holds 16 bits, so 40000 is above its limit of 32767. It is refused rather than
    // wrapped, and the 1234 set earlier stays.
    EXPECT_THROW(SetPropValue(&all, QStringLiteral("Small"), 40000), EConvertError);
    EXPECT_THROW(SetPropValue(&all, QStringLiteral("Align"), QStringLiteral("alLeft")), EConvertError);
    EXPECT_EQ(all.Small(), 1234);
}

TEST(ComponentModel, StoredFollowsDefaultsAndRules)
{
    TFixtureAll all;
    const TPropertyTable &table = TPropertyTable::Of(&all);
    // Dereferences what Find returns, so the name must be one that the table has.
    auto stored = [&](const char *name) { return IsStoredProp(&all, *table.Find(QString::fromLatin1(name))); };
    // Integers without a declared default are always written; strings and
    // floats only when not empty or zero.
    EXPECT_TRUE(stored("Tag"));
    EXPECT_TRUE(stored("Small"));
    EXPECT_FALSE(stored("Count"));
    EXPECT_FALSE(stored("Caption"));
    EXPECT_FALSE(stored("Factor"));
    EXPECT_FALSE(stored("Big"));
    // Enabled starts as true, its default, so it is written only once it is false.
    EXPECT_FALSE(stored("Enabled"));
    EXPECT_FALSE(stored("Name")); // travels in the object header
    all.SetEnabled(false);
    // A negative value shows that the rule for floats is "not zero", not "above zero".
    all.SetFactor(-0.5);
    EXPECT_TRUE(stored("Enabled"));
    EXPECT_TRUE(stored("Factor"));

    all.SetLegacy(3);
    all.SetTransient(3);
    // Not stored even with the value 3, so its rule does not depend on the value.
    EXPECT_FALSE(stored("Transient"));
    // Legacy keeps the value 3 in both checks; only the engine number changes the answer from
    // stored to not stored.
    fixtureEngineMajor = 3;
    EXPECT_TRUE(stored("Legacy"));
    fixtureEngineMajor = 4;
    EXPECT_FALSE(stored("Legacy"));
}
