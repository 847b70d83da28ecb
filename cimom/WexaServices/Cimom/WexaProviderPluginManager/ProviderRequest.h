// ProviderRequest: the in-process road to the providers. Code inside the
// server process runs CIM operations here straight against the loaded
// provider plug-ins, synchronously on its own thread, with no HTTP, adapter
// or operation handler; each provider call runs in its own
// ProviderTransaction.
//
// Two families:
// - the digest forms (the client CIM API's local calls) identify the
//   requestor by a digest, which the provider "SecurityProvider" checks.
//   An empty digest skips that check only for a call that is entirely
//   in-process: when the caller hands over a transaction that came with a
//   network request, that request's token is authorized instead, as the
//   handler authorizes it: with CIM request authentication on, no network
//   caller reaches a provider without an identity;
// - the token forms take an authenticated security token, which the
//   security plug-in's authenticator checks; a refusal gives a null result.
//
// Results are copies owned by the caller; the providers' objects are never
// kept. Every operation is static and may run on any thread at once; the
// only shared state is the remembered manager flag and the cached
// transaction time-out.
#ifndef PROVIDER_REQUEST_H
#define PROVIDER_REQUEST_H

#include "IProvider.h"
#include "IWexaActualParameter.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaTransaction.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaTransactionInfo.h"

class WexaProviderInfo;

namespace qumo {
namespace security {
class ISecurityToken;
}
}  // namespace qumo

class ProviderRequest {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNString> > PropertyList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > InstanceList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > ParameterList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaProviderInfo> > > ProviderInfoList;
    typedef WXNSmrPtr<qumo::security::ISecurityToken> Token;

    // True once the provider manager exists; a true answer is remembered,
    // as the manager lives until the process ends.
    static bool isInitialized();

    // Digest forms. A null list or object means there is no provider
    // manager; an empty list means the providers had nothing. A refused
    // digest throws CIM_ERR_ACCESS_DENIED. The forms without a namespace
    // use "root/vantor/qumo". A null property filter means all properties.

    // The first provider holding the instance answers; a provider
    // registered as "PeerInstanceProvider" is asked only with
    // includePeerInstances.
    static WXNSmrPtr<IWexaObject> getInstance(const WXNString& nameSpace,
                                              const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                              const PropertyList& propertyFilter,
                                              const char* digest, bool includePeerInstances);
    static WXNSmrPtr<IWexaObject> getInstance(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                              const PropertyList& propertyFilter,
                                              const char* digest, bool includePeerInstances);
    // Every provider's instances, restricted to the filter (keys outside it
    // dropped). The caller's record, when given, is what each provider
    // transaction takes its caller from.
    static InstanceList enumerateInstances(const WXNString& nameSpace, const WXNString& className,
                                           const PropertyList& propertyFilter, const char* digest,
                                           bool includePeerInstances,
                                           const WXNSmrPtr<WexaTransactionInfo>& callerRecord);
    static InstanceList enumerateInstances(const WXNString& className,
                                           const PropertyList& propertyFilter, const char* digest,
                                           bool includePeerInstances);
    // All properties of every referencing instance.
    static InstanceList references(const WXNString& nameSpace,
                                   const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                   const WXNString& resultClass, const char* digest);
    static InstanceList references(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                   const WXNString& resultClass, const char* digest);
    // Asks the providers of the association class; references among their
    // answers are fetched from the providers of the referenced class. A
    // provider that fails costs only its own results.
    static InstanceList associators(const WXNString& nameSpace,
                                    const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                    const WXNString& assocClass, const WXNString& resultClass,
                                    const WXNString& role, const WXNString& resultRole,
                                    const PropertyList& propertyFilter, const char* digest);
    static InstanceList associators(const WXNString& nameSpace,
                                    const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                    const WXNString& assocClass, const WXNString& resultClass,
                                    const PropertyList& propertyFilter, const char* digest);
    static InstanceList associators(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                    const WXNString& assocClass, const WXNString& resultClass,
                                    const PropertyList& propertyFilter, const char* digest);
    // The first name a provider returns, or null.
    static WXNSmrPtr<IWexaInstanceName> createInstance(const WXNString& nameSpace,
                                                       const WXNSmrPtr<IWexaObject>& instance,
                                                       const char* digest);
    // Throw CIM_ERR_NOT_FOUND "Instance not found" when no provider took
    // the change. A caller's transaction goes to the providers unchanged.
    static void modifyInstance(const WXNString& nameSpace, const WXNSmrPtr<IWexaObject>& instance,
                               const PropertyList& propertyList, const char* digest,
                               const WXNSmrPtr<IWexaTransaction>& callerTransaction);
    static void deleteInstance(const WXNString& nameSpace,
                               const WXNSmrPtr<IWexaInstanceName>& instanceName,
                               const char* digest,
                               const WXNSmrPtr<IWexaTransaction>& callerTransaction);
    // Runs the method on the provider that holds the instance; null when
    // none does. outParameters is replaced only when the provider returned
    // some: a new list in reverse order, without null values. With
    // propagateTransaction the caller's record gives the provider its
    // caller. The configured transaction time-out arms the watchdog. With a
    // digest, what the provider's transaction reports for the audit log is
    // written to the event log.
    static WXNSmrPtr<IWexaValue> executeMethod(const WXNString& nameSpace,
                                               const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                               const WXNString& methodName,
                                               const ParameterList& inParameters,
                                               ParameterList& outParameters, const char* digest,
                                               const WXNString& callerIPAddress,
                                               const WXNSmrPtr<IWexaTransaction>& callerTransaction,
                                               bool propagateTransaction);
    static WXNSmrPtr<IWexaValue> executeMethod(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                               const WXNString& methodName,
                                               const ParameterList& inParameters,
                                               ParameterList& outParameters, const char* digest,
                                               const WXNString& callerIPAddress,
                                               const WXNSmrPtr<IWexaTransaction>& callerTransaction,
                                               bool propagateTransaction);
    static WXNSmrPtr<IWexaValue> executeMethod(const WXNString& nameSpace,
                                               const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                               const WXNString& methodName,
                                               const ParameterList& inParameters,
                                               ParameterList& outParameters, const char* digest,
                                               const WXNString& callerIPAddress,
                                               const WXNSmrPtr<IWexaTransaction>& callerTransaction);
    static WXNSmrPtr<IWexaValue> executeMethod(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                               const WXNString& methodName,
                                               const ParameterList& inParameters,
                                               ParameterList& outParameters, const char* digest,
                                               const WXNString& callerIPAddress,
                                               const WXNSmrPtr<IWexaTransaction>& callerTransaction);

    // Token forms, for provider plug-ins: a refused token gives null and
    // nothing is thrown.
    static WXNSmrPtr<IWexaObject> getInstance(const Token& token, const WXNString& nameSpace,
                                              const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                              const PropertyList& propertyFilter);
    // Keys outside the filter are kept.
    static InstanceList enumerateInstances(const Token& token, const WXNString& nameSpace,
                                           const WXNString& className,
                                           const PropertyList& propertyFilter);
    static InstanceList references(const Token& token, const WXNString& nameSpace,
                                   const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                   const WXNString& resultClass);
    static InstanceList associators(const Token& token, const WXNString& nameSpace,
                                    const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                    const WXNString& assocClass, const WXNString& resultClass,
                                    const PropertyList& propertyFilter);
    // Authorizes class "." "ExecuteMethod" and asks the first provider of
    // the class.
    static WXNSmrPtr<IWexaValue> executeMethod(const Token& token, const WXNString& nameSpace,
                                               const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                               const WXNString& methodName,
                                               const ParameterList& inParameters,
                                               ParameterList& outParameters);

    // The peer node's address and secure port as "DirectoryProvider"
    // reports them; false when either is unknown.
    static bool getPeerIPInformation(WXNString& peerIPAddress, WXNString& peerSecurePort);

    // The provider owning the instance: the only one of its class, or the
    // first that returns it; null when none does.
    static qumo::IProvider* _selectProviderFromInstanceName(
        const WXNString& nameSpace, const WXNSmrPtr<IWexaInstanceName>& instanceName,
        const WXNSmrPtr<IWexaTransaction>& callerTransaction);
    // Asks "SecurityProvider" whether the digest may use the class (for a
    // method: class "." method); true, or throws CIM_ERR_ACCESS_DENIED
    // after an audit record.
    static bool _checkRequestorAccess(const WXNString& nameSpace, const WXNString& className,
                                      const WXNString& authorizationType, const char* digest,
                                      const WXNSmrPtr<IWexaTransaction>& callerTransaction,
                                      const WXNString& callerIPAddress);
    // Asks the security plug-in's authenticator; true also when CIM request
    // authentication is switched off.
    static bool _authorize(const Token& token, const WXNString& nameSpace,
                           const WXNString& className, const WXNString& operationName,
                           const WXNString& authorizationType);

private:
    ProviderRequest();

    // The digest forms' check: the digest, or else the network caller's
    // token when the caller's record came with a network request.
    static void _checkDigestCaller(const WXNString& nameSpace, const WXNString& className,
                                   const WXNString& operationName,
                                   const WXNString& authorizationType, const char* digest,
                                   const WXNSmrPtr<IWexaTransaction>& callerTransaction,
                                   const WXNString& callerIPAddress);
    [[noreturn]] static void _denyAccess(const WXNString& resourceName,
                                         const WXNSmrPtr<IWexaTransaction>& callerTransaction,
                                         const WXNString& callerIPAddress);
};

// The providers registered for the class (or "*") in the namespace, in the
// manager's order, shared with the manager: callers must not change the
// list and must skip records without a provider object. Null without a
// provider manager; throws CIM_ERR_FAILED when no provider of the class is
// loaded.
ProviderRequest::ProviderInfoList locateProviders(const WXNString& nameSpace,
                                                  const WXNString& className);

#endif
