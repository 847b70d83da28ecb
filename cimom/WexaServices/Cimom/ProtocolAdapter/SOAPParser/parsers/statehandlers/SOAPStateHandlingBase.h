// SOAPStateHandlingBase: the work of one row of a parser's transition table.
// Handlers raise SOAPException to refuse; the engine ignores the value
// given.
#ifndef SOAPSTATEHANDLINGBASE_H
#define SOAPSTATEHANDLINGBASE_H

#include "SOAPElement.h"
#include "SOAPMessage.h"

class SOAPStateHandlingBase {
public:
    virtual ~SOAPStateHandlingBase();
    virtual unsigned handleState(unsigned event, WXNSmrPtr<SOAPElement>& element,
                                 WXNSmrPtr<SOAPMessage>& message) = 0;
};

#endif
