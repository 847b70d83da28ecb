// CIMApi: the CIM-XML client with which code inside the object manager
// process runs CIM operations, on this object manager or on another one.
// A target that is a loopback or local address is served in process by
// ProviderRequest once the provider manager exists; any other target gets a
// CIM-XML request posted to "/cimom" with the DSP0200 operation headers,
// one connection per call, and the answer is read back into objects, a
// return value, out parameters or an exception (a CIM-XML ERROR becomes
// CWXNCIMException, as does an answer that is not a whole CIM-XML method
// response; network failures arrive as WXNNetException).
//
// Ownership: results are shared pointers the caller holds; the client keeps
// nothing between calls. getInstance() returns the process-wide default
// client, built once on first use and never destroyed.
//
// Thread-safety: the fields are fixed at construction and every call builds
// its own connection, response and message, so one client (the default one
// included) serves several threads at once. setPortInfo is called once
// while the server starts, before clients are made.
#ifndef CIMAPI_H
#define CIMAPI_H

#include <mutex>
#include <sstream>

#include "IWexaActualParameter.h"
#include "IWexaIndication.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaTransaction.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaSubscriber;
class IWexaSubscriptionFilter;
class WXNCIMMessage;
class WXNHTTPResponse;

namespace qumo {
class PortInfo;
}

class CIMApi {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > ObjectList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaInstanceName> > > InstanceNameList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > ParameterList;
    typedef WXNSmrPtr<WXNValSlist<WXNString> > StringList;

    // Milliseconds; for callers without a time-out of their own.
    static const int DefaultTimeout;
    // "root/vantor/qumo": the namespace of the forms that take none.
    static const WXNString TargetNameSpace;

    // A client of this object manager: "127.0.0.1" and its non-TLS CIM port.
    CIMApi();
    // With an empty port every form below targets this machine's non-TLS
    // CIM port, and TLS is off whatever the flag says.
    CIMApi(const WXNString& ipAddress, const WXNString& portNumber);
    CIMApi(const WXNString& ipAddress, const WXNString& portNumber, bool isSecure);
    CIMApi(const WXNString& ipAddress, const WXNString& portNumber, const WXNString& digest);
    // A literal digest would otherwise choose the TLS-flag form (a pointer
    // converts to bool before it converts to WXNString).
    CIMApi(const WXNString& ipAddress, const WXNString& portNumber, const char* digest);
    CIMApi(const WXNString& ipAddress, const WXNString& portNumber, bool isSecure,
           const WXNString& digest);
    CIMApi(const WXNString& ipAddress, const WXNString& portNumber, const WXNString& digest,
           bool useSSL, const WXNString& userName);
    // This object manager, as the transaction's caller (digest and user
    // name of its authorization). A null transaction, record or
    // authorization throws the WXNSmrPtr null-pointer exception.
    explicit CIMApi(const WXNSmrPtr<IWexaTransaction>& userTransaction);
    virtual ~CIMApi();

    // The process-wide default client (default constructor), built once.
    static CIMApi* getInstance();
    // The server's port configuration, used to find this machine's CIM port.
    static void setPortInfo(const WXNSmrPtr<qumo::PortInfo>& portInfo);
    int getDefaultTimeout();

    // ---- intrinsic operations --------------------------------------------
    // Null texts (address, port, digest) mean the client's own.

    // Always a null list.
    InstanceNameList enumerateInstanceNames(const WXNString& nameSpace, WXNString className,
                                            int timeout, const char* ipAddress,
                                            const char* portNumber, const char* digest);
    virtual ObjectList enumerateInstances(const WXNString& nameSpace, const WXNString& className,
                                          StringList propertyFilter, int timeout,
                                          const char* ipAddress, const char* portNumber,
                                          const char* digest,
                                          const WXNSmrPtr<WexaTransactionInfo>& transInfo);
    virtual ObjectList enumerateInstances(const WXNString& nameSpace, const WXNString& className,
                                          bool isSecure, StringList propertyFilter, int timeout,
                                          const char* ipAddress, const char* portNumber,
                                          const char* digest,
                                          const WXNSmrPtr<WexaTransactionInfo>& transInfo);

    WXNSmrPtr<IWexaObject> getInstance(const WXNString& nameSpace,
                                       WXNSmrPtr<IWexaInstanceName> instanceName,
                                       StringList propertyFilter, int timeout,
                                       const char* ipAddress, const char* portNumber,
                                       const char* digest);
    WXNSmrPtr<IWexaObject> getInstance(const WXNString& nameSpace,
                                       WXNSmrPtr<IWexaInstanceName> instanceName, bool isSecure,
                                       StringList propertyFilter, int timeout,
                                       const char* ipAddress, const char* portNumber,
                                       const char* digest);

    // Served in process only; towards any other target nothing is sent.
    WXNSmrPtr<IWexaInstanceName> createInstance(const WXNString& nameSpace,
                                                WXNSmrPtr<IWexaObject> instance,
                                                const char* ipAddress, const char* portNumber,
                                                const char* digest);
    void modifyInstance(WXNString nameSpace, const WXNSmrPtr<IWexaObject>& object,
                        const StringList& propertyList, int timeout, const char* ipAddress,
                        const char* portNumber, const char* digest);
    void deleteInstance(WXNString nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName,
                        int timeout, const char* ipAddress, const char* portNumber,
                        const char* digest);

    ObjectList references(const WXNString& nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName,
                          WXNString resultClass, int timeout, const char* ipAddress,
                          const char* portNumber, const char* digest);
    ObjectList references(const WXNString& nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName,
                          WXNString resultClass, bool isSecure, int timeout,
                          const char* ipAddress, const char* portNumber, const char* digest);

    // Empty role and result role, the client's TLS flag.
    ObjectList associators(const WXNString& nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName,
                           WXNString associationName, WXNString resultClass,
                           StringList propertyFilter, int timeout, const WXNString& ipAddress,
                           const WXNString& portNumber, const WXNString& digest);
    // Empty role and result role.
    ObjectList associators(const WXNString& nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName,
                           WXNString associationName, WXNString resultClass, bool isSecure,
                           StringList propertyFilter, int timeout, const WXNString& ipAddress,
                           const WXNString& portNumber, const WXNString& digest);
    ObjectList associators(const WXNString& nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName,
                           WXNString associationName, WXNString resultClass, WXNString role,
                           WXNString resultRole, bool isSecure, StringList propertyFilter,
                           int timeout, const WXNString& ipAddress, const WXNString& portNumber,
                           const WXNString& digest);

    // ---- extrinsic method call -------------------------------------------
    // Fills outParameterList (when it holds a list) and returns the return
    // value. A provider's fail-over request gets one attempt at the peer.

    // The full form.
    WXNSmrPtr<IWexaValue> executeMethod(const WXNString& nameSpace,
                                        WXNSmrPtr<IWexaInstanceName> instanceName,
                                        WXNString method, ParameterList inParameterList,
                                        ParameterList& outParameterList, bool isSecure,
                                        int timeout, const char* ipAddress,
                                        const char* portNumber, const char* digest,
                                        bool isFailOverToPeer,
                                        WXNSmrPtr<IWexaTransaction> transaction,
                                        bool outputXMLRawData, bool compatibilitymode,
                                        bool propagateTrans, bool isStdOutput);
    // The client's TLS flag.
    WXNSmrPtr<IWexaValue> executeMethod(const WXNString& nameSpace,
                                        WXNSmrPtr<IWexaInstanceName> instanceName,
                                        WXNString method, ParameterList inParameterList,
                                        ParameterList& outParameterList, int timeout,
                                        const char* ipAddress, const char* portNumber,
                                        const char* digest, bool isFailOverToPeer,
                                        WXNSmrPtr<IWexaTransaction> transaction,
                                        bool outputXMLRawData, bool compatibilitymode,
                                        bool propagateTrans, bool isStdOutput);
    // TargetNameSpace and the client's TLS flag.
    WXNSmrPtr<IWexaValue> executeMethod(WXNSmrPtr<IWexaInstanceName> instanceName,
                                        WXNString method, ParameterList inParameterList,
                                        ParameterList& outParameterList, int timeout,
                                        const char* ipAddress, const char* portNumber,
                                        const char* digest, bool isFailOverToPeer,
                                        WXNSmrPtr<IWexaTransaction> transaction,
                                        bool outputXMLRawData, bool compatibilitymode,
                                        bool propagateTrans, bool isStdOutput);
    // The digest of the transaction's caller (empty when any link is null),
    // the client's TLS flag, the caller's transaction carried along.
    WXNSmrPtr<IWexaValue> executeMethod(const WXNString& nameSpace,
                                        WXNSmrPtr<IWexaInstanceName> instanceName,
                                        const WXNString& method, ParameterList inParameterList,
                                        ParameterList& outParameterList,
                                        WXNSmrPtr<IWexaTransaction> transaction, int timeout,
                                        const WXNString& ipAddress, const WXNString& portNumber,
                                        bool isFailOverToPeer, bool outputXMLRawData,
                                        bool compatibilitymode, bool isStdOutput);
    // As above with TargetNameSpace.
    WXNSmrPtr<IWexaValue> executeMethod(WXNSmrPtr<IWexaInstanceName> instanceName,
                                        const WXNString& method, ParameterList inParameterList,
                                        ParameterList& outParameterList,
                                        WXNSmrPtr<IWexaTransaction> transaction, int timeout,
                                        const WXNString& ipAddress, const WXNString& portNumber,
                                        bool isFailOverToPeer, bool outputXMLRawData,
                                        bool compatibilitymode, bool isStdOutput);

    // ---- observers -------------------------------------------------------
    // In process, with this process's client indication manager.
    bool registerObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                          IWexaIndication::IndicationType indicationType,
                          WXNSmrPtr<IWexaSubscriptionFilter> filter);
    bool deregisterObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                            IWexaIndication::IndicationType indicationType,
                            WXNSmrPtr<IWexaSubscriptionFilter> filter);
    // Class-based subscriptions.
    bool registerObserver(WXNSmrPtr<IWexaSubscriber> subscriber, const WXNString& className,
                          IWexaIndication::IndicationType indicationType,
                          WXNSmrPtr<IWexaSubscriptionFilter> filter);
    bool deregisterObserver(WXNSmrPtr<IWexaSubscriber> subscriber, const WXNString& className,
                            IWexaIndication::IndicationType indicationType,
                            WXNSmrPtr<IWexaSubscriptionFilter> filter);
    // With an object manager that is to deliver indications to this process;
    // the answer's objects are returned.
    ObjectList registerNetworkObserver(WXNSmrPtr<IWexaInstanceName> instanceName,
                                       WXNString& indicationTypeString,
                                       WXNSmrPtr<IWexaSubscriptionFilter> indicationFilter,
                                       unsigned int sessionID, int timeout,
                                       const char* ipAddress, const char* portNumber,
                                       const char* digest, bool isClassBased);
    ObjectList deregisterNetworkObserver(WXNSmrPtr<IWexaInstanceName> instanceName,
                                         WXNString& indicationTypeString,
                                         WXNSmrPtr<IWexaSubscriptionFilter> indicationFilter,
                                         unsigned int sessionID, int timeout,
                                         const char* ipAddress, const char* portNumber,
                                         const char* digest, bool isClassBased);

protected:
    // ---- the exchange: the network half of every operation --------------
    // serverName is "http://host:port", then optionally a blank and the
    // digest, then (extrinsic calls) a blank and the user name. The request
    // document is in ostr. requestName, outputXMLRawData, compatibilityMode
    // and isStdOutput are accepted and change nothing.
    virtual ObjectList _contactServerForIntrinsicRequest(WXNString serverName,
                                                         WXNString requestName,
                                                         std::ostringstream& ostr, int timeout,
                                                         const WXNString& location,
                                                         const WXNString& nameSpace,
                                                         bool isPortSecure);
    virtual WXNSmrPtr<IWexaValue> _contactServerForExtrinsicRequest(
        WXNString serverName, WXNString requestName, ParameterList& outParameterList,
        std::ostringstream& ostr, int timeout, const WXNString& location,
        const WXNString& nameSpace, bool isPortSecure, bool outputXMLRawData,
        bool compatibilityMode, bool isStdOutput);
    // Reads the answer as a method response with a return value, under the
    // HTTP client's own time-out; no operation calls it.
    WXNSmrPtr<IWexaValue> _contactServerForIntrinsicRequest(WXNString serverName,
                                                            WXNString requestName,
                                                            ParameterList& outParameterList,
                                                            std::ostringstream& ostr,
                                                            const WXNString& location,
                                                            const WXNString& nameSpace,
                                                            bool isPortSecure);

    // Read the body of an answer marked "CIMOperation: MethodResponse".
    ObjectList _handleIntrinsicMethodResponse(std::istream& istr, WXNHTTPResponse& response,
                                              const WXNString& location,
                                              const WXNString& nameSpace);
    WXNSmrPtr<IWexaValue> _handleExtrinsicMethodResponse(
        std::istream& istr, WXNHTTPResponse& response, ParameterList& outParameterList,
        const WXNString& location, const WXNString& nameSpace, bool outputXMLRawData,
        bool compatibilityMode, bool isStdOutput);

private:
    WXNString _ipAddress;
    WXNString _portNumber;
    WXNString _digest;
    WXNString _userName;
    bool _isSecure;
    WXNString _cimapiPortNumber;

    CIMApi(const CIMApi&) = delete;
    CIMApi& operator=(const CIMApi&) = delete;

    // Stores this machine's non-TLS CIM port in _cimapiPortNumber.
    bool initializePorts();
    // This machine's CIM port with or without TLS: the context handler's
    // answer, else the first such entry of the port configuration, else 0.
    // An unset port configuration throws the WXNSmrPtr null-pointer
    // exception.
    int _findPortToUse(bool isSecure);
    ObjectList _extractObjects(WXNCIMMessage& message, const WXNString& location,
                               const WXNString& nameSpace);
    // Empty port: this machine's non-TLS port, TLS off.
    void _takeLocalPortWhenEmpty();

    ObjectList _sendObserverRequest(bool registerFlag, WXNSmrPtr<IWexaInstanceName> instanceName,
                                    WXNString& indicationTypeString,
                                    WXNSmrPtr<IWexaSubscriptionFilter> indicationFilter,
                                    unsigned int sessionID, const char* ipAddress,
                                    const char* portNumber, const char* digest, int timeout,
                                    bool isClassBased);

    static void _createInstance();

    static WXNSmrPtr<qumo::PortInfo> _portInfo;
    static std::once_flag once;
    static CIMApi* _instance;
};

#endif
