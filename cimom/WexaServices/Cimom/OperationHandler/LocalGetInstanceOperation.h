// qumo::LocalGetInstanceOperation: the in-process GetInstance: the instance at one path, read with getInstance(). Server code builds it with the
// caller's security token and hands it straight to the operation handler
// (it has no handler context, so process never calls the handler), then
// reads the results from the object.
//
// Ownership: created with new and held through WXNSmrPtr, shared with the
// handler's provider threads. Thread-safety: that of its base.
#ifndef QUMO_LOCAL_GET_INSTANCE_OPERATION_H
#define QUMO_LOCAL_GET_INSTANCE_OPERATION_H

#include "ISecurityToken.h"
#include "IWexaInstanceName.h"
#include "WexaGetInstanceOperationBase.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNGenericHTTPOStream;

namespace qumo {

class LocalGetInstanceOperation : public WexaGetInstanceOperationBase {
public:
    LocalGetInstanceOperation(const WXNString& nameSpace, const WXNSmrPtr<IWexaInstanceName>& instanceName,
                              const WXNSmrPtr<qumo::security::ISecurityToken>& pToken, bool includeClassOrigin,
                              WXNSmrPtr<WXNValSlist<WXNString> > propertyList);
    ~LocalGetInstanceOperation() override;

    bool isValid() const override;
    // Writes nothing: the caller reads the results.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    LocalGetInstanceOperation(const LocalGetInstanceOperation&) = delete;
    LocalGetInstanceOperation& operator=(const LocalGetInstanceOperation&) = delete;
};

}  // namespace qumo

#endif
