#include "SOAPStateHandlingEnvelope12.h"

#include "SOAPDefinitions.h"
#include "SOAPException.h"

SOAPStateHandlingEnvelope12::SOAPStateHandlingEnvelope12() : count(0) {}

SOAPStateHandlingEnvelope12::~SOAPStateHandlingEnvelope12() {}

unsigned SOAPStateHandlingEnvelope12::handleState(unsigned, WXNSmrPtr<SOAPElement>&, WXNSmrPtr<SOAPMessage>&)
{
    if (count != 0)
        throw SOAPException("Only one 'Envelope' element is allowed.", 1, SOAPDefinitions::SOAP_1_2_PROTOCOL);
    count = 1;
    return 0;
}
