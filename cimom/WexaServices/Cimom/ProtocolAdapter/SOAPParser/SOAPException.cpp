#include "SOAPException.h"

#include "SOAPDefinitions.h"

SOAPException::SOAPException(const SOAPString& message, const WXNSmrPtr<SOAPMessageFactory>& factory)
    : m_msg(message), m_code(-1), mptr_factory(factory)
{
}

SOAPException::SOAPException(const SOAPString& message, int code, const WXNSmrPtr<SOAPMessageFactory>& factory)
    : m_msg(message), m_code(code), mptr_factory(factory)
{
}

SOAPException::SOAPException(const SOAPString& message, int code, int protocol)
    : m_msg(message),
      m_code(code),
      mptr_factory(SOAPMessageFactory::newInstance(protocol == SOAPDefinitions::SOAP_1_2_PROTOCOL
                                                       ? SOAPDefinitions::SOAP_1_2_PROTOCOL
                                                       : SOAPDefinitions::SOAP_1_1_PROTOCOL))
{
}

SOAPException::SOAPException(const SOAPString& message, const WXNSmrPtr<SOAPMessageFactoryBase>& factory)
    : m_msg(message), m_code(-1), mptr_factory2(factory)
{
}

SOAPException::SOAPException(const SOAPString& message, int code, const WXNSmrPtr<SOAPMessageFactoryBase>& factory)
    : m_msg(message), m_code(code), mptr_factory2(factory)
{
}

SOAPException::SOAPException(const WXNSmrPtr<SOAPMessageFactoryBase>& factory) : m_code(-1), mptr_factory2(factory)
{
}

SOAPException::SOAPException(const SOAPException& other)
    : std::exception(other),
      m_msg(other.m_msg),
      m_code(other.m_code),
      mptr_faultMessage(other.mptr_faultMessage),
      mptr_factory(other.mptr_factory),
      mptr_factory2(other.mptr_factory2)
{
}

SOAPException::~SOAPException() noexcept {}

WXNSmrPtr<SOAPMessage> SOAPException::createFaultMessage()
{
    if (!mptr_factory.IsNull()) {
        mptr_faultMessage = mptr_factory->createSOAPFaultMessage();
    } else if (SOAPMessageFactory* factory = dynamic_cast<SOAPMessageFactory*>(mptr_factory2.Get())) {
        mptr_faultMessage = factory->createSOAPFaultMessage();
    }
    return mptr_faultMessage;
}

WXNSmrPtr<SOAPMessage> SOAPException::getFaultMessage() const
{
    return mptr_faultMessage;
}
