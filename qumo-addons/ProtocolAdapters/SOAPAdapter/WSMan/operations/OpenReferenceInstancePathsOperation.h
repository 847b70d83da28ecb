// OpenReferenceInstancePathsOperation: the Enumerate with an
// AssociationInstances filter in mode EnumerateEPR: the endpoint
// references of the association instances that refer to the source
// instance.
// The EnumerateResponse holds the EnumerationContext, and the first items
// when it asks for an optimized enumeration; the rest come with Pull.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the handler
// context is borrowed. Read, run and written on the request's thread.
#ifndef WSMAN_OPEN_REFERENCE_INSTANCE_PATHS_OPERATION_H
#define WSMAN_OPEN_REFERENCE_INSTANCE_PATHS_OPERATION_H

#include "ISecurityToken.h"
#include "OpenReferenceInstancePathsOperationBase.h"
#include "SOAPMessage.h"
#include "WXNSmrPtr.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"

class OpenReferenceInstancePathsOperation : public OpenReferenceInstancePathsOperationBase {
public:
    // A request that cannot be read leaves as a SOAP fault; an unusable
    // source reference is status 4.
    OpenReferenceInstancePathsOperation(IWexaOperationHandlerContext* opHandlerContext,
        WXNSmrPtr<SOAPMessage>& requestMessage, const WXNSmrPtr<qumo::security::ISecurityToken>& auth,
        WXNuint32 contextTimeout);
    ~OpenReferenceInstancePathsOperation() override;

    void initialize(WXNSmrPtr<SOAPMessage>& message);
    bool isValid() const override;
    // Writes the EnumerateResponse, or throws its SOAP fault.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    OpenReferenceInstancePathsOperation(const OpenReferenceInstancePathsOperation&) = delete;
    OpenReferenceInstancePathsOperation& operator=(const OpenReferenceInstancePathsOperation&) = delete;

    WXNSmrPtr<SOAPMessage> mptr_requestSoapMessage;
    WXNSmrPtr<SOAPMessage> mptr_responseSoapMessage;
    WXNuint32 m_contextTimeout;
    // It asked for an optimized enumeration.
    bool m_optimized;
};

#pragma GCC diagnostic pop

#endif
