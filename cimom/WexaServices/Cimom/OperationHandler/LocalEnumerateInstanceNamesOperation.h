// qumo::LocalEnumerateInstanceNamesOperation: the in-process EnumerateInstanceNames: the instance paths of a class stream into its collection. Server code builds it with the
// caller's security token and hands it straight to the operation handler
// (it has no handler context, so process never calls the handler), then
// reads the results from the object.
// bounds is the slot bound of its collection (0: unbounded); a caller that
// reads only after the handler call returns passes 0.
//
// Ownership: created with new and held through WXNSmrPtr, shared with the
// handler's provider threads. Thread-safety: that of its base.
#ifndef QUMO_LOCAL_ENUMERATE_INSTANCE_NAMES_OPERATION_H
#define QUMO_LOCAL_ENUMERATE_INSTANCE_NAMES_OPERATION_H

#include "ISecurityToken.h"
#include "IWexaInstanceName.h"
#include "WexaEnumerateInstanceNamesOperationBase.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNGenericHTTPOStream;

namespace qumo {

class LocalEnumerateInstanceNamesOperation : public WexaEnumerateInstanceNamesOperationBase {
public:
    LocalEnumerateInstanceNamesOperation(const WXNString& ns, const WXNString& classname,
                                         const WXNSmrPtr<qumo::security::ISecurityToken>& pToken,
                                         unsigned int bounds);
    ~LocalEnumerateInstanceNamesOperation() override;

    bool isValid() const override;
    // Writes nothing: the caller reads the results.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    LocalEnumerateInstanceNamesOperation(const LocalEnumerateInstanceNamesOperation&) = delete;
    LocalEnumerateInstanceNamesOperation& operator=(const LocalEnumerateInstanceNamesOperation&) = delete;
};

}  // namespace qumo

#endif
