#include "AtomStateHandlingBase.h"

#include "TavraException.h"

namespace tavra {
namespace parsers {

AtomStateHandlingBase::~AtomStateHandlingBase() {}

void AtomStateHandlingBase::checkAlreadyVisited(unsigned int tag, const WXNSmrPtr<xml::Element>& element,
                                                const WXNSmrPtr<AtomMessageContext>&) {
    bool& seen = m_alreadyVisited[static_cast<int>(tag)];
    if (seen) {
        const std::string message = "Duplicated tag:" + element->getQName()->getQualifiedName();
        TavraException::throwException("AtomStateHandlingBase::checkAlreadyVisited",
                                       WXNString(message.data(), message.size()));
    }
    seen = true;
}

void AtomStateHandlingBase::resetAlreadyVisitedEvents() {
    for (std::map<int, bool>::iterator it = m_alreadyVisited.begin(); it != m_alreadyVisited.end(); ++it)
        it->second = false;
}

}  // namespace parsers
}  // namespace tavra
