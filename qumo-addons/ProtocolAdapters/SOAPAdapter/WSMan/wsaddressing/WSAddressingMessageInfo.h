// WSAddressingMessageInfo: the WS-Addressing headers of one message (To,
// From, ReplyTo, FaultTo, Action, MessageID) with the prefix and namespace
// the message uses for them. Owned through WXNSmrPtr; one message.
#ifndef WSADDRESSING_MESSAGE_INFO_H
#define WSADDRESSING_MESSAGE_INFO_H

#include "SOAPElement.h"
#include "SOAPQName.h"
#include "WSAddressingEPR.h"

class WSAddressingMessageInfo : public SOAPElement {
public:
    ~WSAddressingMessageInfo() override {}

    virtual void setDestination(const WXNSmrPtr<SOAPElement>& to) = 0;
    virtual WXNSmrPtr<SOAPElement> getDestination() const = 0;
    virtual SOAPStringPtr getDestinationText() const = 0;
    virtual void setSource(const WXNSmrPtr<WSAddressingEPR>& from) = 0;
    virtual void setReply(const WXNSmrPtr<WSAddressingEPR>& replyTo) = 0;
    virtual WXNSmrPtr<WSAddressingEPR> getReply() const = 0;
    virtual SOAPStringPtr getReplyAddress() const = 0;
    virtual void setFault(const WXNSmrPtr<WSAddressingEPR>& faultTo) = 0;
    virtual void setAction(const WXNSmrPtr<SOAPElement>& action) = 0;
    virtual WXNSmrPtr<SOAPElement> getAction() const = 0;
    virtual SOAPStringPtr getActionText() const = 0;
    virtual void setMessageId(const WXNSmrPtr<SOAPElement>& messageId) = 0;
    virtual WXNSmrPtr<SOAPElement> getMessageId() const = 0;
    virtual SOAPStringPtr getMessageIdText() const = 0;
    virtual void setRelatesTo(const WXNSmrPtr<SOAPQName>& relationship) = 0;
    virtual void setWsaQName(const WXNSmrPtr<SOAPQName>& name) = 0;
    virtual WXNSmrPtr<SOAPQName> getWsaQName() const = 0;
    virtual void setPrefix(const SOAPStringPtr& prefix) = 0;
    virtual SOAPStringPtr getPrefix() const = 0;
    virtual void setUri(const SOAPStringPtr& uri) = 0;
    virtual SOAPStringPtr getUri() const = 0;
    // The current endpoint reference: the last EndpointReference read.
    virtual void setEpr(const WXNSmrPtr<WSAddressingEPR>& epr) = 0;
    virtual WXNSmrPtr<WSAddressingEPR> getEpr() const = 0;
};

#endif
