// qumo::LocalPullInstancesWithPathOperation: the in-process
// PullInstancesWithPath: one batch of at most maxObjectCount objects of an
// open enumeration. Server code hands it straight to the operation
// handler's handlePullInstancesWithPath (it has no handler context, so
// process never calls the handler), then reads the objects and the end of
// sequence from the object. Its result collection has no bound. The
// handler serves a pull only to the enumeration's opener: the caller gives
// the object the opener's token (setAuthorization) before the call.
//
// Ownership: created with new and held through WXNSmrPtr, shared with the
// handler. Thread-safety: that of its base.
#ifndef QUMO_LOCAL_PULL_INSTANCES_WITH_PATH_OPERATION_H
#define QUMO_LOCAL_PULL_INSTANCES_WITH_PATH_OPERATION_H

#include "PullInstancesWithPathOperationBase.h"
#include "WXNString.h"

class WXNGenericHTTPOStream;

namespace qumo {

class LocalPullInstancesWithPathOperation : public PullInstancesWithPathOperationBase {
public:
    LocalPullInstancesWithPathOperation(const WXNString& sessionContext, int maxObjectCount);
    ~LocalPullInstancesWithPathOperation() override;

    bool isValid() const override;
    // Writes nothing: the caller reads the results.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    LocalPullInstancesWithPathOperation(const LocalPullInstancesWithPathOperation&) = delete;
    LocalPullInstancesWithPathOperation& operator=(const LocalPullInstancesWithPathOperation&) = delete;
};

}  // namespace qumo

#endif
