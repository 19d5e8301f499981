/*
 * Gives tests a component, TFixtureAll, whose properties span integers, floats, strings,
 * enumerations, a nested font and a collection, plus a binary block kept outside Qt's properties.
 * Qt's meta data supplies names and accessors; each DefineProperties override first calls its base
 * and then adds what that data lacks, such as defaults, kinds and stored rules. A declared default
 * repeats the value a fresh object starts with, so member initialisers and table entries must
 * change together.
 */
#pragma once

// Test classes with one streamed property of every kind.

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/classes/PropertyTable.h"

#include <QByteArray>
#include <QStringList>

namespace tabulix::test {

// Engine major version the stored rule of TFixtureAll.Legacy looks at.
inline int fixtureEngineMajor = 4;

// A plain enumeration without Qt's meta data; its words come from SetWords.
enum TFixtureShape { fsBox, fsCircle, fsTriangle };

class TFixtureFont : public TPersistent {
    Q_OBJECT
public:
    // Each style is a separate bit, so bold with underline is 0x1 | 0x4 = 5.
    enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

private:
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(TFontStyles Style READ Style WRITE SetStyle)

public:
    QString Name() const { return m_name; }
    void SetName(const QString &v) { m_name = v; }
    int Size() const { return m_size; }
    void SetSize(int v) { m_size = v; }
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles v) { m_style = v; }

    // Copies the three values when source is a TFixtureFont. For another type, or null, the cast
    // yields null and the call goes on to the base class.
    void Assign(const TPersistent *source) override
    {
        if (auto *f = qobject_cast<const TFixtureFont *>(source)) {
            m_name = f->m_name;
            m_size = f->m_size;
            m_style = f->m_style;
            return;
        }
        TPersistent::Assign(source);
    }

    void DefineProperties(TPropertyTable &t) const override
    {
        TPersistent::DefineProperties(t);
        // Style's default is the number 0, no flag set, which matches the default-constructed
        // m_style.
        t.SetDefault("Name", QStringLiteral("Arial")).SetDefault("Size", 10).SetDefault("Style", 0);
    }

private:
    QString m_name = QStringLiteral("Arial");
    int m_size = 10;
    TFontStyles m_style;
};

class TFixtureItem : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    using TCollectionItem::TCollectionItem;
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &v) { m_caption = v; }
    int Width() const { return m_width; }
    void SetWidth(int v) { m_width = v; }

    // A matching source returns before the base Assign, which is reached only for null or other
    // types.
    void Assign(const TPersistent *source) override
    {
        if (auto *i = qobject_cast<const TFixtureItem *>(source)) {
            m_caption = i->m_caption;
            m_width = i->m_width;
            return;
        }
        TCollectionItem::Assign(source);
    }

    void DefineProperties(TPropertyTable &t) const override
    {
        TCollectionItem::DefineProperties(t);
        // Only Width gets a default here, equal to the start value of m_width; Caption has none
        // declared.
        t.SetDefault("Width", 0);
    }

private:
    QString m_caption;
    int m_width = 0;
};

// Font and Items have no WRITE accessor, so code that fills them must change the existing objects
// in place.
class TFixtureAll : public TComponent {
    Q_OBJECT
public:
    enum TAlign { alNone, alTop, alBottom, alClient };
    Q_ENUM(TAlign)

private:
    Q_PROPERTY(qint16 Small READ Small WRITE SetSmall)
    Q_PROPERTY(int Count READ Count WRITE SetCount)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
    Q_PROPERTY(float Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(double Factor READ Factor WRITE SetFactor)
    Q_PROPERTY(double Precise READ Precise WRITE SetPrecise)
    Q_PROPERTY(double Price READ Price WRITE SetPrice)
    Q_PROPERTY(double When READ When WRITE SetWhen)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(tabulix::test::TFixtureShape Shape READ Shape WRITE SetShape)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(tabulix::test::TFixtureFont *Font READ Font)
    Q_PROPERTY(tabulix::TCollection *Items READ Items)
    Q_PROPERTY(int Legacy READ Legacy WRITE SetLegacy)
    Q_PROPERTY(int Transient READ Transient WRITE SetTransient STORED false)

public:
    // The font is created without a parent. setParent puts it and the collection under this
    // object, which deletes them as its QObject children, so no destructor is needed.
    explicit TFixtureAll(TComponent *owner = nullptr)
        : TComponent(owner)
        , m_font(new TFixtureFont)
        , m_items(new TCollection(CollectionItemClass<TFixtureItem>(), this))
    {
        m_font->setParent(this);
        m_items->setParent(this);
    }

    qint16 Small() const { return m_small; }
    void SetSmall(qint16 v) { m_small = v; }
    int Count() const { return m_count; }
    void SetCount(int v) { m_count = v; }
    int Tag() const { return m_tag; }
    void SetTag(int v) { m_tag = v; }
    qint64 Big() const { return m_big; }
    void SetBig(qint64 v) { m_big = v; }
    float Ratio() const { return m_ratio; }
    void SetRatio(float v) { m_ratio = v; }
    double Factor() const { return m_factor; }
    void SetFactor(double v) { m_factor = v; }
    double Precise() const { return m_precise; }
    void SetPrecise(double v) { m_precise = v; }
    double Price() const { return m_price; }
    void SetPrice(double v) { m_price = v; }
    double When() const { return m_when; }
    void SetWhen(double v) { m_when = v; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &v) { m_caption = v; }
    QStringList Lines() const { return m_lines; }
    void SetLines(const QStringList &v) { m_lines = v; }
    TAlign Align() const { return m_align; }
    void SetAlign(TAlign v) { m_align = v; }
    TFixtureShape Shape() const { return m_shape; }
    void SetShape(TFixtureShape v) { m_shape = v; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v) { m_enabled = v; }
    TFixtureFont *Font() const { return m_font; }
    TCollection *Items() const { return m_items; }
    int Legacy() const { return m_legacy; }
    void SetLegacy(int v) { m_legacy = v; }
    int Transient() const { return m_transient; }
    void SetTransient(int v) { m_transient = v; }
    QByteArray Data() const { return m_data; }
    void SetData(const QByteArray &v) { m_data = v; }

    // Factor, Precise, Price and When are all double in C++, so SetKind is what tells the last
    // three apart. The words for Shape stand in enum order: fsTriangle has the value 2 and the
    // third word.
    void DefineProperties(TPropertyTable &t) const override
    {
        TComponent::DefineProperties(t);
        // The rule for Legacy reads fixtureEngineMajor when it is called, not when it is set up:
        // at 4 the test 4 < 4 is false and Legacy is not stored, at 3 it is. Data has no
        // Q_PROPERTY, so three callbacks say whether it holds bytes, take new bytes and hand them
        // out. Their casts are unchecked and need the object to be a TFixtureAll.
        t.SetDefault("Count", 0)
            .SetKind("Precise", pkExtended)
            .SetKind("Price", pkCurrency)
            .SetKind("When", pkDate)
            .SetDefault("Align", QStringLiteral("alNone"))
            .SetWords("Shape", {QStringLiteral("fsBox"), QStringLiteral("fsCircle"), QStringLiteral("fsTriangle")})
            .SetDefault("Shape", QStringLiteral("fsBox"))
            .SetDefault("Enabled", true)
            .SetDefault("Legacy", 0)
            .SetStoredRule("Legacy", [](const TPersistent *) { return fixtureEngineMajor < 4; })
            .DefineBinaryProperty(
                "Data", [](const TPersistent *o) { return !static_cast<const TFixtureAll *>(o)->m_data.isEmpty(); },
                [](TPersistent *o, const QByteArray &b) { static_cast<TFixtureAll *>(o)->m_data = b; },
                [](const TPersistent *o) { return static_cast<const TFixtureAll *>(o)->m_data; });
    }

private:
    qint16 m_small = 0;
    int m_count = 0;
    int m_tag = 0;
    qint64 m_big = 0;
    float m_ratio = 0;
    double m_factor = 0;
    double m_precise = 0;
    double m_price = 0;
    double m_when = 0;
    QString m_caption;
    QStringList m_lines;
    TAlign m_align = alNone;
    TFixtureShape m_shape = fsBox;
    // Starts true like its declared default, so false is the value that differs.
    bool m_enabled = true;
    TFixtureFont *m_font;
    TCollection *m_items;
    int m_legacy = 0;
    // The property is declared STORED false, so Qt's meta data marks it as not stored whatever its
    // value.
    int m_transient = 0;
    QByteArray m_data;
};

// A plain component to nest inside others.
class TFixturePart : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
public:
    using TComponent::TComponent;
    int Left() const { return m_left; }
    void SetLeft(int v) { m_left = v; }
    void DefineProperties(TPropertyTable &t) const override
    {
        TComponent::DefineProperties(t);
        t.SetDefault("Left", 0);
    }
    // Runs the base step first, then counts the call, so a test can check how often this part was
    // told that loading had ended.
    void Loaded() override
    {
        TComponent::Loaded();
        ++loadedCalls;
    }
    // A plain public member and not a property, so it is counted per object and read directly.
    int loadedCalls = 0;

private:
    int m_left = 0;
};

// TFixtureItem is not among the registered classes; Items gets its item class from the TFixtureAll
// constructor.
void RegisterFixtureClasses();

// Sets every property of `o` to a value other than its default.
void FillEveryKind(TFixtureAll &o);

} // namespace tabulix::test

// Makes | on two TFontStyle values give a TFontStyles. Without it the result is an int, which
// SetStyle does not accept.
Q_DECLARE_OPERATORS_FOR_FLAGS(tabulix::test::TFixtureFont::TFontStyles)
