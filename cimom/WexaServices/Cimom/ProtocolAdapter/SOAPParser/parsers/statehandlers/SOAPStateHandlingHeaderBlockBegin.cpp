#include "SOAPStateHandlingHeaderBlockBegin.h"

#include "SOAPStateHandlingHelper.h"

SOAPStateHandlingHeaderBlockBegin::~SOAPStateHandlingHeaderBlockBegin() {}

unsigned SOAPStateHandlingHeaderBlockBegin::handleState(unsigned event, WXNSmrPtr<SOAPElement>& element,
                                                WXNSmrPtr<SOAPMessage>& message)
{
    SOAPStateHandlingHelper helper;
    helper.setSOAPAttributes12(event, element, message);
    return 0;
}
