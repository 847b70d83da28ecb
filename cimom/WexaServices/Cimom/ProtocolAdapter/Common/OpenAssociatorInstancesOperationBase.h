// OpenAssociatorInstancesOperationBase: the base of every
// OpenAssociatorInstances operation object. It joins the Associators base
// (source instance, AssocClass, ResultClass, Role, ResultRole, PropertyList,
// IncludeClassOrigin and the result collection of values) to the pulled
// Open parameters and Pull replies, names the operation and hands it to
// the handler's handleOpenAssociatorInstances instead of the classic
// operation.
//
// The adapter's class supplies isValid and writeResponse and, as the
// most-derived class, builds every shared parameter base with its default
// (OperationTimeout absent, MaxObjectCount 0, empty strings, false flags).
// The result collection has no bound: the handler writes a whole batch
// before the adapter reads it. Shared through WXNSmrPtr like every
// operation; never copied. No locking of its own: parameters are set and
// read on the request's thread, and the result collection locks itself.
#ifndef OPEN_ASSOCIATOR_INSTANCES_OPERATION_BASE_H
#define OPEN_ASSOCIATOR_INSTANCES_OPERATION_BASE_H

#include "IOpenAssociatorInstancesOperation.h"
#include "PulledEnumOpenOperationBase.h"
#include "WXNSmrPtr.h"
#include "WexaAssociatorsOperationBase.h"
#include "WexaOperationBase.h"

class IWexaOperationHandlerContext;

// The classic base brings its operation interface as a plain base while the
// pulled interface shares it virtually; the handler only ever reaches the
// object through the pulled interface, so the duplicate is harmless.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"

class OpenAssociatorInstancesOperationBase
    : public IOpenAssociatorInstancesOperation,
      public PulledEnumOpenOperationBase,
      public WexaAssociatorsOperationBase {
public:
    // A null context is accepted: process then never calls the handler, and
    // the owner hands the operation to the handler itself.
    explicit OpenAssociatorInstancesOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~OpenAssociatorInstancesOperationBase() override;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    OpenAssociatorInstancesOperationBase(const OpenAssociatorInstancesOperationBase&) = delete;
    OpenAssociatorInstancesOperationBase& operator=(
        const OpenAssociatorInstancesOperationBase&) = delete;
};

#pragma GCC diagnostic pop

#endif
