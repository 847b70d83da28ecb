#include "SOAPEnvelope.h"

SOAPEnvelope::SOAPEnvelope() {}

SOAPEnvelope::SOAPEnvelope(const WXNSmrPtr<SOAPQName>& qname) : SOAPElement(qname) {}

SOAPEnvelope::SOAPEnvelope(const WXNSmrPtr<SOAPElement>& element) : SOAPElement(element->getQname()) {}

SOAPEnvelope::~SOAPEnvelope() {}

void SOAPEnvelope::setHeader(const WXNSmrPtr<SOAPHeader>& header)
{
    mptr_header = header;
    if (findChildByLocalName("Header").IsNull())
        return;
    substituteChild("Header", makeDynCast<SOAPElement>(header));
}
