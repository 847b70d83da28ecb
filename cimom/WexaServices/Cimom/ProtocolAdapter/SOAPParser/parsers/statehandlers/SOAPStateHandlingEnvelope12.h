// SOAPStateHandlingEnvelope12: passes the first envelope and refuses every
// later one ("Only one 'Envelope' element is allowed.").
#ifndef SOAPSTATEHANDLINGENVELOPE12_H
#define SOAPSTATEHANDLINGENVELOPE12_H

#include "SOAPStateHandlingBase.h"

class SOAPStateHandlingEnvelope12 : public SOAPStateHandlingBase {
public:
    SOAPStateHandlingEnvelope12();
    virtual ~SOAPStateHandlingEnvelope12();
    unsigned handleState(unsigned event, WXNSmrPtr<SOAPElement>& element,
                         WXNSmrPtr<SOAPMessage>& message) override;

private:
    unsigned count;
};

#endif
