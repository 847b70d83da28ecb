#include "native/Session.h"

#include <sstream>

#include "IProvider.h"
#include "IWexaSubscriber.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationFilter.h"
#include "com/vantor/pelk/tirsa/api/CIM_InstCreation.h"
#include "com/vantor/pelk/tirsa/api/CIM_InstDeletion.h"
#include "com/vantor/pelk/tirsa/api/CIM_InstModification.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationSubscription.h"
#include "manager/Container.h"
#include "manager/TirsaProvider.h"
#include "native/Intrinsic.h"
#include "native/Response.h"
#include "translator/Exception.h"
#include "translator/Indication.h"
#include "translator/InstanceName.h"
#include "translator/String.h"

namespace com::vantor::pelk::tirsa::native {

namespace C = ::qumo::provider::tirsa::translator::C;
namespace manager = ::qumo::provider::tirsa::manager;
using bexl::type::StringOps;
typedef C::Exception::ErrorFamily Family;

const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.native";
const char* const Session::CLASS_NAME = "Session";

std::string session_name(const std::string& sessionId)
{
    return std::string(NAMESPACE_NAME) + "." + sessionId + ":" + sessionId;
}

std::string session_persist_path(const std::string& sessionId, const bexl::io::Properties&)
{
    return sessionId + ".InstCache.db";
}

namespace {

// The bridge provider whose start-up is running, when it wraps a native
// provider; raises otherwise, before anything of a session is made.
manager::TirsaProvider& controllingProviderFor(const std::string& sessionId)
{
    manager::TirsaProvider* current = manager::getProviderCurrent();
    if (current == nullptr || current->getProvider2() == nullptr)
        C::Exception::raise("no native provider for session " + sessionId,
                            Family::ERROR_FAMILY_FAILED, C::Exception::Internal);
    return *current;
}

const std::string& checkedName(const std::string& sessionId)
{
    controllingProviderFor(sessionId);
    return sessionId;
}

}  // namespace

SessionManager::SessionManager() {}

SessionManager::~SessionManager() {}

api::SessionRef SessionManager::getSession(const std::string& sessionId,
                                           const bexl::io::Properties& configData)
{
    controllingProviderFor(sessionId);
    return api::SessionRef(new Session(sessionId, configData));
}

// ---- the subscriptions table

namespace Indications {

Subscriptions::Subscriptions() {}

Subscriptions::~Subscriptions() {}

WXNSmrPtr<IWexaSubscriber> Subscriptions::find(
    const api::ind::IndicationSubscription& subscription) const
{
    const auto found = table.find(&subscription);
    return found == table.end() ? WXNSmrPtr<IWexaSubscriber>() : found->second.first;
}

WXNSmrPtr<IWexaSubscriber> Subscriptions::get(api::ind::IndicationSubscription& subscription)
{
    WXNSmrPtr<IWexaSubscriber> subscriber = find(subscription);
    if (!subscriber.IsNull())
        return subscriber;
    subscriber = WXNSmrPtr<IWexaSubscriber>(
        new ::qumo::provider::tirsa::translator::N::Indication::Subscriber::D(
            subscription.getSession()));
    table.emplace(&subscription, Entry(subscriber, SubscriptionRef(&subscription)));
    return subscriber;
}

WXNSmrPtr<IWexaSubscriber> Subscriptions::remove(
    const api::ind::IndicationSubscription& subscription)
{
    WXNSmrPtr<IWexaSubscriber> subscriber = find(subscription);
    table.erase(&subscription);
    return subscriber;
}

}  // namespace Indications

// ---- the session

Session::Session(const std::string& sessionId, const bexl::io::Properties& configData)
    : AnyClassDefSession(session_name(checkedName(sessionId)), sessionId, configData,
                         session_persist_path(sessionId, configData)),
      controllingProvider(&controllingProviderFor(sessionId)),
      nativeProvider(controllingProvider->getProvider2()),
      namespaces(&controllingProvider->getContainer().f_namespaces)
{
}

Session::~Session() {}

api::SessionRef Session::self() const
{
    return api::SessionRef(const_cast<Session*>(this));
}

void Session::getNamespaces(StringVector& out) const
{
    out = *namespaces;
}

bool Session::isNamespaceLocal(const std::string& nameSpace) const
{
    if (nameSpace.empty())
        return false;
    for (const std::string& served : *namespaces)
        if (StringOps::compareIgnoreCase(served, nameSpace) == 0)
            return true;
    return false;
}

void Session::getClassDefs(ClassDefVector&) const {}

const api::ClassDef* Session::findClass(const std::string& name) const
{
    return findClass(name, std::string());
}

const api::ClassDef* Session::findClass(const std::string& name, bool) const
{
    return findClass(name);
}

const api::ClassDef* Session::findClass(const std::string& name,
                                        const std::string& nameSpace) const
{
    std::string className;
    std::string parsed;
    api::ClassDef::parseFqName(name, className, parsed);
    if (nameSpace.empty() && parsed.empty()) {
        StringVector served;
        getNamespaces(served);
        for (const std::string& ns : served) {
            if (ns.empty())
                continue;
            if (const api::ClassDef* found = findClass(className, ns))
                return found;
        }
        return nullptr;
    }
    const std::string& used = nameSpace.empty() ? parsed : nameSpace;
    StateLock lock(this);
    if (!classCache.isInitialized()) {
        const bool loaded = C::Exception::callbackGuard("findClass", [&] {
            Intrinsic intrinsic(*this);
            return intrinsic.Repository();
        });
        if (!loaded)
            return nullptr;
    }
    if (const api::ClassDef* root = ClassCache::ClassPathsParentless::getIfSatisfied(className, used))
        return root;
    if (const api::ClassDef* cached = classCache.findClass(className, used))
        return cached;
    // The base's own map, by the qualified name: its two-part form would
    // come back here through the virtual one-part form.
    if (const api::ClassDef* own = AnyClassDefSession::findClass(api::ClassDef::getFqName(className, used)))
        return own;
    return AnyClassDefSession::findClass(api::ClassDef::getFqName(className, std::string()));
}

namespace {

[[noreturn]] void notInCache(const api::ClassDef& classDef)
{
    throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                         classDef.getFqName());
}

}  // namespace

const Session::ClassDefVector Session::getClassChildren(const api::ClassDef& classDef) const
{
    StateLock lock(this);
    const ClassCache::Node* node = classCache.findNode(classDef);
    if (node == nullptr)
        notInCache(classDef);
    return node->getClassChildren();
}

void Session::getClassChildren(ClassDefVector& children, const api::ClassDef& classDef) const
{
    StateLock lock(this);
    const ClassCache::Node* node = classCache.findNode(classDef);
    if (node == nullptr)
        notInCache(classDef);
    getClassChildren(children, *node);
}

void Session::getClassChildren(ClassDefVector& children, const ClassCache::Node& node) const
{
    for (const ClassCache::Node* child : node.getNodeChildren()) {
        getClassChildren(children, *child);
        children.push_back(child->getClass());
    }
}

// ---- instances

api::InstanceRef Session::findInstance(const std::string& name,
                                       const api::PropertySet& constraints) const
{
    bool classFound = false;
    const api::InstanceRef found = C::Exception::callbackGuard("findInstance", [&] {
        Intrinsic intrinsic(*this);
        return intrinsic.GetInstance(name, constraints, classFound);
    });
    if (!found && classFound)
        return AnyClassDefSession::findInstance(name, constraints);
    return found;
}

// A missing instance is reported, never made: making it would create it
// at the native provider behind the caller's back.
api::InstanceRef Session::getInstance(const std::string& name,
                                      const api::PropertySet& constraints) const
{
    api::InstanceRef found = findInstance(name, constraints);
    if (!found)
        C::Exception::raise(api::InstanceName::display(name, api::ConstSessionRef(this)),
                            Family::ERROR_FAMILY_NOT_FOUND, C::Exception::External);
    return found;
}

api::InstanceRef Session::createInstance(const std::string& name)
{
    return C::Exception::callbackGuard("createInstance", [&] {
        Intrinsic intrinsic(*this);
        return intrinsic.CreateInstance(name);
    });
}

void Session::deleteInstance(const std::string& name)
{
    C::Exception::callbackGuard("deleteInstance", [&] {
        Intrinsic intrinsic(*this);
        intrinsic.DeleteInstance(name);
    });
}

void Session::collectInstances(api::InstanceCollector& instances, const api::ClassDef& type,
                               const api::PropertySet& constraints) const
{
    C::Exception::callbackGuard("collectInstances", [&] {
        Intrinsic intrinsic(*this);
        intrinsic.EnumerateInstances(instances, type, constraints);
    });
}

void Session::collectAssociators(api::InstanceCollector& instances,
                                 const api::ConstInstanceRef& instance,
                                 const api::ClassDef& assocClass,
                                 const api::ClassDef& resultClass, const std::string& roleName,
                                 const std::string& resultRoleName,
                                 const api::PropertySet& constraints) const
{
    C::Exception::callbackGuard("collectAssociators", [&] {
        Intrinsic intrinsic(*this);
        intrinsic.Associators(instances, instance, assocClass, resultClass, roleName,
                              resultRoleName, constraints);
    });
}

void Session::collectReferences(api::InstanceCollector& instances,
                                const api::ConstInstanceRef& instance,
                                const api::ClassDef& remoteClass, const api::ClassDef& resultClass,
                                const std::string& roleName,
                                const api::PropertySet& constraints) const
{
    C::Exception::callbackGuard("collectReferences", [&] {
        Intrinsic intrinsic(*this);
        intrinsic.References(instances, instance, remoteClass, resultClass, roleName,
                             constraints);
    });
}

// ---- cached subscriptions

void Session::cacheInstance(const api::InstanceRef& instance, bool persist, uint32_t sessionRefs)
{
    if (auto* subscription = dynamic_cast<api::ind::IndicationSubscription*>(instance.get()))
        cacheInstanceIndicationSubscription(*subscription, true);
    AnyClassDefSession::cacheInstance(instance, persist, sessionRefs);
}

bool Session::uncacheInstance(const api::InstanceRef& instance)
{
    if (auto* subscription = dynamic_cast<api::ind::IndicationSubscription*>(instance.get()))
        cacheInstanceIndicationSubscription(*subscription, false);
    return AnyClassDefSession::uncacheInstance(instance);
}

namespace {

bool keyword(const std::vector<std::string>& tokens, std::size_t at, const char* word)
{
    return StringOps::compareIgnoreCase(tokens[at].c_str(), word) == 0;
}

[[noreturn]] void refuse(const std::string& text, Family family)
{
    C::Exception::raise(text, family, C::Exception::Internal);
}

// A registration or withdrawal succeeded when the provider answered a true
// boolean.
bool succeeded(const WXNSmrPtr<IWexaValue>& answer)
{
    if (answer.IsNull())
        return false;
    const WXNSmrPtr<IWexaType> type = answer->getType();
    return !type.IsNull() && type->getName().compareTo("boolean", 0) == 0 && answer->getAsBool();
}

}  // namespace

void Session::cacheInstanceIndicationSubscription(api::ind::IndicationSubscription& subscription,
                                                  bool cache)
{
    StateLock lock(this);
    std::string query;
    const api::VANTOR_IndicationSubscription::ConstCIM_IndicationFilterRef filter =
        subscription.getFilter();
    if (filter)
        query = filter->getQuery();

    std::vector<std::string> tokens;
    {
        std::istringstream words(query);
        std::string word;
        while (tokens.size() < 8 && words >> word)
            tokens.push_back(word);
    }
    if (tokens.size() < 7 || !keyword(tokens, 0, "SELECT") || !keyword(tokens, 2, "FROM") ||
        !keyword(tokens, 4, "WHERE") || !keyword(tokens, 5, "SourceInstance") ||
        !keyword(tokens, 6, "ISA"))
        refuse("Unsupported CQL query: " + query, Family::ERROR_FAMILY_NOT_SUPPORTED);

    const std::string& fromClass = tokens[3];
    IWexaIndication::IndicationType type;
    if (StringOps::compareIgnoreCase(fromClass, api::CIM_InstCreation::CLASS_NAME) == 0)
        type = IWexaIndication::IndicationCreation;
    else if (StringOps::compareIgnoreCase(fromClass, api::CIM_InstDeletion::CLASS_NAME) == 0)
        type = IWexaIndication::IndicationDestruction;
    else if (StringOps::compareIgnoreCase(fromClass, api::CIM_InstModification::CLASS_NAME) == 0)
        type = IWexaIndication::IndicationChange;
    else
        refuse("Class in CQL FROM clause is unsupported: " + fromClass + " query: " + query,
               Family::ERROR_FAMILY_NOT_SUPPORTED);

    const std::string isaClass = tokens.size() > 7 ? tokens[7] : std::string();
    const api::ClassDef* observed = findClass(isaClass);
    if (observed == nullptr)
        refuse("Class in CQL ISA clause is not found: " + isaClass + " query: " + query,
               Family::ERROR_FAMILY_NOT_FOUND);

    const bool known = !subscriptions.find(subscription).IsNull();
    const WXNSmrPtr<IWexaSubscriber> subscriber =
        cache ? subscriptions.get(subscription) : subscriptions.remove(subscription);
    // Nothing of this session observes for a subscription it never cached;
    // an instance that exists cannot be created, so a creation
    // subscription has nothing to observe either.
    if (subscriber.IsNull() || type == IWexaIndication::IndicationCreation)
        return;

    const WXNString nameSpace = C::String::f2n(observed->getNamespace());
    // The class's own name: the query may qualify it with its namespace,
    // which the provider would not take as part of a class name.
    const WXNString className = C::String::f2n(observed->getName());
    ::qumo::provider::tirsa::translator::N::Response::Result<IWexaInstanceName> listed;
    {
        Intrinsic::Transaction transaction(*nativeProvider, "EnumerateInstanceNames", className);
        nativeProvider->enumerateInstanceNames(listed, nameSpace, className, transaction);
    }
    auto& names = listed.collection();

    const WXNSmrPtr<IWexaSubscriptionFilter> noFilter;
    const auto call = [&](const WXNSmrPtr<IWexaInstanceName>& name, bool add) {
        Intrinsic::Transaction transaction(*nativeProvider,
                                           add ? "RegisterObserver" : "DeregisterObserver",
                                           className);
        return add ? nativeProvider->registerObserver(name, subscriber, type, noFilter, transaction)
                   : nativeProvider->deregisterObserver(name, subscriber, type, noFilter,
                                                        transaction);
    };
    std::vector<WXNSmrPtr<IWexaInstanceName> > registered;
    try {
        while (names.hasNext()) {
            const WXNSmrPtr<IWexaInstanceName> name = names.next();
            if (name.IsNull())
                continue;
            if (!succeeded(call(name, cache)))
                refuse(std::string(cache ? "" : "de") + "registerObserver failed. instanceName: " +
                           C::InstanceName::n2f(name, subscription.getSession(), WXNString()) +
                           " query: " + query,
                       Family::ERROR_FAMILY_FAILED);
            if (cache)
                registered.push_back(name);
        }
    } catch (...) {
        // A registration that fails part-way leaves nothing behind.
        if (cache) {
            for (const WXNSmrPtr<IWexaInstanceName>& name : registered) {
                try {
                    call(name, false);
                } catch (...) {
                }
            }
            if (!known)
                subscriptions.remove(subscription);
        }
        throw;
    }
}

}  // namespace com::vantor::pelk::tirsa::native
