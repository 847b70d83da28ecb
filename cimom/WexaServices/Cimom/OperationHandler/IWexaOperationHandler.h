// IWexaOperationHandler: the one interface through which operation objects
// reach the operation handler; one operation per CIM request. Each takes
// the operation as a counted pointer of its operation interface that shares
// the caller's count, so the handler and every thread it starts keep the
// operation alive. Results, status and error context travel in the
// operation object; the operations return nothing.
//
// The server creates one implementation at start-up and owns it; callers
// reach it through the operation handler context. Implementations take no
// lock of their own, so any number of callers may use it at once.
#ifndef IWEXA_OPERATION_HANDLER_H
#define IWEXA_OPERATION_HANDLER_H

#include "WXNSmrPtr.h"

class IWexaGetClassOperation;
class IWexaEnumerateClassesOperation;
class IWexaEnumerateClassNamesOperation;
class IWexaGetInstanceOperation;
class IWexaEnumerateInstancesOperation;
class IWexaEnumerateInstanceNamesOperation;
class IWexaGetPropertyOperation;
class IWexaSetPropertyOperation;
class IWexaCreateInstanceOperation;
class IWexaModifyInstanceOperation;
class IWexaDeleteInstanceOperation;
class IWexaAssociatorsOperation;
class IWexaAssociatorNamesOperation;
class IWexaReferencesOperation;
class IWexaReferenceNamesOperation;
class IWexaEnumerateQualifiersOperation;
class IWexaGetQualifierOperation;
class IWexaInvokeMethodOperation;
class IWexaIndicationSubOperation;
class IOpenEnumerateInstancesOperation;
class IPullInstancesWithPathOperation;
class ICloseEnumerationOperation;
class IOpenEnumerateInstancePathsOperation;
class IOpenReferenceInstancesOperation;
class IOpenReferenceInstancePathsOperation;
class IOpenAssociatorInstancePathsOperation;
class IOpenAssociatorInstancesOperation;
class IPullInstancePathsOperation;
class IPullInstancesOperation;
class IExecQueryOperation;
class IOpenQueryInstancesOperation;

class IWexaOperationHandler {
public:
    // The classic operations come first; their order is what every adapter
    // built against this interface calls through.
    virtual void handleGetClass(const WXNSmrPtr<IWexaGetClassOperation>& op) = 0;
    virtual void handleEnumerateClasses(const WXNSmrPtr<IWexaEnumerateClassesOperation>& op) = 0;
    virtual void
    handleEnumerateClassNames(const WXNSmrPtr<IWexaEnumerateClassNamesOperation>& op) = 0;
    virtual void handleGetInstance(const WXNSmrPtr<IWexaGetInstanceOperation>& op) = 0;
    virtual void
    handleEnumerateInstances(const WXNSmrPtr<IWexaEnumerateInstancesOperation>& op) = 0;
    virtual void
    handleEnumerateInstanceNames(const WXNSmrPtr<IWexaEnumerateInstanceNamesOperation>& op) = 0;
    virtual void handleGetProperty(const WXNSmrPtr<IWexaGetPropertyOperation>& op) = 0;
    virtual void handleSetProperty(const WXNSmrPtr<IWexaSetPropertyOperation>& op) = 0;
    virtual void handleCreateInstance(const WXNSmrPtr<IWexaCreateInstanceOperation>& op) = 0;
    virtual void handleModifyInstance(const WXNSmrPtr<IWexaModifyInstanceOperation>& op) = 0;
    virtual void handleDeleteInstance(const WXNSmrPtr<IWexaDeleteInstanceOperation>& op) = 0;
    virtual void handleAssociators(const WXNSmrPtr<IWexaAssociatorsOperation>& op) = 0;
    virtual void handleAssociatorNames(const WXNSmrPtr<IWexaAssociatorNamesOperation>& op) = 0;
    virtual void handleReferences(const WXNSmrPtr<IWexaReferencesOperation>& op) = 0;
    virtual void handleReferenceNames(const WXNSmrPtr<IWexaReferenceNamesOperation>& op) = 0;
    virtual void
    handleEnumerateQualifiers(const WXNSmrPtr<IWexaEnumerateQualifiersOperation>& op) = 0;
    virtual void handleGetQualifier(const WXNSmrPtr<IWexaGetQualifierOperation>& op) = 0;
    virtual void handleInvokeMethod(const WXNSmrPtr<IWexaInvokeMethodOperation>& op) = 0;
    virtual void handleIndicationSubscription(const WXNSmrPtr<IWexaIndicationSubOperation>& op) = 0;
    virtual ~IWexaOperationHandler() {}

    // The pulled enumerations and the query operation, after the classic
    // ones so that their slots stay where they were.
    virtual void
    handleOpenEnumerateInstances(const WXNSmrPtr<IOpenEnumerateInstancesOperation>& op) = 0;
    virtual void
    handlePullInstancesWithPath(const WXNSmrPtr<IPullInstancesWithPathOperation>& op) = 0;
    virtual void handleCloseEnumeration(const WXNSmrPtr<ICloseEnumerationOperation>& op) = 0;
    virtual void
    handleOpenEnumerateInstancePaths(const WXNSmrPtr<IOpenEnumerateInstancePathsOperation>& op) = 0;
    virtual void
    handleOpenReferenceInstances(const WXNSmrPtr<IOpenReferenceInstancesOperation>& op) = 0;
    virtual void
    handleOpenReferenceInstancePaths(const WXNSmrPtr<IOpenReferenceInstancePathsOperation>& op) = 0;
    virtual void handleOpenAssociatorInstancePaths(
        const WXNSmrPtr<IOpenAssociatorInstancePathsOperation>& op) = 0;
    virtual void
    handleOpenAssociatorInstances(const WXNSmrPtr<IOpenAssociatorInstancesOperation>& op) = 0;
    virtual void handlePullInstancePaths(const WXNSmrPtr<IPullInstancePathsOperation>& op) = 0;
    virtual void handlePullInstances(const WXNSmrPtr<IPullInstancesOperation>& op) = 0;
    virtual void handleExecQuery(const WXNSmrPtr<IExecQueryOperation>& op) = 0;
    virtual void handleOpenQueryInstances(const WXNSmrPtr<IOpenQueryInstancesOperation>& op) = 0;
};

#endif
