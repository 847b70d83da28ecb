#include "SOAPStateHandlingFail.h"

#include "SOAPException.h"

SOAPStateHandlingFail::~SOAPStateHandlingFail() {}

unsigned SOAPStateHandlingFail::handleState(unsigned, WXNSmrPtr<SOAPElement>& element,
                                            WXNSmrPtr<SOAPMessage>& message)
{
    throw SOAPException("Could not recognize it as a valid SOAP Envelope. LocalName=" +
                            *element->getQname()->getLocalName(),
                        1, message->getMessageVersion());
}
