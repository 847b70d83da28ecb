// cimxmlpa::InvokeMethodOperation: the CIM-XML extrinsic method call
// (METHODCALL): the target path and the input parameters go to the operation
// handler, whose return value and output parameters come back as one
// METHODRESPONSE. Before any provider is asked, a class the server does not
// know is refused with status 6, and unknown types and names given twice
// with 4; for a method the class declares, the inputs are typed from the
// declaration, and a parameter it does not take, a value that does not
// convert or a missing required parameter is refused with 4. The inputs of
// a method the class does not declare go on as the reader typed them.
//
// Ownership: built by request processing for one METHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler; the
// handler context is borrowed and outlives it. The input parameters are the
// parsed call's own objects, shared, not copied, unless typed anew. Thread-safety: read, run and
// written on the request's thread; the handler sets the results before the
// reply is written.
#ifndef CIMXMLPA_INVOKE_METHOD_OPERATION_H
#define CIMXMLPA_INVOKE_METHOD_OPERATION_H

#include "IMethodDef.h"
#include "ISecurityToken.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"
#include "WexaInvokeMethodOperationBase.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class CIMXMLStream;

class InvokeMethodOperation : public WexaInvokeMethodOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    InvokeMethodOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
                          const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~InvokeMethodOperation() override;

    // Codes the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    InvokeMethodOperation(const InvokeMethodOperation&) = delete;
    InvokeMethodOperation& operator=(const InvokeMethodOperation&) = delete;

    void initialize(WXNSmrPtr<WXNCIMMethodCall>& call);
    // The input list, or null after a refused parameter (status recorded).
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > readInputParameters(
        const WXNCIMMethodCall& call, const WXNString& className);
    // The inputs typed from the method's declaration, the reader's target
    // entries unchanged; null after a refusal (status 4 recorded): a
    // parameter the method does not take, a value that does not convert, a
    // required parameter missing.
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > typedInputs(
        const qumo::IMethodDef& method,
        const WXNValSlist<WXNSmrPtr<IWexaActualParameter> >& given);
    void refuseInput(const WXNString& reason);
    // RETURNVALUE and the output PARAMVALUEs.
    void writeResults(CIMXMLStream& out);
};

}  // namespace cimxmlpa

#endif
