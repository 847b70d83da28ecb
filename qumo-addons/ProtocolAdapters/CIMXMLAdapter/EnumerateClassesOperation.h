// cimxmlpa::EnumerateClassesOperation: the CIM-XML EnumerateClasses: the
// classes of a namespace, or the subclasses of a class, each written as a
// CLASS element.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler; the
// handler context is borrowed and outlives it. Thread-safety: read, run and
// written on the request's thread; the handler fills the base's collection,
// which does the locking, before the reply is written.
#ifndef CIMXMLPA_ENUMERATE_CLASSES_OPERATION_H
#define CIMXMLPA_ENUMERATE_CLASSES_OPERATION_H

#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"
#include "WexaEnumerateClassesOperationBase.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class EnumerateClassesOperation : public WexaEnumerateClassesOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    EnumerateClassesOperation(IWexaOperationHandlerContext* context,
                              WXNSmrPtr<WXNCIMMethodCall>& call,
                              const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~EnumerateClassesOperation() override;

    // Codes the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    EnumerateClassesOperation(const EnumerateClassesOperation&) = delete;
    EnumerateClassesOperation& operator=(const EnumerateClassesOperation&) = delete;

    void setRequest(WXNSmrPtr<WXNCIMMethodCall>& call);

    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
