// OpenQueryInstancesOperation: the Enumerate of a class's resource URI
// with a CQL filter: the handler's pulled query. The EnumerateResponse
// holds the EnumerationContext, and the items, at most MaxElements of them
// a time, come with Pull; an optimized enumeration has its first
// MaxElements in the EnumerateResponse.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the handler
// context is borrowed. Read, run and written on the request's thread.
#ifndef WSMAN_OPEN_QUERY_INSTANCES_OPERATION_H
#define WSMAN_OPEN_QUERY_INSTANCES_OPERATION_H

#include "ISecurityToken.h"
#include "OpenQueryInstancesOperationBase.h"
#include "SOAPMessage.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"

class OpenQueryInstancesOperation : public OpenQueryInstancesOperationBase {
public:
    // A request that cannot be read leaves as a SOAP fault; an empty query
    // is status 4.
    OpenQueryInstancesOperation(IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<SOAPMessage>& requestMessage,
                                const WXNSmrPtr<qumo::security::ISecurityToken>& auth, WXNuint32 contextTimeout);
    ~OpenQueryInstancesOperation() override;

    void initialize(WXNSmrPtr<SOAPMessage>& message);
    bool isValid() const override;
    // Writes the EnumerateResponse, or throws its SOAP fault.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    OpenQueryInstancesOperation(const OpenQueryInstancesOperation&) = delete;
    OpenQueryInstancesOperation& operator=(const OpenQueryInstancesOperation&) = delete;

    WXNSmrPtr<SOAPMessage> mptr_requestSoapMessage;
    WXNSmrPtr<SOAPMessage> mptr_responseSoapMessage;
    WXNuint32 m_contextTimeout;
    bool m_optimized;
};

#pragma GCC diagnostic pop

#endif
