// cimxmlpa::EnumerateClassNamesOperation: the CIM-XML EnumerateClassNames:
// the names of the classes of a namespace, or of the subclasses of a class,
// one CLASSNAME element per line.
//
// Ownership: built by request processing for one IMETHODCALL and shared
// through WXNSmrPtr<WexaOperationBase> with the operation handler; the
// handler context is borrowed and outlives it. Thread-safety: read, run and
// written on the request's thread; the handler fills the base's collection,
// which does the locking, before the reply is written.
#ifndef CIMXMLPA_ENUMERATE_CLASS_NAMES_OPERATION_H
#define CIMXMLPA_ENUMERATE_CLASS_NAMES_OPERATION_H

#include "ISecurityToken.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"
#include "WexaEnumerateClassNamesOperationBase.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

namespace cimxmlpa {

class EnumerateClassNamesOperation : public WexaEnumerateClassNamesOperationBase {
public:
    // Reads the call; a bad request is recorded as a status, never thrown.
    EnumerateClassNamesOperation(IWexaOperationHandlerContext* context,
                                 WXNSmrPtr<WXNCIMMethodCall>& call,
                                 const WXNSmrPtr<qumo::security::ISecurityToken>& token);
    ~EnumerateClassNamesOperation() override;

    // Codes the operation does not report become 1.
    void setErrorCode(int code) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    EnumerateClassNamesOperation(const EnumerateClassNamesOperation&) = delete;
    EnumerateClassNamesOperation& operator=(const EnumerateClassNamesOperation&) = delete;

    static ParamNameSet* buildReqParamSet();
    static ParamNameSet* buildOptParamSet();
    static ParamNameSetPtr reqParamSet;
    static ParamNameSetPtr optParamSet;
};

}  // namespace cimxmlpa

#endif
