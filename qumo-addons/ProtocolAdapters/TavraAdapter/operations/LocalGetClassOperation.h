// qumo::LocalGetClassOperation: the in-process GetClass: one class
// definition, read with the flags the caller gives. Server code builds it
// with the caller's security token and hands it straight to the operation
// handler's handleGetClass (it has no handler context, so process never
// calls the handler), then reads the class (getClass, null when none came)
// and the status from the object. The property list stays absent (every
// property).
//
// Ownership: created with new and held through WXNSmrPtr, shared with the
// handler. Thread-safety: that of its base.
#ifndef QUMO_LOCAL_GET_CLASS_OPERATION_H
#define QUMO_LOCAL_GET_CLASS_OPERATION_H

#include "ISecurityToken.h"
#include "WexaGetClassOperationBase.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNGenericHTTPOStream;

namespace qumo {

class LocalGetClassOperation : public WexaGetClassOperationBase {
public:
    LocalGetClassOperation(const WXNString& nameSpace,
                           const WXNSmrPtr<qumo::security::ISecurityToken>& pToken,
                           const WXNString& className, bool localOnly, bool includeQualifiers,
                           bool classOrigin);
    ~LocalGetClassOperation() override;

    bool isValid() const override;
    // Writes nothing: the caller reads the results.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    LocalGetClassOperation(const LocalGetClassOperation&) = delete;
    LocalGetClassOperation& operator=(const LocalGetClassOperation&) = delete;
};

}  // namespace qumo

#endif
