// OpenReferenceInstancesOperation: the Enumerate with an
// AssociationInstances filter: the association instances that refer to the
// filter's source instance, as objects.
// The EnumerateResponse holds the EnumerationContext, and the first items
// when it asks for an optimized enumeration; the rest come with Pull.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the handler
// context is borrowed. Read, run and written on the request's thread.
#ifndef WSMAN_OPEN_REFERENCE_INSTANCES_OPERATION_H
#define WSMAN_OPEN_REFERENCE_INSTANCES_OPERATION_H

#include "ISecurityToken.h"
#include "OpenReferenceInstancesOperationBase.h"
#include "SOAPMessage.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"

class OpenReferenceInstancesOperation : public OpenReferenceInstancesOperationBase {
public:
    // A request that cannot be read leaves as a SOAP fault; an unusable
    // source reference is status 4.
    OpenReferenceInstancesOperation(IWexaOperationHandlerContext* opHandlerContext,
        WXNSmrPtr<SOAPMessage>& requestMessage, const WXNSmrPtr<qumo::security::ISecurityToken>& auth,
        WXNuint32 contextTimeout);
    ~OpenReferenceInstancesOperation() override;

    void initialize(WXNSmrPtr<SOAPMessage>& message);
    bool isValid() const override;
    // Writes the EnumerateResponse, or throws its SOAP fault.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    OpenReferenceInstancesOperation(const OpenReferenceInstancesOperation&) = delete;
    OpenReferenceInstancesOperation& operator=(const OpenReferenceInstancesOperation&) = delete;

    WXNSmrPtr<SOAPMessage> mptr_requestSoapMessage;
    WXNSmrPtr<SOAPMessage> mptr_responseSoapMessage;
    WXNuint32 m_contextTimeout;
    // It asked for an optimized enumeration.
    bool m_optimized;
};

#pragma GCC diagnostic pop

#endif
