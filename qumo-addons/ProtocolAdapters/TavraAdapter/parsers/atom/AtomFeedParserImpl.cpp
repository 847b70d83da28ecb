#include "AtomFeedParserImpl.h"

#include "AtomLinkReader.h"
#include "AtomParserDefinitions.h"
#include "Feed.h"

namespace tavra {
namespace parsers {

AtomFeedParserImpl::AtomFeedParserImpl(const WXNSmrPtr<Factory>& factory) : m_factoryPtr(factory) {}

void AtomFeedParserImpl::handleState(unsigned int tag, WXNSmrPtr<xml::Element>& element,
                                     WXNSmrPtr<AtomMessageContext>& context) {
    WXNSmrPtr<atom::Feed> feed = context->getFeed();
    if (feed.IsNull())
        return;
    const std::string text = element->getText();
    switch (tag) {
        case AtomParserDefinitions::TAG_ID:
            checkAlreadyVisited(tag, element, context);
            feed->setId(text);
            break;
        case AtomParserDefinitions::TAG_TITLE:
            checkAlreadyVisited(tag, element, context);
            feed->setTitle(text);
            break;
        case AtomParserDefinitions::TAG_UPDATED:
            checkAlreadyVisited(tag, element, context);
            feed->setUpdated(text);
            break;
        case AtomParserDefinitions::TAG_LINK:
            AtomLinkReader::read(element, feed->addLink());
            break;
        default:
            break;
    }
}

}  // namespace parsers
}  // namespace tavra
