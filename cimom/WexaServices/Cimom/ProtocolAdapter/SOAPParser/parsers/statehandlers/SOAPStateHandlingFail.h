// SOAPStateHandlingFail: refuses every element it is given as not a SOAP
// envelope.
#ifndef SOAPSTATEHANDLINGFAIL_H
#define SOAPSTATEHANDLINGFAIL_H

#include "SOAPStateHandlingBase.h"

class SOAPStateHandlingFail : public SOAPStateHandlingBase {
public:
    virtual ~SOAPStateHandlingFail();
    unsigned handleState(unsigned event, WXNSmrPtr<SOAPElement>& element,
                         WXNSmrPtr<SOAPMessage>& message) override;
};

#endif
