// The framework test provider (see FrameworkTestProvider.h): one session
// class on the framework Session, its instance manager filling the cache
// from the session settings, and the instance classes on the framework's
// cached-instance and association bases.
#include "FrameworkTestProvider.h"
#include "OoppItemProvider.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>
#include <string>
#include <unistd.h>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionConfig.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/base/SessionManager.h"
#include "com/vantor/pelk/tirsa/api/CIM_System.h"
#include "com/vantor/pelk/tirsa/api/ind/Operations.h"
#include "com/vantor/pelk/tirsa/api/ind/ListenerDestination.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationReceiver.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFilter.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassRegistrar.h"
#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"
#include "com/vantor/pelk/tirsa/framework/CachedAssociation.h"
#include "com/vantor/pelk/tirsa/framework/ExternalInstance.h"
#include "com/vantor/pelk/tirsa/framework/IndicationManager.h"
#include "com/vantor/pelk/tirsa/framework/InstanceManager.h"
#include "com/vantor/pelk/tirsa/framework/InstanceOps.h"
#include "com/vantor/pelk/tirsa/framework/LockHolder.h"
#include "com/vantor/pelk/tirsa/framework/Session.h"

namespace fwtest::provider {

namespace api = com::vantor::pelk::tirsa::api;
namespace base = com::vantor::pelk::tirsa::api::base;
namespace meta = com::vantor::pelk::tirsa::api::meta;
namespace fw = com::vantor::pelk::tirsa::framework;
namespace bio = com::vantor::pelk::bexl::io;
using api::Type;
using api::Value;

namespace {

// ---- class definitions

Value yes() { return Value(true, Type::TYPE_BOOLEAN); }

const meta::QualifierDef& booleanQualifier(int which)
{
    static const meta::QualifierDef defs[] = {
        {"VANTOR_TIRSA_ManagedInstance", Type::TYPE_BOOLEAN, meta::QualifierDef::SCOPE_ANY, nullptr, 0},
        {"VANTOR_TIRSA_CreateIndication", Type::TYPE_BOOLEAN, meta::QualifierDef::SCOPE_ANY, nullptr, 0},
        {"VANTOR_TIRSA_DeleteIndication", Type::TYPE_BOOLEAN, meta::QualifierDef::SCOPE_ANY, nullptr, 0},
        {"VANTOR_ModifyIndication", Type::TYPE_BOOLEAN, meta::QualifierDef::SCOPE_ANY, nullptr, 0},
        {"VANTOR_DynamicRead", Type::TYPE_BOOLEAN, meta::QualifierDef::SCOPE_ANY, nullptr, 0},
        {"Vantor_external", Type::TYPE_BOOLEAN, meta::QualifierDef::SCOPE_ANY, nullptr, 0},
    };
    return defs[which];
}
enum { MANAGED, CREATE, DELETE, MODIFY, DYNAMIC, EXTERNAL };

const meta::QualifierDef& outQualifierDef()
{
    static const meta::QualifierDef def("Out", Type::TYPE_BOOLEAN, meta::QualifierDef::SCOPE_ANY, nullptr, 0);
    return def;
}

std::string fq(const char* name) { return std::string(NAMESPACE) + ":" + name; }

api::InstanceRef makeAny(const api::SessionRef& session, const api::ClassDef& type,
                         const api::PropertySet& keys, const api::PropertySet& constraints);
void collectCached(api::InstanceCollector& out, const api::SessionRef& session,
                   const api::ClassDef& type, const api::PropertySet& constraints);
void deleteAny(const api::SessionRef& session, const api::ClassDef& type,
               const api::PropertySet& keys);

const uint64_t CREATABLE = meta::ClassDef::CLS_CREATABLE;

struct DiskDefs {
    DiskDefs()
        : managed(booleanQualifier(MANAGED), yes()),
          create(booleanQualifier(CREATE), yes(), &managed),
          remove(booleanQualifier(DELETE), yes(), &create),
          key(api::getKeyQualifierDef(), yes()),
          labelWrite(api::getWriteQualifierDef(), yes()),
          labelModify(booleanQualifier(MODIFY), yes(), &labelWrite),
          size("Size", Type::TYPE_UINT64, nullptr, nullptr, nullptr, Value(Type::TYPE_UINT64)),
          label("Label", Type::TYPE_STRING, &labelModify, &size, nullptr, Value(Type::TYPE_STRING)),
          id("DeviceID", Type::TYPE_STRING, &key, &label, nullptr, Value(Type::TYPE_STRING)),
          cls(&api::Instance::classDef(), fq("FW_Disk"), &remove, &id, nullptr, &collectCached,
              nullptr, &makeAny, &deleteAny, CREATABLE)
    {
    }
    const meta::Qualifier managed, create, remove, key, labelWrite, labelModify;
    const meta::PropertyDef size, label, id;
    const meta::ClassDef cls;
};

struct PoolDefs {
    PoolDefs()
        : managed(booleanQualifier(MANAGED), yes()), key(api::getKeyQualifierDef(), yes()),
          dynamic(booleanQualifier(DYNAMIC), yes()),
          capacity("Capacity", Type::TYPE_UINT64, nullptr, nullptr, nullptr, Value(Type::TYPE_UINT64)),
          health("Health", Type::TYPE_STRING, &dynamic, &capacity, nullptr, Value(Type::TYPE_STRING)),
          id("PoolID", Type::TYPE_STRING, &key, &health, nullptr, Value(Type::TYPE_STRING)),
          description("Description", Type::TYPE_STRING, nullptr, nullptr),
          label("Label", Type::TYPE_STRING, nullptr, nullptr),
          deviceId("DeviceID", Type::TYPE_STRING, nullptr, &label),
          deleteId("DeviceID", Type::TYPE_STRING, nullptr, nullptr),
          remoteOut(outQualifierDef(), yes()),
          remoteText("Text", Type::TYPE_STRING, &remoteOut, nullptr),
          remoteName("Name", Type::TYPE_STRING, nullptr, &remoteText),
          remoteProvider("Provider", Type::TYPE_STRING, nullptr, &remoteName),
          watchOut(outQualifierDef(), yes()), watchedOut(outQualifierDef(), yes()),
          watchName("Name", Type::TYPE_STRING, &watchOut, nullptr),
          watchQuery("Query", Type::TYPE_STRING, nullptr, &watchName),
          watchProvider("Provider", Type::TYPE_STRING, nullptr, &watchQuery),
          unwatchProvider("Provider", Type::TYPE_STRING, nullptr, nullptr),
          watchedText("Text", Type::TYPE_STRING, &watchedOut, nullptr),
          watched("Watched", Type::TYPE_UINT32, nullptr, &watchedText, nullptr),
          unwatchRemote("UnwatchRemote", Type::TYPE_UINT32, nullptr, &unwatchProvider, &watched),
          watchRemote("WatchRemote", Type::TYPE_UINT32, nullptr, &watchProvider, &unwatchRemote),
          readRemote("ReadRemote", Type::TYPE_UINT32, nullptr, &remoteProvider, &watchRemote),
          raiseAlert("RaiseAlert", Type::TYPE_UINT32, nullptr, &description, &readRemote),
          deleteDisk("DeleteDisk", Type::TYPE_UINT32, nullptr, &deleteId, &raiseAlert),
          createDisk("CreateDisk", Type::TYPE_UINT32, nullptr, &deviceId, &deleteDisk),
          cls(&api::Instance::classDef(), fq("FW_Pool"), &managed, &id, &createDisk,
              &collectCached, nullptr, &makeAny, &deleteAny, CREATABLE)
    {
    }
    const meta::Qualifier managed, key, dynamic;
    const meta::PropertyDef capacity, health, id;
    const meta::ParameterDef description, label, deviceId, deleteId;
    const meta::Qualifier remoteOut;
    const meta::ParameterDef remoteText, remoteName, remoteProvider;
    // Declared before readRemote, which links to them.
    const meta::Qualifier watchOut, watchedOut;
    const meta::ParameterDef watchName, watchQuery, watchProvider, unwatchProvider, watchedText;
    const meta::MethodDef watched, unwatchRemote, watchRemote;
    const meta::MethodDef readRemote, raiseAlert, deleteDisk, createDisk;
    const meta::ClassDef cls;
};

struct ItemDefs {
    ItemDefs()
        : managed(booleanQualifier(MANAGED), yes()), key(api::getKeyQualifierDef(), yes()),
          id("ItemID", Type::TYPE_STRING, &key, nullptr, nullptr, Value(Type::TYPE_STRING)),
          cls(&api::Instance::classDef(), fq("FW_Item"), &managed, &id, nullptr, &collectCached,
              nullptr, &makeAny, &deleteAny, CREATABLE)
    {
    }
    const meta::Qualifier managed, key;
    const meta::PropertyDef id;
    const meta::ClassDef cls;
};

// An association of a disk and one other end; the far end of
// FW_DiskOnItem is served by another session.
struct LinkDefs {
    LinkDefs(const char* name, const char* role, const api::ClassDef& disk,
             const api::ClassDef& other, bool external)
        : managed(booleanQualifier(MANAGED), yes()), diskKey(api::getKeyQualifierDef(), yes()),
          otherKey(api::getKeyQualifierDef(), yes()),
          otherExternal(booleanQualifier(EXTERNAL), yes(), &otherKey),
          otherEnd(role, Type::TYPE_REFERENCE, external ? &otherExternal : &otherKey, nullptr,
                   &other, Value(Type::TYPE_REFERENCE)),
          diskEnd("Disk", Type::TYPE_REFERENCE, &diskKey, &otherEnd, &disk,
                  Value(Type::TYPE_REFERENCE)),
          cls(&api::Association::classDef(), fq(name), &managed, &diskEnd, nullptr,
              &collectCached, nullptr, &makeAny, &deleteAny, CREATABLE)
    {
    }
    const meta::Qualifier managed, diskKey, otherKey, otherExternal;
    const meta::PropertyDef otherEnd, diskEnd;
    const meta::ClassDef cls;
};

const api::ClassDef& diskClass()
{
    static const DiskDefs defs;
    return defs.cls;
}
const api::ClassDef& poolClass()
{
    static const PoolDefs defs;
    return defs.cls;
}
const api::ClassDef& itemClass()
{
    static const ItemDefs defs;
    return defs.cls;
}
const api::ClassDef& diskInPoolClass()
{
    static const LinkDefs defs("FW_DiskInPool", "Pool", diskClass(), poolClass(), false);
    return defs.cls;
}
const api::ClassDef& diskOnItemClass()
{
    static const LinkDefs defs("FW_DiskOnItem", "Item", diskClass(), itemClass(), true);
    return defs.cls;
}

const meta::ClassRegistrar* classList = nullptr;
const meta::ClassRegistrar diskReg(&diskClass, classList);
const meta::ClassRegistrar poolReg(&poolClass, classList);
const meta::ClassRegistrar itemReg(&itemClass, classList);
const meta::ClassRegistrar diskInPoolReg(&diskInPoolClass, classList);
const meta::ClassRegistrar diskOnItemReg(&diskOnItemClass, classList);

// ---- settings

class Settings : public api::SessionConfig {
public:
    Settings(const bio::Properties& config, const std::string& sessionId)
        : api::SessionConfig(config, sessionId), disks(unsigned_prop("disks", 0)),
          pools(unsigned_prop("pools", 0)), items(unsigned_prop("items", 0)),
          linkSession(string_prop("link.session")), indications(bool_prop("indications", false)),
          transactions(bool_prop("transactions", false))
    {
    }
    const uint32_t disks;
    const uint32_t pools;
    const uint32_t items;
    const std::string linkSession;
    const bool indications;
    const bool transactions;
};

// The session's transactions log their start and end with the operation
// they were made for.
class TestTransaction : public api::Transaction {
public:
    TestTransaction(const api::SessionRef& session, const Argument& argument)
        : api::Transaction(session, argument), label(describe(argument))
    {
    }
    uint32_t key() const override { return KEY; }
    std::string name() const override { return "FrameworkTestTransaction " + label; }

protected:
    ~TestTransaction() override {}
    void start2() override { note("start"); }
    void end2() override { note("end"); }

private:
    static std::string describe(const Argument& argument)
    {
        std::string text = (argument.getFlag() & Flag_CalledByClient) != 0 ? "client" : "";
        const ConstOperationRef& op = argument.getRequestOperation();
        if (op) {
            for (const char* name : {"MethodName", "ObjectClass"})
                if (const api::Property* p = op->getProperties().find(name))
                    text += (text.empty() ? "" : " ") + p->getValue().getString();
        }
        return text.empty() ? "plain" : text;
    }
    void note(const char* what) const
    {
        com::vantor::pelk::bexl::log::Module& module = ::com_vantor_pelk_bexl_log_module;
        if (!module.isSeveritySatisfied(com::vantor::pelk::bexl::log::Severity_NOTICE))
            return;
        com::vantor::pelk::bexl::log::Header record(com::vantor::pelk::bexl::log::Severity_NOTICE,
                                                    __FILE__, __LINE__);
        record.os() << "fwtest transaction " << what << " " << label << " in "
                    << getSession()->getConfigInstanceId();
        module += record;
    }

    const std::string label;
};

}  // namespace

class TestSession;

// ---- instances

// What every instance of this provider shares: its class, and
// registration with its session's instance manager.
template <class Base>
class Cached : public Base {
public:
    Cached(const api::SessionRef& session, const api::ClassDef& cls)
        : api::base::InstanceOps(session), Base(session), type(cls)
    {
    }
    const api::ClassDef& getClass() const override { return type; }
    void registerInstance() override { manager().registerInstance(fw::ManagedInstanceRef(this)); }
    void unRegisterInstance() override
    {
        manager().unRegisterInstance(fw::ManagedInstanceRef(this));
    }
    void keys(const api::PropertySet& set) { this->setKeyProperties(set); }
    void set(const char* name, const Value& value) { this->privilegedSetProperty(name, value); }

protected:
    ~Cached() override {}
    fw::InstanceManager& manager() const
    {
        return fw::Session::getSessionRef(this->getSession())->getInstanceManager();
    }
    void privilegedPopulate() override {}

private:
    const api::ClassDef& type;
};

class CachedInstanceOps : public fw::CachedInstance, public fw::InstanceOps {
protected:
    explicit CachedInstanceOps(const api::SessionRef& session)
        : api::base::InstanceOps(session), fw::InstanceOps(session)
    {
    }
    ~CachedInstanceOps() override {}
};

class CachedAssociationOps : public fw::CachedAssociation, public fw::AssociationOps {
protected:
    explicit CachedAssociationOps(const api::SessionRef& session)
        : api::base::InstanceOps(session), fw::AssociationOps(session)
    {
    }
    ~CachedAssociationOps() override {}
};

// Disks keep the associations that refer to them.
class Disk : public Cached<CachedInstanceOps> {
public:
    Disk(const api::SessionRef& session, const std::string& id)
        : api::base::InstanceOps(session), Cached(session, diskClass())
    {
        set("DeviceID", Value(id, Type::TYPE_STRING));
        set("Label", Value("disk " + id, Type::TYPE_STRING));
        set("Size", Value(Value::uint64(1024), Type::TYPE_UINT64));
    }
    explicit Disk(const api::SessionRef& session) : api::base::InstanceOps(session), Cached(session, diskClass()) {}

protected:
    ~Disk() override {}
    fw::CachedAssociationSet* _getAssociationSet() override { return &associations; }
    const fw::CachedAssociationSet* _getAssociationSet() const override { return &associations; }

private:
    fw::CachedAssociationSet associations;
};

class Pool : public Cached<CachedInstanceOps> {
public:
    Pool(const api::SessionRef& session, const std::string& id) : api::base::InstanceOps(session), Cached(session, poolClass())
    {
        set("PoolID", Value(id, Type::TYPE_STRING));
    }
    explicit Pool(const api::SessionRef& session) : api::base::InstanceOps(session), Cached(session, poolClass()) {}
    api::Value invokeMethod(const std::string& name, api::ParameterSet& parameters) override;

protected:
    ~Pool() override {}
    fw::CachedAssociationSet* _getAssociationSet() override { return &associations; }
    const fw::CachedAssociationSet* _getAssociationSet() const override { return &associations; }
    // Capacity is only there once the pool is populated.
    void privilegedPopulate() override
    {
        set("Capacity", Value(Value::uint64(4096), Type::TYPE_UINT64));
    }
    // Health is read afresh on every read of all properties (or of it) of
    // a populated pool.
    void interceptGetProperty(const std::string& name) const override;

private:
    fw::CachedAssociationSet associations;
    mutable unsigned healthReads = 0;
};

class Item : public Cached<CachedInstanceOps> {
public:
    Item(const api::SessionRef& session, const std::string& id) : api::base::InstanceOps(session), Cached(session, itemClass())
    {
        set("ItemID", Value(id, Type::TYPE_STRING));
    }
    explicit Item(const api::SessionRef& session) : api::base::InstanceOps(session), Cached(session, itemClass()) {}

protected:
    ~Item() override {}
};

class Link : public Cached<CachedAssociationOps> {
public:
    Link(const api::SessionRef& session, const api::ClassDef& cls)
        : api::base::InstanceOps(session), Cached(session, cls)
    {
    }

protected:
    ~Link() override {}
};

// ---- the session

class TestManager : public fw::InstanceManager {
public:
    explicit TestManager(const Settings& s) : settings(s) {}

protected:
    void _populateCache() override;

private:
    void link(const api::SessionRef& session, const api::ClassDef& cls, const char* role,
              const api::InstanceRef& disk, const api::InstanceRef& other,
              const api::InstanceRef& keeper = api::InstanceRef());

    const Settings& settings;
    friend class TestSession;
};

class TestSession : public fw::Session {
public:
    TestSession(const std::string& sessionId, const bio::Properties& config)
        : TestSession(sessionId, config, std::make_unique<const Settings>(config, sessionId))
    {
    }

    fw::InstanceManager& getInstanceManager() override { return manager; }
    void start() override;
    // With the setting "transactions": the current transaction for a look
    // (Flag_Get) and for any call while one is started, else a new one.
    api::Transaction::ContextManager::TransactionRef getTransaction(
        const api::Transaction::Argument& argument) const override
    {
        typedef api::Transaction::ContextManager::TransactionRef Ref;
        if (!cfg->transactions)
            return Ref();
        const Ref current = api::Transaction::ContextManager::get(api::Transaction::KEY);
        if ((argument.getFlag() & api::Transaction::Flag_Get) != 0)
            return current;
        if (current && current->getState() == api::Transaction::State_Started)
            return current;
        return Ref(new TestTransaction(api::SessionRef(const_cast<TestSession*>(this)), argument));
    }
    const Settings& settings() const { return *cfg; }

    // Disk and pool association under the write lock, both ends told.
    void addDisk(const api::InstanceRef& pool, const std::string& id, const std::string& label);
    // A disk without a pool, under the write lock.
    void adopt(const api::InstanceRef& disk);

protected:
    ~TestSession() override {}

    void getClassRegistrars(ClassRegVector& regLists) const override
    {
        regLists.push_back(classList);
    }
    void collectAssociators(api::InstanceCollector& out, const api::ConstInstanceRef& instance,
                            const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                            const std::string& role, const std::string& resultRole,
                            const api::PropertySet& constraints) const override
    {
        const_cast<TestManager&>(manager).associatorsInsts(out, instance, assocClass, resultClass,
                                                           role, resultRole, constraints);
    }
    void collectReferences(api::InstanceCollector& out, const api::ConstInstanceRef& instance,
                           const api::ClassDef& remoteClass, const api::ClassDef& resultClass,
                           const std::string& role,
                           const api::PropertySet& constraints) const override
    {
        const_cast<TestManager&>(manager).referencesInsts(out, instance, remoteClass, resultClass,
                                                          role, constraints);
    }

private:
    TestSession(const std::string& sessionId, const bio::Properties& config,
                std::unique_ptr<const Settings> read)
        : fw::Session("FrameworkTestProvider " + sessionId, sessionId, config, cachePath(sessionId)),
          cfg(std::move(read)), manager(*cfg)
    {
    }

    static std::string cachePath(const std::string& sessionId)
    {
        const char* dir = std::getenv("TMPDIR");
        std::string path = dir != nullptr && *dir != '\0' ? dir : "/tmp";
        path += "/tirsa-fwtest-" + std::to_string(::getpid()) + "-";
        for (char c : sessionId)
            path += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return path + ".cache";
    }

    std::unique_ptr<const Settings> cfg;
    TestManager manager;
};

namespace {

TestSession& testSession(const api::SessionRef& session)
{
    return dynamic_cast<TestSession&>(*session);
}

// The constraint with which the object layer's class asks its factory for
// an instance that a user creates.
const char* const CREATE_CONSTRAINT = "com.vantor.tirsa.api.interceptCreateInstance";

api::InstanceRef makeAny(const api::SessionRef& session, const api::ClassDef& type,
                         const api::PropertySet& keys, const api::PropertySet& constraints)
{
    api::InstanceRef made;
    if (type.isA(diskClass())) {
        Disk* disk = new Disk(session);
        made = disk;
        disk->keys(keys);
        // A disk a user creates is managed like those made at start-up,
        // and announced as they are: whole, with every property given.
        if (constraints.find(CREATE_CONSTRAINT) != nullptr) {
            CI_AutoPtr_U<api::ConstPropertyIterator> given = keys.getAll();
            while (given->hasNext()) {
                const api::Property& p = given->next();
                if (!p.isKey())
                    disk->set(p.getName().c_str(), p.getValue());
            }
            testSession(session).adopt(made);
        }
    } else if (type.isA(poolClass())) {
        Pool* pool = new Pool(session);
        made = pool;
        pool->keys(keys);
    } else if (type.isA(itemClass())) {
        Item* item = new Item(session);
        made = item;
        item->keys(keys);
    } else {
        Link* link = new Link(session, type);
        made = link;
        link->keys(keys);
    }
    return made;
}

// Managed classes are answered from the cache.
void collectCached(api::InstanceCollector& out, const api::SessionRef& session,
                   const api::ClassDef& type, const api::PropertySet& constraints)
{
    testSession(session).getInstanceManager().enumerateInstances(out, session, type, constraints);
}

// The provider's own part of a delete: nothing to do beyond the cache.
void deleteAny(const api::SessionRef&, const api::ClassDef&, const api::PropertySet&) {}

std::string text(const api::ParameterSet& parameters, const char* name)
{
    const api::Parameter* p = parameters.find(name);
    if (p == nullptr || p->getValue().isNull())
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                             0, std::string("Missing parameter ") + name);
    return p->getValue().getString();
}

std::string diskName(const api::SessionRef& session, const std::string& id)
{
    Disk* probe = new Disk(session, id);
    const api::InstanceRef held(probe);
    return probe->instanceName();
}

}  // namespace

// The association refers to the other end itself; keeper is the cached
// instance that records it: the end, or the external instance standing for
// an end of another session.
void TestManager::link(const api::SessionRef& session, const api::ClassDef& cls, const char* role,
                       const api::InstanceRef& disk, const api::InstanceRef& other,
                       const api::InstanceRef& keeper)
{
    Link* link = new Link(session, cls);
    const api::InstanceRef made(link);
    link->set("Disk", Value(disk, Type::TYPE_REFERENCE));
    link->set(role, Value(other, Type::TYPE_REFERENCE));
    registerInstance(made);
    fw::ManagedInstance::getManagedInstanceRef(disk)->registerAssociation(made);
    fw::ManagedInstance::getManagedInstanceRef(keeper ? keeper : other)->registerAssociation(made);
}

void TestManager::_populateCache()
{
    const api::SessionRef session = getSession();
    std::vector<api::InstanceRef> pools;
    for (uint32_t i = 0; i < settings.pools; ++i) {
        pools.emplace_back(new Pool(session, "P" + std::to_string(i)));
        registerInstance(pools.back());
    }
    std::vector<api::InstanceRef> disks;
    for (uint32_t i = 0; i < settings.disks; ++i) {
        disks.emplace_back(new Disk(session, "D" + std::to_string(i)));
        registerInstance(disks.back());
        if (!pools.empty())
            link(session, diskInPoolClass(), "Pool", disks.back(), pools[i % pools.size()]);
    }
    for (uint32_t i = 0; i < settings.items; ++i)
        registerInstance(api::InstanceRef(new Item(session, "I" + std::to_string(i))));
    if (!settings.linkSession.empty()) {
        const api::SessionRef other = api::MetaSession::getMetaSession().findSession(
            settings.linkSession, api::MetaSession::Filter::InstanceId, api::MetaSession::Flag::None);
        if (!other)
            throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                                 "No session " + settings.linkSession);
        for (uint32_t i = 0; i < settings.disks; ++i) {
            const api::InstanceRef probe(new Item(other, "I" + std::to_string(i)));
            const api::InstanceRef item = other->findInstance(probe->instanceName(), api::PropertySet::EMPTY);
            if (!item)
                continue;
            const api::InstanceRef external = createExternalInstance(item);
            // The foreign instance is looked up again whenever it is used,
            // so that one that has gone is noticed.
            fw::ExternalInstance::getExternalInstanceRef(external)->unResolveExternalInstance();
            link(session, diskOnItemClass(), "Item", disks[i], item, external);
        }
    }
    InstanceManager::_populateCache();
}

void TestSession::start()
{
    fw::Session::start();
    if (cfg->indications) {
        try {
            fw::IndicationManager::getInstance();
        } catch (const api::Exception&) {
            fw::IndicationManager::initialize(api::SessionRef(this));
        }
    }
    fw::LockHolder hold(api::SessionRef(this));
    hold.requestLock(fw::LockHolder::WriteLockRequest);
    manager.startup(api::SessionRef(this));
}

void TestSession::addDisk(const api::InstanceRef& pool, const std::string& id,
                          const std::string& label)
{
    const api::SessionRef self(this);
    fw::LockHolder hold(self);
    hold.requestLock(fw::LockHolder::WriteLockRequest);
    Disk* disk = new Disk(self, id);
    const api::InstanceRef made(disk);
    disk->set("Label", Value(label, Type::TYPE_STRING));
    manager.registerInstance(made);
    manager.link(self, diskInPoolClass(), "Pool", made, pool);
}

void TestSession::adopt(const api::InstanceRef& disk)
{
    fw::LockHolder hold(api::SessionRef(this));
    hold.requestLock(fw::LockHolder::WriteLockRequest);
    manager.registerInstance(disk);
}

// Sets an output parameter, adding it when the caller did not pass it.
void output(api::ParameterSet& parameters, const api::MethodDef& method, const char* name, const std::string& value)
{
    if (api::Parameter* p = parameters.find(name))
        *p = Value(value, Type::TYPE_STRING);
    else
        parameters.add(api::Parameter(method.getParameter(name), Value(value, Type::TYPE_STRING)));
}

api::SessionRef sessionOf(const std::string& provider)
{
    // Only a session already open in this process; nothing is loaded for
    // it.
    const api::SessionRef remote = api::MetaSession::getMetaSession().findSession(
        provider, api::MetaSession::Filter::ProviderId, api::MetaSession::Flag::None);
    if (!remote)
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                             "no session of provider " + provider);
    return remote;
}

// What the subscriptions of WatchRemote deliver: a line per indication,
// its class, the source instance's name and Label.
class Watcher : public api::ind::IndicationReceiver {
public:
    using api::ind::IndicationReceiver::receive;
    void receive(const api::ConstInstanceRef& indication, const api::InstanceRef&) override
    {
        std::string line = indication->getClass().getName();
        const api::FoundProperty source = indication->findProperty("SourceInstance");
        if (source != nullptr && source->getValue().isAssigned() && source->getValue().getReference()) {
            const api::InstanceRef changed = source->getValue().getReference();
            line += " " + changed->instanceName();
            const api::FoundProperty label = changed->findProperty("Label");
            if (label != nullptr)
                line += " Label=" + label->getValue().toString();
        }
        std::lock_guard<std::mutex> hold(lock);
        lines += line + "\n";
    }
    std::string text()
    {
        std::lock_guard<std::mutex> hold(lock);
        return lines;
    }

private:
    std::mutex lock;
    std::string lines;
};

Watcher& watcher()
{
    // Lives as long as the library.
    static Watcher* const made = new Watcher();
    static const api::ind::IndicationReceiverRef held(made);
    return *made;
}

std::mutex watchLock;
// The subscriptions WatchRemote made, by provider id, until unwatched.
std::multimap<std::string, api::ind::IndicationSubscriptionRef>& watching()
{
    static std::multimap<std::string, api::ind::IndicationSubscriptionRef> all;
    return all;
}

std::string watchRemote(const std::string& provider, const std::string& query)
{
    const api::SessionRef remote = sessionOf(provider);
    static std::atomic<unsigned> next{0};
    const std::string n = std::to_string(++next);
    api::ind::IndicationFilterRef filter(new api::ind::IndicationFilter(
        remote, "FwTest.watch.filter." + n, com::vantor::pelk::bexl::mem::ConstRcoRef<api::CIM_System>(), false));
    filter->setQueryLanguage("DMTF:CQL");
    filter->setQuery(query);
    api::ind::ListenerDestinationRef listener(
        new api::ind::ListenerDestination(remote, "FwTest.watch.handler." + n, com::vantor::pelk::bexl::mem::ConstRcoRef<api::CIM_System>()));
    listener->registerReceiver(api::ind::IndicationReceiverRef(&watcher()));
    api::ind::IndicationSubscriptionRef made(new api::ind::IndicationSubscription(remote, filter, listener));
    api::ind::Operations::setSubscriptionState(api::InstanceRef(made.get()), 2);
    std::lock_guard<std::mutex> hold(watchLock);
    watching().emplace(provider, made);
    return made->instanceName();
}

void unwatchRemote(const std::string& provider)
{
    const api::SessionRef remote = sessionOf(provider);
    std::vector<api::ind::IndicationSubscriptionRef> made;
    {
        std::lock_guard<std::mutex> hold(watchLock);
        const auto range = watching().equal_range(provider);
        for (auto it = range.first; it != range.second; ++it)
            made.push_back(it->second);
        watching().erase(range.first, range.second);
    }
    for (const api::ind::IndicationSubscriptionRef& subscription : made)
        remote->deleteInstance(subscription->instanceName());
}

api::Value Pool::invokeMethod(const std::string& name, api::ParameterSet& parameters)
{
    TestSession& session = testSession(getSession());
    if (name == "CreateDisk") {
        session.addDisk(api::InstanceRef(this), text(parameters, "DeviceID"),
                        text(parameters, "Label"));
    } else if (name == "DeleteDisk") {
        session.deleteInstance(diskName(getSession(), text(parameters, "DeviceID")));
    } else if (name == "ReadRemote") {
        const api::SessionRef remote = sessionOf(text(parameters, "Provider"));
        const api::InstanceRef found = remote->getInstance(text(parameters, "Name"), api::PropertySet::EMPTY);
        if (!found)
            throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                                 "no instance " + text(parameters, "Name"));
        output(parameters, getClass().getMethod(name, false), "Text", oopptest::items::describe(*found));
    } else if (name == "WatchRemote") {
        const std::string described = watchRemote(text(parameters, "Provider"), text(parameters, "Query"));
        output(parameters, getClass().getMethod(name, false), "Name", described);
    } else if (name == "UnwatchRemote") {
        unwatchRemote(text(parameters, "Provider"));
    } else if (name == "Watched") {
        output(parameters, getClass().getMethod(name, false), "Text", watcher().text());
    } else if (name == "RaiseAlert") {
        fw::IndicationManager& indications = fw::IndicationManager::getInstance();
        const api::InstanceRef alert = indications.createAlertIndication();
        alert->setProperty("Description", Value(text(parameters, "Description"), Type::TYPE_STRING));
        indications.sendAlertIndication(alert);
    } else {
        return fw::InstanceOps::invokeMethod(name, parameters);
    }
    return Value(uint32_t(0), Type::TYPE_UINT32);
}

void Pool::interceptGetProperty(const std::string& name) const
{
    if (!isSparse() && (name.empty() || name == "Health"))
        const_cast<Pool*>(this)->set("Health", Value("OK " + std::to_string(++healthReads),
                                                     Type::TYPE_STRING));
}

class TestSessionManager : public base::SessionManager {
protected:
    ~TestSessionManager() override {}

    api::SessionRef getSession(const std::string& sessionId,
                               const bio::Properties& configData) override
    {
        return api::SessionRef(new TestSession(sessionId, configData));
    }
};

}  // namespace fwtest::provider

extern "C" __attribute__((visibility("default"))) com::vantor::pelk::tirsa::api::base::SessionManager*
com_vantor_pelk_tirsa_framework_test_FrameworkTestSessionManager()
{
    return new fwtest::provider::TestSessionManager;
}
