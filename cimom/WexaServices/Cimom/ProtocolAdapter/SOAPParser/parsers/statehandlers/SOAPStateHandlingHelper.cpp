#include "SOAPStateHandlingHelper.h"

#include "SOAPDefinitions.h"
#include "SOAPSenderFault.h"

void SOAPStateHandlingHelper::setSOAPAttributes12(unsigned, WXNSmrPtr<SOAPElement>& element,
                                                  WXNSmrPtr<SOAPMessage>& message)
{
    element->setMustUnderstand(isMustUnderstandOk(element, message));
    SOAPStringPtr value;
    if (isSOAPEncodingOk(element, message, value)) {
        element->setEncodingStyle(value);
        return;
    }
    if (isSOAPRoleOk(element, value, message))
        element->setRole(value);
}

bool SOAPStateHandlingHelper::isMustUnderstandOk(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message)
{
    SOAPStringPtr value = element->hasAttributeWithLocalName(SOAPDefinitions::SOAP_MUST_UNDERSTAND_LOCALNAME, false);
    if (value.IsNull())
        return false;
    const SOAPString& v = *value;
    if (v == "true" || v == "1")
        return true;
    if (v == "false" || v == "0")
        return false;
    raiseSOAPSenderFault(
        SOAPException("'mustUnderstand' must be 'true' or 'false'.", 1, message->getSOAPMessageFactory()));
}

bool SOAPStateHandlingHelper::isSOAPEncodingOk(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>&,
                                               SOAPStringPtr& value)
{
    value = element->hasAttributeWithLocalName(SOAPDefinitions::SOAP_ENCODING_STYLE_LOCALNAME, false);
    return !value.IsNull();
}

bool SOAPStateHandlingHelper::isSOAPRoleOk(WXNSmrPtr<SOAPElement>& element, SOAPStringPtr& value,
                                           WXNSmrPtr<SOAPMessage>& message)
{
    value = element->hasAttributeWithLocalName(SOAPDefinitions::SOAP_ROLE_LOCALNAME, false);
    if (value.IsNull())
        return false;
    if (SOAPDefinitions::equals(SOAPDefinitions::SOAP_ROLE_NONE_LOCALNAME, value) ||
        SOAPDefinitions::equals(SOAPDefinitions::SOAP_ROLE_NEXT_LOCALNAME, value) ||
        SOAPDefinitions::equals(SOAPDefinitions::SOAP_ROLE_ULTIMATE_RECEIVER_LOCALNAME, value))
        return true;
    raiseSOAPSenderFault(SOAPException("Invalid 'Role' attribute.", 1, message->getSOAPMessageFactory()));
}
