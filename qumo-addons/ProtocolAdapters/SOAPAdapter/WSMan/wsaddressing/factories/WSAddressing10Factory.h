// WSAddressing10Factory: the WS-Addressing factory of both accepted
// versions; it holds the message's prefix and namespace.
#ifndef WSADDRESSING10_FACTORY_H
#define WSADDRESSING10_FACTORY_H

#include "WSAddressingFactory.h"

class WSAddressing10Factory : public WSAddressingFactory {
public:
    WSAddressing10Factory();
    explicit WSAddressing10Factory(const WXNSmrPtr<SOAPMessage>& message);
    ~WSAddressing10Factory() override;

    void setWSAddressingPrefix(const SOAPStringPtr& prefix) override { mptr_wsaddressingPrefix = prefix; }
    // The prefix to use at element: the one in scope for the August 2004
    // namespace, else for the 1.0 namespace, else the stored one.
    SOAPStringPtr getWSAddressingPrefix(const WXNSmrPtr<SOAPElement>& element) const override;
    SOAPStringPtr getWSAddressingPrefix() const { return mptr_wsaddressingPrefix; }
    void setWSAddressingURI(const SOAPString& uri) override { m_wsaddressingURI = uri; }
    SOAPString getWSAddressingURI() const override { return m_wsaddressingURI; }
    WXNSmrPtr<WSAddressingMessageInfo> createEmptyAddressingInfo() override;
    WXNSmrPtr<WSAddressingEPR> extractEPRFromElement(const WXNSmrPtr<SOAPElement>& element) override;
    WXNSmrPtr<WSAddressingMessageInfo> extractAddressingInfo(const WXNSmrPtr<SOAPMessage>& message) override;
    void addResponseElements(const WXNSmrPtr<SOAPMessage>& message, const SOAPStringPtr& to,
                             const SOAPStringPtr& action, const SOAPStringPtr& relatesTo,
                             const SOAPString& messageId) override;

private:
    WXNSmrPtr<SOAPElement> getElement(const WXNSmrPtr<SOAPMessage>& message, const char* localName) const;
    WXNSmrPtr<WSAddressingEPR> getEPRInfo(const WXNSmrPtr<SOAPMessage>& message, const char* localName);
    void addIfNotNULL(const WXNSmrPtr<SOAPMessage>& message, const char* localName, const SOAPStringPtr& value);
    SOAPString storedPrefix() const;

    WXNSmrPtr<SOAPMessage> mptr_soapMessage;
    SOAPStringPtr mptr_wsaddressingPrefix;
    SOAPString m_wsaddressingURI;
};

#endif
