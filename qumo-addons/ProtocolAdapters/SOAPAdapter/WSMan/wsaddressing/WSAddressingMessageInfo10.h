// WSAddressingMessageInfo10: the WS-Addressing header information of both
// accepted WS-Addressing versions.
#ifndef WSADDRESSING_MESSAGE_INFO10_H
#define WSADDRESSING_MESSAGE_INFO10_H

#include "WSAddressingMessageInfo.h"

class WSAddressingMessageInfo10 : public WSAddressingMessageInfo {
public:
    WSAddressingMessageInfo10();
    ~WSAddressingMessageInfo10() override;

    void setDestination(const WXNSmrPtr<SOAPElement>& to) override { mptr_destination = to; }
    WXNSmrPtr<SOAPElement> getDestination() const override { return mptr_destination; }
    SOAPStringPtr getDestinationText() const override { return textOf(mptr_destination); }
    void setSource(const WXNSmrPtr<WSAddressingEPR>& from) override { mptr_source = from; }
    void setReply(const WXNSmrPtr<WSAddressingEPR>& replyTo) override { mptr_reply = replyTo; }
    WXNSmrPtr<WSAddressingEPR> getReply() const override { return mptr_reply; }
    SOAPStringPtr getReplyAddress() const override;
    void setFault(const WXNSmrPtr<WSAddressingEPR>& faultTo) override { mptr_fault = faultTo; }
    void setAction(const WXNSmrPtr<SOAPElement>& action) override { mptr_action = action; }
    WXNSmrPtr<SOAPElement> getAction() const override { return mptr_action; }
    SOAPStringPtr getActionText() const override { return textOf(mptr_action); }
    void setMessageId(const WXNSmrPtr<SOAPElement>& messageId) override { mptr_messageId = messageId; }
    WXNSmrPtr<SOAPElement> getMessageId() const override { return mptr_messageId; }
    SOAPStringPtr getMessageIdText() const override { return textOf(mptr_messageId); }
    void setRelatesTo(const WXNSmrPtr<SOAPQName>& relationship) override { mptr_relationship = relationship; }
    void setWsaQName(const WXNSmrPtr<SOAPQName>& name) override { mptr_wsaQname = name; }
    WXNSmrPtr<SOAPQName> getWsaQName() const override { return mptr_wsaQname; }
    void setPrefix(const SOAPStringPtr& prefix) override { mptr_prefix = prefix; }
    SOAPStringPtr getPrefix() const override { return mptr_prefix; }
    void setUri(const SOAPStringPtr& uri) override { mptr_uri = uri; }
    SOAPStringPtr getUri() const override { return mptr_uri; }
    void setEpr(const WXNSmrPtr<WSAddressingEPR>& epr) override { m_epr = epr; }
    WXNSmrPtr<WSAddressingEPR> getEpr() const override { return m_epr; }

    WXNSmrPtr<WSAddressingEPR> getSource() const { return mptr_source; }
    WXNSmrPtr<WSAddressingEPR> getFault() const { return mptr_fault; }

private:
    static SOAPStringPtr textOf(const WXNSmrPtr<SOAPElement>& element);

    WXNSmrPtr<SOAPElement> mptr_destination;
    WXNSmrPtr<WSAddressingEPR> mptr_source;
    WXNSmrPtr<WSAddressingEPR> mptr_reply;
    WXNSmrPtr<WSAddressingEPR> mptr_fault;
    WXNSmrPtr<WSAddressingEPR> m_epr;
    WXNSmrPtr<SOAPElement> mptr_action;
    WXNSmrPtr<SOAPElement> mptr_messageId;
    WXNSmrPtr<SOAPQName> mptr_relationship;
    WXNSmrPtr<SOAPQName> mptr_wsaQname;
    SOAPStringPtr mptr_prefix;
    SOAPStringPtr mptr_uri;
};

#endif
