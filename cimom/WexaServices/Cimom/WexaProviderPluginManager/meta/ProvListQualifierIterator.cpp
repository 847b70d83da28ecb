#include "ProvListQualifierIterator.h"

#include "WexaBaseException.h"

namespace qumo {

ProvListQualifierDeepIterator::ProvListQualifierDeepIterator(const ProvListQualified& element)
    : nextQc(element.getParent()),
      itemAvailable(false),
      nextItem(nullptr),
      curIterator(element.localGetQualifiers()),
      inLocalContainer(true)
{
    prepareNext();
}

const IQualifier& ProvListQualifierDeepIterator::next()
{
    if (!itemAvailable)
        throw WexaBaseException(WXNString(), "qumo::ProvListQualifierDeepIterator::next()",
                                WXNString(), "No elements remaining to be retrieved.", -1);
    const IQualifier& item = *nextItem;
    prepareNext();
    return item;
}

// std::set orders WXNString without regard to letter case, so a name met in
// any spelling counts as served.
void ProvListQualifierDeepIterator::prepareNext()
{
    itemAvailable = false;
    nextItem = nullptr;
    for (;;) {
        while (!curIterator->hasNext() && nextQc != nullptr) {
            curIterator = nextQc->localGetQualifiers();
            inLocalContainer = false;
            nextQc = nextQc->getParent();
        }
        if (!curIterator->hasNext())
            return;
        const IQualifier& candidate = curIterator->next();
        const IQualifierDef& def = candidate.getDefinition();
        if (!qualNamesServed.insert(def.getName()).second)
            continue;
        if (inLocalContainer || def.isInheritable()) {
            nextItem = &candidate;
            itemAvailable = true;
            return;
        }
    }
}

}  // namespace qumo
