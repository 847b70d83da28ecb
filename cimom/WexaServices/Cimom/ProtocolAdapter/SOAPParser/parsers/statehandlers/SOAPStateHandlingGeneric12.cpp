#include "SOAPStateHandlingGeneric12.h"

#include "SOAPStateHandlingHelper.h"

SOAPStateHandlingGeneric12::~SOAPStateHandlingGeneric12() {}

unsigned SOAPStateHandlingGeneric12::handleState(unsigned event, WXNSmrPtr<SOAPElement>& element,
                                                WXNSmrPtr<SOAPMessage>& message)
{
    SOAPStateHandlingHelper helper;
    helper.setSOAPAttributes12(event, element, message);
    return 0;
}
