// SOAPHeader: the Header element of a SOAP envelope; its header blocks are
// its children.
#ifndef SOAPHEADER_H
#define SOAPHEADER_H

#include "SOAPElement.h"

class SOAPHeader : public SOAPElement {
public:
    SOAPHeader();
    explicit SOAPHeader(const WXNSmrPtr<SOAPQName>& qname);
    virtual ~SOAPHeader();
};

#endif
