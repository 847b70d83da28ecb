// WSManUtil: the reply to a WS-Management Identify request: the protocols
// the server speaks, the vendor's address and the product version.
#include "WSManUtil.h"

#include "QumoConfigManager.h"
#include "SOAPDefinitions.h"
#include "SOAPEnvelope.h"
#include "WSManConstants.h"

namespace {

const char* const IDENTIFY_PREFIX = "wsmid";
const char* const IDENTIFY_URI = "http://schemas.dmtf.org/wbem/wsman/identity/1/wsmanidentity.xsd";
const char* const VENDOR_CATEGORY = "QUMO";
const char* const VENDOR_SETTING = "ProductVendorURL";
const char* const DEFAULT_VENDOR = "http://www.vantor.com";

// The server's version text with its build date, as the program prints
// it; the program's own routine is not reachable from a plug-in. This
// plug-in is a "Gold" build, which adds no medal word.
WXNString versionText()
{
    return WXNString("2.7.3.1.0.5D (Build Date & Time: ") + __DATE__ + ", " + __TIME__ + ")";
}

WXNString vendorText()
{
    WXNString vendor(DEFAULT_VENDOR);
    QumoConfigManager* config = QumoConfigManager::getInstance();
    WXNString configured;
    if (config != nullptr && config->getString(VENDOR_CATEGORY, VENDOR_SETTING, configured) && !configured.isNull())
        vendor = configured;
    return vendor;
}

WXNSmrPtr<SOAPElement> appendIdentifyElement(const WXNSmrPtr<SOAPElement>& parent, const char* localName,
                                             const SOAPString& text)
{
    WXNSmrPtr<SOAPElement> child = SOAPElement::makeElement(localName, IDENTIFY_PREFIX, IDENTIFY_URI);
    if (!text.empty())
        child->setTextValue(text);
    parent->addChildElement(child);
    child->setParent(parent);
    return child;
}

}  // namespace

void WSManUtil::sendIdentifyResponse(const WXNSmrPtr<SOAPMessage>& requestMessage, std::ostream& ostr)
{
    WXNSmrPtr<SOAPMessage> reply = makeResponseFromRequest(requestMessage);
    WXNSmrPtr<SOAPEnvelope> envelope = reply->getEnvelope();
    WXNSmrPtr<SOAPElement> body = makeDynCast<SOAPElement>(envelope->getBody());
    envelope->addNamespaceDeclaration(IDENTIFY_PREFIX, IDENTIFY_URI);
    WXNSmrPtr<SOAPElement> response = appendIdentifyElement(body, "IdentifyResponse", SOAPString());
    const char* const protocols[] = {SOAPDefinitions::URI_NS_SOAP_1_2_ENVELOPE,
                                     WSManConstants::URI_NS_MANAGEMENT_XSD_1_0,
                                     WSManConstants::URI_NS_ADDRESSING_2004_08_SUBMISSION,
                                     WSManConstants::URI_NS_ADDRESSING_1_0_CORE,
                                     WSManConstants::URI_NS_ENUMERATION_2004_09_SUBMISSION,
                                     WSManConstants::URI_NS_WS_MAN_CIM_1_0};
    for (const char* protocol : protocols)
        appendIdentifyElement(response, "ProtocolVersion", protocol);
    appendIdentifyElement(response, "ProductVendor", toReplyText(vendorText()));
    appendIdentifyElement(response, "ProductVersion", toReplyText(WXNString("QUMO Version ") + versionText()));
    // The declaration opens the body: a line break before it would make the
    // reply malformed XML.
    ostr << "<?xml version=\"1.0\"?>";
    streamXml(reply, ostr);
}
