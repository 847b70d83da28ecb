// CQumoOperationHandler: the server's one operation handler. Every CIM
// operation object reaches it through IWexaOperationHandler; it validates
// the request and the caller's rights, has the server object select the
// providers, calls them and leaves results and errors in the operation.
// Multi-response operations run each provider on a thread of its own (no
// pool, no join): the handle operation returns once the threads have
// started, while the results stream into the operation's collection.
//
// Ownership: the server object is referenced, not owned, and outlives the
// handler. The handler owns its pulled-enumeration session manager.
// Operations, providers and writers are shared through WXNSmrPtr with the
// provider threads, which keep them alive for as long as they run.
//
// Thread-safety: no field changes after construction and the handler takes
// no lock of its own; any number of request threads use it at once.
#ifndef CQUMO_OPERATION_HANDLER_H
#define CQUMO_OPERATION_HANDLER_H

#include <functional>

#include "CI_Closure.h"
#include "CI_Event.h"
#include "IMultiResponse.h"
#include "IResponse.h"
#include "IWexaOperation.h"
#include "IWexaOperationHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaProviderInfo.h"

class IWexaActualParameter;
class IWexaClass;
class IWexaInstanceName;
class PulledEnumerationSessionManager;

namespace qumo {
class IQumoServer;
}

class CQumoOperationHandler : public IWexaOperationHandler {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaProviderInfo> > > ProviderList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > ClassList;

    // The module's constant texts.
    static const WXNString moduleName;              // "OperationHandler"
    static const WXNString LogCimomString;          // "CIMOM"
    static const WXNString LogOpCompletionMessage;  // " : OperationHandler execution completed"
    static const WXNString authTypeClass;           // "class"
    static const WXNString authTypeMethod;          // "method"
    static const WXNString InternalErrorStr;        // "Internal Server Error. "

    // A job with seven stored arguments for a provider thread; apply()
    // calls the function with copies of them. Counted: create with new,
    // hand to a CI_Thread, which releases it when done.
    class SevenArgClosure
        : public CI_Closure_<void (*)(IWexaOperation::method_t, WXNSmrPtr<IWexaOperation>,
                                      WXNSmrPtr<qumo::IResponse>, WXNSmrPtr<WexaProviderInfo>,
                                      qumo::IQumoServer*, int, int)> {
    public:
        typedef void (*Function)(IWexaOperation::method_t, WXNSmrPtr<IWexaOperation>,
                                 WXNSmrPtr<qumo::IResponse>, WXNSmrPtr<WexaProviderInfo>,
                                 qumo::IQumoServer*, int, int);
        SevenArgClosure(Function fp, IWexaOperation::method_t a1,
                        const WXNSmrPtr<IWexaOperation>& a2,
                        const WXNSmrPtr<qumo::IResponse>& a3,
                        const WXNSmrPtr<WexaProviderInfo>& a4, qumo::IQumoServer* a5, int a6,
                        int a7)
            : CI_Closure_<Function>(fp), _a1(a1), _a2(a2), _a3(a3), _a4(a4), _a5(a5), _a6(a6),
              _a7(a7)
        {
        }
        void apply() override { this->_fp(_a1, _a2, _a3, _a4, _a5, _a6, _a7); }

    protected:
        ~SevenArgClosure() noexcept(false) override {}

        IWexaOperation::method_t _a1;
        WXNSmrPtr<IWexaOperation> _a2;
        WXNSmrPtr<qumo::IResponse> _a3;
        WXNSmrPtr<WexaProviderInfo> _a4;
        qumo::IQumoServer* _a5;
        int _a6;
        int _a7;
    };

    // The four-argument sibling for the single-result operations. apply()
    // passes fresh copies of the first two and the last two as stored.
    template <class A1, class A2, class A3, class A4>
    class FourArgClosure : public CI_Closure_<void (*)(A1, A2, A3, A4)> {
    public:
        typedef void (*Function)(A1, A2, A3, A4);
        FourArgClosure(Function fp, A1 a1, A2 a2, A3 a3, A4 a4)
            : CI_Closure_<Function>(fp), _a1(a1), _a2(a2), _a3(a3), _a4(a4)
        {
        }
        void apply() override { this->_fp(_a1, _a2, _a3, _a4); }

    protected:
        ~FourArgClosure() noexcept(false) override {}

        A1 _a1;
        A2 _a2;
        A3 _a3;
        A4 _a4;
    };

    // transactionTimeout: seconds, the fallback of "CimTransactionTimeout".
    CQumoOperationHandler(qumo::IQumoServer& server, int transactionTimeout);
    // Neither waits for nor stops provider threads still running.
    ~CQumoOperationHandler() override;

    // Ends the pulled enumerations' time-out thread and waits for it: the
    // server's shutdown calls it before the process ends.
    void stopPulledEnumerationTimeouts();

    void handleGetClass(const WXNSmrPtr<IWexaGetClassOperation>& op) override;
    void handleEnumerateClasses(const WXNSmrPtr<IWexaEnumerateClassesOperation>& op) override;
    void handleEnumerateClassNames(const WXNSmrPtr<IWexaEnumerateClassNamesOperation>& op) override;
    void handleGetInstance(const WXNSmrPtr<IWexaGetInstanceOperation>& op) override;
    void handleEnumerateInstances(const WXNSmrPtr<IWexaEnumerateInstancesOperation>& op) override;
    void handleEnumerateInstanceNames(
        const WXNSmrPtr<IWexaEnumerateInstanceNamesOperation>& op) override;
    void handleGetProperty(const WXNSmrPtr<IWexaGetPropertyOperation>& op) override;
    void handleSetProperty(const WXNSmrPtr<IWexaSetPropertyOperation>& op) override;
    void handleCreateInstance(const WXNSmrPtr<IWexaCreateInstanceOperation>& op) override;
    void handleModifyInstance(const WXNSmrPtr<IWexaModifyInstanceOperation>& op) override;
    void handleDeleteInstance(const WXNSmrPtr<IWexaDeleteInstanceOperation>& op) override;
    void handleAssociators(const WXNSmrPtr<IWexaAssociatorsOperation>& op) override;
    void handleAssociatorNames(const WXNSmrPtr<IWexaAssociatorNamesOperation>& op) override;
    void handleReferences(const WXNSmrPtr<IWexaReferencesOperation>& op) override;
    void handleReferenceNames(const WXNSmrPtr<IWexaReferenceNamesOperation>& op) override;
    void handleEnumerateQualifiers(const WXNSmrPtr<IWexaEnumerateQualifiersOperation>& op) override;
    void handleGetQualifier(const WXNSmrPtr<IWexaGetQualifierOperation>& op) override;
    void handleInvokeMethod(const WXNSmrPtr<IWexaInvokeMethodOperation>& op) override;
    void handleIndicationSubscription(const WXNSmrPtr<IWexaIndicationSubOperation>& op) override;
    void handleOpenEnumerateInstances(const WXNSmrPtr<IOpenEnumerateInstancesOperation>& op) override;
    void handlePullInstancesWithPath(const WXNSmrPtr<IPullInstancesWithPathOperation>& op) override;
    void handleCloseEnumeration(const WXNSmrPtr<ICloseEnumerationOperation>& op) override;
    void handleOpenEnumerateInstancePaths(
        const WXNSmrPtr<IOpenEnumerateInstancePathsOperation>& op) override;
    void handleOpenReferenceInstances(const WXNSmrPtr<IOpenReferenceInstancesOperation>& op) override;
    void handleOpenReferenceInstancePaths(
        const WXNSmrPtr<IOpenReferenceInstancePathsOperation>& op) override;
    void handleOpenAssociatorInstancePaths(
        const WXNSmrPtr<IOpenAssociatorInstancePathsOperation>& op) override;
    void handleOpenAssociatorInstances(
        const WXNSmrPtr<IOpenAssociatorInstancesOperation>& op) override;
    void handlePullInstancePaths(const WXNSmrPtr<IPullInstancePathsOperation>& op) override;
    void handlePullInstances(const WXNSmrPtr<IPullInstancesOperation>& op) override;
    void handleExecQuery(const WXNSmrPtr<IExecQueryOperation>& op) override;
    void handleOpenQueryInstances(const WXNSmrPtr<IOpenQueryInstancesOperation>& op) override;

private:
    // Queued behind one provider's results; the reader sets it when it
    // gets there. Defined beside the provider machinery.
    class endOfStreamMarker;

    CQumoOperationHandler(const CQumoOperationHandler&);
    CQumoOperationHandler& operator=(const CQumoOperationHandler&);

    // Provider dispatch. T is the element type opType implies:
    // WXNSmrPtr<IWexaObject>, WXNSmrPtr<IWexaInstanceName> or
    // WXNSmrPtr<IWexaValue>.
    template <class T>
    void _callProviders(IWexaOperation::method_t opType, const WXNSmrPtr<IWexaOperation>& op);
    // With onEmptyEnd, the answer is held open until every provider has
    // closed its writer; when none handed a result on and none recorded a
    // status, onEmptyEnd runs first (on the thread of the last to close, or
    // the caller's), and what it records is the answer. A provider that
    // handed nothing on then queues no end marker: the reader has nothing
    // of it to reach, and a queued entry would hide a status recorded later.
    template <class T>
    void _callProviders(IWexaOperation::method_t opType, const WXNSmrPtr<IWexaOperation>& op,
                        ProviderList providerList,
                        std::function<void()> onEmptyEnd = std::function<void()>());
    // The body of one provider thread; never throws.
    static void MultiResponseClosureFunc(IWexaOperation::method_t opType,
                                         WXNSmrPtr<IWexaOperation> op,
                                         WXNSmrPtr<qumo::IResponse> resp,
                                         WXNSmrPtr<WexaProviderInfo> providerInfo,
                                         qumo::IQumoServer* server, int timeout,
                                         int parentThreadId);
    template <class T>
    static void _insertMarkerAndWait(const WXNSmrPtr<qumo::IMultiResponse<T> >& resp,
                                     const WXNString& providerName,
                                     const WXNString& operationName, int timeout);
    // Runs the closure on a new thread, taking over the caller's reference;
    // a null closure does nothing.
    void _processClosure(CI_Closure* closure) const;
    // The same for a provider thread whose transaction ends after it has
    // released the request thread: the server counts it as a request until
    // the closure has run, so that a stop does not free its provider first.
    void _processCountedClosure(CI_Closure* closure) const;
    static void _processCountedClosure(qumo::IQumoServer& server, CI_Closure* closure);
    // The transaction time-out in force now: the setting, else the
    // construction value.
    int _transactionTimeout() const;

    // Validation and access checks; all but the last throw the CIM status.
    void _validateNameSpace(const WXNString& nameSpace) const;
    void _validateClassName(const WXNString& nameSpace, const WXNString& className) const;
    void _validateClassName(const WXNString& className) const;
    void _authorize(const WXNString& authType, const WXNSmrPtr<IWexaOperation>& op) const;
    bool _checkRequestorAccess(WXNString authType, const WXNSmrPtr<IWexaOperation>& op,
                               bool bCIMRequest) const;
    // A name whose keys cannot name one instance (KeyBindingCheck) is
    // status 4 with where as the where text; a null name passes.
    void _validateKeys(const WXNString& nameSpace, const WXNSmrPtr<IWexaInstanceName>& name,
                       const WXNString& where) const;
    // The same for every reference among a method's input parameters,
    // arrays of references included; the text names the parameter.
    void _validateParameterKeys(
        const WXNString& nameSpace,
        const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > >& parameters,
        const WXNString& where) const;

    // Single-result operations.
    static void GetInstanceClosureFunc(WXNSmrPtr<IWexaGetInstanceOperation> op,
                                       ProviderList providers, CI_ManualEvent* done,
                                       int timeout);
    static void GetPropertyClosureFunc(WXNSmrPtr<IWexaGetPropertyOperation> op,
                                       ProviderList providers, CI_ManualEvent* done,
                                       int timeout);
    // The search for the source instance of an association operation.
    struct SourceSearch {
        WXNSmrPtr<IWexaInstanceName> source;
        ProviderList providers;
        bool found = false;
        bool failed = false;  // a provider failed otherwise than not finding it: its error is op's
    };
    static void SourceInstanceClosureFunc(WXNSmrPtr<IWexaOperation> op, SourceSearch* search,
                                          CI_ManualEvent* done, int timeout);
    // Whether the source instance is there, looked for as GetInstance looks
    // (its class's providers in turn, keys only), on a thread of its own.
    // When it is not, NOT_FOUND naming it is op's error; when a provider
    // failed, that provider's error is. Static: it also runs on a provider
    // thread, which never touches the handler.
    static bool _sourceFound(qumo::IQumoServer& server, int timeout,
                             const WXNSmrPtr<IWexaOperation>& op,
                             const WXNSmrPtr<IWexaInstanceName>& source);
    static void InvokeMethodClosureFunc(WXNSmrPtr<IWexaInvokeMethodOperation> op,
                                        WXNSmrPtr<WexaProviderInfo> provider,
                                        CI_ManualEvent* done, int timeout);
    WXNSmrPtr<WexaProviderInfo> _findProvider(const WXNSmrPtr<IWexaInvokeMethodOperation>& op) const;

    // Hands the closure function the operation and its providers on a
    // thread of its own and waits until the function has finished.
    template <class Op>
    void _runAndWait(void (*closureFunc)(WXNSmrPtr<Op>, ProviderList, CI_ManualEvent*, int),
                     const WXNSmrPtr<Op>& op, const ProviderList& providers);
    // The checks of the operations on one instance: namespace, class and
    // the caller's "method" access; answers the class name.
    WXNString _checkInstanceRequest(const WXNSmrPtr<IWexaOperation>& op) const;
    // The frame of the write operations: the checks above, then check(),
    // then work(provider, nameSpace, transaction) with the first loaded
    // provider inside a transaction, on the request thread.
    template <class Check, class Work>
    void _handleWrite(const WXNString& name, WXNSmrPtr<IWexaOperation> base, Check check,
                      Work work);

    // The checks every association operation makes before it answers:
    // namespace, then its classes (an unknown one is status 4), then the
    // caller's "class" access.
    void _checkAssociationRequest(const WXNSmrPtr<IWexaOperation>& op,
                                  const WXNString& assocClass,
                                  const WXNString& resultClass) const;
    // The frame the four association operations share. T is the writer's
    // element type. A class path is answered by classBased(nameSpace,
    // className), handed to deliver(writer, op, classes); an instance path
    // goes to the providers selected by providerClass. An answer they leave
    // empty without a status of their own is NOT_FOUND in every namespace
    // alike when the source is not there: the source is looked for only
    // then, so that an answer with results costs no look-up.
    template <class T, class Op, class ClassBased, class Deliver>
    void _handleAssociation(const WXNString& name, const WXNSmrPtr<Op>& op,
                            IWexaOperation::method_t opType, const WXNString& assocClass,
                            const WXNString& providerClass, ClassBased classBased,
                            Deliver deliver);
    // The steps EnumerateClasses and EnumerateClassNames share; write puts
    // one selected class into the operation's writer.
    template <class Op, class Write>
    void _enumerateClasses(const WXNSmrPtr<Op>& op, Write write);
    // Class-based association answers from the class repository.
    ClassList _handleClassBasedAssociators(const WXNString& nameSpace, const WXNString& className,
                                           const WXNString& assocClass,
                                           const WXNString& resultClass, const WXNString& role,
                                           const WXNString& resultRole);
    ClassList _handleClassBasedReferences(const WXNString& nameSpace, const WXNString& className,
                                          const WXNString& resultClass, const WXNString& role);
    // The providers an instance's association request goes to: those that
    // providerClass selects, or, without one, the class's own providers and
    // those of every association class that can reference it (in role).
    // Each provider once.
    ProviderList _associationProviders(const WXNString& nameSpace, const WXNString& className,
                                       const WXNString& providerClass, const WXNString& role);

    // Pulled enumeration: throws on the first check that fails, with
    // callerName as the where text.
    void _validatePulledEnumOperation(const WXNString& callerName,
                                      const WXNSmrPtr<IWexaOperation>& op,
                                      const WXNString& nameSpace, const WXNString& className,
                                      unsigned int operationTimeout, bool continueOnError);

    qumo::IQumoServer& _server;
    const int _defaultCimTransactionTimeout;
    WXNSmrPtr<PulledEnumerationSessionManager> _pulledEnumSessionMgr;
    unsigned int _defaultPulledEnumOperationTimeout;
};

#endif
