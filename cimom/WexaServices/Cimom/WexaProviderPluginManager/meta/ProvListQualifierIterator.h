// The iterators over qualifiers with those they inherit:
// qumo::ProvListQualifierDeepIterator walks an element's own qualifiers,
// then each parent level's, nearest first, serving each name once and a
// parent's qualifier only when its definition is inheritable;
// qumo::ProvListQualifierNameIterator turns any qualifier iterator into
// the names of their definitions. Each belongs to one caller; the elements
// walked must outlive it.
#ifndef QUMO_PROV_LIST_QUALIFIER_ITERATOR_H
#define QUMO_PROV_LIST_QUALIFIER_ITERATOR_H

#include <set>

#include "ProvListQualified.h"

namespace qumo {

class ProvListQualifierDeepIterator : public Iterator<const IQualifier&> {
public:
    explicit ProvListQualifierDeepIterator(const ProvListQualified& element);

    bool hasNext() const override { return itemAvailable; }
    const IQualifier& next() override;

private:
    void prepareNext();

    const ProvListQualified* nextQc;
    bool itemAvailable;
    const IQualifier* nextItem;
    IQualifierIteratorRef curIterator;
    std::set<WXNString> qualNamesServed;
    bool inLocalContainer;
};

class ProvListQualifierNameIterator : public Iterator<WXNString> {
public:
    explicit ProvListQualifierNameIterator(IQualifierIteratorRef qualifiers)
        : qualifiers(qualifiers)
    {
    }

    bool hasNext() const override { return qualifiers->hasNext(); }
    WXNString next() override { return qualifiers->next().getDefinition().getName(); }

private:
    IQualifierIteratorRef qualifiers;
};

}  // namespace qumo

#endif
