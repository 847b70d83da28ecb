#include "QUMO_Repository.h"

#include <strings.h>

#include "CIMOMException.h"
#include "CWexaActualParameter.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "Context.h"
#include "Helper.h"
#include "IQumoServer.h"
#include "InstanceManager.h"
#include "InstanceName.h"
#include "Provider.h"
#include "RepositoryInstanceNaming.h"
#include "WXNCIMStatus.h"
#include "WXNLog.h"
#include "WexaProviderAuthorization.h"
#include "WexaTransactionInfo.h"

const WXNString QUMO_Repository::ClassName("QUMO_Repository");
const uint32_t QUMO_Repository::NumberOfProperties = 1;
const uint32_t QUMO_Repository::NumberOfMethods = 9;
const bool QUMO_Repository::IsAssociation = false;
const WXNString QUMO_Repository::NameSpace("root/vantor/qumo");
const WXNString QUMO_Repository::DefaultServiceID("QUMO Repository Provider");

// In the order executeMethod tries them.
const QUMO_Repository::MethodEntry QUMO_Repository::Methods[] = {
    {"hasInstance", &QUMO_Repository::_hasInstance},
    {"getInstance", &QUMO_Repository::_getInstance},
    {"getInstances", &QUMO_Repository::_getInstances},
    {"addInstance", &QUMO_Repository::_addInstance},
    {"removeInstance", &QUMO_Repository::_removeInstance},
    {"replaceInstance", &QUMO_Repository::_replaceInstance},
    {"dontUseThisPurge", &QUMO_Repository::_dontUseThisPurge},
    {"dontUseThisDelete", &QUMO_Repository::_dontUseThisDelete},
    {"dontUseThisRevert", &QUMO_Repository::_dontUseThisRevert},
};

namespace {

const char* const PROPERTY_NAMES[] = {"serviceID"};

qumo::IProviderContext& contextOf(qumo::pf::InstanceManager& manager)
{
    qumo::pf::Provider* provider = manager.getProvider();
    WXNSmrPtr<qumo::IProviderContext> context =
        provider == nullptr ? WXNSmrPtr<qumo::IProviderContext>() : provider->getProviderContext();
    if (context.IsNull())
        throw CIMOMException(WXNString("QUMO_Repository"),
                             WXNString("The repository needs the provider context"),
                             CIM_ERR_FAILED);
    // The context outlives every provider and so this instance.
    return *context;
}

WXNValue code(uint32_t value) { return WXNValue(new CWexaValue(value, CWexaType::uint32)); }

WXNValue valueOf(const WXNParameterList& in, const char* name)
{
    return qumo::pf::Helper::getParameterByName(WXNString(name), in)->getValue();
}

WXNSmrPtr<WXNString> stringOf(const WXNParameterList& in, const char* name)
{
    WXNValue value = valueOf(in, name);
    return value.IsNull() ? WXNSmrPtr<WXNString>() : WXNSmrPtr<WXNString>(new WXNString(value->getAsString()));
}

WXNInstanceName referenceOf(const WXNParameterList& in, const char* name)
{
    WXNValue value = valueOf(in, name);
    return value.IsNull() ? WXNInstanceName() : value->getReference();
}

WXNObject objectOf(const WXNParameterList& in, const char* name)
{
    WXNValue value = valueOf(in, name);
    return value.IsNull() ? WXNObject() : value->getObject();
}

void addOut(WXNParameterList& out, const char* name, const WXNValue& value)
{
    if (out.IsNull())
        out = WXNParameterList(new WXNValSlist<WXNParameter>());
    out->append(WXNParameter(new CWexaActualParameter(WXNString(name), value)));
}

void log(const WXNString& text, WexaTraceLog::Severity severity)
{
    try {
        WXNLog::log(WXNString("RepositoryProvider"), text, severity,
                    WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (const WXNLog::LogNotInitializedException&) {
    }
}

}  // namespace

QUMO_Repository::QUMO_Repository(qumo::pf::InstanceManager& manager)
    : qumo::pf::Instance(manager), _serviceID(DefaultServiceID), _store(contextOf(manager))
{
}

QUMO_Repository::QUMO_Repository(qumo::pf::InstanceManager& manager, const WXNString& serviceID)
    : qumo::pf::Instance(manager), _serviceID(serviceID), _store(contextOf(manager))
{
}

QUMO_Repository::~QUMO_Repository() {}

const WXNString& QUMO_Repository::getClassName() const { return ClassName; }

WXNString QUMO_Repository::getBaseClasses() const { return ClassName; }

size_t QUMO_Repository::getNumberOfProperties(bool) const { return NumberOfProperties; }

WXNProperty QUMO_Repository::getPropertyAt(size_t position, bool)
{
    if (position != 0)
        return WXNProperty();
    return WXNProperty(
        new CWexaProperty(_getPropertyName(0), WXNValue(new CWexaValue(_serviceID)), true));
}

WXNProperty QUMO_Repository::getPropertyByName(const WXNString& name, bool includeBaseclass)
{
    int index = _getPropertyIndex(name);
    return index < 0 ? WXNProperty() : getPropertyAt(static_cast<size_t>(index), includeBaseclass);
}

int QUMO_Repository::_getPropertyIndex(const WXNString& name)
{
    for (size_t i = 0; i < NumberOfProperties; ++i) {
        if (name.equalsIgnoreCase(PROPERTY_NAMES[i]))
            return static_cast<int>(i);
    }
    return -1;
}

WXNString QUMO_Repository::_getPropertyName(size_t index)
{
    return index < NumberOfProperties ? WXNString(PROPERTY_NAMES[index]) : WXNString();
}

WXNValue QUMO_Repository::executeMethod(const WXNString& method, WXNParameterList inParameters,
                                        WXNParameterList& outParameters,
                                        const WXNTransaction& txn)
{
    for (const MethodEntry& entry : Methods) {
        if (!method.equalsIgnoreCase(entry.name))
            continue;
        checkCaller(WXNString(entry.name), txn);
        WXNTransaction transaction = txn;
        return (this->*entry.handler)(inParameters, outParameters, transaction);
    }
    return WXNValue();
}

// Requests the server builds for its own components carry no client
// operation; every other caller needs the server's permission for the
// method, which the role definitions give to administrators.
void QUMO_Repository::checkCaller(const WXNString& method, const WXNTransaction& txn) const
{
    if (txn.IsNull())
        return;
    WXNSmrPtr<WexaTransactionInfo> info = txn->getTransactionInfo();
    if (info.IsNull() || info->getOperation().IsNull())
        return;
    WXNSmrPtr<WexaProviderAuthorization> authorization = info->getProviderAuthorization();
    qumo::IQumoServer::SecurityToken token;
    if (!authorization.IsNull())
        token = authorization->getSecurityToken();
    if (providerContext().getQumoServer().checkRequestorAccess(WXNString("method"), NameSpace,
                                                               ClassName, method, token, true))
        return;
    throw CIMOMException(WXNString("QUMO_Repository::") + method,
                         WXNString("Access denied to the repository method ") + method,
                         CIM_ERR_ACCESS_DENIED);
}

qumo::IProviderContext& QUMO_Repository::providerContext() const
{
    return contextOf(getInstanceManager());
}

// An embedded instance sent over CIM-XML carries no path: it is placed in
// this namespace, where the call that carried it ran, and named after its
// class's keys. A reference is matched on its class and keys, in the
// namespace it names or else in this one, whichever form carried it.
WXNInstanceName QUMO_Repository::namedReferenceOf(const WXNParameterList& in,
                                                  const char* name) const
{
    WXNInstanceName reference = referenceOf(in, name);
    if (reference.IsNull())
        return reference;
    return qumo::repository::storedNameOf(reference, NameSpace,
                                          providerContext().getAdvertisedHostName());
}

WXNObject QUMO_Repository::namedObjectOf(const WXNParameterList& in, const char* name) const
{
    WXNObject object = objectOf(in, name);
    if (object.IsNull() || qumo::repository::hasUsableName(object))
        return object;
    qumo::IProviderContext& context = providerContext();
    return qumo::repository::withInstanceName(object, *context.getCimomOperationInterface(),
                                              NameSpace, context.getAdvertisedHostName());
}

void QUMO_Repository::update(qumo::pf::Context* context)
{
    if (context == nullptr) {
        log(WXNString("update() called with NULL context argument"), WexaTraceLog::WEXA_WARNING);
        return;
    }
    setUpdateStamp(static_cast<time_t>(context->getCurrentTimeStamp()));
    WXNString serviceID;
    updatePropertyValues(context, serviceID);
    WXNValSlist<WXNString> changed;
    if (!(_serviceID == serviceID)) {
        _serviceID = serviceID;
        changed.append(_getPropertyName(0));
    }
    _fireIndications(IWexaIndication::IndicationChange, changed, WXNObject());
}

void QUMO_Repository::updateInstance(qumo::pf::Context* context)
{
    update(context);
    _buildAssociators();
}

void QUMO_Repository::updatePropertyValues(qumo::pf::Context*, WXNString&) {}

void QUMO_Repository::_buildAssociators() {}

WXNObjectList QUMO_Repository::associators(const WXNString&, const WXNString&, bool&,
                                           qumo::pf::Context*)
{
    return WXNObjectList(new WXNValSlist<WXNObject>());
}

void QUMO_Repository::destroy() {}

void QUMO_Repository::associate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}

void QUMO_Repository::disAssociate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}

WXNString QUMO_Repository::getKey() const { return ClassName; }

void QUMO_Repository::notifyObservers() {}

void QUMO_Repository::removeFromObjectTable() {}

bool QUMO_Repository::operator==(const IWexaObject&) const { return false; }

WXNSmrPtr<qumo::pf::Instance> QUMO_Repository::createInstance()
{
    return WXNSmrPtr<qumo::pf::Instance>();
}

qumo::pf::InstanceList QUMO_Repository::createAllInstances() { return qumo::pf::InstanceList(); }

WXNInstanceName QUMO_Repository::createInstanceName(qumo::pf::Context*)
{
    return WXNInstanceName();
}

WXNSmrPtr<qumo::pf::Instance> QUMO_Repository::create(qumo::pf::InstanceManager& manager,
                                                      qumo::pf::Context* context)
{
    QUMO_Repository* repository = new QUMO_Repository(manager);
    WXNSmrPtr<qumo::pf::Instance> instance(repository);
    // The one made at start-up has no request to take values from.
    if (context != nullptr)
        repository->update(context);
    qumo::pf::WXNPropertyList keys(new WXNValSlist<WXNProperty>());
    keys->append(WXNProperty(new CWexaProperty(
        _getPropertyName(0), WXNValue(new CWexaValue(repository->_serviceID)), true)));
    WXNString host = contextOf(manager).getAdvertisedHostName();
    WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(host, NameSpace));
    repository->setInstanceName(
        WXNInstanceName(new qumo::pf::InstanceName(repository->getClassName(), keys, path)));
    manager.registerInstance(instance);
    return instance;
}

// ---- the methods ------------------------------------------------------------

WXNValue QUMO_Repository::_hasInstance(WXNParameterList& in, WXNParameterList& out,
                                       WXNTransaction& txn)
{
    WXNInstanceName name = namedReferenceOf(in, "instanceName");
    WXNSmrPtr<bool> result;
    uint32_t rc = _store.hasInstance(txn, name, result);
    if (rc == 0 && !result.IsNull())
        addOut(out, "result", WXNValue(new CWexaValue(*result, CWexaType::boolean)));
    return code(rc);
}

WXNValue QUMO_Repository::_getInstance(WXNParameterList& in, WXNParameterList& out,
                                       WXNTransaction& txn)
{
    WXNInstanceName name = namedReferenceOf(in, "instanceName");
    WXNObject result;
    uint32_t rc = _store.getInstance(txn, name, result);
    if (!result.IsNull())
        addOut(out, "result", WXNValue(new CWexaValue(result)));
    return code(rc);
}

WXNValue QUMO_Repository::_getInstances(WXNParameterList& in, WXNParameterList& out,
                                        WXNTransaction& txn)
{
    WXNSmrPtr<WXNString> nameSpace = stringOf(in, "namespaceName");
    WXNSmrPtr<WXNString> className = stringOf(in, "className");
    RepositoryStore::ObjectList results;
    uint32_t rc = _store.getInstances(txn, nameSpace, className, results);
    if (!results.IsNull()) {
        WXNSmrPtr<WXNValSlist<WXNValue> > elements(new WXNValSlist<WXNValue>());
        for (uint64_t i = 0; i < results->entries(); ++i)
            elements->append(WXNValue(new CWexaValue(results->at(i))));
        // An array of embedded instances, as the registration declares it,
        // so that CIM-XML carries it as one (DSP0201).
        WXNSmrPtr<IWexaType> type(
            new CWexaType(WXNString("IWexaObject"), false, false, true, false, true));
        addOut(out, "results", WXNValue(new CWexaValue(elements, type)));
    }
    return code(rc);
}

WXNValue QUMO_Repository::_addInstance(WXNParameterList& in, WXNParameterList&,
                                       WXNTransaction& txn)
{
    return code(_store.addInstance(txn, namedObjectOf(in, "inst")));
}

WXNValue QUMO_Repository::_removeInstance(WXNParameterList& in, WXNParameterList&,
                                          WXNTransaction& txn)
{
    return code(_store.removeInstance(txn, namedReferenceOf(in, "instanceName")));
}

WXNValue QUMO_Repository::_replaceInstance(WXNParameterList& in, WXNParameterList&,
                                           WXNTransaction& txn)
{
    return code(_store.replaceInstance(txn, namedObjectOf(in, "inst")));
}

WXNValue QUMO_Repository::_dontUseThisPurge(WXNParameterList&, WXNParameterList&,
                                            WXNTransaction& txn)
{
    return code(_store.dontUseThisPurge(txn));
}

WXNValue QUMO_Repository::_dontUseThisDelete(WXNParameterList&, WXNParameterList&,
                                             WXNTransaction& txn)
{
    return code(_store.dontUseThisDelete(txn));
}

WXNValue QUMO_Repository::_dontUseThisRevert(WXNParameterList&, WXNParameterList&,
                                             WXNTransaction& txn)
{
    return code(_store.dontUseThisRevert(txn));
}
