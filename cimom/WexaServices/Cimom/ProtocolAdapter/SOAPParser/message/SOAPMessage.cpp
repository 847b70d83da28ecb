#include "SOAPMessage.h"

#include "SOAPDefinitions.h"

SOAPMessage::SOAPMessage()
    : m_messageVersion(SOAPDefinitions::SOAP_UNKNOWN_PROTOCOL), m_maxsize(static_cast<unsigned long>(-1))
{
}

SOAPMessage::~SOAPMessage() {}

WXNSmrPtr<SOAPMessageFactoryBase> SOAPMessage::getSOAPMessageFactory() const
{
    return mptr_factory;
}

void SOAPMessage::setSOAPMessageFactory(const WXNSmrPtr<SOAPMessageFactoryBase>& factory)
{
    mptr_factory = factory;
}

WXNSmrPtr<MessageContextBase> SOAPMessage::getMessageContext() const
{
    return mptr_msgContext;
}

void SOAPMessage::setMessageContext(const WXNSmrPtr<MessageContextBase>& context)
{
    mptr_msgContext = context;
}
