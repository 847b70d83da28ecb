// cimxmlpa::InvokeMethodOperation: the CIM-XML extrinsic method call
// (METHODCALL): the target path and the input parameters as the reader typed
// them go to the operation handler, whose return value and output parameters
// come back as one METHODRESPONSE. The parameters are the method's own, so
// their names are not checked against any set; only unknown types and names
// given twice are refused.
//
// Ownership: built by request processing for one METHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler; the
// handler context is borrowed and outlives it. The input parameters are the
// parsed call's own objects, shared, not copied. Thread-safety: read, run and
// written on the request's thread; the handler sets the results before the
// reply is written.
#ifndef CIMXMLPA_INVOKE_METHOD_OPERATION_H
#define CIMXMLPA_INVOKE_METHOD_OPERATION_H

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
    // RETURNVALUE and the output PARAMVALUEs.
    void writeResults(CIMXMLStream& out);
};

}  // namespace cimxmlpa

#endif
