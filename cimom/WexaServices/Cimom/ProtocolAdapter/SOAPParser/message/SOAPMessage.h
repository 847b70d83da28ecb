// SOAPMessage: one SOAP message: its envelope, the factory of its SOAP
// version (replies and faults are made with it), the version number, the
// printing limit and the per-request message context. A message is printed
// by printing getEnvelope() with getMessageSize() as the limit. Built and
// used by one request thread at a time.
#ifndef SOAPMESSAGE_H
#define SOAPMESSAGE_H

#include "MessageContextBase.h"
#include "SOAPEnvelope.h"
#include "SOAPMessageFactoryBase.h"
#include "SOAPTypes.h"

class SOAPMessage {
public:
    SOAPMessage();
    virtual ~SOAPMessage();

    WXNSmrPtr<SOAPEnvelope> getEnvelope() const { return mptr_envelope; }
    void setEnvelope(const WXNSmrPtr<SOAPEnvelope>& envelope) { mptr_envelope = envelope; }

    WXNSmrPtr<SOAPMessageFactoryBase> getSOAPMessageFactory() const;
    void setSOAPMessageFactory(const WXNSmrPtr<SOAPMessageFactoryBase>& factory);

    // SOAPDefinitions::SOAP_1_1_PROTOCOL, SOAP_1_2_PROTOCOL, or -1 (unknown).
    int getMessageVersion() const { return m_messageVersion; }
    void setMessageVersion(int version) { m_messageVersion = version; }

    // The printing limit (not the length of any text); no limit by default.
    unsigned long getMessageSize() const { return m_maxsize; }
    void setMaxMessageSize(unsigned long maxSize) { m_maxsize = maxSize; }

    WXNSmrPtr<MessageContextBase> getMessageContext() const;
    void setMessageContext(const WXNSmrPtr<MessageContextBase>& context);

private:
    SOAPMessage(const SOAPMessage&) = delete;
    SOAPMessage& operator=(const SOAPMessage&) = delete;

    WXNSmrPtr<SOAPEnvelope> mptr_envelope;
    WXNSmrPtr<SOAPMessageFactoryBase> mptr_factory;
    int m_messageVersion;
    unsigned long m_maxsize;
    WXNSmrPtr<MessageContextBase> mptr_msgContext;
};

#endif
