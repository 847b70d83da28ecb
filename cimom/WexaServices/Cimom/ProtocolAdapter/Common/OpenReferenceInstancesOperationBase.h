// OpenReferenceInstancesOperationBase: the base of every
// OpenReferenceInstances operation object. It joins the References base
// (source instance, ResultClass, Role, PropertyList, IncludeClassOrigin and
// the result collection of values) to the pulled Open parameters and Pull
// replies, names the operation, resets the parameters it owns and hands
// the operation to the handler's handleOpenReferenceInstances instead of
// the classic operation.
//
// The adapter's class supplies isValid and writeResponse and, as the
// most-derived class, builds every shared parameter base with its default
// (OperationTimeout absent, MaxObjectCount 0, empty strings, false flags).
// The result collection has no bound: the handler writes a whole batch
// before the adapter reads it. Shared through WXNSmrPtr like every
// operation; never copied. No locking of its own: parameters are set and
// read on the request's thread, and the result collection locks itself.
#ifndef OPEN_REFERENCE_INSTANCES_OPERATION_BASE_H
#define OPEN_REFERENCE_INSTANCES_OPERATION_BASE_H

#include "IOpenReferenceInstancesOperation.h"
#include "PulledEnumOpenOperationBase.h"
#include "WXNSmrPtr.h"
#include "WexaOperationBase.h"
#include "WexaReferencesOperationBase.h"

class IWexaOperationHandlerContext;

// The classic base brings its operation interface as a plain base while the
// pulled interface shares it virtually; the handler only ever reaches the
// object through the pulled interface, so the duplicate is harmless.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"

class OpenReferenceInstancesOperationBase
    : public IOpenReferenceInstancesOperation,
      public virtual PulledEnumOpenOperationBase,
      public WexaReferencesOperationBase {
public:
    // A null context is accepted: process then never calls the handler, and
    // the owner hands the operation to the handler itself.
    explicit OpenReferenceInstancesOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~OpenReferenceInstancesOperationBase() override;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    OpenReferenceInstancesOperationBase(const OpenReferenceInstancesOperationBase&) = delete;
    OpenReferenceInstancesOperationBase& operator=(
        const OpenReferenceInstancesOperationBase&) = delete;
};

#pragma GCC diagnostic pop

#endif
