// The object-layer provider that the tests load through the session
// registry: a static class-definition session over two registrar lists,
// disks with a subclass, a link association, a subscription class, a
// transaction and one start-up and one shutdown handler per session. What
// it does is set by its session settings and observed through the probe
// (TestProviderProbe.h).
#include <cctype>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "FilterClasses.h"
#include "TestProviderProbe.h"
#include "com/vantor/pelk/tirsa/api/ApiStringTable.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionConfig.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"
#include "com/vantor/pelk/tirsa/api/base/AcdsCollector.h"
#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"
#include "com/vantor/pelk/tirsa/api/base/SessionManager.h"
#include "com/vantor/pelk/tirsa/api/base/StaticClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassRegistrar.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"

namespace tirsatest::provider {

namespace api = com::vantor::pelk::tirsa::api;
namespace base = com::vantor::pelk::tirsa::api::base;
namespace meta = com::vantor::pelk::tirsa::api::meta;
namespace bio = com::vantor::pelk::bexl::io;
using api::Type;
using api::Value;

namespace {

Probe theProbe;

const char* const NS = "root/tirsatest";

// ---- settings

class Settings : public api::SessionConfig {
public:
    Settings(const bio::Properties& config, const std::string& sessionId)
        : api::SessionConfig(config, sessionId), count(unsigned_prop("count", 0)),
          subCount(unsigned_prop("sub.count", 0)), linkCount(unsigned_prop("link.count", 0)),
          throwAfter(sin64_prop("throw.after", -1)),
          throwForeign(bool_prop("throw.foreign", false)),
          delayUs(unsigned_prop("delay.us", 0)), nested(bool_prop("nested", false)),
          streams(bool_prop("streams", false)), cacheFile(string_prop("cache.file"))
    {
    }

    const uint32_t count;
    const uint32_t subCount;
    const uint32_t linkCount;
    const int64_t throwAfter;
    const bool throwForeign;
    const uint32_t delayUs;
    const bool nested;
    // Whether the collector form of getInstances hands each instance on as
    // it is produced.
    const bool streams;
    const std::string cacheFile;
};

// ---- class definitions

struct Quals {
    Quals()
        : yes(true, Type::TYPE_BOOLEAN), no(false, Type::TYPE_BOOLEAN)
    {
    }
    const Value yes;
    const Value no;
};
const Quals& quals()
{
    static const Quals q;
    return q;
}

api::InstanceRef makeDisk(const api::SessionRef& session, const api::ClassDef& type,
                          const api::PropertySet& keys, const api::PropertySet& constraints);
api::InstanceRef makeLink(const api::SessionRef& session, const api::ClassDef& type,
                          const api::PropertySet& keys, const api::PropertySet& constraints);
api::InstanceRef makeSubscription(const api::SessionRef& session, const api::ClassDef& type,
                                  const api::PropertySet& keys,
                                  const api::PropertySet& constraints);
void produceDisks(api::InstanceCollector& out, const api::SessionRef& session,
                  const api::ClassDef& type, const api::PropertySet& constraints);
void produceLinks(api::InstanceCollector& out, const api::SessionRef& session,
                  const api::ClassDef& type, const api::PropertySet& constraints);
void deleteAny(const api::SessionRef& session, const api::ClassDef& type,
               const api::PropertySet& keys);

const uint64_t ASYNC = 0x01;
const uint64_t CREATABLE = meta::ClassDef::CLS_CREATABLE;

// TST_Disk: keys Id (uint32) and System (string); Label (string, Write),
// Size (uint64, read-only), Owner (string, Write, Required).
struct DiskDefs {
    DiskDefs()
        : ownerRequired(api::getRequiredQualifierDef(), quals().yes),
          ownerWrite(api::getWriteQualifierDef(), quals().yes, &ownerRequired),
          labelWrite(api::getWriteQualifierDef(), quals().yes),
          idKey(api::getKeyQualifierDef(), quals().yes),
          systemKey(api::getKeyQualifierDef(), quals().yes),
          owner("Owner", Type::TYPE_STRING, &ownerWrite, nullptr, nullptr, Value(Type::TYPE_STRING)),
          size("Size", Type::TYPE_UINT64, nullptr, &owner, nullptr, Value(Type::TYPE_UINT64)),
          label("Label", Type::TYPE_STRING, &labelWrite, &size, nullptr, Value(Type::TYPE_STRING)),
          system("System", Type::TYPE_STRING, &systemKey, &label, nullptr,
                 Value(Type::TYPE_STRING)),
          id("Id", Type::TYPE_UINT32, &idKey, &system, nullptr, Value(Type::TYPE_UINT32)),
          cls(&api::Instance::classDef(), std::string(NS) + ":TST_Disk", nullptr, &id, nullptr,
              &produceDisks, nullptr, &makeDisk, &deleteAny, ASYNC | CREATABLE)
    {
    }
    const meta::Qualifier ownerRequired, ownerWrite, labelWrite, idKey, systemKey;
    const meta::PropertyDef owner, size, label, system, id;
    const meta::ClassDef cls;
};

// TST_BigDisk below TST_Disk: Extra (string, Write).
struct BigDiskDefs {
    BigDiskDefs(const api::ClassDef& disk)
        : extraWrite(api::getWriteQualifierDef(), quals().yes),
          extra("Extra", Type::TYPE_STRING, &extraWrite, nullptr, nullptr,
                Value(Type::TYPE_STRING)),
          cls(&disk, std::string(NS) + ":TST_BigDisk", nullptr, &extra, nullptr, &produceDisks,
              nullptr, &makeDisk, &deleteAny, ASYNC | CREATABLE)
    {
    }
    const meta::Qualifier extraWrite;
    const meta::PropertyDef extra;
    const meta::ClassDef cls;
};

// TST_DiskLink: key Disk (reference to TST_Disk); Weight (uint32, Write).
struct LinkDefs {
    LinkDefs(const api::ClassDef& target)
        : weightWrite(api::getWriteQualifierDef(), quals().yes),
          diskKey(api::getKeyQualifierDef(), quals().yes),
          weight("Weight", Type::TYPE_UINT32, &weightWrite, nullptr, nullptr,
                 Value(Type::TYPE_UINT32)),
          disk("Disk", Type::TYPE_REFERENCE, &diskKey, &weight, &target,
               Value(Type::TYPE_REFERENCE)),
          cls(&api::Association::classDef(), std::string(NS) + ":TST_DiskLink", nullptr, &disk,
              nullptr, &produceLinks, nullptr, &makeLink, &deleteAny, CREATABLE)
    {
    }
    const meta::Qualifier weightWrite, diskKey;
    const meta::PropertyDef weight;
    const meta::PropertyDef disk;
    const meta::ClassDef cls;
};

const api::ClassDef& diskClass()
{
    static const DiskDefs defs;
    return defs.cls;
}

const api::ClassDef& bigDiskClass()
{
    static const BigDiskDefs defs(diskClass());
    return defs.cls;
}

const api::ClassDef& linkClass()
{
    static const LinkDefs defs(diskClass());
    return defs.cls;
}

const api::ClassDef& subscriptionClass()
{
    static const meta::ClassDef cls(&api::CIM_IndicationSubscription::classDef(),
                                    std::string(NS) + ":TST_IndicationSubscription", nullptr,
                                    nullptr, nullptr, nullptr, nullptr, &makeSubscription,
                                    &deleteAny, CREATABLE);
    return cls;
}

// Two lists, as a provider with classes from two libraries would have.
const meta::ClassRegistrar* diskList = nullptr;
const meta::ClassRegistrar* otherList = nullptr;
const meta::ClassRegistrar diskReg(&diskClass, diskList);
const meta::ClassRegistrar bigDiskReg(&bigDiskClass, diskList);
const meta::ClassRegistrar linkReg(&linkClass, otherList);
const meta::ClassRegistrar subscriptionReg(&subscriptionClass, otherList);

// ---- instances

// What the instance holds now: findProperty would populate it again.
bool holds(const api::Instance& inst, const std::string& name)
{
    CI_AutoPtr_U<api::ConstPropertyIterator> all = inst.getProperties(false);
    while (all->hasNext())
        if (all->next().getName() == name)
            return true;
    return false;
}

class Counted {
public:
    Counted() { ++theProbe.liveInstances; }
    Counted(const Counted&) { ++theProbe.liveInstances; }
    ~Counted() { --theProbe.liveInstances; }
};

class TestDisk : public base::InstanceOps, private Counted {
public:
    TestDisk(const api::SessionRef& session, const api::ClassDef& cls) : InstanceOps(session), type(cls) {}
    TestDisk(const api::SessionRef& session, const api::ClassDef& cls, uint32_t id)
        : InstanceOps(session), type(cls)
    {
        privilegedSetProperty("Id", Value(id, Type::TYPE_UINT32));
        privilegedSetProperty("System", Value("sys", Type::TYPE_STRING));
    }
    void keys(const api::PropertySet& set) { setKeyProperties(set); }
    const api::ClassDef& getClass() const override { return type; }

protected:
    ~TestDisk() override {}

    void privilegedPopulate() override
    {
        ++theProbe.populateCalls;
        const uint32_t id = getProperty("Id").getValue().getUint32();
        // What a client wrote before the population stays.
        if (!holds(*this, "Label"))
            privilegedSetProperty("Label", Value("label-" + std::to_string(id), Type::TYPE_STRING));
        if (!holds(*this, "Size"))
            privilegedSetProperty("Size", Value(Value::uint64(id) * 1024, Type::TYPE_UINT64));
        if (!holds(*this, "Owner"))
            privilegedSetProperty("Owner", Value("owner", Type::TYPE_STRING));
    }

private:
    const api::ClassDef& type;
};

class TestLink : public base::AssociationOps, private Counted {
public:
    explicit TestLink(const api::SessionRef& session)
        : InstanceOps(session), AssociationOps(session)
    {
    }
    void keys(const api::PropertySet& set) { setKeyProperties(set); }
    void disk(const api::InstanceRef& target)
    {
        privilegedSetProperty("Disk", Value(target, Type::TYPE_REFERENCE));
    }
    const api::ClassDef& getClass() const override { return linkClass(); }

protected:
    ~TestLink() override {}
    void privilegedPopulate() override
    {
        ++theProbe.populateCalls;
        privilegedSetProperty("Weight", Value(uint32_t(1), Type::TYPE_UINT32));
    }
};

// The stored association under the subscription view.
class TestSubscription : public base::AssociationOps,
                         public api::CIM_IndicationSubscription,
                         private Counted {
public:
    explicit TestSubscription(const api::SessionRef& session)
        : InstanceOps(session), AssociationOps(session)
    {
    }
    void keys(const api::PropertySet& set) { setKeyProperties(set); }
    const api::ClassDef& getClass() const override { return subscriptionClass(); }

protected:
    ~TestSubscription() override {}
    void privilegedPopulate() override
    {
        ++theProbe.populateCalls;
        if (!holds(*this, api::kStrApi_SubscriptionState))
            privilegedSetProperty(api::kStrApi_SubscriptionState,
                                  Value(uint16_t(kSubscriptionState_Enabled), Type::TYPE_UINT16));
    }
};

api::InstanceRef makeDisk(const api::SessionRef& session, const api::ClassDef& type,
                          const api::PropertySet& keys, const api::PropertySet&)
{
    TestDisk* disk = new TestDisk(session, type);
    api::InstanceRef made(disk);
    disk->keys(keys);
    return made;
}

api::InstanceRef makeLink(const api::SessionRef& session, const api::ClassDef&,
                          const api::PropertySet& keys, const api::PropertySet&)
{
    TestLink* link = new TestLink(session);
    api::InstanceRef made(link);
    link->keys(keys);
    return made;
}

api::InstanceRef makeSubscription(const api::SessionRef& session, const api::ClassDef&,
                                  const api::PropertySet& keys, const api::PropertySet&)
{
    TestSubscription* sub = new TestSubscription(session);
    api::InstanceRef made(sub);
    sub->keys(keys);
    return made;
}

void deleteAny(const api::SessionRef&, const api::ClassDef& type, const api::PropertySet& keys)
{
    std::string text = "delete " + type.getName();
    if (const api::Property* id = keys.find("Id"))
        text += " Id=" + id->getValue().toString();
    theProbe.record(text);
}

}  // namespace

// ---- the session

class TestSession : public base::StaticClassDefSession {
public:
    TestSession(const std::string& sessionId, const bio::Properties& config)
        : TestSession(sessionId, config, std::make_unique<const Settings>(config, sessionId))
    {
    }

    const Settings& settings() const { return *cfg; }

    api::Transaction::ContextManager::TransactionRef getTransaction(
        const api::Transaction::Argument& argument) const override;
    void start() override;

protected:
    ~TestSession() override
    {
        startup.remove();
        shutdown.remove();
        ++theProbe.sessionsDestroyed;
    }

    void getClassRegistrars(ClassRegVector& regLists) const override
    {
        regLists.push_back(diskList);
        regLists.push_back(otherList);
        regLists.push_back(filterList);
    }

    // Counted: a query compiled for this session looks its classes up here.
    const api::ClassDef* findClass(const std::string& name, bool search_all_ns) const override
    {
        ++theProbe.classLookups;
        return StaticClassDefSession::findClass(name, search_all_ns);
    }
    using StaticClassDefSession::findClass;

    bool collectionStreams() const override { return cfg->streams; }

    void collectReferences(api::InstanceCollector& out, const api::ConstInstanceRef& instance,
                           const api::ClassDef&, const api::ClassDef&, const std::string&,
                           const api::PropertySet&) const override
    {
        if (!instance || !instance->getClass().isA(diskClass()))
            return;
        TestLink* link = new TestLink(api::SessionRef(const_cast<TestSession*>(this)));
        api::InstanceRef made(link);
        link->disk(api::InstanceRef::unconst(instance));
        out.add(made);
    }

    void collectAssociators(api::InstanceCollector& out, const api::ConstInstanceRef& instance,
                            const api::ClassDef&, const api::ClassDef&, const std::string&,
                            const std::string&, const api::PropertySet&) const override
    {
        if (!instance || !instance->getClass().isA(linkClass()))
            return;
        const api::FoundProperty target = instance->findProperty("Disk");
        if (target != nullptr)
            out.add(target->getValue().getReference());
    }

    void postCacheLoad() override { theProbe.record("postCacheLoad"); }

    void notifySubscriptionCount(uint32_t old_count, uint32_t new_count) override
    {
        theProbe.record("subscriptions " + std::to_string(old_count) + " "
                        + std::to_string(new_count));
    }

private:
    class Startup : public api::MetaSession::Startup {
    public:
        explicit Startup(TestSession& s) : ses(s) {}
        void run() override
        {
            ++theProbe.startupRuns;
            theProbe.record("startup " + ses.getConfigInstanceId());
        }
        std::string name() const override { return "TestStartup"; }
        api::SessionRef getSession() const override { return api::SessionRef(&ses); }

    private:
        TestSession& ses;
    };

    class Shutdown : public api::MetaSession::Shutdown {
    public:
        explicit Shutdown(TestSession& s) : ses(s) {}
        void run() override
        {
            ++theProbe.shutdownRuns;
            theProbe.record("shutdown " + ses.getConfigInstanceId());
        }
        std::string name() const override { return "TestShutdown"; }
        api::SessionRef getSession() const override { return api::SessionRef(&ses); }

    private:
        TestSession& ses;
    };

    TestSession(const std::string& sessionId, const bio::Properties& config,
                std::unique_ptr<const Settings> read)
        : StaticClassDefSession("TirsaTestProvider " + sessionId, sessionId, config,
                                cachePath(*read, sessionId)),
          cfg(std::move(read)), startup(*this), shutdown(*this)
    {
        ++theProbe.sessionsMade;
    }

    static std::string cachePath(const Settings& read, const std::string& sessionId)
    {
        if (!read.cacheFile.empty())
            return read.cacheFile;
        const char* dir = std::getenv("TMPDIR");
        std::string path = dir != nullptr && *dir != '\0' ? dir : "/tmp";
        path += "/tirsa-test-" + std::to_string(::getpid()) + "-";
        for (char c : sessionId)
            path += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return path + ".cache";
    }

    std::unique_ptr<const Settings> cfg;
    Startup startup;
    Shutdown shutdown;
};

namespace {

class TestTransaction : public api::Transaction {
public:
    TestTransaction(const api::SessionRef& session, const Argument& argument)
        : api::Transaction(session, argument)
    {
    }
    uint32_t key() const override { return KEY; }
    std::string name() const override { return "TestTransaction"; }

protected:
    ~TestTransaction() override {}
    void start2() override
    {
        ++theProbe.start2Calls;
        theProbe.record("start2");
    }
    void end2() override
    {
        ++theProbe.end2Calls;
        theProbe.record("end2");
    }
};

void produceOne(api::InstanceCollector& out, const api::InstanceRef& made, const Settings& s,
                uint32_t index)
{
    if (s.delayUs != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(s.delayUs));
    if (s.throwAfter >= 0 && index == static_cast<uint64_t>(s.throwAfter)) {
        if (s.throwForeign)
            throw 42;
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 7,
                             "Producer stopped after " + std::to_string(index) + " instances.");
    }
    ++theProbe.produced;
    try {
        out.add(made);
    } catch (const api::Exception& e) {
        theProbe.record(std::string("add failed: ") + e.detail());
        throw;
    }
}

// The one instance a specified-instance constraint asks for, when this
// producer makes it.
const api::Property* specified(const api::PropertySet& constraints)
{
    const api::Property* p =
        constraints.find(api::InstanceConstraints::getSpecifiedInstance().getName());
    return p != nullptr && p->getValue().isAssigned() ? p : nullptr;
}

void produceDisks(api::InstanceCollector& out, const api::SessionRef& session,
                  const api::ClassDef& type, const api::PropertySet& constraints)
{
    const TestSession& ses = dynamic_cast<const TestSession&>(*session);
    const Settings& s = ses.settings();
    const bool sub = type.isA(bigDiskClass());
    if (!sub)
        theProbe.readBy(base::ReadToken::current());
    if (!sub && s.nested) {
        api::Session::InstanceIteratorRef inner =
            session->getInstances(bigDiskClass(), api::PropertySet::EMPTY);
        theProbe.nestedAsync = dynamic_cast<base::AcdsAsyncIterator*>(inner.get()) != nullptr;
        while (inner->hasNext())
            inner->next();
    }
    const uint32_t n = sub ? s.subCount : s.count;
    if (const api::Property* one = specified(constraints)) {
        const api::InstanceRef wanted = one->getValue().getReference();
        if (!wanted || &wanted->getClass() != &type)
            return;
        const uint32_t id = wanted->getProperty("Id").getValue().getUint32();
        if (id < n)
            produceOne(out, api::InstanceRef(new TestDisk(session, type, id)), s, 0);
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
        produceOne(out, api::InstanceRef(new TestDisk(session, type, i)), s, i);
}

void produceLinks(api::InstanceCollector& out, const api::SessionRef& session,
                  const api::ClassDef&, const api::PropertySet&)
{
    const TestSession& ses = dynamic_cast<const TestSession&>(*session);
    const Settings& s = ses.settings();
    for (uint32_t i = 0; i < s.linkCount; ++i) {
        TestLink* link = new TestLink(session);
        api::InstanceRef made(link);
        link->disk(api::InstanceRef(new TestDisk(session, diskClass(), i)));
        produceOne(out, made, s, i);
    }
}

}  // namespace

api::Transaction::ContextManager::TransactionRef TestSession::getTransaction(
    const api::Transaction::Argument& argument) const
{
    if ((argument.getFlag() & api::Transaction::Flag_Get) != 0)
        return api::Transaction::ContextManager::get(
            argument.getKey() != 0 ? argument.getKey() : api::Transaction::KEY);
    return api::Transaction::ContextManager::TransactionRef(
        new TestTransaction(api::SessionRef(const_cast<TestSession*>(this)), argument));
}

void TestSession::start()
{
    ++theProbe.sessionsStarted;
    theProbe.started(getConfigInstanceId());
    startup.add();
    shutdown.add();
}

class TestSessionManager : public base::SessionManager {
public:
    TestSessionManager() { ++theProbe.managersMade; }

protected:
    ~TestSessionManager() override { ++theProbe.managersDestroyed; }

    api::SessionRef getSession(const std::string& sessionId,
                               const bio::Properties& configData) override
    {
        return api::SessionRef(new TestSession(sessionId, configData));
    }
};

}  // namespace tirsatest::provider

extern "C" __attribute__((visibility("default"))) com::vantor::pelk::tirsa::api::base::SessionManager*
com_vantor_pelk_tirsa_test_TestSessionManager()
{
    return new tirsatest::provider::TestSessionManager;
}

extern "C" __attribute__((visibility("default"))) tirsatest::provider::Probe*
com_vantor_pelk_tirsa_test_probe()
{
    return &tirsatest::provider::theProbe;
}

extern "C" __attribute__((visibility("default"))) unsigned tirsa_test_factory_calls()
{
    return static_cast<unsigned>(tirsatest::provider::theProbe.managersMade.load());
}

extern "C" __attribute__((visibility("default"))) unsigned tirsa_test_start_calls(
    const char* instanceId)
{
    return instanceId != nullptr ? tirsatest::provider::theProbe.startsOf(instanceId) : 0;
}
