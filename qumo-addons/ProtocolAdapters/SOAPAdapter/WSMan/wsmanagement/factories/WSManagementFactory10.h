// WSManagementFactory10: the WS-Management factory of DSP0226 messages.
#ifndef WSMANAGEMENT_FACTORY10_H
#define WSMANAGEMENT_FACTORY10_H

#include "WSManagementFactory.h"

class WSManagementFactory10 : public WSManagementFactory {
public:
    WSManagementFactory10();
    ~WSManagementFactory10() override;

    void setWSManagementPrefix(const SOAPStringPtr& prefix) override { mptr_wsManPrefix = prefix; }
    SOAPStringPtr getWSManagementPrefix() const override { return mptr_wsManPrefix; }
    void setWSManagementURI(const SOAPString& uri) override { m_wsManURI = uri; }
    SOAPString getWSManagementURI() const override { return m_wsManURI; }
    WXNSmrPtr<WSManagementInfo> createEmptyWsManInfo() override;
    // Appended to the message's Header; a negative count is written as
    // xsi:nil="true" without text. Nothing without a Header.
    void addTotalItemsCountEstimateElement(const WXNSmrPtr<SOAPMessage>& message, int64_t count) override;
    void addEndOfSequenceElement(const WXNSmrPtr<SOAPElement>& parent) override;

private:
    WXNSmrPtr<SOAPElement> makeElement(const char* localName) const;

    SOAPStringPtr mptr_wsManPrefix;
    SOAPString m_wsManURI;
};

#endif
