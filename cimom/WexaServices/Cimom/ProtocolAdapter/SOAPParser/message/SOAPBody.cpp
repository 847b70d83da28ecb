#include "SOAPBody.h"

#include "SOAPMessageFactory.h"

SOAPBody::SOAPBody(const WXNSmrPtr<SOAPQName>& qname, const WXNSmrPtr<SOAPMessageFactory>& factory)
    : SOAPElement(qname), m_hasFault(false), mptr_factory(factory)
{
}

SOAPBody::~SOAPBody() {}

WXNSmrPtr<SOAPFault> SOAPBody::getFault() const
{
    return mptr_fault;
}

WXNSmrPtr<SOAPFault> SOAPBody::addFault()
{
    if (m_hasFault)
        return mptr_fault;
    WXNSmrPtr<SOAPFault> fault = mptr_factory->createSOAPFault(getQname());
    addChildElement(makeDynCast<SOAPElement>(fault));
    mptr_fault = fault;
    m_hasFault = true;
    return mptr_fault;
}
