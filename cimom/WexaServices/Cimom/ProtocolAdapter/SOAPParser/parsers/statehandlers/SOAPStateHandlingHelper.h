// SOAPStateHandlingHelper: reads the SOAP 1.2 attributes of a header block
// (mustUnderstand, encodingStyle, role) into the element and raises the
// Sender faults for bad mustUnderstand and role values. Attributes are found
// by local name on the element itself. Stateless.
#ifndef SOAPSTATEHANDLINGHELPER_H
#define SOAPSTATEHANDLINGHELPER_H

#include "SOAPElement.h"
#include "SOAPMessage.h"

class SOAPStateHandlingHelper {
public:
    void setSOAPAttributes12(unsigned event, WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message);

private:
    bool isMustUnderstandOk(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message);
    bool isSOAPEncodingOk(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message,
                          SOAPStringPtr& value);
    bool isSOAPRoleOk(WXNSmrPtr<SOAPElement>& element, SOAPStringPtr& value, WXNSmrPtr<SOAPMessage>& message);
};

#endif
