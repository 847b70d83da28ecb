// SOAPBody: the Body element of a SOAP envelope. Its payload elements are
// its children; addFault turns it into a fault body with a fault of the SOAP
// version of the factory that made the body. The body keeps a share of a
// factory of that version, so addFault never depends on the caller's.
#ifndef SOAPBODY_H
#define SOAPBODY_H

#include "SOAPElement.h"
#include "SOAPFault.h"

class SOAPMessageFactory;

class SOAPBody : public SOAPElement {
public:
    SOAPBody(const WXNSmrPtr<SOAPQName>& qname, const WXNSmrPtr<SOAPMessageFactory>& factory);
    virtual ~SOAPBody();

    bool hasFault() const { return m_hasFault; }
    WXNSmrPtr<SOAPFault> getFault() const;
    // Makes the fault on the first call (appended after any payload) and
    // gives the same fault on later calls.
    WXNSmrPtr<SOAPFault> addFault();

private:
    bool m_hasFault;
    WXNSmrPtr<SOAPFault> mptr_fault;
    WXNSmrPtr<SOAPMessageFactory> mptr_factory;
};

#endif
