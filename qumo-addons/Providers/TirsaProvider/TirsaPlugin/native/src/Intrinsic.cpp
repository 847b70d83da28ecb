#include "native/Intrinsic.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "CIMApi.h"
#include "CWexaBaseObject.h"
#include "IProvider.h"
#include "IWexaClass.h"
#include "IWexaRepository.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "ISecurityToken.h"
#include "ProviderCallRequestor.h"
#include "WexaProviderAuthorization.h"
#include "WexaProviderInfo.h"
#include "WexaProviderPluginManager.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationSubscription.h"
#include "manager/Container.h"
#include "manager/TirsaProvider.h"
#include "native/ClassCache.h"
#include "native/Instance.h"
#include "native/Response.h"
#include "native/Session.h"
#include "translator/Class.h"
#include "translator/Exception.h"
#include "translator/Instance.h"
#include "translator/InstanceName.h"
#include "translator/Namespace.h"
#include "translator/Parameter.h"
#include "translator/Property.h"
#include "translator/String.h"
#include "translator/Transaction.h"
#include "translator/Value.h"

namespace com::vantor::pelk::tirsa::native {

namespace C = ::qumo::provider::tirsa::translator::C;
namespace F = ::qumo::provider::tirsa::translator::F;
using ::qumo::provider::tirsa::translator::N::Response::Result;
typedef C::Exception::ErrorFamily Family;
typedef ClassCache::ClassPathsParentless Paths;
typedef WXNSmrPtr<IWexaInstanceName> NName;
typedef WXNSmrPtr<IWexaObject> NObject;

namespace {

const WXNSmrPtr<IWexaNameSpacePath> noPath;

WXNString text(const std::string& s)
{
    return C::String::f2n(s);
}

// The namespace of a class; a class without one stands in the first
// namespace the session serves.
std::string namespaceOf(const api::ClassDef& cls, const Session& session)
{
    if (!cls.isAbstract())
        return cls.getNamespace();
    const std::vector<std::string>& served = session.getNamespaceList();
    return served.empty() ? std::string() : served.front();
}

// The name of a filter class for the server; a root class is none.
WXNString filterName(const api::ClassDef& cls)
{
    return Paths::isBase(cls) ? WXNString("") : text(cls.getName());
}

void splitPath(const std::string& path, std::string& className, std::string& nameSpace)
{
    api::ClassDef::parseFqName(path, className, nameSpace);
}

// A caller record seen as a transaction, for the client's constructor.
class CallerTransaction : public IWexaTransaction {
public:
    explicit CallerTransaction(const WXNSmrPtr<WexaTransactionInfo>& record) : record(record) {}
    WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() override { return record; }

private:
    WXNSmrPtr<WexaTransactionInfo> record;
};

bool hasCaller(const WXNSmrPtr<IWexaTransaction>& transaction)
{
    if (transaction.IsNull())
        return false;
    const WXNSmrPtr<WexaTransactionInfo> info = transaction->getTransactionInfo();
    return !info.IsNull() && !info->getProviderAuthorization().IsNull();
}

// An instance from the object manager itself, asked as the caller of the
// request in progress: the request's own transaction when it names its
// caller, else the caller's token. Only a call with no request behind it
// asks as the server.
NObject fetch(const WXNString& nameSpace, const NName& name, const Intrinsic::NPropertyList& list,
              const Intrinsic::Transaction& transaction)
{
    bool serverOwnCall = false;
    Intrinsic::Transaction::caller(serverOwnCall);
    if (serverOwnCall)
        return CIMApi::getInstance()->getInstance(nameSpace, name, list, CIMApi::DefaultTimeout,
                                                  nullptr, nullptr, nullptr);
    WXNSmrPtr<IWexaTransaction> request;
    try {
        request = F::Context::Provider::Container::D::current()->getSession();
    } catch (const api::Exception&) {
    }
    if (!hasCaller(request))
        request = WXNSmrPtr<IWexaTransaction>(new CallerTransaction(transaction.info()));
    CIMApi client(request);
    return client.getInstance(nameSpace, name, list, CIMApi::DefaultTimeout, nullptr, nullptr,
                              nullptr);
}

// Class definitions made for a cache stay for the life of the process:
// instances and the instance-cache file may refer to them after their
// session has gone.
void keep(C::ClassRef cls)
{
    static std::vector<const C::Class::D*>* const kept = new std::vector<const C::Class::D*>;
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    kept->push_back(cls.release());
}

}  // namespace

// ---- the provider transaction

WXNSmrPtr<qumo::security::ISecurityToken> Intrinsic::Transaction::caller(bool& serverOwnCall)
{
    serverOwnCall = false;
    bool request = false;
    WXNSmrPtr<qumo::security::ISecurityToken> token;
    try {
        const auto container = F::Context::Provider::Container::D::current();
        token = container->token();
        request = true;
    } catch (const api::Exception&) {
    }
    // A bridge in native mode hands requests to its native provider in the
    // server's own provider-call scope, which names the caller.
    if (token.IsNull() && ProviderCallRequestor::inCall()) {
        token = ProviderCallRequestor::getToken();
        serverOwnCall = ProviderCallRequestor::isServerOwnCall();
        request = true;
    }
    if (!request)
        serverOwnCall = true;
    return token;
}

Intrinsic::Transaction::Transaction(qumo::IProvider& p, const WXNString& method,
                                    const WXNString& cls)
    : provider(p), methodName(method), className(cls)
{
    bool serverOwnCall = false;
    const WXNSmrPtr<qumo::security::ISecurityToken> token = caller(serverOwnCall);
    transactionInfo = WXNSmrPtr<WexaTransactionInfo>(new WexaTransactionInfo(
        WXNSmrPtr<WexaProviderAuthorization>(new WexaProviderAuthorization(token)), className,
        methodName, -1, WXNString(""), WXNString(""), WXNString(""), WXNString(""), WXNString("")));
    ProviderCallRequestor::enter(this, token, serverOwnCall);
    try {
        transaction = provider.startTransaction(transactionInfo);
    } catch (...) {
        ProviderCallRequestor::leave(this);
        throw;
    }
}

Intrinsic::Transaction::~Transaction()
{
    try {
        provider.endTransaction(transaction);
    } catch (...) {
    }
    ProviderCallRequestor::leave(this);
}

// ---- the property selection

Intrinsic::PropertyList::PropertyList(const api::PropertySet& constraints)
    : f_propertyIn(constraints.find(api::InstanceConstraints::getPropertyList().getName())),
      n_propertiesIn(new WXNValSlist<WXNString>)
{
    if (const api::Property* populated =
            constraints.find(api::InstanceConstraints::getAssurePopulated().getName()))
        f_assurePopulated = populated->getValue().isAssigned() &&
                            populated->getValue().getBoolean();
    if (f_propertyIn != nullptr && f_propertyIn->getValue().isAssigned()) {
        for (const std::string& name : f_propertyIn->getValue().getStringArray()) {
            const WXNString n = text(name);
            if (n.isNull())
                continue;
            n_propertiesIn->append(n);
            n_propertiesIn2.insert(n);
        }
    }
}

bool Intrinsic::PropertyList::getAssurePopulated(bool consider) const
{
    if (!consider)
        return f_assurePopulated;
    return f_assurePopulated || f_propertyIn != nullptr;
}

const Intrinsic::NPropertyList& Intrinsic::PropertyList::filterProperties(IWexaObject& object)
{
    if (f_propertyIn == nullptr)
        return n_propertiesOut;
    n_propertiesOut = NPropertyList(new WXNValSlist<WXNString>);
    if (n_propertiesIn2.empty())
        return n_propertiesOut;
    const int count = object.getNumberOfProperties(true);
    for (int i = 0; i < count; ++i) {
        const WXNSmrPtr<IWexaProperty> property = object.getPropertyAt(i, true);
        if (property.IsNull())
            continue;
        const WXNString name = property->getName();
        if (property->isKey() || n_propertiesIn2.count(name) != 0)
            n_propertiesOut->append(name);
    }
    return n_propertiesOut;
}

NObject Intrinsic::PropertyList::filterInstance(const NObject& object)
{
    if (f_propertyIn == nullptr || object.IsNull())
        return object;
    return NObject(new CWexaBaseObject(*object, filterProperties(*object), false));
}

// ---- the operations

Intrinsic::Intrinsic(const Session& s) : session(s.self()), native(&s) {}

Intrinsic::~Intrinsic() {}

api::InstanceRef Intrinsic::GetInstance(const std::string& name,
                                        const api::PropertySet& constraints, bool& classFound)
{
    const std::string path = api::InstanceName::getClassName(name);
    const api::ClassDef* cls = native->findClass(path);
    classFound = cls != nullptr;
    if (cls == nullptr)
        return api::InstanceRef();
    std::string className;
    std::string nameSpace;
    splitPath(path, className, nameSpace);
    if (nameSpace.empty())
        nameSpace = namespaceOf(*cls, *native);
    const NName serverName = C::InstanceName::f2n(name, session, noPath);
    if (serverName.IsNull())
        return api::InstanceRef();
    PropertyList selection(constraints);
    NObject object;
    {
        Transaction transaction(native->getNativeProvider(), "GetInstance", text(className));
        native->getNativeProvider().getInstance(object, text(nameSpace), serverName, transaction,
                                                selection.forServer());
    }
    if (object.IsNull())
        return api::InstanceRef();
    return C::Instance::n2f(selection.filterInstance(object), session, WXNString(""), false);
}

void Intrinsic::EnumerateInstances(api::InstanceCollector& collector, const api::ClassDef& type,
                                   const api::PropertySet& constraints)
{
    const Paths::Filter filter = Paths::getFilter(type);
    if (filter != Paths::Invalid) {
        // A root class stands for the top-level classes of every served
        // namespace, in the order of the list.
        ClassCache::ClassVector classes;
        {
            api::base::AnyClassDefSession::StateLock lock(native);
            for (const std::string& ns : native->getNamespaceList()) {
                const auto found = native->getClassCache().getClassesParentless().findClasses(ns, filter);
                classes.insert(classes.end(), found->begin(), found->end());
            }
        }
        for (const api::ClassDef* cls : classes)
            EnumerateInstances(collector, *cls, constraints);
        return;
    }
    const WXNString className = text(type.getName());
    const WXNString nameSpace = text(namespaceOf(type, *native));
    PropertyList selection(constraints);
    qumo::IProvider& provider = native->getNativeProvider();
    if (selection.getAssurePopulated(true)) {
        Result<IWexaObject> objects;
        {
            Transaction transaction(provider, "EnumerateInstances", className);
            provider.enumerateInstances(objects, nameSpace, className, transaction,
                                        selection.forServer());
        }
        auto& found = objects.collection();
        while (found.hasNext()) {
            const NObject object = found.next();
            if (!object.IsNull())
                collector.add(C::Instance::n2f(selection.filterInstance(object), session,
                                               WXNString(""), false));
        }
        return;
    }
    Result<IWexaInstanceName> names;
    {
        Transaction transaction(provider, "EnumerateInstanceNames", className);
        provider.enumerateInstanceNames(names, nameSpace, className, transaction);
    }
    auto& found = names.collection();
    while (found.hasNext()) {
        const NName name = found.next();
        if (!name.IsNull())
            collector.add(C::Instance::n2f(name, session, WXNString("")));
    }
}

void Intrinsic::Associators(api::InstanceCollector& collector,
                            const api::ConstInstanceRef& instance,
                            const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                            const std::string& role, const std::string& resultRole,
                            const api::PropertySet& constraints)
{
    const api::ClassDef& cls = instance->getClass();
    const WXNString nameSpace = text(namespaceOf(cls, *native));
    const WXNString className = text(cls.getName());
    const api::SessionRef source = instance->getSession();
    const NName serverName = C::InstanceName::f2n(instance->instanceName(), source, noPath);
    const WXNString assocFilter = filterName(assocClass);
    const WXNString resultFilter = filterName(resultClass);
    PropertyList selection(constraints);
    qumo::IProvider& provider = native->getNativeProvider();
    if (selection.getAssurePopulated(true)) {
        Result<IWexaValue> values;
        Transaction transaction(provider, "Associators", className);
        provider.associators(values, nameSpace, serverName, transaction, assocFilter, resultFilter,
                             text(role), text(resultRole), selection.forServer());
        auto& found = values.collection();
        while (found.hasNext()) {
            const WXNSmrPtr<IWexaValue> value = found.next();
            if (value.IsNull())
                continue;
            NObject object;
            const WXNSmrPtr<IWexaType> type = value->getType();
            if (!type.IsNull() && type->isReference()) {
                // Fetched again from the object manager itself, as the
                // request's caller where there is one.
                const NName reference = value->getReference();
                if (reference.IsNull())
                    continue;
                WXNString where = C::Namespace::n2n(reference);
                if (where.isNull())
                    where = nameSpace;
                object = fetch(where, reference, selection.forServer(), transaction);
            } else {
                object = value->getObject();
            }
            if (!object.IsNull())
                collector.add(C::Instance::n2f(selection.filterInstance(object), source,
                                               WXNString(""), false));
        }
        return;
    }
    Result<IWexaInstanceName> names;
    {
        Transaction transaction(provider, "AssociatorNames", className);
        provider.associatorNames(names, nameSpace, serverName, transaction, assocFilter,
                                 resultFilter, text(role), text(resultRole));
    }
    auto& found = names.collection();
    while (found.hasNext()) {
        const NName name = found.next();
        if (!name.IsNull())
            collector.add(C::Instance::n2f(name, source, WXNString("")));
    }
}

void Intrinsic::References(api::InstanceCollector& collector, const api::ConstInstanceRef& instance,
                           const api::ClassDef& remoteClass, const api::ClassDef& resultClass,
                           const std::string& role, const api::PropertySet& constraints)
{
    const api::ClassDef& cls = instance->getClass();
    const WXNString nameSpace = text(namespaceOf(cls, *native));
    const WXNString className = text(cls.getName());
    const api::SessionRef source = instance->getSession();
    const NName serverName = C::InstanceName::f2n(instance->instanceName(), source, noPath);
    const bool remoteFiltering = !filterName(remoteClass).isNull();
    const std::string sourceText =
        remoteFiltering ? C::InstanceName::n2f(serverName, source, WXNString("")) : std::string();
    const WXNString resultFilter = filterName(resultClass);
    PropertyList selection(constraints);
    qumo::IProvider& provider = native->getNativeProvider();
    const auto offer = [&](const api::InstanceRef& association) {
        if (!association)
            return;
        if (remoteFiltering && !isRemoteClass(sourceText, *association, remoteClass))
            return;
        collector.add(association);
    };
    if (selection.getAssurePopulated(true)) {
        Result<IWexaObject> objects;
        {
            Transaction transaction(provider, "References", className);
            provider.references(objects, nameSpace, serverName, transaction, resultFilter,
                                text(role), selection.forServer());
        }
        auto& found = objects.collection();
        while (found.hasNext()) {
            const NObject object = found.next();
            if (!object.IsNull())
                offer(C::Instance::n2f(selection.filterInstance(object), source, WXNString(""),
                                       false));
        }
        return;
    }
    Result<IWexaInstanceName> names;
    {
        Transaction transaction(provider, "ReferenceNames", className);
        provider.referenceNames(names, nameSpace, serverName, transaction, resultFilter,
                                text(role));
    }
    auto& found = names.collection();
    while (found.hasNext()) {
        const NName name = found.next();
        if (!name.IsNull())
            offer(C::Instance::n2f(name, source, WXNString("")));
    }
}

bool Intrinsic::isRemoteClass(const std::string& name, const api::Instance& association,
                              const api::ClassDef& cls)
{
    CI_AutoPtr_U<api::ConstPropertyIterator> it = association.getProperties(false);
    const api::ConstPropertyIterator& all = *it;
    while (all.hasNext()) {
        const api::Value& value = all.next().getValue();
        if (!value.isAssigned() || value.getType().getType() != api::Type::TYPE_REFERENCE)
            continue;
        const api::InstanceRef referenced = value.getReference();
        if (referenced && referenced->instanceName() != name && referenced->getClass().isA(cls))
            return true;
    }
    return false;
}

api::InstanceRef Intrinsic::CreateInstance(const std::string& name)
{
    std::string className;
    std::string nameSpace;
    splitPath(api::InstanceName::getClassName(name), className, nameSpace);
    if (nameSpace.empty() && !native->getNamespaceList().empty())
        nameSpace = native->getNamespaceList().front();
    qumo::IProvider& provider = native->getNativeProvider();
    Transaction transaction(provider, "CreateInstance", text(className));
    const NName serverName =
        C::InstanceName::f2n(name, session, C::Namespace::n2n(text(nameSpace)));
    api::PropertySet keys;
    const api::ClassDef& cls = api::InstanceName::decode(keys, name, session);
    WXNSmrPtr<CWexaBaseObject::PropertyList> properties(new CWexaBaseObject::PropertyList);
    {
        CI_AutoPtr_U<api::ConstPropertyIterator> it =
            static_cast<const api::PropertySet&>(keys).getAll();
        const api::ConstPropertyIterator& all = *it;
        while (all.hasNext())
            properties->append(C::Property::f2n(all.next(), api::SessionRef()));
    }
    const NObject object(new CWexaBaseObject(*serverName, properties));
    // The provider's refusal is the caller's answer.
    const NName created = provider.createInstance(text(nameSpace), object, transaction);
    api::InstanceRef instance;
    if (!created.IsNull())
        instance = C::Instance::n2f(created, session, WXNString(""));
    if (!instance)
        instance = cls.newInstance(session, keys, api::PropertySet());
    if (!instance)
        C::Exception::raise(name, Family::ERROR_FAMILY_OPERATION_NOT_AVAILABLE,
                            C::Exception::Internal);
    return instance;
}

void Intrinsic::DeleteInstance(const std::string& name)
{
    Session& owner = const_cast<Session&>(*native);
    const api::InstanceRef found = owner.findInstance(name, api::PropertySet::EMPTY);
    if (found) {
        owner.uncacheInstance(found);
        // A subscription is the object layer's own, held by this session's
        // cache alone: once out of it, with its observers withdrawn, it is
        // gone. The native provider never had it.
        if (dynamic_cast<const api::ind::IndicationSubscription*>(found.get()) != nullptr)
            return;
    }
    std::string className;
    std::string nameSpace;
    const std::string path = api::InstanceName::getClassName(name);
    splitPath(path, className, nameSpace);
    if (nameSpace.empty()) {
        const api::ClassDef* cls = native->findClass(path);
        nameSpace = cls == nullptr ? std::string() : namespaceOf(*cls, *native);
    }
    const NName serverName = C::InstanceName::f2n(name, session, noPath);
    qumo::IProvider& provider = native->getNativeProvider();
    Transaction transaction(provider, "DeleteInstance", text(className));
    provider.deleteInstance(text(nameSpace), serverName, transaction);
}

api::Value Intrinsic::InvokeMethod(const api::Instance& instance, const std::string& methodName,
                                   api::ParameterSet& parameters)
{
    const api::ClassDef& cls = instance.getClass();
    const api::MethodDef& method = cls.getMethod(methodName, false);
    const WXNString nameSpace = text(namespaceOf(cls, *native));
    const WXNString className = text(cls.getName());
    const NName serverName = C::InstanceName::f2n(instance.instanceName(), session, noPath);
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > in(
        new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >);
    {
        CI_AutoPtr_U<api::ConstParameterIterator> it =
            static_cast<const api::ParameterSet&>(parameters).getAll();
        const api::ConstParameterIterator& all = *it;
        while (all.hasNext()) {
            const api::Parameter& parameter = all.next();
            if ((C::ParameterDef::f2f(parameter) & api::ParameterDef::PIOM_IN) != 0)
                in->append(C::Parameter::f2n(parameter, api::SessionRef()));
        }
    }
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > out(
        new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >);
    qumo::IProvider& provider = native->getNativeProvider();
    WXNSmrPtr<IWexaValue> returned;
    {
        Transaction transaction(provider, "ExecuteMethod", className);
        returned = provider.executeMethod(nameSpace, serverName, text(methodName), in, out,
                                          transaction);
    }
    const api::InstanceRef target(const_cast<api::Instance*>(&instance));
    WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > each(*out);
    while (each()) {
        const WXNSmrPtr<IWexaActualParameter>& given = each.key();
        if (given.IsNull())
            continue;
        const api::Parameter parameter = C::Parameter::n2f(given, method, target);
        api::Parameter* present = parameters.find(parameter.getName());
        if (present == nullptr) {
            parameters.add(parameter);
        } else if ((C::ParameterDef::f2f(*present) & api::ParameterDef::PIOM_OUT) != 0) {
            *present = parameter;
        } else {
            C::Exception::raise("Given parameter is not outbound: " + cls.getFqName() + "." +
                                    methodName + "(" + parameter.getName() + ")",
                                Family::ERROR_FAMILY_INVALID_PARAMETER, C::Exception::Internal);
        }
    }
    return C::Value::n2f(returned, session, WXNString(""));
}

void Intrinsic::SetProperty(const api::Instance& instance, const std::string& propertyName,
                            const api::Value& value)
{
    const api::ClassDef& cls = instance.getClass();
    const WXNString nameSpace = text(namespaceOf(cls, *native));
    const WXNSmrPtr<IWexaValue> serverValue = C::Value::f2n(value, api::Type::TYPE_UNKNOWN);
    const NName serverName = C::InstanceName::f2n(instance.instanceName(), session, noPath);
    qumo::IProvider& provider = native->getNativeProvider();
    Transaction transaction(provider, "SetProperty", text(cls.getName()));
    provider.setProperty(nameSpace, serverName, text(propertyName), serverValue, transaction);
}

bool Intrinsic::Repository()
{
    ClassCache& cache = native->getClassCache();
    cache.setInitialized(true);
    const ::qumo::provider::tirsa::manager::Container& container =
        native->getControllingProvider().getContainer();
    const std::string& providerId = container.f_providerId;
    const WXNSmrPtr<IWexaRepository> repository = container.n_repository;
    if (repository.IsNull())
        C::Exception::raise(
            "Repository is NULL while attempting to query class data from provider " + providerId,
            Family::ERROR_FAMILY_NOT_FOUND, C::Exception::Internal);
    WexaProviderPluginManager* registry = WexaProviderPluginManager::getWexaProviderPluginManager();
    for (const std::string& ns : native->getNamespaceList()) {
        const WXNString nameSpace = text(ns);
        const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > classes =
            repository->enumerateClasses(nameSpace);
        if (classes.IsNull())
            continue;
        WXNValSlistIterator<WXNSmrPtr<IWexaClass> > it(*classes);
        while (it()) {
            const WXNSmrPtr<IWexaClass>& serverClass = it.key();
            if (serverClass.IsNull())
                continue;
            const WXNString name = serverClass->getName();
            const std::string classPath = ns + ":" + C::String::n2f(name);
            WexaProviderPluginManager::ProviderList providers;
            if (registry != nullptr)
                providers = registry->locateProviders(nameSpace, name);
            if (providers.IsNull())
                C::Exception::raise("Cannot find any providers associated with class " +
                                        classPath +
                                        " in repository while filtering for provider " +
                                        providerId,
                                    Family::ERROR_FAMILY_NOT_FOUND, C::Exception::Internal);
            bool ours = false;
            WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > p(*providers);
            while (!ours && p()) {
                const WXNSmrPtr<WexaProviderInfo>& info = p.key();
                ours = !info.IsNull() && C::String::n2f(info->getName()) == providerId;
            }
            if (!ours)
                continue;
            C::ClassRef translated;
            try {
                translated = C::Class::n2f(*serverClass, &Instance::NewInstance, session);
            } catch (...) {
                C::Exception::raise("Class could not be translated: " + classPath,
                                    Family::ERROR_FAMILY_FAILED, C::Exception::Internal);
            }
            const api::ClassDef& definition = *translated;
            keep(std::move(translated));
            if (cache.insert(definition) == nullptr)
                C::Exception::raise("Class cannot be inserted into cache: " +
                                        definition.getFqName(),
                                    Family::ERROR_FAMILY_NOT_FOUND, C::Exception::Internal);
        }
    }
    return true;
}

}  // namespace com::vantor::pelk::tirsa::native
