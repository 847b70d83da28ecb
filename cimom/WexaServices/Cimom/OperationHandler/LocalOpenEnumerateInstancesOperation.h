// qumo::LocalOpenEnumerateInstancesOperation: the in-process
// OpenEnumerateInstances. Server code builds it with the caller's security
// token and hands it straight to the operation handler's
// handleOpenEnumerateInstances (it has no handler context, so process never
// calls the handler), then reads the enumeration context, the end of
// sequence and the first objects from the object. An opTimeout of -1 leaves
// the time-out absent (the handler's default applies); 0 never expires.
//
// Ownership: created with new and held through WXNSmrPtr, shared with the
// handler. Thread-safety: that of its base.
#ifndef QUMO_LOCAL_OPEN_ENUMERATE_INSTANCES_OPERATION_H
#define QUMO_LOCAL_OPEN_ENUMERATE_INSTANCES_OPERATION_H

#include "ISecurityToken.h"
#include "OpenEnumerateInstancesOperationBase.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNGenericHTTPOStream;

// The classic base's interface comes both plainly and shared; the handler
// reaches the object only through the pulled interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"

namespace qumo {

class LocalOpenEnumerateInstancesOperation : public OpenEnumerateInstancesOperationBase {
public:
    // The last two texts are accepted for the callers' sake and not used.
    LocalOpenEnumerateInstancesOperation(const WXNString& ns, const WXNString& classname,
                                         const WXNSmrPtr<qumo::security::ISecurityToken>& pToken,
                                         bool deepInheritance, bool classOrigin,
                                         WXNSmrPtr<WXNValSlist<WXNString> > propertyList,
                                         int maxObjectCount, int opTimeout, bool continueOnError,
                                         const WXNString& unused1, const WXNString& unused2);
    ~LocalOpenEnumerateInstancesOperation() override;

    bool isValid() const override;
    // Writes nothing: the caller reads the results.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    LocalOpenEnumerateInstancesOperation(const LocalOpenEnumerateInstancesOperation&) = delete;
    LocalOpenEnumerateInstancesOperation& operator=(const LocalOpenEnumerateInstancesOperation&) = delete;
};

}  // namespace qumo

#pragma GCC diagnostic pop

#endif
