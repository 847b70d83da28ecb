// tavra::parsers::AtomStateHandlingBase: the base of the state parsers that
// fill one model object (feed, entry, author, vs-xml Type) from its children
// as they end. It remembers which "once" children were seen since the last
// reset, so a second one is refused as a duplicate.
#ifndef TAVRA_PARSERS_ATOMSTATEHANDLINGBASE_H
#define TAVRA_PARSERS_ATOMSTATEHANDLINGBASE_H

#include <map>
#include <string>

#include "AtomMessageContext.h"
#include "Element.h"
#include "WXNSmrPtr.h"

namespace tavra {
namespace parsers {

class AtomStateHandlingBase {
public:
    AtomStateHandlingBase() {}
    virtual ~AtomStateHandlingBase() = 0;

    // Acts on a child of the filled object that has just ended.
    virtual void handleState(unsigned int tag, WXNSmrPtr<xml::Element>& element,
                             WXNSmrPtr<AtomMessageContext>& context) = 0;

    // Throws the duplicate error when a child with this tag was seen since
    // the last reset; otherwise marks it seen.
    void checkAlreadyVisited(unsigned int tag, const WXNSmrPtr<xml::Element>& element,
                             const WXNSmrPtr<AtomMessageContext>& context);
    void resetAlreadyVisitedEvents();

private:
    AtomStateHandlingBase(const AtomStateHandlingBase&) = delete;
    AtomStateHandlingBase& operator=(const AtomStateHandlingBase&) = delete;

    std::map<int, bool> m_alreadyVisited;
};

}  // namespace parsers
}  // namespace tavra

#endif
