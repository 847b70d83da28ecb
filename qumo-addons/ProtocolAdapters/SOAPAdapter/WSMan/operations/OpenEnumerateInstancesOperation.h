// OpenEnumerateInstancesOperation: the WS-Enumeration Enumerate of the
// instances of one class. Opens a pulled enumeration in the operation
// handler, narrowed by the request's selector filter, and answers with the
// EnumerationContext; the items, or their XPath fragment, come with Pull,
// the first MaxElements of an optimized enumeration in the answer.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the handler
// context is borrowed. Read, run and written on the request's thread.
#ifndef WSMAN_OPEN_ENUMERATE_INSTANCES_OPERATION_H
#define WSMAN_OPEN_ENUMERATE_INSTANCES_OPERATION_H

#include "IPropertyDef.h"
#include "IWexaClass.h"
#include "ISecurityToken.h"
#include "OpenEnumerateInstancesOperationBase.h"
#include "SOAPMessage.h"
#include "WSManFaultCode.h"
#include "WSManagementInfo.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"

class OpenEnumerateInstancesOperation : public OpenEnumerateInstancesOperationBase {
public:
    // A request that cannot be read, a bad selector filter or XPath
    // expression leave as a SOAP fault; a missing class is status 4.
    OpenEnumerateInstancesOperation(IWexaOperationHandlerContext* opHandlerContext,
                                    WXNSmrPtr<SOAPMessage>& requestMessage,
                                    const WXNSmrPtr<qumo::security::ISecurityToken>& auth, WXNuint32 contextTimeout);
    ~OpenEnumerateInstancesOperation() override;

    void initialize(WXNSmrPtr<SOAPMessage>& message);
    bool isValid() const override;
    // Writes the EnumerateResponse, or throws its SOAP fault.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    OpenEnumerateInstancesOperation(const OpenEnumerateInstancesOperation&) = delete;
    OpenEnumerateInstancesOperation& operator=(const OpenEnumerateInstancesOperation&) = delete;

    void setFilter(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<WSManagementInfo>& wsmaninfo);
    void checkSufficientSelectors(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<WSManagementInfo>& wsmaninfo,
                                  const WSManagementInfo::SelectorList& selectors);
    void checkUnexpectedSelectors(const WXNSmrPtr<SOAPMessage>& message,
                                  const WSManagementInfo::SelectorList& selectors);
    void checkTypeMismatch(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<WSManagementInfo>& wsmaninfo,
                           WSManagementInfo::SelectorList& selectors);
    [[noreturn]] void sendException(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& text,
                                    WSManFaultCode code, const SOAPString& detailUri,
                                    IPropertyDefIteratorRef* defs);

    WXNSmrPtr<SOAPMessage> mptr_requestSoapMessage;
    WXNSmrPtr<SOAPMessage> mptr_responseSoapMessage;
    WXNuint32 m_contextTimeout;
    WXNString m_xpath;
    bool m_optimized;
};

#pragma GCC diagnostic pop

#endif
