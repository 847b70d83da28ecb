#include "AtomEntryParserImpl.h"

#include "AtomLinkReader.h"
#include "AtomParserDefinitions.h"
#include "Constants.h"

namespace tavra {
namespace parsers {

using atom::Constants;

AtomEntryParserImpl::AtomEntryParserImpl(const WXNSmrPtr<Factory>& factory) : m_factoryPtr(factory) {}

void AtomEntryParserImpl::setEntry(const WXNSmrPtr<atom::Entry>& entry) {
    resetAlreadyVisitedEvents();
    _entry = entry;
}

void AtomEntryParserImpl::handleState(unsigned int tag, WXNSmrPtr<xml::Element>& element,
                                      WXNSmrPtr<AtomMessageContext>& context) {
    if (_entry.IsNull())
        return;
    const std::string text = element->getText();
    switch (tag) {
        case AtomParserDefinitions::TAG_ID:
            checkAlreadyVisited(tag, element, context);
            _entry->setId(text);
            break;
        case AtomParserDefinitions::TAG_TITLE:
            checkAlreadyVisited(tag, element, context);
            _entry->setTitle(text);
            break;
        case AtomParserDefinitions::TAG_UPDATED:
            checkAlreadyVisited(tag, element, context);
            _entry->setUpdated(text);
            break;
        case AtomParserDefinitions::TAG_SUMMARY:
            checkAlreadyVisited(tag, element, context);
            _entry->setSummary(text);
            break;
        case AtomParserDefinitions::TAG_LINK:
            AtomLinkReader::read(element, _entry->addLink());
            break;
        case AtomParserDefinitions::TAG_CONTENT:
            // The content itself was built at its start.
            checkAlreadyVisited(tag, element, context);
            break;
        case AtomParserDefinitions::TAG_CATEGORY: {
            WXNSmrPtr<std::string> term = element->getAttributeValue(Constants::ATOM_CATEGORY_TERM);
            if (term.IsNull())
                break;
            WXNSmrPtr<atom::Category> category = m_factoryPtr->newCategory(*term, _entry->getElement());
            WXNSmrPtr<std::string> value = element->getAttributeValue(Constants::ATOM_CATEGORY_SCHEME);
            if (!value.IsNull())
                category->setScheme(*value);
            value = element->getAttributeValue(Constants::ATOM_CATEGORY_LABEL);
            if (!value.IsNull())
                category->setLabel(*value);
            _entry->setCategory(category);
            break;
        }
        case AtomParserDefinitions::TAG_PUBLISHED:
            checkAlreadyVisited(tag, element, context);
            _entry->setPublished(text);
            break;
        default:
            break;
    }
}

}  // namespace parsers
}  // namespace tavra
