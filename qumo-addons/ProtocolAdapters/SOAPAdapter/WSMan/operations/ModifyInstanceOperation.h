// ModifyInstanceOperation: the WS-Transfer Put. Changes the instance that
// the ResourceURI and selectors name to the values of the body, telling
// the provider only the writable non-key properties, and answers with an
// empty body. A key or read-only property of the body must hold the value
// stored: the instance is read first, and a body that would change one is
// refused before anything is written.
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the handler
// context is borrowed. Read, run and written on the request's thread.
#ifndef WSMAN_MODIFY_INSTANCE_OPERATION_H
#define WSMAN_MODIFY_INSTANCE_OPERATION_H

#include <vector>

#include "ISecurityToken.h"
#include "IWexaProperty.h"
#include "SOAPMessage.h"
#include "WXNSmrPtr.h"
#include "WexaModifyInstanceOperationBase.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

class ModifyInstanceOperation : public WexaModifyInstanceOperationBase {
public:
    // A body that cannot be accepted leaves as a SOAP fault; a request
    // without key selectors is recorded as status 4.
    ModifyInstanceOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<SOAPMessage>& requestMessage,
                            const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~ModifyInstanceOperation() override;

    void initialize(WXNSmrPtr<SOAPMessage>& requestMessage);
    bool isValid() const override;
    // Writes the reply, or throws its SOAP fault.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

protected:
    // Reads the stored instance when the body holds a key or read-only
    // property, and hands the change on only when none of them differs.
    void callHandler(const WXNSmrPtr<WexaOperationBase>& self) override;

private:
    ModifyInstanceOperation(const ModifyInstanceOperation&) = delete;
    ModifyInstanceOperation& operator=(const ModifyInstanceOperation&) = delete;

    WXNSmrPtr<SOAPMessage> mptr_requestSoapMessage;
    WXNSmrPtr<SOAPMessage> mptr_responseSoapMessage;
    // The body's key and read-only properties, in body order, each with
    // why the client may not change it.
    struct Guarded {
        WXNSmrPtr<IWexaProperty> property;
        const char* why;
    };
    std::vector<Guarded> m_guarded;
    // What the body would change and may not, for the fault; empty when
    // the change was handed on.
    SOAPString m_refused;
};

#endif
