#include "ProviderRequest.h"

#include <limits.h>
#include <stdint.h>

#include <atomic>

#include "CWXNCIMException.h"
#include "CWexaActualParameter.h"
#include "CWexaClientObject.h"
#include "CWexaHelper.h"
#include "CWexaInstanceName.h"
#include "CWexaValue.h"
#include "IAuthenticator.h"
#include "ISecurityManager.h"
#include "ISecurityToken.h"
#include "IWexaNameSpacePath.h"
#include "IWexaOperation.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "MultiResponseCollection.h"
#include "MultiResponseCollector.h"
#include "MultiResponseWriter.h"
#include "ProviderTransaction.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "QumoSecurityManager.h"
#include "SecurityException.h"
#include "WXNEMLog.h"
#include "WXNLog.h"
#include "WXNTime.h"
#include "WXNValSlist.h"
#include "WexaProviderInfo.h"
#include "WexaTransactionAuditInfo.h"
#include "WexaProviderPluginManager.h"

namespace {

const char* const ClassStr = "class";
const char* const MethodStr = "method";
const char* const DefaultNameSpace = "root/vantor/qumo";
const char* const ProbeNameSpace = "root/vantor/wexaline";
const char* const PeerInstanceProviderName = "PeerInstanceProvider";
const char* const SecurityProviderName = "SecurityProvider";
const char* const DirectoryProviderName = "DirectoryProvider";
const char* const LocalAddress = "127.0.0.1";
const char* const PeerSource = "ProviderRequest::getPeerIPAddress";
const uint32_t AccessDeniedEvent = 17984;
const uint32_t MethodAuditEvent = 17920;

std::atomic<bool> initialized(false);

typedef WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > ProviderIterator;

bool hasDigest(const char* digest)
{
    return digest != nullptr && *digest != '\0';
}

WXNString textOf(const char* digest)
{
    return digest == nullptr ? WXNString() : WXNString(digest);
}

uint32_t now()
{
    return static_cast<uint32_t>(WXNTime().seconds());
}

void logWarning(const WXNString& text)
{
    WXNLog::log("CIMOM", text, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

void logPeerError(const WXNString& text)
{
    WXNLog::log(PeerSource, text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

// A scope for calls that carry no caller: empty credentials, no watchdog.
struct LocalTransaction : ProviderTransaction {
    LocalTransaction(qumo::IProvider& provider, const WXNString& objectClass,
                     const WXNString& methodName,
                     const WXNSmrPtr<WexaTransactionInfo>& source = WXNSmrPtr<WexaTransactionInfo>())
        : ProviderTransaction(provider, WXNString(), objectClass, methodName, WXNString(),
                              WXNString(), -1, source)
    {
    }
};

// What a provider sees as the caller of a local create or delete.
WXNSmrPtr<WexaTransactionInfo> localSourceRecord(const WXNString& className,
                                                 const WXNString& operation)
{
    return WXNSmrPtr<WexaTransactionInfo>(new WexaTransactionInfo(
        WXNSmrPtr<WexaProviderAuthorization>(), className, operation, -1, LocalAddress,
        WXNString(), WXNString(), WXNString(), WXNString()));
}

// Lets a bare caller record be asked like a caller transaction.
class RecordTransaction : public IWexaTransaction {
public:
    explicit RecordTransaction(const WXNSmrPtr<WexaTransactionInfo>& record) : _record(record) {}
    WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() override { return _record; }

private:
    WXNSmrPtr<WexaTransactionInfo> _record;
};

WXNSmrPtr<IWexaTransaction> transactionOf(const WXNSmrPtr<WexaTransactionInfo>& record)
{
    if (record.IsNull())
        return WXNSmrPtr<IWexaTransaction>();
    return WXNSmrPtr<IWexaTransaction>(new RecordTransaction(record));
}

WXNSmrPtr<WexaTransactionInfo> recordOf(const WXNSmrPtr<IWexaTransaction>& transaction)
{
    if (transaction.IsNull())
        return WXNSmrPtr<WexaTransactionInfo>();
    return transaction->getTransactionInfo();
}

// A record that came with a network request carries its operation, or the
// token the operation handler took from it. Null token with fromNetwork set
// means a network caller without an identity.
ProviderRequest::Token networkCaller(const WXNSmrPtr<WexaTransactionInfo>& record,
                                     bool& fromNetwork)
{
    fromNetwork = false;
    if (record.IsNull())
        return ProviderRequest::Token();
    WXNSmrPtr<IWexaOperation> operation = record->getOperation();
    if (!operation.IsNull()) {
        fromNetwork = true;
        return operation->getAuthorization();
    }
    WXNSmrPtr<WexaProviderAuthorization> authorization = record->getProviderAuthorization();
    if (authorization.IsNull())
        return ProviderRequest::Token();
    ProviderRequest::Token token = authorization->getSecurityToken();
    fromNetwork = !token.IsNull();
    return token;
}

// Runs one collector-form provider call into a private, unbounded
// collection and hands each result to sink once the call has returned.
template <class T, class Call, class Sink>
void collect(Call call, Sink sink)
{
    WXNSmrPtr<qumo::MultiResponseCollection<T> > collection =
        qumo::MultiResponseCollection<T>::newCollection(0, -1);
    {
        WXNSmrPtr<qumo::IMultiResponse<T> > writer(new qumo::MultiResponseWriter<T>(collection));
        qumo::MultiResponseCollector<T> collector(writer);
        collection->allowComplete();
        call(collector);
    }
    while (collection->hasNext())
        sink(collection->next());
}

bool isPeerProvider(const WexaProviderInfo& info)
{
    return info.getName() == PeerInstanceProviderName;
}

WXNSmrPtr<IWexaObject> filteredCopy(const IWexaObject& object,
                                    const ProviderRequest::PropertyList& filter,
                                    bool filterOutKeys)
{
    return WXNSmrPtr<IWexaObject>(new CWexaClientObject(object, filter, filterOutKeys));
}

// The list's records in order, skipping those without a provider object;
// operation names the walk in the warning for such records, or is null for
// a silent skip.
template <class Visit>
void forEachLoaded(const ProviderRequest::ProviderInfoList& list, const char* operation,
                   Visit visit)
{
    ProviderIterator it(*list);
    while (it()) {
        WXNSmrPtr<WexaProviderInfo>& info = it.key();
        qumo::IProvider* provider = info->getProvider();
        if (provider == nullptr) {
            if (operation != nullptr)
                logWarning("Null provider pointer for provider " + info->getName() +
                           " in  ProviderRequest::" + operation + ".");
            continue;
        }
        if (!visit(*info, *provider))
            return;
    }
}

// Read once: a changed setting takes effect after a restart. 0 or less
// means no watchdog, as the result collections read the same setting.
int localGetTransactionTimeout()
{
    static std::atomic<bool> isInitialized(false);
    static std::atomic<int> cachedTimeout(600);
    if (!isInitialized.load()) {
        QumoConfigManager* config = QumoConfigManager::getInstance();
        int32_t signedValue = 0;
        uint32_t unsignedValue = 0;
        if (config->getSint32(QumoConfigManager::category_QUMO, "CimTransactionTimeout",
                              signedValue))
            cachedTimeout.store(signedValue);
        else if (config->getUint32(QumoConfigManager::category_QUMO, "TransactionTimeout",
                                   unsignedValue))
            cachedTimeout.store(unsignedValue > static_cast<uint32_t>(INT_MAX)
                                    ? INT_MAX
                                    : static_cast<int>(unsignedValue));
        isInitialized.store(true);
    }
    const int timeout = cachedTimeout.load();
    return timeout > 0 ? timeout : -1;
}

WXNSmrPtr<IWexaValue> copyOf(const WXNSmrPtr<IWexaValue>& value)
{
    if (value.IsNull())
        return WXNSmrPtr<IWexaValue>();
    return WXNSmrPtr<IWexaValue>(new CWexaValue(*value));
}

// The provider's out-parameters, front-inserted (so reversed), without
// null values; the caller's list stays when the provider gave none.
void copyOutParameters(const ProviderRequest::ParameterList& providerOut,
                       ProviderRequest::ParameterList& callerOut)
{
    if (providerOut.IsNull() || providerOut->entries() == 0)
        return;
    ProviderRequest::ParameterList copy(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >);
    WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*providerOut);
    while (it()) {
        WXNSmrPtr<IWexaActualParameter>& parameter = it.key();
        if (parameter.IsNull() || parameter->getValue().IsNull())
            continue;
        copy->prepend(WXNSmrPtr<IWexaActualParameter>(
            new CWexaActualParameter(parameter->getName(), copyOf(parameter->getValue()))));
    }
    callerOut = copy;
}

ProviderRequest::InstanceList newInstanceList()
{
    return ProviderRequest::InstanceList(new WXNValSlist<WXNSmrPtr<IWexaObject> >);
}

// Associators' per-provider work: values the provider gave, references
// fetched from the providers of their own class. Exceptions are the
// caller's to catch.
void appendAssociator(const WXNSmrPtr<IWexaValue>& value, const WXNString& nameSpace,
                      const WXNString& requestClass, const ProviderRequest::PropertyList& filter,
                      ProviderRequest::InstanceList& result)
{
    if (value.IsNull())
        return;
    WXNSmrPtr<IWexaType> type = value->getType();
    if (type.IsNull())
        return;
    if (type->isReference()) {
        WXNSmrPtr<IWexaInstanceName> reference = value->getReference();
        if (reference.IsNull())
            return;
        WXNString referenceNameSpace(DefaultNameSpace);
        WXNSmrPtr<IWexaNameSpacePath> path = reference->getNameSpacePath();
        if (!path.IsNull())
            referenceNameSpace = path->getLocalNameSpacePath();
        ProviderRequest::ProviderInfoList providers =
            locateProviders(referenceNameSpace, reference->getClassname());
        if (providers.IsNull())
            return;
        forEachLoaded(providers, nullptr, [&](WexaProviderInfo&, qumo::IProvider& provider) {
            WXNSmrPtr<IWexaObject> found;
            LocalTransaction transaction(provider, requestClass, "associators");
            provider.getInstance(found, nameSpace, reference, transaction.getTransaction(),
                                 ProviderRequest::PropertyList());
            transaction.release();
            if (found.IsNull())
                return true;
            result->append(filteredCopy(*found, filter, false));
            return false;
        });
        return;
    }
    if (type->isAtomic() || type->isArray())
        return;
    WXNSmrPtr<IWexaObject> object = value->getObject();
    if (!object.IsNull())
        result->append(filteredCopy(*object, filter, false));
}

ProviderRequest::InstanceList associatorsOf(const WXNString& nameSpace,
                                            const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                            const WXNString& assocClass,
                                            const WXNString& resultClass, const WXNString& role,
                                            const WXNString& resultRole,
                                            const ProviderRequest::PropertyList& filter)
{
    ProviderRequest::ProviderInfoList providers = locateProviders(nameSpace, assocClass);
    if (providers.IsNull())
        return ProviderRequest::InstanceList();
    const WXNString requestClass = instanceName->getClassname();
    ProviderRequest::InstanceList result = newInstanceList();
    forEachLoaded(providers, "associators", [&](WexaProviderInfo&, qumo::IProvider& provider) {
        LocalTransaction transaction(provider, requestClass, "associators");
        try {
            collect<WXNSmrPtr<IWexaValue> >(
                [&](IValueCollector& collector) {
                    provider.associators(collector, nameSpace, instanceName,
                                         transaction.getTransaction(), assocClass, resultClass,
                                         role, resultRole, ProviderRequest::PropertyList());
                },
                [&](const WXNSmrPtr<IWexaValue>& value) {
                    appendAssociator(value, nameSpace, requestClass, filter, result);
                });
            transaction.release();
        } catch (const WexaBaseException& e) {
            logWarning("Exception thrown in '" + e.getWhere() + "': " + e.getMessage());
        }
        return true;
    });
    return result;
}

ProviderRequest::InstanceList referencesOf(const WXNString& nameSpace,
                                           const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                           const WXNString& resultClass)
{
    const WXNString className = instanceName->getClassname();
    ProviderRequest::ProviderInfoList providers = locateProviders(nameSpace, className);
    if (providers.IsNull())
        return ProviderRequest::InstanceList();
    ProviderRequest::InstanceList result = newInstanceList();
    forEachLoaded(providers, "references", [&](WexaProviderInfo&, qumo::IProvider& provider) {
        LocalTransaction transaction(provider, className, "references");
        collect<WXNSmrPtr<IWexaObject> >(
            [&](IInstanceCollector& collector) {
                provider.references(collector, nameSpace, instanceName,
                                    transaction.getTransaction(), resultClass, WXNString(),
                                    ProviderRequest::PropertyList());
            },
            [&](const WXNSmrPtr<IWexaObject>& object) {
                if (!object.IsNull())
                    result->append(WXNSmrPtr<IWexaObject>(new CWexaClientObject(*object, true)));
            });
        return true;
    });
    return result;
}

ProviderRequest::InstanceList enumerateOf(const WXNString& nameSpace, const WXNString& className,
                                          const ProviderRequest::PropertyList& filter,
                                          bool filterOutKeys, bool includePeerInstances,
                                          const WXNSmrPtr<WexaTransactionInfo>& callerRecord)
{
    ProviderRequest::ProviderInfoList providers = locateProviders(nameSpace, className);
    if (providers.IsNull())
        return ProviderRequest::InstanceList();
    ProviderRequest::InstanceList result = newInstanceList();
    forEachLoaded(providers, "enumerateInstances",
                  [&](WexaProviderInfo& info, qumo::IProvider& provider) {
                      if (!includePeerInstances && isPeerProvider(info))
                          return true;
                      LocalTransaction transaction(provider, className, "enumerateInstances",
                                                   callerRecord);
                      collect<WXNSmrPtr<IWexaObject> >(
                          [&](IInstanceCollector& collector) {
                              provider.enumerateInstances(collector, nameSpace, className,
                                                          transaction.getTransaction(),
                                                          ProviderRequest::PropertyList());
                          },
                          [&](const WXNSmrPtr<IWexaObject>& object) {
                              if (!object.IsNull())
                                  result->append(filteredCopy(*object, filter, filterOutKeys));
                          });
                      return true;
                  });
    return result;
}

WXNSmrPtr<IWexaObject> getInstanceOf(const ProviderRequest::ProviderInfoList& providers,
                                     const WXNString& nameSpace,
                                     const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                     const ProviderRequest::PropertyList& filter,
                                     bool includePeerInstances)
{
    const WXNString className = instanceName->getClassname();
    WXNSmrPtr<IWexaObject> answer;
    forEachLoaded(providers, nullptr, [&](WexaProviderInfo& info, qumo::IProvider& provider) {
        if (!includePeerInstances && isPeerProvider(info))
            return true;
        LocalTransaction transaction(provider, className, "getInstance");
        WXNSmrPtr<IWexaObject> object =
            provider.getInstance(nameSpace, instanceName, transaction.getTransaction());
        if (object.IsNull())
            return true;
        answer = filteredCopy(*object, filter, false);
        return false;
    });
    return answer;
}

// The time-out, credentials and stream of a method call's transaction.
struct MethodCaller {
    WXNString digest;
    WXNString userName;
    WXNString password;
    WXNString ipAddress;
    std::ostream* dataStream = nullptr;
};

MethodCaller propagatedCaller(const WXNSmrPtr<IWexaTransaction>& callerTransaction)
{
    MethodCaller caller;
    WXNSmrPtr<WexaTransactionInfo> record = recordOf(callerTransaction);
    if (record.IsNull())
        return caller;
    caller.ipAddress = record->getIPAddress();
    caller.dataStream = record->getDataStream();
    WXNSmrPtr<WexaProviderAuthorization> authorization = record->getProviderAuthorization();
    if (!authorization.IsNull()) {
        caller.digest = authorization->getDigest();
        caller.userName = authorization->getUsername();
        caller.password = authorization->getPassword();
    }
    return caller;
}

WXNSmrPtr<IWexaValue> runMethod(qumo::IProvider& provider, const WXNString& nameSpace,
                                const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                const WXNString& methodName,
                                const ProviderRequest::ParameterList& inParameters,
                                ProviderRequest::ParameterList& outParameters,
                                ProviderTransaction& transaction)
{
    ProviderRequest::ParameterList providerOut(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >);
    WXNSmrPtr<IWexaValue> value =
        provider.executeMethod(nameSpace, instanceName, methodName, inParameters, providerOut,
                               transaction.getTransaction());
    copyOutParameters(providerOut, outParameters);
    return copyOf(value);
}

// Writes what the provider reported about a method call to the event log;
// nothing when it reported nothing.
void auditMethod(const WXNSmrPtr<IWexaTransaction>& providerTransaction, bool returnedValue,
                 const WXNSmrPtr<IWexaTransaction>& callerTransaction,
                 const WXNString& callerIPAddress)
{
    if (providerTransaction.IsNull())
        return;
    WXNSmrPtr<WexaTransactionAuditInfo> audit = providerTransaction->getAuditInfo();
    if (audit.IsNull())
        return;
    WXNString text("'");
    text += audit->getAuditOperation();
    if (callerTransaction.IsNull()) {
        text += "' on '" + audit->getAuditObject() + "' from client '" + callerIPAddress + "'";
    } else {
        text += "' called by '" +
                CWexaHelper::GetUserDescriptionFromTransaction(callerTransaction) + "' (" +
                callerIPAddress + ") on '" + audit->getAuditObject() + "'";
    }
    if (returnedValue)
        text += " with result: " + audit->getAuditResult();
    if (!audit->getAuditDescription().isNull())
        text += " (" + audit->getAuditDescription() + ")";
    WXNEMLog::log(MethodAuditEvent, 1, text, 2, now());
}

}  // namespace

ProviderRequest::ProviderInfoList locateProviders(const WXNString& nameSpace,
                                                  const WXNString& className)
{
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    if (manager == nullptr)
        return ProviderRequest::ProviderInfoList();
    ProviderRequest::ProviderInfoList list = manager->locateProviders(nameSpace, className);
    if (list.IsNull())
        return list;
    manager->awaitStarts(list);
    ProviderIterator it(*list);
    while (it())
        if (!it.key().IsNull() && it.key()->getProvider() != nullptr)
            return list;
    throw CWXNCIMException("All providers that service the class " + className +
                               " could not be loaded by the CIMOM. ",
                           1);
}

bool ProviderRequest::isInitialized()
{
    if (initialized.load())
        return true;
    if (WexaProviderPluginManager::getWexaProviderPluginManager() == nullptr)
        return false;
    initialized.store(true);
    return true;
}

qumo::IProvider* ProviderRequest::_selectProviderFromInstanceName(
    const WXNString& nameSpace, const WXNSmrPtr<IWexaInstanceName>& instanceName,
    const WXNSmrPtr<IWexaTransaction>& callerTransaction)
{
    const WXNString className = instanceName->getClassname();
    ProviderInfoList providers = locateProviders(nameSpace, className);
    if (providers.IsNull())
        return nullptr;
    if (providers->entries() == 1)
        return providers->first()->getProvider();
    qumo::IProvider* owner = nullptr;
    forEachLoaded(providers, nullptr, [&](WexaProviderInfo&, qumo::IProvider& provider) {
        WXNSmrPtr<IWexaObject> found;
        try {
            if (!callerTransaction.IsNull()) {
                found = provider.getInstance(ProbeNameSpace, instanceName, callerTransaction);
            } else {
                LocalTransaction transaction(provider, className,
                                             "_selectProviderFromInstanceName");
                found = provider.getInstance(ProbeNameSpace, instanceName,
                                             transaction.getTransaction());
            }
        } catch (...) {
            // A provider that cannot answer does not hold the instance.
            return true;
        }
        if (found.IsNull())
            return true;
        owner = &provider;
        return false;
    });
    return owner;
}

bool ProviderRequest::_checkRequestorAccess(const WXNString& nameSpace,
                                            const WXNString& className,
                                            const WXNString& authorizationType,
                                            const char* digest,
                                            const WXNSmrPtr<IWexaTransaction>& callerTransaction,
                                            const WXNString& callerIPAddress)
{
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    qumo::IProvider* security =
        manager == nullptr ? nullptr : manager->findProvider(SecurityProviderName);
    if (security == nullptr)
        _denyAccess(className, callerTransaction, callerIPAddress);

    WXNString securityNameSpace;
    WXNSmrPtr<WexaProviderInfo> info = manager->getProviderInfo(SecurityProviderName);
    if (!info.IsNull())
        securityNameSpace = info->getNameSpace();
    ParameterList in(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >);
    in->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter(
        "type", WXNSmrPtr<IWexaValue>(new CWexaValue(authorizationType)))));
    in->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter(
        "name", WXNSmrPtr<IWexaValue>(new CWexaValue(nameSpace + ":" + className)))));
    in->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter(
        "uniqueIdentifier", WXNSmrPtr<IWexaValue>(new CWexaValue(textOf(digest))))));
    ParameterList out(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >);
    WXNSmrPtr<IWexaInstanceName> target(new CWexaInstanceName(
        "WexaSec_Authentication", WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(
                                      new WXNValSlist<WXNSmrPtr<IWexaProperty> >),
        WXNSmrPtr<IWexaNameSpacePath>()));

    LocalTransaction transaction(*security, SecurityProviderName, "_checkRequestorAccess");
    WXNSmrPtr<IWexaValue> answer = security->executeMethod(
        securityNameSpace, target, "CanUserAccess", in, out, transaction.getTransaction());
    const bool allowed =
        answer->getObject()->getPropertyByName("success", false)->getValue()->getAsBool();
    transaction.release();
    if (!allowed)
        _denyAccess(className, callerTransaction, callerIPAddress);
    return true;
}

void ProviderRequest::_denyAccess(const WXNString& resourceName,
                                  const WXNSmrPtr<IWexaTransaction>& callerTransaction,
                                  const WXNString& callerIPAddress)
{
    WXNString user("unknown user");
    WXNString address(callerIPAddress);
    WXNSmrPtr<WexaTransactionInfo> record = recordOf(callerTransaction);
    if (!record.IsNull()) {
        address = record->getIPAddress();
        if (!record->getProviderAuthorization().IsNull())
            user = CWexaHelper::GetUserDescriptionFromTransaction(callerTransaction);
    }
    WXNEMLog::log(AccessDeniedEvent, 1,
                  "Access is denied to " + resourceName + " called by '" + user + "' from '" +
                      address + "'.",
                  2, now());
    throw CWXNCIMException("Access Denied to " + resourceName + ".", 2);
}

void ProviderRequest::_checkDigestCaller(const WXNString& nameSpace, const WXNString& className,
                                         const WXNString& operationName,
                                         const WXNString& authorizationType, const char* digest,
                                         const WXNSmrPtr<IWexaTransaction>& callerTransaction,
                                         const WXNString& callerIPAddress)
{
    const bool isMethod = authorizationType == MethodStr;
    const WXNString resource = isMethod ? className + "." + operationName : className;
    if (hasDigest(digest)) {
        _checkRequestorAccess(nameSpace, resource, authorizationType, digest,
                              isMethod ? callerTransaction : WXNSmrPtr<IWexaTransaction>(),
                              isMethod ? callerIPAddress : WXNString());
        return;
    }
    // Only a call that never left the process may go without a digest.
    bool fromNetwork = false;
    Token token = networkCaller(recordOf(callerTransaction), fromNetwork);
    if (!fromNetwork)
        return;
    // With request authentication off the handler serves a caller without
    // a token, so a nested call on its behalf is served too.
    if (!_authorize(token, nameSpace, className, operationName, authorizationType))
        _denyAccess(resource, callerTransaction, callerIPAddress);
}

bool ProviderRequest::_authorize(const Token& token, const WXNString& nameSpace,
                                 const WXNString& className, const WXNString& operationName,
                                 const WXNString& authorizationType)
{
    if (!QumoSecurityHelper::getInstance()->isCIMRequestAuthenticationEnabled())
        return true;
    WXNString resource = className;
    if (authorizationType.equalsIgnoreCase(MethodStr))
        resource += "." + operationName;
    try {
        if (token.IsNull()) {
            logWarning("Null security token. Access denied.");
            return false;
        }
        WXNSmrPtr<qumo::security::ISecurityManager> manager =
            qumo::security::QumoSecurityManager::getSecurityManager();
        if (manager.IsNull())
            return false;
        WXNSmrPtr<qumo::security::IAuthenticator> authenticator = manager->getAuthenticator();
        if (authenticator.IsNull())
            return false;
        return authenticator->authorize(nameSpace, resource, authorizationType, *token);
    } catch (const qumo::security::SecurityException& e) {
        QumoSecurityHelper::log("QUMO", e.getMessage(), WexaTraceLog::WEXA_WARNING,
                                WexaTraceLog::WEXA_DEBUG_LOW);
        return false;
    }
}

bool ProviderRequest::getPeerIPInformation(WXNString& peerIPAddress, WXNString& peerSecurePort)
{
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    try {
        qumo::IProvider* directory =
            manager == nullptr ? nullptr : manager->findProvider(DirectoryProviderName);
        if (directory == nullptr)
            return false;
        LocalTransaction transaction(*directory, DirectoryProviderName, "getPeerIPInformation");
        WXNObjectList instances = directory->enumerateInstances(
            DefaultNameSpace, "WexaDir_LocalSystemInfo", transaction.getTransaction());
        if (instances.IsNull() || instances->entries() == 0) {
            logPeerError("Could not get WexaDir_LocalSystemInfo from the directory provider.");
            return false;
        }
        WXNSmrPtr<IWexaObject> system = instances->first();
        WXNSmrPtr<IWexaProperty> address = system->getPropertyByName("peerNodeIP", true);
        if (address.IsNull())
            return false;
        peerIPAddress = address->getValue()->getAsString();
        WXNSmrPtr<IWexaProperty> port = system->getPropertyByName("peerSecurePort", true);
        if (port.IsNull()) {
            logPeerError("Could not get the peerSecurePort from the WexaDir_LocalSystemInfo in "
                         "the directory provider.");
            return false;
        }
        peerSecurePort = port->getValue()->getAsString();
        return true;
    } catch (...) {
        logPeerError("Unknown exception occured.");
        throw;
    }
}

// Digest forms.

WXNSmrPtr<IWexaObject> ProviderRequest::getInstance(const WXNString& nameSpace,
                                                    const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                                    const PropertyList& propertyFilter,
                                                    const char* digest, bool includePeerInstances)
{
    const WXNString className = instanceName->getClassname();
    ProviderInfoList providers = locateProviders(nameSpace, className);
    if (providers.IsNull())
        return WXNSmrPtr<IWexaObject>();
    _checkDigestCaller(nameSpace, className, "getInstance", ClassStr, digest,
                       WXNSmrPtr<IWexaTransaction>(), WXNString());
    return getInstanceOf(providers, nameSpace, instanceName, propertyFilter,
                         includePeerInstances);
}

WXNSmrPtr<IWexaObject> ProviderRequest::getInstance(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                                    const PropertyList& propertyFilter,
                                                    const char* digest, bool includePeerInstances)
{
    return getInstance(DefaultNameSpace, instanceName, propertyFilter, digest,
                       includePeerInstances);
}

ProviderRequest::InstanceList ProviderRequest::enumerateInstances(
    const WXNString& nameSpace, const WXNString& className, const PropertyList& propertyFilter,
    const char* digest, bool includePeerInstances,
    const WXNSmrPtr<WexaTransactionInfo>& callerRecord)
{
    _checkDigestCaller(nameSpace, className, "enumerateInstances", ClassStr, digest,
                       transactionOf(callerRecord), WXNString());
    return enumerateOf(nameSpace, className, propertyFilter, true, includePeerInstances,
                       callerRecord);
}

ProviderRequest::InstanceList ProviderRequest::enumerateInstances(
    const WXNString& className, const PropertyList& propertyFilter, const char* digest,
    bool includePeerInstances)
{
    return enumerateInstances(DefaultNameSpace, className, propertyFilter, digest,
                              includePeerInstances, WXNSmrPtr<WexaTransactionInfo>());
}

ProviderRequest::InstanceList ProviderRequest::references(
    const WXNString& nameSpace, const WXNSmrPtr<IWexaInstanceName>& instanceName,
    const WXNString& resultClass, const char* digest)
{
    _checkDigestCaller(nameSpace, instanceName->getClassname(), "references", ClassStr, digest,
                       WXNSmrPtr<IWexaTransaction>(), WXNString());
    return referencesOf(nameSpace, instanceName, resultClass);
}

ProviderRequest::InstanceList ProviderRequest::references(
    const WXNSmrPtr<IWexaInstanceName>& instanceName, const WXNString& resultClass,
    const char* digest)
{
    return references(DefaultNameSpace, instanceName, resultClass, digest);
}

ProviderRequest::InstanceList ProviderRequest::associators(
    const WXNString& nameSpace, const WXNSmrPtr<IWexaInstanceName>& instanceName,
    const WXNString& assocClass, const WXNString& resultClass, const WXNString& role,
    const WXNString& resultRole, const PropertyList& propertyFilter, const char* digest)
{
    _checkDigestCaller(nameSpace, instanceName->getClassname(), "associators", ClassStr, digest,
                       WXNSmrPtr<IWexaTransaction>(), WXNString());
    return associatorsOf(nameSpace, instanceName, assocClass, resultClass, role, resultRole,
                         propertyFilter);
}

ProviderRequest::InstanceList ProviderRequest::associators(
    const WXNString& nameSpace, const WXNSmrPtr<IWexaInstanceName>& instanceName,
    const WXNString& assocClass, const WXNString& resultClass, const PropertyList& propertyFilter,
    const char* digest)
{
    return associators(nameSpace, instanceName, assocClass, resultClass, WXNString(), WXNString(),
                       propertyFilter, digest);
}

ProviderRequest::InstanceList ProviderRequest::associators(
    const WXNSmrPtr<IWexaInstanceName>& instanceName, const WXNString& assocClass,
    const WXNString& resultClass, const PropertyList& propertyFilter, const char* digest)
{
    return associators(DefaultNameSpace, instanceName, assocClass, resultClass, propertyFilter,
                       digest);
}

WXNSmrPtr<IWexaInstanceName> ProviderRequest::createInstance(const WXNString& nameSpace,
                                                             const WXNSmrPtr<IWexaObject>& instance,
                                                             const char* digest)
{
    const WXNString className = instance->getClassName();
    ProviderInfoList providers = locateProviders(nameSpace, className);
    if (providers.IsNull())
        return WXNSmrPtr<IWexaInstanceName>();
    _checkDigestCaller(nameSpace, className, "createInstance", ClassStr, digest,
                       WXNSmrPtr<IWexaTransaction>(), WXNString());
    WXNSmrPtr<IWexaInstanceName> created;
    forEachLoaded(providers, nullptr, [&](WexaProviderInfo&, qumo::IProvider& provider) {
        LocalTransaction transaction(provider, className, "createInstance",
                                     localSourceRecord(className, "createInstance"));
        WXNSmrPtr<IWexaInstanceName> name =
            provider.createInstance(nameSpace, instance, transaction.getTransaction());
        if (name.IsNull())
            return true;
        created = WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(*name));
        return false;
    });
    return created;
}

void ProviderRequest::modifyInstance(const WXNString& nameSpace,
                                     const WXNSmrPtr<IWexaObject>& instance,
                                     const PropertyList& propertyList, const char* digest,
                                     const WXNSmrPtr<IWexaTransaction>& callerTransaction)
{
    const WXNString className = instance->getInstanceName()->getClassname();
    _checkDigestCaller(nameSpace, className, "modifyInstance", ClassStr, digest,
                       callerTransaction, WXNString());
    ProviderInfoList providers = locateProviders(nameSpace, className);
    bool modified = false;
    if (!providers.IsNull())
        forEachLoaded(providers, nullptr, [&](WexaProviderInfo&, qumo::IProvider& provider) {
            try {
                if (!callerTransaction.IsNull()) {
                    provider.modifyInstance(nameSpace, instance, propertyList, callerTransaction);
                } else {
                    LocalTransaction transaction(provider, className, "modifyInstance");
                    provider.modifyInstance(nameSpace, instance, propertyList,
                                            transaction.getTransaction());
                }
            } catch (const WexaBaseException& e) {
                if (e.getCode() != 6)
                    throw;
                return true;
            }
            modified = true;
            return false;
        });
    if (!modified)
        throw CWXNCIMException("Instance not found", 6);
}

void ProviderRequest::deleteInstance(const WXNString& nameSpace,
                                     const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                     const char* digest,
                                     const WXNSmrPtr<IWexaTransaction>& callerTransaction)
{
    const WXNString className = instanceName->getClassname();
    _checkDigestCaller(nameSpace, className, "deleteInstance", ClassStr, digest,
                       callerTransaction, WXNString());
    ProviderInfoList providers = locateProviders(nameSpace, className);
    bool deleted = false;
    if (!providers.IsNull())
        forEachLoaded(providers, nullptr, [&](WexaProviderInfo&, qumo::IProvider& provider) {
            try {
                if (!callerTransaction.IsNull()) {
                    provider.deleteInstance(nameSpace, instanceName, callerTransaction);
                } else {
                    LocalTransaction transaction(provider, className, "deleteInstance",
                                                 localSourceRecord(className, "deleteInstance"));
                    provider.deleteInstance(nameSpace, instanceName, transaction.getTransaction());
                }
            } catch (const WexaBaseException& e) {
                if (e.getCode() != 6)
                    throw;
                return true;
            }
            deleted = true;
            return false;
        });
    if (!deleted)
        throw CWXNCIMException("Instance not found", 6);
}

WXNSmrPtr<IWexaValue> ProviderRequest::executeMethod(
    const WXNString& nameSpace, const WXNSmrPtr<IWexaInstanceName>& instanceName,
    const WXNString& methodName, const ParameterList& inParameters, ParameterList& outParameters,
    const char* digest, const WXNString& callerIPAddress,
    const WXNSmrPtr<IWexaTransaction>& callerTransaction, bool propagateTransaction)
{
    const WXNString className = instanceName->getClassname();
    _checkDigestCaller(nameSpace, className, methodName, MethodStr, digest, callerTransaction,
                       callerIPAddress);
    qumo::IProvider* provider =
        _selectProviderFromInstanceName(nameSpace, instanceName, callerTransaction);
    if (provider == nullptr)
        return WXNSmrPtr<IWexaValue>();
    MethodCaller caller;
    if (propagateTransaction)
        caller = propagatedCaller(callerTransaction);
    ProviderTransaction transaction(*provider, propagateTransaction ? caller.digest : textOf(digest),
                                    className, methodName, caller.userName, caller.password,
                                    caller.ipAddress, caller.dataStream,
                                    localGetTransactionTimeout(), WXNSmrPtr<WexaTransactionInfo>());
    WXNSmrPtr<IWexaValue> value = runMethod(*provider, nameSpace, instanceName, methodName,
                                            inParameters, outParameters, transaction);
    if (hasDigest(digest))
        auditMethod(transaction.getTransaction(), !value.IsNull(), callerTransaction,
                    callerIPAddress);
    return value;
}

WXNSmrPtr<IWexaValue> ProviderRequest::executeMethod(
    const WXNSmrPtr<IWexaInstanceName>& instanceName, const WXNString& methodName,
    const ParameterList& inParameters, ParameterList& outParameters, const char* digest,
    const WXNString& callerIPAddress, const WXNSmrPtr<IWexaTransaction>& callerTransaction,
    bool propagateTransaction)
{
    return executeMethod(DefaultNameSpace, instanceName, methodName, inParameters, outParameters,
                         digest, callerIPAddress, callerTransaction, propagateTransaction);
}

WXNSmrPtr<IWexaValue> ProviderRequest::executeMethod(
    const WXNString& nameSpace, const WXNSmrPtr<IWexaInstanceName>& instanceName,
    const WXNString& methodName, const ParameterList& inParameters, ParameterList& outParameters,
    const char* digest, const WXNString& callerIPAddress,
    const WXNSmrPtr<IWexaTransaction>& callerTransaction)
{
    return executeMethod(nameSpace, instanceName, methodName, inParameters, outParameters, digest,
                         callerIPAddress, callerTransaction, false);
}

WXNSmrPtr<IWexaValue> ProviderRequest::executeMethod(
    const WXNSmrPtr<IWexaInstanceName>& instanceName, const WXNString& methodName,
    const ParameterList& inParameters, ParameterList& outParameters, const char* digest,
    const WXNString& callerIPAddress, const WXNSmrPtr<IWexaTransaction>& callerTransaction)
{
    return executeMethod(DefaultNameSpace, instanceName, methodName, inParameters, outParameters,
                         digest, callerIPAddress, callerTransaction, false);
}

// Token forms.

WXNSmrPtr<IWexaObject> ProviderRequest::getInstance(const Token& token, const WXNString& nameSpace,
                                                    const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                                    const PropertyList& propertyFilter)
{
    if (!_authorize(token, nameSpace, instanceName->getClassname(), "getInstance", ClassStr))
        return WXNSmrPtr<IWexaObject>();
    ProviderInfoList providers = locateProviders(nameSpace, instanceName->getClassname());
    if (providers.IsNull())
        return WXNSmrPtr<IWexaObject>();
    return getInstanceOf(providers, nameSpace, instanceName, propertyFilter, true);
}

ProviderRequest::InstanceList ProviderRequest::enumerateInstances(
    const Token& token, const WXNString& nameSpace, const WXNString& className,
    const PropertyList& propertyFilter)
{
    if (!_authorize(token, nameSpace, className, "enumerateInstances", ClassStr))
        return InstanceList();
    return enumerateOf(nameSpace, className, propertyFilter, false, true,
                       WXNSmrPtr<WexaTransactionInfo>());
}

ProviderRequest::InstanceList ProviderRequest::references(
    const Token& token, const WXNString& nameSpace,
    const WXNSmrPtr<IWexaInstanceName>& instanceName, const WXNString& resultClass)
{
    if (!_authorize(token, nameSpace, instanceName->getClassname(), "references", ClassStr))
        return InstanceList();
    return referencesOf(nameSpace, instanceName, resultClass);
}

ProviderRequest::InstanceList ProviderRequest::associators(
    const Token& token, const WXNString& nameSpace,
    const WXNSmrPtr<IWexaInstanceName>& instanceName, const WXNString& assocClass,
    const WXNString& resultClass, const PropertyList& propertyFilter)
{
    if (!_authorize(token, nameSpace, instanceName->getClassname(), "associators", ClassStr))
        return InstanceList();
    return associatorsOf(nameSpace, instanceName, assocClass, resultClass, WXNString(),
                         WXNString(), propertyFilter);
}

WXNSmrPtr<IWexaValue> ProviderRequest::executeMethod(
    const Token& token, const WXNString& nameSpace,
    const WXNSmrPtr<IWexaInstanceName>& instanceName, const WXNString& methodName,
    const ParameterList& inParameters, ParameterList& outParameters)
{
    const WXNString className = instanceName->getClassname();
    if (!_authorize(token, nameSpace, className, "ExecuteMethod", MethodStr))
        return WXNSmrPtr<IWexaValue>();
    ProviderInfoList providers = locateProviders(nameSpace, className);
    if (providers.IsNull() || providers->entries() == 0)
        return WXNSmrPtr<IWexaValue>();
    qumo::IProvider* provider = providers->first()->getProvider();
    if (provider == nullptr)
        return WXNSmrPtr<IWexaValue>();
    ProviderTransaction transaction(*provider, WXNString(), className, methodName, WXNString(),
                                    WXNString(), WXNString(), nullptr, -1,
                                    WXNSmrPtr<WexaTransactionInfo>());
    return runMethod(*provider, nameSpace, instanceName, methodName, inParameters, outParameters,
                     transaction);
}
