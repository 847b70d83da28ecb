// SOAPStateHandlingHeaderBlockBegin: the same work as SOAPStateHandlingGeneric12, for tables that
// name the start of a header block.
#ifndef SOAPSTATEHANDLINGHEADERBLOCKBEGIN_H
#define SOAPSTATEHANDLINGHEADERBLOCKBEGIN_H

#include "SOAPStateHandlingBase.h"

class SOAPStateHandlingHeaderBlockBegin : public SOAPStateHandlingBase {
public:
    virtual ~SOAPStateHandlingHeaderBlockBegin();
    unsigned handleState(unsigned event, WXNSmrPtr<SOAPElement>& element,
                         WXNSmrPtr<SOAPMessage>& message) override;
};

#endif
