#include "WSSecurityParser.h"

#include <cstring>

#include "WSFaultSupport.h"
#include "WSSecurityConstants.h"

namespace qumo {
namespace ws {
namespace security {

WSSecurityParser::WSSecurityParser() : m_openTimestamp(nullptr), m_openSecurity(0) {}

WSSecurityParser::~WSSecurityParser() {}

bool WSSecurityParser::canHandleIt(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>&) const
{
    if (element.IsNull() || element->getQname().IsNull())
        return false;
    const SOAPStringPtr uri = element->getQname()->getUri();
    if (uri.IsNull())
        return false;
    for (int i = 0; i < WSSecurityConstants::getUriCount(); ++i) {
        const char* entry = WSSecurityConstants::WSSECURITY_NAMESPACES_URI[i];
        if (uri->compare(0, std::strlen(entry), entry) == 0)
            return true;
    }
    return false;
}

int WSSecurityParser::translateEvent(const WXNSmrPtr<SOAPElement>& element) const
{
    const SOAPStringPtr name = element->getQname()->getLocalName();
    if (name.IsNull())
        return OTHER;
    if (*name == "Security")
        return SECURITY;
    if (*name == "Timestamp")
        return TIMESTAMP;
    if (*name == "Created")
        return CREATED;
    if (*name == "Expires")
        return EXPIRES;
    return OTHER;
}

void WSSecurityParser::pushTag(const WXNSmrPtr<SOAPElement>& element) { m_tagStack.push(translateEvent(element)); }

int WSSecurityParser::currentTag() const { return m_tagStack.empty() ? OTHER : m_tagStack.top(); }

void WSSecurityParser::popTag()
{
    if (!m_tagStack.empty())
        m_tagStack.pop();
}

void WSSecurityParser::parseElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message)
{
    if (!canHandleIt(element, message)) {
        WXNSmrPtr<SOAPParserBase> next = getNext();
        if (!next.IsNull())
            next->parseElement(element, message);
        return;
    }
    pushTag(element);
    switch (currentTag()) {
    case SECURITY: {
        ++m_openSecurity;
        const bool stray = !m_wssecInfo.IsNull() && m_wssecInfo->hasStrayTimestamp();
        m_wssecInfo = WXNSmrPtr<WSSecurityInfo>(new WSSecurityInfo());
        m_wssecInfo->setStrayTimestamp(stray);
        m_wsSecurityContext = qumo::ws::convertContext<WSSecurityContext>(getContext());
        if (!m_wsSecurityContext.IsNull())
            m_wsSecurityContext->setSecurityInfo(m_wssecInfo);
        m_wssecInfo->setRequestPrefix(element->getQname()->getPrefix());
        m_wssecInfo->setRequestUri(element->getQname()->getUri());
        break;
    }
    case TIMESTAMP:
        // Only this Timestamp's own Created and Expires count.
        timestamp = TimeStamp();
        m_openTimestamp = element.Get();
        break;
    default:
        break;
    }
}

void WSSecurityParser::parseEndElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message)
{
    if (!canHandleIt(element, message)) {
        WXNSmrPtr<SOAPParserBase> next = getNext();
        if (!next.IsNull())
            next->parseEndElement(element, message);
        return;
    }
    const SOAPStringPtr text = element->getTextValue();
    const bool inOpenTimestamp = m_openTimestamp != nullptr && element->getParent() == m_openTimestamp;
    switch (currentTag()) {
    case SECURITY:
        if (m_openSecurity > 0)
            --m_openSecurity;
        break;
    case TIMESTAMP: {
        m_openTimestamp = nullptr;
        timestamp.id = element->hasAttributeWithLocalName("Id", false);
        if (m_openSecurity == 0 || m_wssecInfo.IsNull()) {
            // Outside any Security header: never counts as checked.
            WXNSmrPtr<WSSecurityInfo> info = infoForStrayTimestamp();
            if (!info.IsNull())
                info->setStrayTimestamp(true);
            break;
        }
        m_wssecInfo->setTimeStamp(WXNSmrPtr<WSSecTimeStamp>(
            new WSSecTimeStamp(timestamp.id, timestamp.created, timestamp.expires, element)));
        break;
    }
    case CREATED:
        if (inOpenTimestamp)
            timestamp.created = text;
        break;
    case EXPIRES:
        if (inOpenTimestamp)
            timestamp.expires = text;
        break;
    default:
        break;
    }
    popTag();
}

WXNSmrPtr<WSSecurityInfo> WSSecurityParser::infoForStrayTimestamp()
{
    if (!m_wssecInfo.IsNull())
        return m_wssecInfo;
    m_wsSecurityContext = qumo::ws::convertContext<WSSecurityContext>(getContext());
    if (m_wsSecurityContext.IsNull())
        return WXNSmrPtr<WSSecurityInfo>();
    m_wssecInfo = WXNSmrPtr<WSSecurityInfo>(new WSSecurityInfo());
    m_wsSecurityContext->setSecurityInfo(m_wssecInfo);
    return m_wssecInfo;
}

}  // namespace security
}  // namespace ws
}  // namespace qumo
