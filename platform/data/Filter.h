#pragma once

// Filter expressions of datasets, evaluated on the client against each record:
//   field comparisons (= <> < > <= >=) with text, number, TRUE/FALSE literals,
//   AND, OR, NOT, parentheses, IS [NOT] NULL, [NOT] LIKE with % and _.
// A text compared with = that ends in * matches by prefix unless partial
// compare is switched off. Field names may be written as [name] or "name".

#include "platform/data/DataSet.h"

#include <QVariant>

#include <memory>

namespace tabulix {

class TFilterExpression {
public:
    // Raises EDatabaseError for a syntax error or an unknown field.
    static std::unique_ptr<TFilterExpression> Parse(const QString &text, const TFieldDefs &defs,
                                                    TFilterOptions options);
    virtual ~TFilterExpression() = default;
    virtual bool Matches(const QVariantList &values) const = 0;
};

} // namespace tabulix
