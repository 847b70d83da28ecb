#include "AtomParserImpl.h"

#include <cstring>

#include "AtomAuthorParserImpl.h"
#include "AtomEntryParserImpl.h"
#include "AtomFeedParserImpl.h"
#include "AtomParserDefinitions.h"
#include "Constants.h"
#include "TavraException.h"
#include "VSCTypeParserImpl.h"

namespace tavra {
namespace parsers {

using atom::Constants;
typedef AtomParserDefinitions Defs;

namespace {

const char* const PLACEMENT_MESSAGE =
    "Could not recognize it as a valid request. Verify if you have missing mandatory elements, incorrect order or "
    "misplaced elements. QName=";

}  // namespace

AtomParserImpl::AtomParserImpl(const WXNSmrPtr<Factory>& factory)
    : mptr_Factory(factory),
      m_contextPtr(new AtomMessageContext()),
      m_feedParserPtr(new AtomFeedParserImpl(factory)),
      m_authorParserPtr(new AtomAuthorParserImpl(factory)),
      m_entryParserPtr(new AtomEntryParserImpl(factory)),
      m_vscTypeParserPtr(new VSCTypeParserImpl(factory)) {}

AtomParserImpl::~AtomParserImpl() {}

unsigned int AtomParserImpl::translateEvent(const WXNSmrPtr<xml::Element>& element) {
    return static_cast<unsigned int>(Defs::getTagValueByName(element->getQName()));
}

bool AtomParserImpl::canHandleIt(const WXNSmrPtr<xml::Element>& element, const WXNSmrPtr<AtomMessageContext>&) const {
    const WXNSmrPtr<xml::QName> qname = element->getQName();
    if (qname.IsNull())
        return false;
    const std::string& uri = qname->namespaceUriRef();
    if (uri == Constants::ATOM_URI || uri == Constants::VSC_URI)
        return true;
    return uri.compare(0, std::strlen(Constants::QUMO_SCHEMA_URI), Constants::QUMO_SCHEMA_URI) == 0;
}

unsigned int AtomParserImpl::currentTag() const {
    return m_tagStack.empty() ? 0u : static_cast<unsigned int>(m_tagStack.top());
}

void AtomParserImpl::pushTag(const WXNSmrPtr<xml::Element>& element) {
    m_tagStack.push(Defs::getTagValueByName(element->getQName()));
}

void AtomParserImpl::popTag() {
    if (!m_tagStack.empty())
        m_tagStack.pop();
}

void AtomParserImpl::throwException(const char* location, const WXNSmrPtr<xml::Element>& element) const {
    const WXNSmrPtr<xml::QName> qname = element->getQName();
    std::string message(PLACEMENT_MESSAGE);
    if (!qname.IsNull()) {
        message.append(qname->prefixRef()).append(1, ':').append(qname->localNameRef());
        message.append(", ").append(qname->prefixRef()).append(1, '=').append(qname->namespaceUriRef());
    }
    TavraException::throwException(location, WXNString(message.data(), message.size()));
}

void AtomParserImpl::parseElement(WXNSmrPtr<xml::Element>& element) {
    static const char* const where = "AtomParserImpl::parseElement";
    if (!canHandleIt(element, m_contextPtr))
        return;
    const unsigned int previous = currentTag();
    pushTag(element);
    switch (currentTag()) {
        case Defs::TAG_FEED:
            if (!m_contextPtr->getFeed().IsNull())
                throwException(where, element);
            m_contextPtr->setFeed(mptr_Factory->newFeed());
            break;
        case Defs::TAG_ENTRY: {
            if (previous == 0) {
                if (m_contextPtr->getFeed().IsNull())
                    m_contextPtr->setFeed(mptr_Factory->newFeed());
            } else if (previous != Defs::TAG_FEED) {
                throwException(where, element);
            }
            WXNSmrPtr<atom::Entry> entry = m_contextPtr->getFeed()->addEntry();
            m_entryParserPtr->setEntry(entry);
            m_contextPtr->setCurrentEntry(entry);
            break;
        }
        case Defs::TAG_AUTHOR: {
            WXNSmrPtr<atom::Person> author;
            if (previous == Defs::TAG_FEED)
                author = m_contextPtr->getFeed()->addAuthor();
            else if (previous == Defs::TAG_ENTRY)
                author = m_contextPtr->getCurrentEntry()->addAuthor();
            else
                throwException(where, element);
            m_authorParserPtr->setAuthor(author);
            break;
        }
        case Defs::TAG_CONTENT: {
            if (previous != Defs::TAG_ENTRY)
                break;
            WXNSmrPtr<atom::Entry> entry = m_contextPtr->getCurrentEntry();
            if (entry.IsNull())
                throwException(where, element);
            WXNSmrPtr<atom::Content> content = mptr_Factory->newContent(entry->getElement());
            WXNSmrPtr<std::string> value = element->getAttributeValue(Constants::ATOM_CONTENT_TYPE);
            if (!value.IsNull())
                content->setType(*value);
            value = element->getAttributeValue(Constants::ATOM_CONTENT_SRC);
            if (!value.IsNull())
                content->setSrc(*value);
            entry->setContent(content);
            break;
        }
        case Defs::TAG_TYPE: {
            if (previous != Defs::TAG_CONTENT)
                throwException(where, element);
            WXNSmrPtr<atom::Entry> entry = m_contextPtr->getCurrentEntry();
            WXNSmrPtr<atom::Content> content = entry.IsNull() ? WXNSmrPtr<atom::Content>() : entry->getContent();
            if (content.IsNull())
                throwException(where, element);
            WXNSmrPtr<vsxml::VSCType> type = mptr_Factory->newVSCType(content->getElement());
            content->setVSCType(type);
            m_vscTypeParserPtr->setVSCType(type);
            break;
        }
        case Defs::TAG_UNKNOWN: {
            if (previous != Defs::TAG_CONTENT)
                break;
            WXNSmrPtr<atom::Entry> entry = m_contextPtr->getCurrentEntry();
            WXNSmrPtr<atom::Content> content = entry.IsNull() ? WXNSmrPtr<atom::Content>() : entry->getContent();
            if (content.IsNull())
                throwException(where, element);
            // The request's instance element reaches the model here, with its
            // whole subtree.
            WXNSmrPtr<xml::Element> contentElement = content->getElement();
            element->setParent(contentElement);
            contentElement->addChild(element);
            break;
        }
        default:
            break;
    }
}

void AtomParserImpl::parseEndElement(WXNSmrPtr<xml::Element>& element) {
    if (!canHandleIt(element, m_contextPtr))
        return;
    if (currentTag() != translateEvent(element))
        throwException("AtomParserImpl::parseEndElement", element);
    popTag();
    switch (currentTag()) {
        case Defs::TAG_FEED:
            m_feedParserPtr->handleState(translateEvent(element), element, m_contextPtr);
            break;
        case Defs::TAG_ENTRY:
            m_entryParserPtr->handleState(translateEvent(element), element, m_contextPtr);
            break;
        case Defs::TAG_AUTHOR:
            m_authorParserPtr->handleState(translateEvent(element), element, m_contextPtr);
            break;
        case Defs::TAG_TYPE:
            m_vscTypeParserPtr->handleState(translateEvent(element), element, m_contextPtr);
            break;
        default:
            break;
    }
}

}  // namespace parsers
}  // namespace tavra
