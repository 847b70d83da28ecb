// OpenEnumerateInstancePathsOperationBase: the base of every
// OpenEnumerateInstancePaths operation object. It joins the
// EnumerateInstanceNames base (result collection of instance paths) to the
// pulled Open parameters and Pull replies, names the operation, resets the
// parameters it owns and hands the operation to the handler's
// handleOpenEnumerateInstancePaths instead of the classic operation.
//
// The adapter's class supplies isValid and writeResponse and, as the
// most-derived class, builds every shared parameter base with its default
// (OperationTimeout absent, MaxObjectCount 0, empty strings, false flags).
// The result collection has no bound: the handler writes a whole batch
// before the adapter reads it. Shared through WXNSmrPtr like every
// operation; never copied. No locking of its own: parameters are set and
// read on the request's thread, and the result collection locks itself.
#ifndef OPEN_ENUMERATE_INSTANCE_PATHS_OPERATION_BASE_H
#define OPEN_ENUMERATE_INSTANCE_PATHS_OPERATION_BASE_H

#include "IOpenEnumerateInstancePathsOperation.h"
#include "PulledEnumOpenOperationBase.h"
#include "WXNSmrPtr.h"
#include "WexaEnumerateInstanceNamesOperationBase.h"
#include "WexaOperationBase.h"

class IWexaOperationHandlerContext;

// The classic base brings its operation interface as a plain base while the
// pulled interface shares it virtually; the handler only ever reaches the
// object through the pulled interface, so the duplicate is harmless.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"

class OpenEnumerateInstancePathsOperationBase
    : public IOpenEnumerateInstancePathsOperation,
      public virtual PulledEnumOpenOperationBase,
      public WexaEnumerateInstanceNamesOperationBase {
public:
    // A null context is accepted: process then never calls the handler, and
    // the owner hands the operation to the handler itself.
    explicit OpenEnumerateInstancePathsOperationBase(
        IWexaOperationHandlerContext* opHandlerContext);
    ~OpenEnumerateInstancePathsOperationBase() override;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    OpenEnumerateInstancePathsOperationBase(
        const OpenEnumerateInstancePathsOperationBase&) = delete;
    OpenEnumerateInstancePathsOperationBase& operator=(
        const OpenEnumerateInstancePathsOperationBase&) = delete;
};

#pragma GCC diagnostic pop

#endif
