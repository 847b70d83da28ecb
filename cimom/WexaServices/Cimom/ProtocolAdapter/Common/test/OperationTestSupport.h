// Shared pieces of the operation tests: a handler that records which of its
// operations was called and can run a hook inside the call, a context that
// hands it out, an in-memory response stream and a recording server log.
#ifndef AC_OPERATION_TEST_SUPPORT_H
#define AC_OPERATION_TEST_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

#include "../../../../WexaUtilities/Security/test/SecurityTestLog.h"
#include "../../../../WexaUtilities/net/test/HTTPTestStreams.h"
#include "IIndicationManager.h"
#include "IWexaAssociatorNamesOperation.h"
#include "IWexaAssociatorsOperation.h"
#include "IWexaClass.h"
#include "IWexaCreateInstanceOperation.h"
#include "IWexaDeleteInstanceOperation.h"
#include "IWexaEnumerateClassNamesOperation.h"
#include "IWexaEnumerateClassesOperation.h"
#include "IWexaEnumerateInstanceNamesOperation.h"
#include "IWexaEnumerateInstancesOperation.h"
#include "IWexaEnumerateQualifiersOperation.h"
#include "IWexaGetClassOperation.h"
#include "IWexaGetInstanceOperation.h"
#include "IWexaGetPropertyOperation.h"
#include "IWexaGetQualifierOperation.h"
#include "IWexaInvokeMethodOperation.h"
#include "IWexaModifyInstanceOperation.h"
#include "IWexaOperation.h"
#include "IWexaOperationHandler.h"
#include "IWexaOperationHandlerContext.h"
#include "IWexaReferenceNamesOperation.h"
#include "IWexaReferencesOperation.h"
#include "IWexaSetPropertyOperation.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNLog.h"
#include "WXNSmrPtr.h"
#include "WexaBaseException.h"

namespace optest {

// Records every handler call by name, with the operation it was given
// (re-typed to IWexaOperation, sharing the caller's count) for the classic
// operations. onCall runs inside the call and may throw.
class RecordingHandler : public IWexaOperationHandler {
public:
    std::vector<std::string> calls;
    WXNSmrPtr<IWexaOperation> lastOperation;
    std::function<void()> onCall;

#define OPTEST_CLASSIC(name, Interface)                                                            \
    void name(const WXNSmrPtr<Interface>& op) override                                             \
    {                                                                                              \
        ForceCopySmrPtr(lastOperation, op);                                                        \
        record(#name, op.Get() != nullptr);                                                        \
    }
#define OPTEST_PULLED(name, Interface)                                                             \
    void name(const WXNSmrPtr<Interface>& op) override                                             \
    {                                                                                              \
        record(#name, op.Get() != nullptr);                                                        \
    }

    OPTEST_CLASSIC(handleGetClass, IWexaGetClassOperation)
    OPTEST_CLASSIC(handleEnumerateClasses, IWexaEnumerateClassesOperation)
    OPTEST_CLASSIC(handleEnumerateClassNames, IWexaEnumerateClassNamesOperation)
    OPTEST_CLASSIC(handleGetInstance, IWexaGetInstanceOperation)
    OPTEST_CLASSIC(handleEnumerateInstances, IWexaEnumerateInstancesOperation)
    OPTEST_CLASSIC(handleEnumerateInstanceNames, IWexaEnumerateInstanceNamesOperation)
    OPTEST_CLASSIC(handleGetProperty, IWexaGetPropertyOperation)
    OPTEST_CLASSIC(handleSetProperty, IWexaSetPropertyOperation)
    OPTEST_CLASSIC(handleCreateInstance, IWexaCreateInstanceOperation)
    OPTEST_CLASSIC(handleModifyInstance, IWexaModifyInstanceOperation)
    OPTEST_CLASSIC(handleDeleteInstance, IWexaDeleteInstanceOperation)
    OPTEST_CLASSIC(handleAssociators, IWexaAssociatorsOperation)
    OPTEST_CLASSIC(handleAssociatorNames, IWexaAssociatorNamesOperation)
    OPTEST_CLASSIC(handleReferences, IWexaReferencesOperation)
    OPTEST_CLASSIC(handleReferenceNames, IWexaReferenceNamesOperation)
    OPTEST_CLASSIC(handleEnumerateQualifiers, IWexaEnumerateQualifiersOperation)
    OPTEST_CLASSIC(handleGetQualifier, IWexaGetQualifierOperation)
    OPTEST_CLASSIC(handleInvokeMethod, IWexaInvokeMethodOperation)
    OPTEST_PULLED(handleIndicationSubscription, IWexaIndicationSubOperation)
    OPTEST_PULLED(handleOpenEnumerateInstances, IOpenEnumerateInstancesOperation)
    OPTEST_PULLED(handlePullInstancesWithPath, IPullInstancesWithPathOperation)
    OPTEST_PULLED(handleCloseEnumeration, ICloseEnumerationOperation)
    OPTEST_PULLED(handleOpenEnumerateInstancePaths, IOpenEnumerateInstancePathsOperation)
    OPTEST_PULLED(handleOpenReferenceInstances, IOpenReferenceInstancesOperation)
    OPTEST_PULLED(handleOpenReferenceInstancePaths, IOpenReferenceInstancePathsOperation)
    OPTEST_PULLED(handleOpenAssociatorInstancePaths, IOpenAssociatorInstancePathsOperation)
    OPTEST_PULLED(handleOpenAssociatorInstances, IOpenAssociatorInstancesOperation)
    OPTEST_PULLED(handlePullInstancePaths, IPullInstancePathsOperation)
    OPTEST_PULLED(handlePullInstances, IPullInstancesOperation)
    OPTEST_PULLED(handleExecQuery, IExecQueryOperation)
    OPTEST_PULLED(handleOpenQueryInstances, IOpenQueryInstancesOperation)
#undef OPTEST_CLASSIC
#undef OPTEST_PULLED

private:
    // A call without an operation is recorded with a "!" so that a test
    // comparing names sees it.
    void record(const char* name, bool hasOperation)
    {
        calls.push_back(std::string(name) + (hasOperation ? "" : "!"));
        if (onCall)
            onCall();
    }
};

// Hands out its handler and counts requests; what these tests never need
// throws.
class FakeContext : public IWexaOperationHandlerContext {
public:
    RecordingHandler handler;
    State state = STARTED;

    State getCurrentState() override { return state; }
    void registerRequest() override {}
    void deRegisterRequest() override {}
    bool logRequest() override { return false; }
    IWexaOperationHandler& getOperationHandler() override { return handler; }
    qumo::IQumoServer& getQumoServer() override { throw unused("getQumoServer"); }
    WXNString getLogDirectory() override { return "CommunicationLog/"; }
    bool isMatchForInternalOrSystemDigest(const WXNString*, const WXNString&) override
    {
        return false;
    }
    const qumo::PortInfo& getPortInfo() override { throw unused("getPortInfo"); }
    WXNSmrPtr<IWexaClass> getClass(const WXNString&, const WXNString&) override
    {
        return WXNSmrPtr<IWexaClass>();
    }
    WXNSmrPtr<IIndicationManager> getIndicationManager() override
    {
        return WXNSmrPtr<IIndicationManager>();
    }

private:
    static WexaBaseException unused(const char* what)
    {
        return WexaBaseException("", "FakeContext", "", WXNString(what) + " is not used here", 1);
    }
};

// The in-memory response stream and the recording log of the other tests.
using sectest::RecordingLog;
using wxnhttptest::MemoryOStream;

// The server log of the test process, registered on first use; the log
// table owns it. Callers take() what earlier steps left.
inline RecordingLog* recordServerLog()
{
    static RecordingLog* const log = [] {
        RecordingLog* created = new RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, created, "cimomlog.txt");
        return created;
    }();
    return log;
}

}  // namespace optest

#endif
