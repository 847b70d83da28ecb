// InvokeMethodOperation: a custom action as a CIM extrinsic method call.
// Construction reads the target (namespace, class, selectors), the method
// definition from the class metadata and the typed input parameters of the
// body's "<Method>_INPUT" element; writeResponse answers with
// "<Method>_OUTPUT" holding the output parameters and "ReturnValue".
//
// Ownership: built by the adapter for one request and shared through
// WXNSmrPtr<WexaOperationBase> with the operation handler; the handler
// context is borrowed, the method definition belongs to the provider
// manager's metadata, which lives as long as the server. Read, run and
// written on the request's thread.
#ifndef WSMAN_INVOKE_METHOD_OPERATION_H
#define WSMAN_INVOKE_METHOD_OPERATION_H

#include "IMethodDef.h"
#include "ISecurityToken.h"
#include "SOAPMessage.h"
#include "WSManFaultCode.h"
#include "WSManUtil.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaInvokeMethodOperationBase.h"

class IWexaOperationHandlerContext;
class IWexaRepository;
class IWexaType;
class IWexaValue;
class MessageContext;
class WXNGenericHTTPOStream;

class InvokeMethodOperation : public WexaInvokeMethodOperationBase {
public:
    // methodName is the action's text after its last "/". A request that
    // cannot be read leaves as a SOAP fault; no method is then called.
    InvokeMethodOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<SOAPMessage>& requestMessage,
                          const WXNSmrPtr<qumo::security::ISecurityToken>& token, const SOAPString& methodName);
    ~InvokeMethodOperation() override;

    void initialize(WXNSmrPtr<SOAPMessage>& requestMessage);
    bool isValid() const override;
    // Writes the reply, or throws its SOAP fault.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    InvokeMethodOperation(const InvokeMethodOperation&) = delete;
    InvokeMethodOperation& operator=(const InvokeMethodOperation&) = delete;

    WXNSmrPtr<MessageContext> getMsgContext(const WXNSmrPtr<SOAPMessage>& message);
    WXNString getMessageNamespace(const WXNSmrPtr<SOAPMessage>& message);
    WXNString getTargetClass(const WXNSmrPtr<SOAPMessage>& message);
    WSManUtil::PropertyListPtr getKeyProperties(const WXNSmrPtr<SOAPMessage>& message);
    [[noreturn]] void sendException(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& reason,
                                    WSManFaultCode faultCode, const SOAPString& detailUri, int senderReciever);

    // The input parameters of the body, typed by the method definition.
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > >
    readInputParameters(const WXNSmrPtr<SOAPMessage>& message, const WXNString& nameSpace,
                        const WXNSmrPtr<IWexaRepository>& repo, const WXNString& className);
    WXNSmrPtr<IWexaType> getTypeParameter(const WXNSmrPtr<SOAPMessage>& message, const qumo::IMethodDef* methodDef,
                                          const WXNString& paramName);
    // index: the element's place in its array (CIMValueText::whole for a
    // single value), which a refusal names.
    WXNSmrPtr<IWexaValue> getValueFromMethodParameter(const WXNSmrPtr<SOAPMessage>& message,
                                                      const WXNString& nameSpace,
                                                      const WXNSmrPtr<IWexaRepository>& repo,
                                                      const WXNSmrPtr<SOAPElement>& element,
                                                      const WXNString& paramName, const qumo::IMethodDef* methodDef,
                                                      const SOAPElement* wrapper, std::size_t index);
    // True for a datetime element of DSP0230 inside a datetime parameter.
    bool isDateTime(const WXNString& paramName, const qumo::IMethodDef* methodDef,
                    const WXNSmrPtr<SOAPElement>& element);
    bool isReference(const WXNSmrPtr<SOAPMessage>& message, const qumo::IMethodDef* methodDef,
                     const WXNString& paramName);
    bool isArrayOfReferences(const WXNSmrPtr<SOAPMessage>& message, const qumo::IMethodDef* methodDef,
                             const WXNString& paramName, const IWexaType& ptype);
    bool isEmbeddedInstance(const WXNSmrPtr<SOAPMessage>& message, const qumo::IMethodDef* methodDef,
                            const WXNString& paramName, const IWexaType& ptype);
    bool isArrayEmbeddedInstances(const WXNSmrPtr<SOAPMessage>& message, const qumo::IMethodDef* methodDef,
                                  const WXNString& paramName, const IWexaType& ptype);
    // The declared parameter; the InvalidName fault when there is none.
    const qumo::IParameterDef& parameterDef(const WXNSmrPtr<SOAPMessage>& message, const qumo::IMethodDef* methodDef,
                                            const WXNString& paramName);

    WXNSmrPtr<SOAPMessage> mptr_requestSoapMessage;
    WXNSmrPtr<SOAPMessage> mptr_responseSoapMessage;
    SOAPString m_methodName;
    const qumo::IMethodDef* mptr_methodDef;
};

#endif
