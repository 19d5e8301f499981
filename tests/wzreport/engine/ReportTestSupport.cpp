/*
 * Implements a small printable whose caption is set through Change, also when assigned.
 */
#include "ReportTestSupport.h"

namespace tabulix::test {

TWZTestBox::TWZTestBox(TComponent *AOwner)
    : TWZPrintable(AOwner, staticMetaObject)
{
}

void TWZTestBox::SetCaption(const QString &value)
{
    Change(pckString, "Caption", m_caption, value, [&] { m_caption = value; });
}

void TWZTestBox::Assign(const TPersistent *source)
{
    TWZPrintable::Assign(source);
    // A source of another class leaves the caption as it was.
    if (auto *other = qobject_cast<const TWZTestBox *>(source))
        SetCaption(other->m_caption);
}

} // namespace tabulix::test
