#include "NativeSessionSupport.h"

#include <stdexcept>

#include "CWexaActualParameter.h"
#include "CWexaBaseObject.h"
#include "CWexaProviderException.h"
#include "CWexaRepository.h"
#include "CWexaType.h"
#include "ClassTreeTestSupport.h"
#include "IProviderContext.h"
#include "ISecurityToken.h"
#include "IWexaSubscriber.h"
#include "ProvListQualifierDef.h"
#include "ProviderCallRequestor.h"
#include "WexaProviderArgument.h"
#include "WexaProviderAuthorization.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "manager/TirsaProvider.h"
#include "native/Session.h"
#include "translator/InstanceName.h"
#include "translator/Property.h"
#include "translator/Value.h"

extern "C" qumo::IProvider* getWexaTirsaProvider(WexaProviderArgument* argument);
extern "C" void deleteWexaTirsaProvider();

namespace nativetest {

namespace api = com::vantor::pelk::tirsa::api;
namespace C = qumo::provider::tirsa::translator::C;
using namespace classtree;

std::string str(const WXNString& s)
{
    return s.data() == nullptr ? std::string() : std::string(s.data(), s.length());
}

namespace {

WXNSmrPtr<WexaProviderPluginManagerSaxProviderProperty> property(const char* name,
                                                                 const char* type, bool key = false)
{
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderProperty> p(
        new WexaProviderPluginManagerSaxProviderProperty(name, type));
    if (key)
        p->_qualifiers.append(qualifier("Key", {"true"}));
    return p;
}

WXNSmrPtr<WexaProviderPluginManagerSaxProviderParameter> parameter(const char* name,
                                                                   const char* type, bool in,
                                                                   bool out)
{
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderParameter> p(
        new WexaProviderPluginManagerSaxProviderParameter(name, type));
    p->_qualifiers.append(qualifier("IN", {in ? "true" : "false"}));
    if (out)
        p->_qualifiers.append(qualifier("OUT", {"true"}));
    return p;
}

// "<class> ref" names a reference to the class.
WXNSmrPtr<IWexaType> typeOf(const WXNString& name)
{
    const std::string text = str(name);
    const std::string::size_type ref = text.find(" ref");
    if (ref == std::string::npos)
        return plainType(name);
    return WXNSmrPtr<IWexaType>(
        new CWexaType(text.substr(0, ref).c_str(), false, true, false, false, false));
}

struct World {
    World() : manager(WXNSmrPtr<IWexaRepository>()), repository(new CWexaRepository(&manager))
    {
        for (const char* name : {"Key", "Abstract", "Association", "Indication", "IN", "OUT"})
            qumo::ProvListQualifierDef::insertDef(name, "boolean", false, 0x7F, 0,
                                                  WXNSmrPtr<IWexaValue>());
        const WXNSmrPtr<WexaProviderInfo> a = provider("NtProv", "root/a");
        const WXNSmrPtr<WexaProviderInfo> b = provider("NtProv", "root/b");
        const WXNSmrPtr<WexaProviderInfo> other = provider("OtherProv", "root/a");
        WXNSmrPtr<WexaProviderClassList> listA(new WexaProviderClassList("root/a"));
        WXNSmrPtr<WexaProviderClassList> listB(new WexaProviderClassList("root/b"));

        auto disk = classRecord("NT_Disk");
        disk->_properties.append(property("Id", "string", true));
        disk->_properties.append(property("Name", "string"));
        disk->_properties.append(property("Size", "uint32"));
        WXNSmrPtr<WexaProviderPluginManagerSaxProviderMethod> resize(
            new WexaProviderPluginManagerSaxProviderMethod("Resize", "uint32"));
        resize->_parameters.append(parameter("Size", "uint32", true, false));
        resize->_parameters.append(parameter("Done", "boolean", false, true));
        resize->_parameters.append(parameter("Note", "string", true, false));
        disk->_methods.append(resize);
        WexaProviderNameSpaceList::registerClass(*listA, *disk, a, typeOf);
        auto big = classRecord("NT_BigDisk", "NT_Disk");
        big->_properties.append(property("Extra", "string"));
        WexaProviderNameSpaceList::registerClass(*listA, *big, a, typeOf);
        auto pool = classRecord("NT_Pool");
        pool->_properties.append(property("Id", "string", true));
        WexaProviderNameSpaceList::registerClass(*listA, *pool, a, typeOf);
        auto link = classRecord("NT_Link");
        link->_qualifiers.append(qualifier("Association", {"true"}));
        link->_properties.append(property("Pool", "NT_Pool ref", true));
        link->_properties.append(property("Disk", "NT_Disk ref", true));
        WexaProviderNameSpaceList::registerClass(*listA, *link, a, typeOf);
        auto alert = classRecord("NT_Alert");
        alert->_qualifiers.append(qualifier("Indication", {"true"}));
        alert->_properties.append(property("Text", "string"));
        WexaProviderNameSpaceList::registerClass(*listA, *alert, a, typeOf);
        auto foreign = classRecord("NT_Foreign");
        foreign->_properties.append(property("Id", "string", true));
        WexaProviderNameSpaceList::registerClass(*listA, *foreign, other, typeOf);
        auto port = classRecord("NT_Port");
        port->_properties.append(property("Id", "string", true));
        WexaProviderNameSpaceList::registerClass(*listB, *port, b, typeOf);

        manager.addClassList(listA);
        manager.addClassList(listB);
        manager.addProvider(a);
        manager.addProvider(other);
        reset();
    }

    void reset()
    {
        listing = {{"root/a", {"NT_Disk", "NT_BigDisk", "NT_Pool", "NT_Link", "NT_Alert",
                               "NT_Foreign"}},
                   {"root/b", {"NT_Port"}}};
    }

    WexaProviderPluginManager manager;
    WXNSmrPtr<IWexaRepository> repository;
    std::map<std::string, std::vector<std::string> > listing;
    unsigned asked = 0;
};

World& world()
{
    static World* const w = new World;
    return *w;
}

// Lists the classes in the test's chosen order.
class Listing : public IWexaRepository {
public:
    WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className) override
    {
        return world().repository->getClass(nameSpace, className);
    }
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > enumerateClasses(WXNString nameSpace) override
    {
        World& w = world();
        ++w.asked;
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > classes(
            new WXNValSlist<WXNSmrPtr<IWexaClass> >);
        for (const std::string& name : w.listing[str(nameSpace)])
            classes->append(w.repository->getClass(nameSpace, name.c_str()));
        return classes;
    }
};

class Transaction : public IWexaTransaction {
public:
    explicit Transaction(const WXNSmrPtr<WexaTransactionInfo>& info) : info(info) {}
    WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() override { return info; }
    WXNSmrPtr<WexaTransactionInfo> info;
};

std::string keyOf(const WXNSmrPtr<IWexaInstanceName>& name)
{
    WXNString text = name->toString();
    text.toLower();
    return str(text);
}

std::string typeName(IWexaIndication::IndicationType type)
{
    switch (type) {
    case IWexaIndication::IndicationCreation:
        return "creation";
    case IWexaIndication::IndicationChange:
        return "change";
    case IWexaIndication::IndicationDestruction:
        return "destruction";
    default:
        return "other";
    }
}

std::string listText(const qumo::IProvider::PropertyList& list)
{
    if (list.IsNull())
        return "all";
    std::string text = "[";
    WXNValSlistIterator<WXNString> it(*list);
    bool first = true;
    while (it()) {
        text += (first ? "" : ",") + str(it.key());
        first = false;
    }
    return text + "]";
}

std::string transactionText(const WXNTransaction& transaction)
{
    if (transaction.IsNull())
        return "none";
    WXNSmrPtr<WexaTransactionInfo> info = transaction->getTransactionInfo();
    return info.IsNull() ? "bare" : str(info->getMethodName());
}

}  // namespace

void setListing(const std::string& nameSpace, const std::vector<std::string>& classes)
{
    world().listing[nameSpace] = classes;
}

void resetListing()
{
    world().reset();
    world().asked = 0;
}

unsigned listings()
{
    return world().asked;
}

WXNSmrPtr<IWexaRepository> repository()
{
    static WXNSmrPtr<IWexaRepository> listing(new Listing);
    world();
    return listing;
}

WexaProviderPluginManager& registry()
{
    return world().manager;
}

WXNSmrPtr<IWexaObject> object(const std::string& path, const std::vector<std::string>& values)
{
    const WXNSmrPtr<IWexaInstanceName> name = C::InstanceName::n2n(WXNString(path.c_str()));
    WXNSmrPtr<CWexaBaseObject::PropertyList> properties(new CWexaBaseObject::PropertyList);
    for (const std::string& v : values) {
        const std::string::size_type eq = v.find('=');
        const std::string key = v.substr(0, eq);
        const std::string text = v.substr(eq + 1);
        WXNSmrPtr<IWexaValue> value;
        if (!text.empty() && text[0] == '#')
            value = C::Value::f2n(static_cast<unsigned int>(std::stoul(text.substr(1))));
        else if (!text.empty() && text[0] == '@')
            value = C::Value::n2n(C::InstanceName::n2n(WXNString(text.substr(1).c_str())));
        else
            value = C::Value::f2n(text);
        const bool isKey = !C::InstanceName::n2n(name, WXNString(key.c_str())).IsNull();
        properties->append(C::Property::n2n(key.c_str(), value, isKey));
    }
    return WXNSmrPtr<IWexaObject>(new CWexaBaseObject(name->getNameSpacePath(), name->getClassname(),
                                                      name->toString(), properties));
}

// ---- the native provider

Provider::Provider() {}

Provider::~Provider() {}

void Provider::record(const std::string& line)
{
    std::lock_guard<std::mutex> hold(lock);
    calls.push_back(line);
}

std::vector<std::string> Provider::take()
{
    std::lock_guard<std::mutex> hold(lock);
    std::vector<std::string> all;
    all.swap(calls);
    return all;
}

void Provider::put(const WXNSmrPtr<IWexaObject>& instance)
{
    std::lock_guard<std::mutex> hold(lock);
    instances[keyOf(instance->getInstanceName())] = instance;
}

std::size_t Provider::count() const
{
    std::lock_guard<std::mutex> hold(lock);
    return instances.size();
}

bool Provider::has(const std::string& path) const
{
    return !stored(path).IsNull();
}

WXNSmrPtr<IWexaObject> Provider::stored(const std::string& path) const
{
    const std::string key = keyOf(C::InstanceName::n2n(WXNString(path.c_str())));
    std::lock_guard<std::mutex> hold(lock);
    const auto found = instances.find(key);
    return found == instances.end() ? WXNSmrPtr<IWexaObject>() : found->second;
}

std::map<std::string, int> Provider::observers() const
{
    std::lock_guard<std::mutex> hold(lock);
    return registered;
}

std::vector<WXNSmrPtr<IWexaObject> > Provider::ofClass(const WXNString& className) const
{
    std::lock_guard<std::mutex> hold(lock);
    std::vector<WXNSmrPtr<IWexaObject> > found;
    for (const auto& entry : instances)
        if (entry.second->getClassName().compareTo(className, 0) == 0)
            found.push_back(entry.second);
    return found;
}

void Provider::startup()
{
    record("startup");
    if (onStartup)
        onStartup();
}

WXNSmrPtr<IWexaTransaction> Provider::startTransaction(WXNSmrPtr<WexaTransactionInfo> info)
{
    WXNSmrPtr<qumo::security::ISecurityToken> token =
        info->getProviderAuthorization()->getSecurityToken();
    record("start " + str(info->getMethodName()) + " " + str(info->getObjectClass()) +
           " caller=" + (token.IsNull() ? std::string("-") : str(token->toString())) +
           " own=" + (ProviderCallRequestor::isServerOwnCall() ? "1" : "0"));
    return WXNSmrPtr<IWexaTransaction>(new Transaction(info));
}

void Provider::endTransaction(WXNTransaction transaction)
{
    record("end " + transactionText(transaction));
}

void Provider::enumerateInstanceNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                                      const WXNString& className, const WXNTransaction& transaction)
{
    record("enumerateInstanceNames " + str(nameSpace) + " " + str(className) + " in " +
           transactionText(transaction));
    for (const auto& instance : ofClass(className))
        results.add(instance->getInstanceName());
}

void Provider::enumerateInstances(IInstanceCollector& results, const WXNString& nameSpace,
                                  const WXNString& className, const WXNTransaction& transaction,
                                  const PropertyList& propertyList)
{
    record("enumerateInstances " + str(nameSpace) + " " + str(className) + " " +
           listText(propertyList) + " in " + transactionText(transaction));
    for (const auto& instance : ofClass(className))
        results.add(instance);
}

void Provider::getInstance(WXNObject& results, const WXNString& nameSpace,
                           WXNInstanceName instanceName, WXNTransaction transaction,
                           const PropertyList& propertyList)
{
    record("getInstance " + str(nameSpace) + " " + keyOf(instanceName) + " " +
           listText(propertyList) + " in " + transactionText(transaction));
    std::lock_guard<std::mutex> hold(lock);
    const auto found = instances.find(keyOf(instanceName));
    if (found != instances.end())
        results = found->second;
}

WXNInstanceName Provider::createInstance(WXNString nameSpace, WXNObject instance,
                                         WXNTransaction transaction)
{
    record("createInstance " + str(nameSpace) + " " + keyOf(instance->getInstanceName()) +
           " in " + transactionText(transaction));
    if (!createFailure.empty())
        throw CWexaProviderException("NtProv", "createInstance", createFailure.c_str(), 7);
    put(instance);
    return instance->getInstanceName();
}

void Provider::deleteInstance(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                              const WXNTransaction& transaction)
{
    record("deleteInstance " + str(nameSpace) + " " + keyOf(instanceName) + " in " +
           transactionText(transaction));
    std::lock_guard<std::mutex> hold(lock);
    instances.erase(keyOf(instanceName));
}

void Provider::setProperty(const WXNString& nameSpace, const WXNInstanceName& instanceName,
                           const WXNString& propertyName, const WXNValue& value,
                           const WXNTransaction& transaction)
{
    record("setProperty " + str(nameSpace) + " " + keyOf(instanceName) + " " +
           str(propertyName) + "=" + str(value->toString()) + " in " +
           transactionText(transaction));
}

WXNValue Provider::executeMethod(WXNString nameSpace, WXNInstanceName instanceName,
                                 WXNString methodName, WXNParameterList in, WXNParameterList out,
                                 WXNTransaction transaction)
{
    std::string given;
    WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*in);
    while (it())
        given += " " + str(it.key()->getName()) + "=" + str(it.key()->getValue()->toString());
    record("executeMethod " + str(nameSpace) + " " + keyOf(instanceName) + " " +
           str(methodName) + given + " in " + transactionText(transaction));
    // Answers Done, and Note back when the caller sent one.
    out->append(WXNSmrPtr<IWexaActualParameter>(
        new CWexaActualParameter("Done", C::Value::f2n(true))));
    if (given.find("Note=") != std::string::npos)
        out->append(WXNSmrPtr<IWexaActualParameter>(
            new CWexaActualParameter("Note", C::Value::f2n(std::string("back")))));
    return C::Value::f2n(static_cast<unsigned int>(42));
}

void Provider::associatorNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                               const WXNInstanceName& instanceName,
                               const WXNTransaction& transaction, const WXNString& assocClassName,
                               const WXNString& resultClassName, const WXNString& role,
                               const WXNString& resultRole)
{
    record("associatorNames " + str(nameSpace) + " " + keyOf(instanceName) + " assoc=" +
           str(assocClassName) + " result=" + str(resultClassName) + " role=" + str(role) +
           " resultRole=" + str(resultRole) + " in " + transactionText(transaction));
    for (const auto& pool : ofClass("NT_Pool"))
        results.add(pool->getInstanceName());
}

void Provider::referenceNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                              const WXNInstanceName& instanceName, const WXNTransaction& transaction,
                              const WXNString& resultClassName, const WXNString& role)
{
    record("referenceNames " + str(nameSpace) + " " + keyOf(instanceName) + " result=" +
           str(resultClassName) + " role=" + str(role) + " in " + transactionText(transaction));
    for (const auto& link : ofClass("NT_Link"))
        results.add(link->getInstanceName());
}

void Provider::references(IInstanceCollector& results, const WXNString& nameSpace,
                          const WXNInstanceName& instanceName, const WXNTransaction& transaction,
                          const WXNString& resultClassName, const WXNString& role,
                          const PropertyList& propertyList)
{
    record("references " + str(nameSpace) + " " + keyOf(instanceName) + " result=" +
           str(resultClassName) + " role=" + str(role) + " " + listText(propertyList) + " in " +
           transactionText(transaction));
    for (const auto& link : ofClass("NT_Link"))
        results.add(link);
}

WXNValue Provider::registerObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber>,
                                    IWexaIndication::IndicationType indicationType,
                                    WXNSmrPtr<IWexaSubscriptionFilter>, WXNTransaction transaction)
{
    const std::string key = keyOf(instanceName) + " " + typeName(indicationType);
    record("registerObserver " + key + " in " + transactionText(transaction));
    std::lock_guard<std::mutex> hold(lock);
    ++registrations;
    if (failRegistrationAt != 0 && registrations >= failRegistrationAt)
        return C::Value::f2n(false);
    ++registered[key];
    return C::Value::f2n(true);
}

WXNValue Provider::deregisterObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber>,
                                      IWexaIndication::IndicationType indicationType,
                                      WXNSmrPtr<IWexaSubscriptionFilter>,
                                      WXNTransaction transaction)
{
    const std::string key = keyOf(instanceName) + " " + typeName(indicationType);
    record("deregisterObserver " + key + " in " + transactionText(transaction));
    std::lock_guard<std::mutex> hold(lock);
    const auto found = registered.find(key);
    if (found == registered.end())
        return C::Value::f2n(false);
    if (--found->second == 0)
        registered.erase(found);
    return C::Value::f2n(true);
}

// ---- the bridge

Bridge::Bridge(Provider& provider)
{
    WexaProviderArgument argument;
    argument.setString("TirsaProvider:NtProv");
    argument.setNamespace("root/a");
    argument.setNamespace("root/b");
    argument.setProvider(&provider);
    bridge = getWexaTirsaProvider(&argument);
    if (bridge == nullptr)
        throw std::runtime_error("the entry made no bridge provider");
    bridge->initialize(repository());
    provider.onStartup = [this] {
        session = api::SessionRef(
            new com::vantor::pelk::tirsa::native::Session("P1", com::vantor::pelk::bexl::io::Properties()));
    };
    bridge->startup();
    provider.onStartup = nullptr;
    provider.take();
}

Bridge::~Bridge()
{
    session.clear();
    bridge->shutdown();
    deleteWexaTirsaProvider();
}

}  // namespace nativetest
