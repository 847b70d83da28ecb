// SOAPException: the one exception of the SOAP layer. It carries a text, a
// code and, once createFaultMessage has run, a complete fault message in the
// SOAP version of its factory. The thrower fills the fault, then throws a
// copy; copies share the fault message, so the catcher sends what was
// filled. Belongs to the thread that throws and catches it.
#ifndef SOAPEXCEPTION_H
#define SOAPEXCEPTION_H

#include <exception>

#include "SOAPMessage.h"
#include "SOAPMessageFactory.h"
#include "SOAPTypes.h"

class SOAPException : public std::exception {
public:
    SOAPException(const SOAPString& message, const WXNSmrPtr<SOAPMessageFactory>& factory);
    SOAPException(const SOAPString& message, int code, const WXNSmrPtr<SOAPMessageFactory>& factory);
    // Protocol SOAPDefinitions::SOAP_1_2_PROTOCOL gives a SOAP 1.2 fault
    // message, every other number a SOAP 1.1 one.
    SOAPException(const SOAPString& message, int code, int protocol);
    // The factory recorded in a request (SOAPMessage::getSOAPMessageFactory).
    SOAPException(const SOAPString& message, const WXNSmrPtr<SOAPMessageFactoryBase>& factory);
    SOAPException(const SOAPString& message, int code, const WXNSmrPtr<SOAPMessageFactoryBase>& factory);
    explicit SOAPException(const WXNSmrPtr<SOAPMessageFactoryBase>& factory);
    SOAPException(const SOAPException& other);
    virtual ~SOAPException() noexcept;

    // A new fault message (the version's message whose body holds an empty
    // fault) each call; null when the exception has no factory.
    WXNSmrPtr<SOAPMessage> createFaultMessage();
    WXNSmrPtr<SOAPMessage> getFaultMessage() const;
    SOAPString getMsg() const { return m_msg; }
    int getCode() const { return m_code; }
    const char* what() const noexcept override { return m_msg.c_str(); }

private:
    SOAPException& operator=(const SOAPException&) = delete;

    SOAPString m_msg;
    int m_code;
    WXNSmrPtr<SOAPMessage> mptr_faultMessage;
    WXNSmrPtr<SOAPMessageFactory> mptr_factory;
    // A share of a request's factory, so the exception never outlives it.
    WXNSmrPtr<SOAPMessageFactoryBase> mptr_factory2;
};

#endif
