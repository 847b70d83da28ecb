// SOAPStateHandlingGeneric12: the header-block handler of the SOAP 1.2 grammar: applies the
// element's SOAP 1.2 attributes.
#ifndef SOAPSTATEHANDLINGGENERIC12_H
#define SOAPSTATEHANDLINGGENERIC12_H

#include "SOAPStateHandlingBase.h"

class SOAPStateHandlingGeneric12 : public SOAPStateHandlingBase {
public:
    virtual ~SOAPStateHandlingGeneric12();
    unsigned handleState(unsigned event, WXNSmrPtr<SOAPElement>& element,
                         WXNSmrPtr<SOAPMessage>& message) override;
};

#endif
