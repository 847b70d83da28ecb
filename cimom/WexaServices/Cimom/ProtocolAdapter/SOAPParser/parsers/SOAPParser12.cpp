#include "SOAPParser12.h"

#include "SOAPDefinitions.h"
#include "SOAPStateHandlingGeneric12.h"

namespace {

struct Row {
    unsigned state;
    unsigned event;
    bool headerBlock;
    unsigned target;
};

typedef SOAPParser12 P;

// The SOAP 1.2 structure: Envelope, an optional Header of blocks of any
// depth, a mandatory Body of entries of any depth, the end of the Envelope.
const Row ROWS[] = {
    {P::ST_START, P::EV_ENVELOPE_BEGIN, false, P::ST_START},
    {P::ST_START, P::EV_HEADER_BEGIN, false, P::ST_HEADER},
    {P::ST_START, P::EV_BODY_BEGIN, false, P::ST_BODY},
    {P::ST_HEADER, P::EV_ELEMENT_END, false, P::ST_AFTER_HEADER_ELEMENT},
    {P::ST_HEADER, P::EV_HEADER_END, false, P::ST_START},
    {P::ST_HEADER, P::EV_ELEMENT_BEGIN, true, P::ST_IN_HEADER_BLOCK},
    {P::ST_IN_HEADER_BLOCK, P::EV_ELEMENT_BEGIN, true, P::ST_IN_HEADER_BLOCK},
    {P::ST_IN_HEADER_BLOCK, P::EV_HEADER_END, false, P::ST_AFTER_HEADER_ELEMENT},
    {P::ST_IN_HEADER_BLOCK, P::EV_ELEMENT_END, false, P::ST_AFTER_HEADER_ELEMENT},
    {P::ST_AFTER_HEADER_ELEMENT, P::EV_ELEMENT_BEGIN, true, P::ST_IN_HEADER_BLOCK},
    {P::ST_AFTER_HEADER_ELEMENT, P::EV_ELEMENT_END, false, P::ST_AFTER_HEADER_ELEMENT},
    {P::ST_AFTER_HEADER_ELEMENT, P::EV_HEADER_END, false, P::ST_AFTER_HEADER_ELEMENT},
    {P::ST_AFTER_HEADER_ELEMENT, P::EV_BODY_BEGIN, false, P::ST_BODY},
    {P::ST_BODY, P::EV_BODY_END, false, P::ST_BODY_CLOSED},
    {P::ST_BODY, P::EV_ELEMENT_BEGIN, false, P::ST_IN_BODY_ENTRY},
    {P::ST_IN_BODY_ENTRY, P::EV_ELEMENT_BEGIN, false, P::ST_IN_BODY_ENTRY},
    {P::ST_IN_BODY_ENTRY, P::EV_ELEMENT_END, false, P::ST_AFTER_BODY_ELEMENT},
    {P::ST_AFTER_BODY_ELEMENT, P::EV_ELEMENT_BEGIN, false, P::ST_IN_BODY_ENTRY},
    {P::ST_AFTER_BODY_ELEMENT, P::EV_BODY_END, false, P::ST_BODY_CLOSED},
    {P::ST_AFTER_BODY_ELEMENT, P::EV_ELEMENT_END, false, P::ST_AFTER_BODY_ELEMENT},
    {P::ST_BODY_CLOSED, P::EV_ENVELOPE_END, false, P::ST_DONE},
};

bool isSOAP12Name(const WXNSmrPtr<SOAPQName>& name, const char* localName)
{
    return SOAPDefinitions::equals(localName, name->getLocalName()) &&
           SOAPDefinitions::equals(SOAPDefinitions::URI_NS_SOAP_1_2_ENVELOPE, name->getUri());
}

}  // namespace

SOAPParser12::SOAPParser12()
{
    setCurrentState(ST_START);
    for (const Row& row : ROWS) {
        WXNSmrPtr<SOAPStateHandlingBase> handler;
        if (row.headerBlock)
            handler = new SOAPStateHandlingGeneric12();
        insertTransitionTableEntry(row.state, row.event, row.target, handler, m_stateTable);
    }
    mptr_soapMessageFactory = SOAPMessageFactory::newInstance(SOAPDefinitions::SOAP_1_2_PROTOCOL);
    mptr_soapMessage = mptr_soapMessageFactory->createEmptySOAPMessage(0);
    mptr_soapMessage->setSOAPMessageFactory(makeDynCast<SOAPMessageFactoryBase>(mptr_soapMessageFactory));
}

SOAPParser12::~SOAPParser12() {}

bool SOAPParser12::isValidEnvelope(const WXNSmrPtr<SOAPQName>& name) const
{
    return isSOAP12Name(name, SOAPDefinitions::SOAP_ENVELOPE_LOCALNAME);
}

bool SOAPParser12::isValidHeader(const WXNSmrPtr<SOAPQName>& name) const
{
    return isSOAP12Name(name, SOAPDefinitions::SOAP_HEADER_LOCALNAME);
}

bool SOAPParser12::isValidBody(const WXNSmrPtr<SOAPQName>& name) const
{
    return isSOAP12Name(name, SOAPDefinitions::SOAP_BODY_LOCALNAME);
}

bool SOAPParser12::isValidElement(const WXNSmrPtr<SOAPQName>&) const
{
    return true;
}

bool SOAPParser12::isValidSOAPElement(const WXNSmrPtr<SOAPQName>& name, unsigned& event, bool isBeginTag) const
{
    if (isValidEnvelope(name))
        event = isBeginTag ? EV_ENVELOPE_BEGIN : EV_ENVELOPE_END;
    else if (isValidHeader(name))
        event = isBeginTag ? EV_HEADER_BEGIN : EV_HEADER_END;
    else if (isValidBody(name))
        event = isBeginTag ? EV_BODY_BEGIN : EV_BODY_END;
    else if (isValidElement(name))
        event = isBeginTag ? EV_ELEMENT_BEGIN : EV_ELEMENT_END;
    else
        return false;
    return true;
}

unsigned SOAPParser12::translateEvent(const WXNSmrPtr<SOAPElement>& element, bool isBeginTag)
{
    unsigned event = NO_EVENT;
    isValidSOAPElement(element->getQname(), event, isBeginTag);
    return event;
}

WXNSmrPtr<SOAPElement> SOAPParser12::makeElement(const WXNSmrPtr<SOAPQName>& name)
{
    unsigned event = NO_EVENT;
    isValidSOAPElement(name, event, true);
    WXNSmrPtr<SOAPElement> element;
    const WXNSmrPtr<SOAPEnvelope> envelope = mptr_soapMessage->getEnvelope();
    if (event == EV_HEADER_BEGIN)
        element = makeDynCast<SOAPElement>(envelope->getHeader());
    else if (event == EV_ENVELOPE_BEGIN)
        element = makeDynCast<SOAPElement>(envelope);
    else if (event == EV_BODY_BEGIN)
        element = makeDynCast<SOAPElement>(envelope->getBody());
    else
        element = SOAPElement::makeElement(name);
    element->getQname()->setPrefix(name->getPrefix());
    return element;
}

void SOAPParser12::parseElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>&)
{
    dispatch(translateEvent(element, true), element, mptr_soapMessage);
}

void SOAPParser12::parseEndElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>&)
{
    dispatch(translateEvent(element, false), element, mptr_soapMessage);
}
