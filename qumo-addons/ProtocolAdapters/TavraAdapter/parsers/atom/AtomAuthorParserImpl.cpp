#include "AtomAuthorParserImpl.h"

#include "AtomParserDefinitions.h"

namespace tavra {
namespace parsers {

AtomAuthorParserImpl::AtomAuthorParserImpl(const WXNSmrPtr<Factory>& factory) : m_factoryPtr(factory) {}

void AtomAuthorParserImpl::setAuthor(const WXNSmrPtr<atom::Person>& author) {
    resetAlreadyVisitedEvents();
    _author = author;
}

void AtomAuthorParserImpl::handleState(unsigned int tag, WXNSmrPtr<xml::Element>& element,
                                       WXNSmrPtr<AtomMessageContext>& context) {
    if (_author.IsNull())
        return;
    const std::string text = element->getText();
    switch (tag) {
        case AtomParserDefinitions::TAG_NAME:
            checkAlreadyVisited(tag, element, context);
            _author->setName(text);
            break;
        case AtomParserDefinitions::TAG_EMAIL:
            checkAlreadyVisited(tag, element, context);
            _author->setEmail(text);
            break;
        case AtomParserDefinitions::TAG_URI:
            checkAlreadyVisited(tag, element, context);
            _author->setUri(text);
            break;
        default:
            break;
    }
}

}  // namespace parsers
}  // namespace tavra
