// The framework's core: errors and assertions, operation descriptions, the
// qualifier tests, the session lock and its holders, the directories, the
// cached associations, the instance manager with its cleanup thread, and
// the life of a manager against the object layer's shut-down handlers.
// One session class with a few disk, pool and link classes serves them all.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <future>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "CI_Thread.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"
#include "support/LogCapture.h"
#include "com/vantor/pelk/bexl/mt/ReaderWriterLock.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassRegistrar.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"
#include "com/vantor/pelk/tirsa/framework/CachedAssociation.h"
#include "com/vantor/pelk/tirsa/framework/ClassDirectory.h"
#include "com/vantor/pelk/tirsa/framework/ExternalInstance.h"
#include "com/vantor/pelk/tirsa/framework/FrameworkAssert.h"
#include "com/vantor/pelk/tirsa/framework/FrameworkException.h"
#include "com/vantor/pelk/tirsa/framework/InstanceDirectory.h"
#include "com/vantor/pelk/tirsa/framework/InstanceManager.h"
#include "com/vantor/pelk/tirsa/framework/InstanceOps.h"
#include "com/vantor/pelk/tirsa/framework/LockHolder.h"
#include "com/vantor/pelk/tirsa/framework/ManagedInstance.h"
#include "com/vantor/pelk/tirsa/framework/ObjectRefHolder.h"
#include "com/vantor/pelk/tirsa/framework/OperationFactory.h"
#include "com/vantor/pelk/tirsa/framework/Session.h"
#include "com/vantor/pelk/tirsa/sys/ImageInfo.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace meta = com::vantor::pelk::tirsa::api::meta;
namespace fw = com::vantor::pelk::tirsa::framework;
namespace bio = com::vantor::pelk::bexl::io;
namespace bmt = com::vantor::pelk::bexl::mt;
using api::Type;
using api::Value;
using tirsatest::LogCapture;
typedef std::vector<std::string> Lines;

const char* const NS = "root/fwcore";

// ---- qualifiers and classes

const Value& yes()
{
    static const Value v(true, Type::TYPE_BOOLEAN);
    return v;
}
const Value& no()
{
    static const Value v(false, Type::TYPE_BOOLEAN);
    return v;
}

// The framework's qualifier definitions under both of their names.
const meta::QualifierDef& qualifierDef(const std::string& name)
{
    static std::map<std::string, std::unique_ptr<meta::QualifierDef>> defs;
    static std::mutex mu;
    std::lock_guard<std::mutex> hold(mu);
    std::unique_ptr<meta::QualifierDef>& slot = defs[name];
    if (!slot)
        slot.reset(new meta::QualifierDef(name, Type::TYPE_BOOLEAN,
                                          meta::QualifierDef::SCOPE_ANY, nullptr, 0));
    return *slot;
}

// Qualifier chains kept for the life of the process.
const meta::Qualifier* chain(const std::vector<std::pair<std::string, bool>>& quals,
                             const meta::Qualifier* tail = nullptr)
{
    static std::vector<std::unique_ptr<meta::Qualifier>> kept;
    const meta::Qualifier* next = tail;
    for (auto it = quals.rbegin(); it != quals.rend(); ++it) {
        kept.emplace_back(new meta::Qualifier(qualifierDef(it->first), it->second ? yes() : no(), next));
        next = kept.back().get();
    }
    return next;
}

class CoreSession;
class Disk;
class Link;

api::InstanceRef makeDisk(const api::SessionRef& session, const api::ClassDef& type,
                          const api::PropertySet& keys, const api::PropertySet& constraints);
api::InstanceRef makeLink(const api::SessionRef& session, const api::ClassDef& type,
                          const api::PropertySet& keys, const api::PropertySet& constraints);
void deleteAny(const api::SessionRef& session, const api::ClassDef& type,
               const api::PropertySet& keys);

std::atomic<int> classCodeDeletes{0};

// FWC_Disk (managed): key Id, Label (Write). FWC_BigDisk below it.
// FWC_Pool (managed): key Id. FWC_Plain (not managed): key Id.
// FWC_DiskInPool: Disk and Pool references. FWC_Triple: A, B and C.
struct CoreClasses {
    CoreClasses()
        : idKey(api::getKeyQualifierDef(), yes()),
          labelWrite(api::getWriteQualifierDef(), yes()),
          label("Label", Type::TYPE_STRING, &labelWrite, nullptr, nullptr, Value(Type::TYPE_STRING)),
          diskId("Id", Type::TYPE_STRING, &idKey, &label, nullptr, Value(Type::TYPE_STRING)),
          disk(&api::Instance::classDef(), std::string(NS) + ":FWC_Disk",
               chain({{"VANTOR_TIRSA_ManagedInstance", true}}), &diskId, nullptr, nullptr,
               nullptr, &makeDisk, &deleteAny, 0),
          bigDisk(&disk, std::string(NS) + ":FWC_BigDisk", nullptr, nullptr, nullptr, nullptr,
                  nullptr, &makeDisk, &deleteAny, 0),
          poolId("Id", Type::TYPE_STRING, &idKey, nullptr, nullptr, Value(Type::TYPE_STRING)),
          pool(&api::Instance::classDef(), std::string(NS) + ":FWC_Pool",
               chain({{"VANTOR_ManagedInstance", true}}), &poolId, nullptr, nullptr, nullptr,
               &makeDisk, &deleteAny, 0),
          plainId("Id", Type::TYPE_STRING, &idKey, nullptr, nullptr, Value(Type::TYPE_STRING)),
          plain(&api::Instance::classDef(), std::string(NS) + ":FWC_Plain", nullptr, &plainId,
                nullptr, nullptr, nullptr, &makeDisk, &deleteAny, 0),
          linkPool("Pool", Type::TYPE_REFERENCE, &idKey, nullptr, &pool, Value(Type::TYPE_REFERENCE)),
          linkDisk("Disk", Type::TYPE_REFERENCE, &idKey, &linkPool, &disk,
                   Value(Type::TYPE_REFERENCE)),
          link(&api::Association::classDef(), std::string(NS) + ":FWC_DiskInPool",
               chain({{"VANTOR_TIRSA_ManagedInstance", true}}), &linkDisk, nullptr, nullptr,
               nullptr, &makeLink, &deleteAny, 0),
          otherLink(&api::Association::classDef(), std::string(NS) + ":FWC_OtherLink",
                    chain({{"VANTOR_TIRSA_ManagedInstance", true}}), &linkDisk, nullptr, nullptr,
                    nullptr, &makeLink, &deleteAny, 0),
          tripleC("C", Type::TYPE_REFERENCE, &idKey, nullptr, &disk, Value(Type::TYPE_REFERENCE)),
          tripleB("b", Type::TYPE_REFERENCE, &idKey, &tripleC, &disk, Value(Type::TYPE_REFERENCE)),
          tripleA("A", Type::TYPE_REFERENCE, &idKey, &tripleB, &disk, Value(Type::TYPE_REFERENCE)),
          triple(&api::Association::classDef(), std::string(NS) + ":FWC_Triple",
                 chain({{"VANTOR_TIRSA_ManagedInstance", true}}), &tripleA, nullptr, nullptr,
                 nullptr, &makeLink, &deleteAny, 0)
    {
    }
    const meta::Qualifier idKey, labelWrite;
    const meta::PropertyDef label, diskId;
    const meta::ClassDef disk, bigDisk;
    const meta::PropertyDef poolId;
    const meta::ClassDef pool;
    const meta::PropertyDef plainId;
    const meta::ClassDef plain;
    const meta::PropertyDef linkPool, linkDisk;
    const meta::ClassDef link, otherLink;
    const meta::PropertyDef tripleC, tripleB, tripleA;
    const meta::ClassDef triple;
};

const CoreClasses& classes()
{
    static const CoreClasses c;
    return c;
}
const api::ClassDef& diskClass() { return classes().disk; }
const api::ClassDef& bigDiskClass() { return classes().bigDisk; }
const api::ClassDef& poolClass() { return classes().pool; }
const api::ClassDef& plainClass() { return classes().plain; }
const api::ClassDef& linkClass() { return classes().link; }
const api::ClassDef& otherLinkClass() { return classes().otherLink; }
const api::ClassDef& tripleClass() { return classes().triple; }

const meta::ClassRegistrar* coreList = nullptr;
const meta::ClassRegistrar diskReg(&diskClass, coreList);
const meta::ClassRegistrar bigDiskReg(&bigDiskClass, coreList);
const meta::ClassRegistrar poolReg(&poolClass, coreList);
const meta::ClassRegistrar plainReg(&plainClass, coreList);
const meta::ClassRegistrar linkReg(&linkClass, coreList);
const meta::ClassRegistrar otherLinkReg(&otherLinkClass, coreList);
const meta::ClassRegistrar tripleReg(&tripleClass, coreList);

// ---- session, manager and instances

class CoreManager : public fw::InstanceManager {
public:
    std::function<void()> populate;
    using fw::InstanceManager::_getIsCachePopulated;

protected:
    void _populateCache() override
    {
        fw::InstanceManager::_populateCache();
        if (populate)
            populate();
    }
};

class CoreSession : public fw::Session {
public:
    CoreSession(const std::string& name, const std::string& path, fw::InstanceManager& manager)
        : fw::Session(name, name, bio::Properties(), path), manager(&manager)
    {
    }
    fw::InstanceManager& getInstanceManager() override { return *manager; }

protected:
    void getClassRegistrars(ClassRegVector& regLists) const override
    {
        regLists.push_back(coreList);
    }

private:
    fw::InstanceManager* manager;
};

fw::InstanceManager& managerOf(const api::Instance& instance)
{
    return fw::Session::getSessionRef(instance.getSession())->getInstanceManager();
}

class Disk : public fw::CachedInstance, public fw::InstanceOps {
public:
    Disk(const api::SessionRef& session, const api::ClassDef& cls, const std::string& id,
         bool keepsSet = true)
        : api::base::InstanceOps(session), fw::InstanceOps(session), type(cls), keepsSet(keepsSet)
    {
        privilegedSetProperty("Id", Value(id, Type::TYPE_STRING));
    }
    void keys(const api::PropertySet& set) { setKeyProperties(set); }
    const api::ClassDef& getClass() const override { return type; }
    void registerInstance() override { managerOf(*this).registerInstance(fw::ManagedInstanceRef(this)); }
    void unRegisterInstance() override
    {
        ++unregisterCalls;
        managerOf(*this).unRegisterInstance(fw::ManagedInstanceRef(this));
    }
    using fw::InstanceOps::isSparse;

    std::atomic<int> unregisterCalls{0};

protected:
    ~Disk() override {}
    void privilegedPopulate() override {}
    fw::CachedAssociationSet* _getAssociationSet() override { return keepsSet ? &set : nullptr; }
    const fw::CachedAssociationSet* _getAssociationSet() const override
    {
        return keepsSet ? &set : nullptr;
    }

private:
    const api::ClassDef& type;
    const bool keepsSet;
    fw::CachedAssociationSet set;
};

class Link : public fw::CachedAssociation, public fw::AssociationOps {
public:
    typedef std::vector<std::pair<std::string, api::InstanceRef>> Ends;
    Link(const api::SessionRef& session, const api::ClassDef& cls, const Ends& ends)
        : api::base::InstanceOps(session), fw::AssociationOps(session), type(cls)
    {
        for (const auto& end : ends)
            privilegedSetProperty(end.first, Value(end.second, Type::TYPE_REFERENCE));
    }
    void keys(const api::PropertySet& set) { setKeyProperties(set); }
    const api::ClassDef& getClass() const override { return type; }
    void registerInstance() override { managerOf(*this).registerInstance(fw::ManagedInstanceRef(this)); }
    void unRegisterInstance() override
    {
        ++unregisterCalls;
        managerOf(*this).unRegisterInstance(fw::ManagedInstanceRef(this));
    }
    using fw::InstanceOps::isSparse;

    std::atomic<int> unregisterCalls{0};

protected:
    ~Link() override {}
    void privilegedPopulate() override {}

private:
    const api::ClassDef& type;
};

api::InstanceRef makeDisk(const api::SessionRef& session, const api::ClassDef& type,
                          const api::PropertySet& keys, const api::PropertySet&)
{
    Disk* disk = new Disk(session, type, "");
    api::InstanceRef made(disk);
    disk->keys(keys);
    return made;
}

api::InstanceRef makeLink(const api::SessionRef& session, const api::ClassDef& type,
                          const api::PropertySet& keys, const api::PropertySet&)
{
    Link* link = new Link(session, type, {});
    api::InstanceRef made(link);
    link->keys(keys);
    return made;
}

void deleteAny(const api::SessionRef&, const api::ClassDef&, const api::PropertySet&)
{
    ++classCodeDeletes;
}

class TempDir {
public:
    TempDir()
    {
        char templ[] = "/tmp/fwcoreXXXXXX";
        const char* made = ::mkdtemp(templ);
        path = made != nullptr ? made : "/tmp";
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

// The calling thread's name as the lock holder writes it.
std::string threadName()
{
    std::ostringstream os;
    os << CI_Thread::getSelf()->getName();
    return os.str();
}

// The lines of text that begin with lead, with lead taken off.
Lines tails(const std::string& text, const std::string& lead)
{
    Lines out;
    for (const std::string& line : LogCapture::select(text, lead))
        out.push_back(line.substr(lead.size()));
    return out;
}

// A session with its manager, started under the write lock and shut down
// again at the end.
class Core {
public:
    explicit Core(const std::string& name = "fwcore", bool start = true)
    {
        session = new CoreSession(name, dir.path + "/cache", manager);
        if (start)
            startup();
    }
    ~Core()
    {
        // Sets and links refer to each other; the tests' own cycles end here.
        for (const api::InstanceRef& i : kept)
            if (const fw::ManagedInstanceRef m = fw::ManagedInstance::getManagedInstanceRef(i))
                m->removeReferencesToAssociation(false, fw::CachedAssociationRef());
        if (manager.getSession()) {
            fw::LockHolder holder(session);
            holder.requestLock(fw::LockHolder::WriteLockRequest);
            manager.shutdown();
        }
    }
    void startup()
    {
        fw::LockHolder holder(session);
        holder.requestLock(fw::LockHolder::WriteLockRequest);
        manager.startup(session);
    }
    Disk* disk(const std::string& id, const api::ClassDef& cls = diskClass())
    {
        Disk* d = new Disk(session, cls, id);
        kept.emplace_back(d);
        return d;
    }
    Link* link(const Link::Ends& ends, const api::ClassDef& cls = linkClass())
    {
        Link* l = new Link(session, cls, ends);
        kept.emplace_back(l);
        return l;
    }
    // Registers a link with the managed ends that keep a set.
    Link* connect(Disk* d, Disk* p, const api::ClassDef& cls = linkClass())
    {
        Link* l = link({{"Disk", api::InstanceRef(d)}, {"Pool", api::InstanceRef(p)}}, cls);
        fw::LockHolder holder(session);
        holder.requestLock(fw::LockHolder::WriteLockRequest);
        manager.registerInstance(api::InstanceRef(l));
        d->registerAssociation(api::InstanceRef(l));
        p->registerAssociation(api::InstanceRef(l));
        return l;
    }
    std::string name(const api::ClassDef& cls, const std::string& id) const
    {
        return api::InstanceName::encode(cls.getFqName(), {{"Id", id}}, session);
    }
    fw::ThreadLockInfo::LockType slot() const
    {
        return fw::ThreadLockInfo(fw::Session::getSessionRef(session)->getThreadKey()).getLockType();
    }

    TempDir dir;
    CoreManager manager;
    api::SessionRef session;
    std::vector<api::InstanceRef> kept;
};

// The detail of a failed assertion: "<condition> at <file>:<line>".
void expectAssertion(const std::function<void()>& body, const std::string& condition,
                     const std::string& file)
{
    try {
        body();
        ADD_FAILURE() << "no exception for " << condition;
    } catch (const api::LogicException& e) {
        const std::string detail = e.detail();
        const std::regex form("^" + std::regex_replace(condition, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                              " at .*/" + file + ":[0-9]+$");
        EXPECT_TRUE(std::regex_match(detail, form)) << detail;
        EXPECT_EQ(api::ERROR_FAMILY_FAILED, e.family());
        EXPECT_EQ(api::ERROR_FLAG_LOGICAL, e.flags());
    }
}

// ---- errors and assertions

TEST(FrameworkErrors, TableRowsMakeExceptions)
{
    const struct {
        fw::FrameworkError code;
        const char* message;
    } rows[] = {
        {fw::FRAMEWORK_INSTANCE_ALREADY_REGISTERED_EXCEPTION,
         "Instance already registered in the instance directory"},
        {fw::FRAMEWORK_CLASS_ALREADY_REGISTERED_EXCEPTION,
         "Class already registered in the class directory"},
        {fw::FRAMEWORK_INSTANCE_UNREGISTER_EXCEPTION, "Error in unRegisterInstance"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        const fw::FrameworkException e(row.code);
        EXPECT_EQ(std::string(row.message), e.detail());
        EXPECT_EQ(api::ERROR_CLASS_SOFTWARE, e.classification());
        EXPECT_EQ(api::ERROR_FAMILY_INVALID_PARAMETER, e.family());
        EXPECT_EQ(0x8000, e.flags());
        EXPECT_EQ(0u, e.reason());
        EXPECT_EQ(0u, e.location());
        EXPECT_EQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_INVALID_PARAMETER X:ERROR_FLAG_LOGICAL " +
                      std::string(row.message),
                  e.what());
        EXPECT_EQ(std::string(row.message), fw::FrameworkErrorInfo::getErrorMessage(row.code));
        EXPECT_EQ(api::ERROR_CLASS_SOFTWARE, fw::FrameworkErrorInfo::getErrorClass(row.code));
        EXPECT_EQ(api::ERROR_FAMILY_INVALID_PARAMETER, fw::FrameworkErrorInfo::getErrorFamily(row.code));
        EXPECT_EQ(0x8000, fw::FrameworkErrorInfo::getErrorFlag(row.code));
    }
    const fw::FrameworkException original(fw::FRAMEWORK_CLASS_ALREADY_REGISTERED_EXCEPTION);
    const fw::FrameworkException copy(original);
    EXPECT_EQ(std::string("Class already registered in the class directory"), copy.detail());
}

TEST(FrameworkErrors, MessageFormHasFamilyFailedAndNoFlags)
{
    const fw::FrameworkException e(std::string("cache out of step"));
    EXPECT_EQ(api::ERROR_CLASS_SOFTWARE, e.classification());
    EXPECT_EQ(api::ERROR_FAMILY_FAILED, e.family());
    EXPECT_EQ(0, e.flags());
    EXPECT_EQ(std::string("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_FAILED cache out of step"), e.what());
    EXPECT_EQ(0, e.flags() & api::ERROR_FLAG_LOGICAL) << "not a logic failure";
}

TEST(FrameworkErrors, LookupsAssertTheirBounds)
{
    LogCapture log(com::vantor::pelk::bexl::log::Severity_ERROR);
    const struct {
        int code;
        const char* condition;
    } cases[] = {{99, "errorCode >= FRAMEWORK_MIN_ERROR"},
                 {103, "errorCode < FRAMEWORK_MAX_ERROR"},
                 {0, "errorCode >= FRAMEWORK_MIN_ERROR"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const fw::FrameworkError code = static_cast<fw::FrameworkError>(c.code);
        expectAssertion([&] { fw::FrameworkErrorInfo::getErrorMessage(code); }, c.condition,
                        "FrameworkException.cpp");
        expectAssertion([&] { fw::FrameworkErrorInfo::getErrorFlag(code); }, c.condition,
                        "FrameworkException.cpp");
        // The constructor asks for the message first.
        expectAssertion([&] { fw::FrameworkException e(code); }, c.condition,
                        "FrameworkException.cpp");
    }
    const Lines errors = tails(log.fresh(), "ERROR : Error: (");
    ASSERT_EQ(9u, errors.size());
    EXPECT_TRUE(std::regex_match(errors[0], std::regex(
        R"(errorCode >= FRAMEWORK_MIN_ERROR\) is not true at .*/FrameworkException\.cpp:[0-9]+)")))
        << errors[0];
}

TEST(FrameworkErrors, AssertFailureLogsAndThrows)
{
    LogCapture log(com::vantor::pelk::bexl::log::Severity_ERROR);
    const struct {
        const char* condition;
        const char* file;
        unsigned int line;
        const char* detail;
        const char* logged;
    } cases[] = {
        {"NULL != _mySessionRef", "Holder.cpp", 42, "NULL != _mySessionRef at Holder.cpp:42",
         "ERROR : Error: (NULL != _mySessionRef) is not true at Holder.cpp:42"},
        {"x > 1", nullptr, 7, "x > 1", "ERROR : Error: (x > 1) is not true at <NULL>:7"},
        {nullptr, "f.cpp", 3, "<NULL> at f.cpp:3", "ERROR : Error: (<NULL>) is not true at f.cpp:3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        com::vantor::pelk::bexl::sys::StackTrack outer("outerStep()", "CoreTest", "fwtest", 10);
        com::vantor::pelk::bexl::sys::StackTrack inner("innerStep()", "CoreTest", "fwtest", 20);
        bool caught = false;
        try {
            fw::AssertFailure(c.condition, c.file, c.line);
        } catch (const api::Exception& e) {  // the object layer's base catches it
            caught = true;
            EXPECT_NE(nullptr, dynamic_cast<const api::LogicException*>(&e));
            EXPECT_EQ(std::string(c.detail), e.detail());
            EXPECT_EQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_FAILED X:ERROR_FLAG_LOGICAL " +
                          std::string(c.detail),
                      e.what());
            EXPECT_EQ(0u, e.reason());
            EXPECT_EQ(0u, e.location());
        }
        EXPECT_TRUE(caught);
        // The condition, then the call markers innermost first.
        const Lines lines = LogCapture::select(log.fresh(), "");
        ASSERT_LE(3u, lines.size());
        EXPECT_EQ(std::string(c.logged), lines[0]);
        EXPECT_EQ("    fwtest.CoreTest.innerStep():20", lines[1]);
        EXPECT_EQ("    fwtest.CoreTest.outerStep():10", lines[2]);
    }
}

TEST(FrameworkErrors, ImageInfoIsTheLibrarysOwn)
{
    void* lib = ::dlopen("libVantorTirsa4framework.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, lib);
    typedef const BexlImageInfo_t* (*Get)();
    const Get get = reinterpret_cast<Get>(::dlsym(lib, "get_tirsa_image_info"));
    ASSERT_NE(nullptr, get);
    const BexlImageInfo_t* info = get();
    EXPECT_EQ(1, info->schema_ver);
    ASSERT_EQ(3, info->attr_count);
    EXPECT_EQ(std::string("BuildDate"), info->attributes[0].name);
    EXPECT_TRUE(std::regex_match(info->attributes[0].value,
                                 std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2} (AM|PM):[0-9]{2}/[0-9]{2}/[0-9]{4}")))
        << info->attributes[0].value;
    EXPECT_EQ(std::string("InternalName"), info->attributes[1].name);
    EXPECT_EQ(std::string("VantorTirsa4framework"), info->attributes[1].value);
    EXPECT_EQ(std::string("OriginalFilename"), info->attributes[2].name);
    EXPECT_EQ(std::string("libVantorTirsa4framework.so"), info->attributes[2].value);
    const std::string caption = info->caption;
    EXPECT_TRUE(caption == std::string(info->product) + " Library" ||
                caption == std::string(info->product) + " Library - DEBUG")
        << caption;
    EXPECT_EQ(std::to_string(info->version[0]) + "." + std::to_string(info->version[1]) + "." +
                  std::to_string(info->version[2]) + "." + std::to_string(info->version[3]),
              info->product_ver);
    ::dlclose(lib);
}

// ---- operation descriptions

// The operation's properties as "name=value", in the set's order.
Lines described(const fw::OperationFactory::OperationRef& op)
{
    Lines out;
    const api::PropertySet& props = op->getProperties();
    for (const auto& name : {"MethodName", "ObjectClass", "Role", "ResultRole", "ResultClass",
                             "AssociationClass", "SourceInstance"}) {
        if (const api::Property* p = props.find(name))
            out.push_back(std::string(name) + "=" + p->getValue().getString());
    }
    return out;
}

TEST(FrameworkOperations, DescriptionsCarryTheirRows)
{
    Core core("fwops", false);
    Disk* disk = core.disk("d1");
    const std::string diskName = disk->instanceName();
    const std::string diskFq = std::string(NS) + ":FWC_Disk";
    typedef fw::OperationFactory F;
    const struct {
        const char* what;
        F::OperationRef op;
        Lines expected;
    } cases[] = {
        {"enumerate", F::createEnumerateInstancesOperation(diskClass()),
         {"MethodName=EnumerateInstances", "ObjectClass=" + diskFq}},
        {"get", F::createGetInstanceOperation(diskName),
         {"MethodName=GetInstance", "ObjectClass=" + diskFq}},
        {"create by name", F::createCreateInstanceOperation(diskName),
         {"MethodName=CreateInstance", "ObjectClass=" + diskFq}},
        {"create by class", F::createCreateInstanceOperation(diskClass()),
         {"MethodName=CreateInstance", "ObjectClass=" + diskFq}},
        {"delete", F::createDeleteInstanceOperation(diskName),
         {"MethodName=DeleteInstance", "ObjectClass=" + diskFq}},
        {"get property", F::createGetPropertyOperation(poolClass()),
         {"MethodName=GetProperty", "ObjectClass=" + std::string(NS) + ":FWC_Pool"}},
        {"set property", F::createSetPropertyOperation(diskClass()),
         {"MethodName=SetProperty", "ObjectClass=" + diskFq}},
        {"get key property", F::createGetKeyPropertyOperation(diskClass()),
         {"MethodName=GetKeyProperty", "ObjectClass=" + diskFq}},
        {"associators, empty roles",
         F::createAssociatorsOperation(api::ConstInstanceRef(disk), linkClass(), poolClass(), "", ""),
         {"MethodName=Associators", "ObjectClass=" + diskFq, "Role=", "ResultRole=",
          "ResultClass=" + std::string(NS) + ":FWC_Pool",
          "AssociationClass=" + std::string(NS) + ":FWC_DiskInPool", "SourceInstance=" + diskName}},
        {"references",
         F::createReferencesOperation(api::ConstInstanceRef(disk), linkClass(), "Disk"),
         {"MethodName=References", "ObjectClass=" + diskFq, "Role=Disk",
          "ResultClass=" + std::string(NS) + ":FWC_DiskInPool", "SourceInstance=" + diskName}},
        {"request by name", F::createRequestOperation("any:Thing", ""),
         {"MethodName=", "ObjectClass=any:Thing"}},
        {"request by class", F::createRequestOperation(diskClass(), "Reset"),
         {"MethodName=Reset", "ObjectClass=" + diskFq}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, described(c.op));
        EXPECT_EQ(c.expected.size(), c.op->getProperties().size()) << "no other property";
    }
    // A name with a namespace and several keys: the text before the first
    // unescaped "%".
    EXPECT_EQ((Lines{"MethodName=GetInstance", "ObjectClass=root/x:Cls"}),
              described(F::createGetInstanceOperation("root/x:Cls%A=1%B=2")));
    EXPECT_STREQ("EnumerateInstanceNames", F::MethodNames::enumerateInstanceNames);
    EXPECT_STREQ("AssociatorNames", F::MethodNames::associatorNames);
    EXPECT_STREQ("ReferenceNames", F::MethodNames::referenceNames);
    EXPECT_STREQ("AssociationClass", F::PropertyNames::associationClass);
}

// ---- qualifiers

TEST(FrameworkQualifiers, ClassPairsAndInheritance)
{
    typedef std::vector<std::pair<std::string, bool>> Q;
    const struct {
        const char* what;
        const char* suffix;
        Q own;
        Q inherited;
        bool expected;
    } cases[] = {
        {"none", "", {}, {}, false},
        {"first true", "", {{"VANTOR_TIRSA_", true}}, {}, true},
        {"second true", "", {{"VANTOR_", true}}, {}, true},
        {"first false, second true", "", {{"VANTOR_TIRSA_", false}, {"VANTOR_", true}}, {}, true},
        {"first true, second false", "", {{"VANTOR_TIRSA_", true}, {"VANTOR_", false}}, {}, true},
        {"first false only", "", {{"VANTOR_TIRSA_", false}}, {}, false},
        {"both false", "", {{"VANTOR_TIRSA_", false}, {"VANTOR_", false}}, {}, false},
        {"inherited first", "", {}, {{"VANTOR_TIRSA_", true}}, true},
        {"inherited second under own false first", "", {{"VANTOR_TIRSA_", false}},
         {{"VANTOR_", true}}, true},
        {"misspelt", "s", {{"VANTOR_TIRSA_", true}}, {}, false},
    };
    const struct {
        const char* name;
        bool (*test)(const api::ClassDef&);
    } tests[] = {{"ManagedInstance", &fw::InstanceOps::hasManagedInstanceQualifier},
                 {"CreateIndication", &fw::InstanceOps::hasCreateIndicationQualifier},
                 {"DeleteIndication", &fw::InstanceOps::hasDeleteIndicationQualifier},
                 {"ManagedInstance", &fw::InstanceManager::isManagedClass}};
    static std::vector<std::unique_ptr<meta::ClassDef>> kept;
    for (const auto& t : tests) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(t.name) + ": " + c.what);
            Q own, inherited;
            for (const auto& q : c.own)
                own.emplace_back(q.first + t.name + c.suffix, q.second);
            for (const auto& q : c.inherited)
                inherited.emplace_back(q.first + t.name, q.second);
            kept.emplace_back(new meta::ClassDef(&api::Instance::classDef(), "FWQ_Base",
                                                 chain(inherited)));
            const meta::ClassDef* base = kept.back().get();
            kept.emplace_back(new meta::ClassDef(base, "FWQ_Class", chain(own)));
            EXPECT_EQ(c.expected, t.test(*kept.back()));
        }
    }
}

TEST(FrameworkQualifiers, PropertyPairsAndAnyProperty)
{
    static std::vector<std::unique_ptr<meta::PropertyDef>> props;
    static std::vector<std::unique_ptr<meta::ClassDef>> kept;
    typedef std::vector<std::pair<std::string, bool>> Q;
    const struct {
        const char* what;
        Q quals;
        bool expected;
    } cases[] = {
        {"none", {}, false},
        {"first true", {{"VANTOR_TIRSA_", true}}, true},
        {"second true", {{"VANTOR_", true}}, true},
        {"first false, second true", {{"VANTOR_TIRSA_", false}, {"VANTOR_", true}}, true},
        {"first false only", {{"VANTOR_TIRSA_", false}}, false},
    };
    for (const char* name : {"ModifyIndication", "DynamicRead"}) {
        const bool modify = std::string(name) == "ModifyIndication";
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            Q quals;
            for (const auto& q : c.quals)
                quals.emplace_back(q.first + name, q.second);
            props.emplace_back(new meta::PropertyDef("Watched", Type::TYPE_STRING, chain(quals),
                                                     nullptr, nullptr, Value(Type::TYPE_STRING)));
            const meta::PropertyDef& watched = *props.back();
            EXPECT_EQ(c.expected, modify ? fw::InstanceOps::hasModifyIndicationQualifier(watched)
                                         : fw::InstanceOps::hasDynamicReadQualifier(watched));
            // The qualified property in a superclass, behind a plain one.
            props.emplace_back(new meta::PropertyDef("Plain", Type::TYPE_STRING, nullptr, nullptr,
                                                     nullptr, Value(Type::TYPE_STRING)));
            kept.emplace_back(new meta::ClassDef(&api::Instance::classDef(), "FWQ_PBase", nullptr,
                                                 &watched));
            const meta::ClassDef* base = kept.back().get();
            kept.emplace_back(new meta::ClassDef(base, "FWQ_PClass", nullptr, props.back().get()));
            const meta::ClassDef& cls = *kept.back();
            EXPECT_EQ(c.expected,
                      modify ? fw::InstanceOps::hasModifyIndicationQualifierInAnyProperties(cls)
                             : fw::InstanceOps::hasDynamicReadQualifierInAnyProperties(cls));
        }
    }
}

TEST(FrameworkQualifiers, NonBooleanValueFails)
{
    static const meta::QualifierDef textDef("VANTOR_TIRSA_ManagedInstance", Type::TYPE_STRING,
                                            meta::QualifierDef::SCOPE_ANY, nullptr, 0);
    static const meta::Qualifier text(textDef, Value("yes", Type::TYPE_STRING));
    static const meta::ClassDef cls(&api::Instance::classDef(), "FWQ_Text", &text);
    EXPECT_THROW(fw::InstanceOps::hasManagedInstanceQualifier(cls), api::Exception);
}

// ---- the session lock

// Whether another thread takes the session lock for reading within the
// wait (up to five seconds when it is expected to, a tenth otherwise).
bool readableElsewhere(const api::SessionRef& session, std::thread& taker, std::atomic<bool>& got,
                       bool expected = false)
{
    fw::Session* s = fw::Session::getSessionRef(session).get();
    taker = std::thread([s, &got] {
        s->obtainReadLock();
        got = true;
        s->releaseLock();
    });
    for (int i = 0; i < (expected ? 500 : 10) && !got; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return got;
}

class FrameworkLock : public ::testing::Test {
protected:
    FrameworkLock() : core("fwlock", false) {}
    std::string line(const std::string& what) const
    {
        return "Thread " + threadName() + " " + what + " fwlock";
    }
    Lines debug() { return tails(log.fresh(), "DEBUG : "); }

    Core core;
    LogCapture log;
};

TEST_F(FrameworkLock, NotRequiredDoesNothing)
{
    std::atomic<bool> got{false};
    std::thread taker;
    {
        fw::LockHolder holder(false, core.session);
        holder.requestLock(fw::LockHolder::WriteLockRequest);
        holder.requestLock(fw::LockHolder::ReadLockRequest);
        EXPECT_EQ(fw::ThreadLockInfo::HasNoLock, core.slot());
        EXPECT_TRUE(readableElsewhere(core.session, taker, got, true)) << "nothing was taken";
    }
    taker.join();
    EXPECT_EQ(Lines{}, debug());
}

TEST_F(FrameworkLock, NestedReadsAndWrites)
{
    const struct {
        const char* what;
        fw::LockHolder::LockRequest outer;
        fw::LockHolder::LockRequest inner;
        fw::ThreadLockInfo::LockType afterInner;
        Lines lines;
    } cases[] = {
        {"read in read", fw::LockHolder::ReadLockRequest, fw::LockHolder::ReadLockRequest,
         fw::ThreadLockInfo::HasReadLock, {line("holds read lock on"), line("released lock on")}},
        {"read in write", fw::LockHolder::WriteLockRequest, fw::LockHolder::ReadLockRequest,
         fw::ThreadLockInfo::HasWriteLock, {line("holds write lock on"), line("released lock on")}},
        {"write in write", fw::LockHolder::WriteLockRequest, fw::LockHolder::WriteLockRequest,
         fw::ThreadLockInfo::HasWriteLock, {line("holds write lock on"), line("released lock on")}},
        {"write in read", fw::LockHolder::ReadLockRequest, fw::LockHolder::WriteLockRequest,
         fw::ThreadLockInfo::HasWriteLock,
         {line("holds read lock on"), line("upgraded to write lock on"), line("released lock on")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> got{false};
        std::thread taker;
        {
            fw::LockHolder outer(core.session);
            outer.requestLock(c.outer);
            {
                fw::LockHolder inner(core.session);
                inner.requestLock(c.inner);
            }
            EXPECT_EQ(c.afterInner, core.slot());
            if (c.afterInner == fw::ThreadLockInfo::HasWriteLock) {
                EXPECT_FALSE(readableElsewhere(core.session, taker, got)) << "still exclusive";
            }
        }
        EXPECT_EQ(fw::ThreadLockInfo::HasNoLock, core.slot());
        if (taker.joinable())
            taker.join();
        EXPECT_TRUE(got || c.afterInner != fw::ThreadLockInfo::HasWriteLock);
        EXPECT_EQ(c.lines, debug());
    }
}

TEST_F(FrameworkLock, OuterReleaseIsTheOnlyRelease)
{
    fw::LockHolder outer(core.session);
    outer.requestLock(fw::LockHolder::WriteLockRequest);
    {
        fw::LockHolder inner(core.session);
        inner.requestLock(fw::LockHolder::WriteLockRequest);
        inner.releaseLock();
    }
    EXPECT_EQ(fw::ThreadLockInfo::HasWriteLock, core.slot());
    outer.releaseLock();
    EXPECT_EQ(fw::ThreadLockInfo::HasNoLock, core.slot());
    outer.releaseLock();  // once only
    EXPECT_EQ((Lines{line("holds write lock on"), line("released lock on")}), debug());
    // A slot cleared behind the owning holder's back.
    fw::LockHolder owner(core.session);
    owner.requestLock(fw::LockHolder::ReadLockRequest);
    fw::ThreadLockInfo(fw::Session::getSessionRef(core.session)->getThreadKey())
        .setLockType(fw::ThreadLockInfo::HasNoLock);
    expectAssertion([&] { owner.releaseLock(); },
                    "lockInfo.hasReadLock() || lockInfo.hasWriteLock()", "LockHolder.cpp");
    fw::Session::getSessionRef(core.session)->releaseLock();
}

TEST_F(FrameworkLock, UnknownRequestFails)
{
    fw::LockHolder holder(core.session);
    std::string detail;
    try {
        holder.requestLock(static_cast<fw::LockHolder::LockRequest>(7));
        ADD_FAILURE() << "no exception";
    } catch (const api::LogicException& e) {
        detail = e.detail();
    }
    EXPECT_TRUE(std::regex_match(detail, std::regex(
        R"(\(\(void\) "Unknown lock request", false\) at .*/LockHolder\.cpp:[0-9]+)")))
        << detail;
    EXPECT_EQ(fw::ThreadLockInfo::HasNoLock, core.slot());
    const Lines lines = debug();
    ASSERT_LE(2u, lines.size());
    EXPECT_EQ(0u, lines.front().find("lock request stacktrace     com.vantor.pelk.tirsa.framework.LockHolder.requestLock():"))
        << lines.front();
    EXPECT_EQ("Caught TIRSA exception when requesting lock (7) : " + detail, lines.back());
}

TEST_F(FrameworkLock, TwoReadersAskingForWriteOneUpgrades)
{
    fw::Session* s = fw::Session::getSessionRef(core.session).get();
    std::atomic<int> reading{0};
    std::atomic<int> refused{0};
    std::atomic<int> upgraded{0};
    const auto reader = [&] {
        fw::LockHolder outer(core.session);
        outer.requestLock(fw::LockHolder::ReadLockRequest);
        ++reading;
        while (reading < 2)
            std::this_thread::yield();
        fw::LockHolder inner(core.session);
        try {
            inner.requestLock(fw::LockHolder::WriteLockRequest);
            ++upgraded;
            EXPECT_EQ(fw::ThreadLockInfo::HasWriteLock,
                      fw::ThreadLockInfo(s->getThreadKey()).getLockType());
        } catch (const std::exception& e) {
            ++refused;
            // Still a reader; leaving lets the other upgrade finish.
            EXPECT_EQ(fw::ThreadLockInfo::HasReadLock,
                      fw::ThreadLockInfo(s->getThreadKey()).getLockType());
            EXPECT_EQ(nullptr, dynamic_cast<const api::Exception*>(&e));
        }
    };
    std::thread a(reader), b(reader);
    a.join();
    b.join();
    EXPECT_EQ(1, upgraded);
    EXPECT_EQ(1, refused);
    const std::string text = log.fresh();
    EXPECT_EQ(Lines{"DEBUG : Caught unknown exception when requesting lock (3)"},
              LogCapture::select(text, "DEBUG : Caught "));
    EXPECT_EQ(1u, LogCapture::select(text, "DEBUG : lock request stacktrace ").size());
    std::map<std::string, int> kinds;
    for (const std::string& l : tails(text, "DEBUG : Thread ")) {
        std::smatch m;
        if (std::regex_match(l, m, std::regex(R"(.* (holds read lock|upgraded to write lock|released lock) on fwlock)")))
            ++kinds[m[1]];
        else
            ADD_FAILURE() << l;
    }
    EXPECT_EQ((std::map<std::string, int>{
                  {"holds read lock", 2}, {"upgraded to write lock", 1}, {"released lock", 2}}),
              kinds);
}

TEST_F(FrameworkLock, SessionsAreTrackedApart)
{
    Core other("fwlock2", false);
    log.fresh();
    fw::LockHolder a(core.session);
    a.requestLock(fw::LockHolder::WriteLockRequest);
    fw::LockHolder b(other.session);
    b.requestLock(fw::LockHolder::ReadLockRequest);
    EXPECT_EQ(fw::ThreadLockInfo::HasWriteLock, core.slot());
    EXPECT_EQ(fw::ThreadLockInfo::HasReadLock, other.slot());
    EXPECT_EQ((Lines{line("holds write lock on"),
                     "Thread " + threadName() + " holds read lock on fwlock2"}),
              debug());
}

TEST_F(FrameworkLock, NonFrameworkSessionsAreRefused)
{
    const api::SessionRef plain = tirsatest::FixtureSession::standard();
    expectAssertion([&] { fw::LockHolder holder(plain); }, "NULL != _mySessionRef",
                    "LockHolder.cpp");
    expectAssertion([&] { fw::LockHolder holder(false, plain); }, "NULL != _mySessionRef",
                    "LockHolder.cpp");
    expectAssertion([&] { fw::ThreadLockInfo info(plain); }, "NULL != frameworkSession",
                    "LockHolder.cpp");
    EXPECT_FALSE(fw::Session::getSessionRef(plain));
    EXPECT_FALSE(fw::Session::getSessionRef(api::SessionRef()));
    EXPECT_EQ(fw::Session::getSessionRef(core.session).get(), core.session.get());
}

// The other session of the tests. Its instances refer to it by a plain
// pointer, so it lives as long as the program.
api::SessionRef farSession()
{
    static const api::SessionRef* far = new api::SessionRef(tirsatest::FixtureSession::standard());
    return *far;
}

// An instance of another session.
api::InstanceRef foreignDisk(const api::SessionRef& session, uint32_t id)
{
    return tirsatest::makeInstance(*session, tirsatest::classes::disk(),
                                   {{"Id", Value(id, Type::TYPE_UINT32)},
                                    {"System", Value("far", Type::TYPE_STRING)}});
}

// ---- directories

// A class under another letter case of FWC_DiskInPool's name, with its keys.
const api::ClassDef& lowerLinkClass()
{
    static const meta::ClassDef cls(&api::Association::classDef(),
                                    std::string(NS) + ":fwc_diskinpool", nullptr,
                                    &classes().linkDisk, nullptr, nullptr, nullptr, &makeLink,
                                    &deleteAny, 0);
    return cls;
}

Lines namesOf(const fw::InstanceDirectory& dir)
{
    api::meta::InstanceVectorCollector out;
    dir.getAllInstances(out);
    Lines names;
    for (const api::InstanceRef& i : out.getVector())
        names.push_back(i->instanceName());
    return names;
}

void expectFrameworkError(const std::function<void()>& body, const std::string& detail)
{
    try {
        body();
        ADD_FAILURE() << "no exception for " << detail;
    } catch (const fw::FrameworkException& e) {
        EXPECT_EQ(detail, e.detail());
        EXPECT_EQ(api::ERROR_FAMILY_INVALID_PARAMETER, e.family());
    }
}

TEST(FrameworkDirectories, MapIgnoresCase)
{
    LogCapture log;
    Core core("fwdir", false);
    const fw::InstanceDirectory::InstanceDirectoryRef dir =
        fw::InstanceDirectory::createInstanceDirectory(false);
    ASSERT_NE(nullptr, dynamic_cast<fw::HashInstanceDirectory*>(dir.get()));
    EXPECT_EQ(Lines{}, namesOf(*dir));
    Disk* upper = core.disk("A");
    dir->insert(fw::ManagedInstanceRef(upper));
    dir->insert(fw::ManagedInstanceRef(core.disk("c")));
    dir->insert(fw::ManagedInstanceRef(core.disk("B")));
    EXPECT_EQ(upper, dir->lookup(core.name(diskClass(), "a")).get());
    EXPECT_EQ(nullptr, dir->lookup(core.name(diskClass(), "d")).get());
    EXPECT_EQ((Lines{core.name(diskClass(), "A"), core.name(diskClass(), "B"),
                     core.name(diskClass(), "c")}),
              namesOf(*dir));
    Disk* lower = core.disk("a");
    expectFrameworkError([&] { dir->insert(fw::ManagedInstanceRef(lower)); },
                         "Instance already registered in the instance directory");
    log.fresh();
    // Removal by the name's key: it takes the other instance's entry.
    EXPECT_TRUE(dir->remove(fw::ManagedInstanceRef(lower)));
    EXPECT_EQ(nullptr, dir->lookup(core.name(diskClass(), "A")).get());
    EXPECT_FALSE(dir->remove(fw::ManagedInstanceRef(lower)));
    const std::string text = log.fresh();
    EXPECT_EQ((Lines{"Removing " + lower->instanceName(), "Removing " + lower->instanceName()}),
              tails(text, "DEBUG : "));
    EXPECT_EQ(Lines{"Failed to remove " + lower->instanceName()}, tails(text, "ERROR : "));
}

TEST(FrameworkDirectories, ListComparesKeysAndRemovesByText)
{
    LogCapture log;
    Core core("fwdir", false);
    const fw::InstanceDirectory::InstanceDirectoryRef dir =
        fw::InstanceDirectory::createInstanceDirectory(true);
    fw::ListInstanceDirectory* list = dynamic_cast<fw::ListInstanceDirectory*>(dir.get());
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(Lines{}, namesOf(*dir));
    Disk* d1 = core.disk("d1");
    Disk* d2 = core.disk("d2");
    Disk* p1 = core.disk("p1", poolClass());
    const api::InstanceRef rd1(d1), rd2(d2), rp1(p1);
    Link* first = core.link({{"Disk", rd1}, {"Pool", rp1}});
    Link* second = core.link({{"Disk", rd2}, {"Pool", rp1}});
    dir->insert(fw::ManagedInstanceRef(first));
    dir->insert(fw::ManagedInstanceRef(second));
    EXPECT_EQ((Lines{second->instanceName(), first->instanceName()}), namesOf(*dir))
        << "newest first";
    // Keys in the other order, the class name in other letters.
    const std::string written = first->instanceName();
    const std::size_t disk = written.find("%Disk="), pool = written.find("%Pool=");
    ASSERT_LT(disk, pool);
    const std::string swapped = std::string(NS) + ":FWC_DISKINPOOL" + written.substr(pool) +
                                written.substr(disk, pool - disk);
    EXPECT_NE(first->instanceName(), swapped);
    EXPECT_EQ(first, dir->lookup(swapped).get());
    EXPECT_EQ(nullptr, dir->lookup("not a name%").get());
    // The same association by its keys, under a name that differs as text.
    Link* twin = core.link({{"Disk", rd1}, {"Pool", rp1}}, lowerLinkClass());
    EXPECT_NE(first->instanceName(), twin->instanceName());
    expectAssertion([&] { dir->insert(fw::ManagedInstanceRef(twin)); },
                    "NULL == lookup(instanceRef->instanceName())", "InstanceDirectory.cpp");
    log.fresh();
    EXPECT_FALSE(dir->remove(fw::ManagedInstanceRef(twin)));
    EXPECT_TRUE(dir->remove(fw::ManagedInstanceRef(first)));
    EXPECT_EQ(Lines{second->instanceName()}, namesOf(*dir));
    EXPECT_EQ(Lines{"Failed to remove " + twin->instanceName()}, tails(log.fresh(), "ERROR : "));
    // Unregistering all: associations leave their ends' sets, others are
    // passed over.
    d2->registerAssociation(api::InstanceRef(second));
    p1->registerAssociation(api::InstanceRef(second));
    dir->insert(fw::ManagedInstanceRef(d1));
    list->unregisterAllAssociations();
    EXPECT_EQ(Lines{}, namesOf(*dir));
    EXPECT_EQ(0u, d2->getAssociationSetSize());
    EXPECT_EQ(0u, p1->getAssociationSetSize());
    EXPECT_EQ(0, d1->unregisterCalls);
    EXPECT_EQ(0, second->unregisterCalls);
}

TEST(FrameworkDirectories, ClassDirectory)
{
    static const meta::ClassDef foo(&api::Instance::classDef(), "CIM_Foo");
    static const meta::ClassDef fooLower(&api::Instance::classDef(), "cim_foo");
    static const meta::ClassDef bar(&api::Instance::classDef(), "bar");
    static const meta::ClassDef zed(&api::Instance::classDef(), "Zed");
    const fw::ClassDirectory::ClassDirectoryRef dir(new fw::ClassDirectory());
    dir->insert(foo, false);
    const fw::InstanceDirectory::InstanceDirectoryRef fooDir = dir->lookupInstanceDirectory("CIM_FOO");
    ASSERT_TRUE(fooDir);
    EXPECT_NE(nullptr, dynamic_cast<fw::HashInstanceDirectory*>(fooDir.get()));
    expectFrameworkError([&] { dir->insert(fooLower, true); },
                         "Class already registered in the class directory");
    EXPECT_EQ(&foo, dir->lookupClassDefinition("CIM_FOO"));
    EXPECT_EQ(fooDir.get(), dir->lookupInstanceDirectory("cim_foo").get()) << "left as it was";
    dir->insert(zed, true);
    dir->insert(bar, false);
    EXPECT_NE(nullptr,
              dynamic_cast<fw::ListInstanceDirectory*>(dir->lookupInstanceDirectory("zed").get()));
    std::vector<const api::ClassDef*> defs{&zed};
    dir->getClassDefinitions(defs);
    EXPECT_EQ((std::vector<const api::ClassDef*>{&zed, &bar, &foo, &zed}), defs);
    EXPECT_EQ(nullptr, dir->lookupClassDefinition("Nope"));
    EXPECT_FALSE(dir->lookupInstanceDirectory("Nope"));
    EXPECT_TRUE(dir->remove("ZED"));
    EXPECT_FALSE(dir->remove("Zed"));
    EXPECT_FALSE(dir->lookupInstanceDirectory("Zed"));
    // Without association classes nothing happens.
    Core core("fwdir", false);
    fooDir->insert(fw::ManagedInstanceRef(core.disk("kept")));
    dir->unregisterAllAssociations();
    EXPECT_EQ(Lines{core.name(diskClass(), "kept")}, namesOf(*fooDir));
}

// ---- cached associations

// What a set's search hands over, by instance name.
Lines related(const fw::ManagedInstance& source, const api::ClassDef& assocClass,
              const std::string& role, bool references, const std::string& resultRole = "")
{
    api::meta::InstanceVectorCollector out;
    if (references)
        source.referencesInst(out, assocClass, role, api::Instance::classDef());
    else
        source.relatedInsts(out, assocClass, role, api::Instance::classDef(), resultRole);
    Lines names;
    for (const api::InstanceRef& i : out.getVector())
        names.push_back(i->instanceName());
    return names;
}

class FrameworkAssociations : public ::testing::Test {
protected:
    FrameworkAssociations() : core("fwassoc")
    {
        a = core.disk("a");
        b = core.disk("b", poolClass());
        c = core.disk("c");
        ra = api::InstanceRef(a);
        rb = api::InstanceRef(b);
        rc = api::InstanceRef(c);
    }
    Core core;
    Disk *a, *b, *c;
    api::InstanceRef ra, rb, rc;
};

TEST_F(FrameworkAssociations, SetAddRemoveAndWalk)
{
    fw::CachedAssociationSet set;
    EXPECT_EQ(0u, set.size());
    EXPECT_FALSE(fw::CachedAssociationSetIterator(set).hasNext());
    EXPECT_TRUE(set.removeAll());
    Link* ab = core.link({{"Disk", ra}, {"Pool", rb}});
    EXPECT_TRUE(set.add(api::InstanceRef(ab)));
    EXPECT_FALSE(set.add(api::InstanceRef(ab)));
    EXPECT_EQ(1u, set.size());
    // Another association whose name differs only in letter case.
    Disk* upperA = core.disk("A");
    Link* upperAb = core.link({{"Disk", api::InstanceRef(upperA)}, {"Pool", rb}});
    EXPECT_FALSE(set.add(api::InstanceRef(upperAb)));
    EXPECT_EQ(1u, set.size());
    // Three classes; the walk hands each association out once.
    Link* other = core.link({{"Disk", ra}, {"Pool", rb}}, otherLinkClass());
    Link* tri = core.link({{"A", ra}, {"b", rb}, {"C", rc}}, tripleClass());
    Link* cb = core.link({{"Disk", rc}, {"Pool", rb}});
    for (Link* l : {other, tri, cb})
        EXPECT_TRUE(set.add(api::InstanceRef(l)));
    EXPECT_EQ(4u, set.size());
    std::set<const api::Instance*> seen;
    for (fw::CachedAssociationSetIterator it(set); it.hasNext();)
        EXPECT_TRUE(seen.insert(it.next().get()).second);
    EXPECT_EQ((std::set<const api::Instance*>{ab, other, tri, cb}), seen);
    // Removal: an unknown class, then the last of a class drops its entry.
    Link* unknown = core.link({{"Disk", ra}, {"Pool", rb}}, lowerLinkClass());
    EXPECT_FALSE(set.remove(fw::CachedAssociationRef(unknown)));
    EXPECT_TRUE(set.remove(fw::CachedAssociationRef(other)));
    EXPECT_FALSE(set.remove(fw::CachedAssociationRef(other)));
    EXPECT_EQ(3u, set.size());
    seen.clear();
    for (fw::CachedAssociationSetIterator it(set); it.hasNext();)
        seen.insert(it.next().get());
    EXPECT_EQ((std::set<const api::Instance*>{ab, tri, cb}), seen);
    EXPECT_TRUE(set.removeAll());
    EXPECT_EQ(0u, set.size());
}

TEST_F(FrameworkAssociations, SearchByRole)
{
    Link* ab = core.link({{"Disk", ra}, {"Pool", rb}});
    a->registerAssociation(api::InstanceRef(ab));
    b->registerAssociation(api::InstanceRef(ab));
    const std::string bName = b->instanceName(), aName = a->instanceName();
    const struct {
        const char* what;
        Disk* source;
        const char* role;
        bool references;
        const char* resultRole;
        Lines expected;
    } cases[] = {
        {"from a", a, "", false, "", {bName}},
        {"from a, result role ignored", a, "", false, "Disk", {bName}},
        {"from a, references", a, "", true, "", {ab->instanceName()}},
        {"from a by its role", a, "disk", false, "", {bName}},
        {"from a by the other role", a, "Pool", false, "", {}},
        {"from a by the other role in capitals", a, "POOL", false, "", {}},
        {"from b", b, "", false, "", {aName}},
        {"from b by role", b, "pOOL", true, "", {ab->instanceName()}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        EXPECT_EQ(cs.expected, related(*cs.source, linkClass(), cs.role, cs.references, cs.resultRole));
    }
    // Only the asked association class and its subclasses are searched.
    EXPECT_EQ(Lines{}, related(*a, otherLinkClass(), "", false));
    EXPECT_EQ(Lines{bName}, related(*a, api::Association::classDef(), "", false));
    // A disk without a set takes part in nothing.
    Disk* bare = new Disk(core.session, diskClass(), "bare", false);
    core.kept.emplace_back(bare);
    EXPECT_EQ(0u, bare->getAssociationSetSize());
    EXPECT_EQ(Lines{}, related(*bare, linkClass(), "", false));
    EXPECT_EQ(Lines{}, related(*bare, linkClass(), "", true));
    EXPECT_FALSE(bare->removeReferencesToAssociation(true, fw::CachedAssociationRef(ab)));
    EXPECT_FALSE(bare->removeReferencesToAssociation(false, fw::CachedAssociationRef(ab)));
    EXPECT_TRUE(bare->removeAssociations());
    try {
        bare->registerAssociation(api::InstanceRef(ab));
        ADD_FAILURE() << "no exception";
    } catch (const api::LogicException& e) {
        EXPECT_NE(std::string::npos, std::string(e.detail()).find(
                                         "registering association when association set is NULL"))
            << e.detail();
    }
}

TEST_F(FrameworkAssociations, ResultRoleOfThreeEnds)
{
    Link* tri = core.link({{"A", ra}, {"b", rb}, {"C", rc}}, tripleClass());
    for (Disk* d : {a, b, c})
        d->registerAssociation(api::InstanceRef(tri));
    // Case-insensitive role order A, b, C: the first other than the match.
    EXPECT_EQ(Lines{b->instanceName()}, related(*a, tripleClass(), "", false));
    EXPECT_EQ(Lines{a->instanceName()}, related(*b, tripleClass(), "", false));
    EXPECT_EQ(Lines{a->instanceName()}, related(*c, tripleClass(), "", false));
    fw::CachedAssociationDataRef entry(new fw::CachedAssociationData());
    entry->associationReferences = {{"A", "x"}, {"b", "y"}, {"C", "z"}};
    EXPECT_EQ("b", fw::findResultRole(entry, "A"));
    EXPECT_EQ("A", fw::findResultRole(entry, "b"));
    EXPECT_EQ("A", fw::findResultRole(entry, "a")) << "compared exactly";
    entry->associationReferences = {{"Only", "x"}};
    EXPECT_EQ("", fw::findResultRole(entry, "Only"));
    // The far end seen from a source.
    const fw::CachedAssociationRef triRef(tri);
    EXPECT_EQ(b, fw::findResultRef(triRef, api::ConstInstanceRef(a)).get());
    EXPECT_EQ(a, fw::findResultRef(triRef, api::ConstInstanceRef(b)).get());
    Link* self = core.link({{"Disk", ra}, {"Pool", ra}});
    EXPECT_EQ(a, fw::findResultRef(fw::CachedAssociationRef(self), api::ConstInstanceRef(a)).get());
    Link* none = core.link({});
    EXPECT_EQ(nullptr, fw::findResultRef(fw::CachedAssociationRef(none), api::ConstInstanceRef(a)).get());
}

TEST_F(FrameworkAssociations, StoredTextMustMatchExactly)
{
    // The link names "a"; X is another disk whose name differs only in case.
    Disk* upper = core.disk("A");
    Link* ab = core.link({{"Disk", ra}, {"Pool", rb}});
    upper->registerAssociation(api::InstanceRef(ab));
    EXPECT_EQ(1u, upper->getAssociationSetSize());
    EXPECT_EQ(Lines{}, related(*upper, linkClass(), "", false));
}

TEST_F(FrameworkAssociations, RegistrationFlag)
{
    EXPECT_FALSE(a->isManagedInstanceRegistered());
    a->setIsRegistered(false);
    EXPECT_FALSE(a->isManagedInstanceRegistered());
    a->setIsRegistered(true);
    a->setIsRegistered(true);
    EXPECT_TRUE(a->isManagedInstanceRegistered());
    a->setIsRegistered(false);
    EXPECT_FALSE(a->isManagedInstanceRegistered());
    EXPECT_FALSE(fw::ManagedInstance::isCachedAssociation(fw::ManagedInstanceRef()));
    EXPECT_FALSE(fw::ManagedInstance::isCachedAssociation(fw::ManagedInstanceRef(a)));
    EXPECT_TRUE(fw::ManagedInstance::isCachedAssociation(
        fw::ManagedInstanceRef(core.link({{"Disk", ra}}))));
    const api::InstanceRef foreign = foreignDisk(farSession(), 1);
    EXPECT_FALSE(fw::ManagedInstance::getManagedInstanceRef(foreign));
    EXPECT_FALSE(fw::ManagedInstance::isManagedInstance(foreign));
    EXPECT_FALSE(fw::ManagedInstance::getManagedInstanceRef(api::InstanceRef()));
    EXPECT_TRUE(fw::ManagedInstance::isManagedInstance(ra));
    EXPECT_FALSE(fw::CachedAssociation::getCachedAssociationRef(ra));
}

TEST_F(FrameworkAssociations, RemoveAssociationsUnregistersEachOnce)
{
    Link* l1 = core.connect(a, b);
    Link* l2 = core.connect(a, c);
    Link* l3 = core.connect(a, b, otherLinkClass());
    EXPECT_EQ(3u, a->getAssociationSetSize());
    {
        fw::LockHolder holder(core.session);
        holder.requestLock(fw::LockHolder::WriteLockRequest);
        EXPECT_TRUE(a->removeAssociations());
    }
    EXPECT_EQ(1, l1->unregisterCalls);
    EXPECT_EQ(1, l2->unregisterCalls);
    EXPECT_EQ(1, l3->unregisterCalls);
    EXPECT_EQ(0u, a->getAssociationSetSize());
    EXPECT_EQ(0u, b->getAssociationSetSize());
    EXPECT_EQ(0u, c->getAssociationSetSize());
    // An association the cache does not hold fails its unregistration; the
    // others are still done.
    Link* cached = core.connect(a, b);
    Link* stray = core.link({{"Disk", ra}, {"Pool", rc}});
    a->registerAssociation(api::InstanceRef(stray));
    c->registerAssociation(api::InstanceRef(stray));
    {
        LogCapture log(com::vantor::pelk::bexl::log::Severity_ERROR);
        fw::LockHolder holder(core.session);
        holder.requestLock(fw::LockHolder::WriteLockRequest);
        EXPECT_FALSE(a->removeAssociations());
        EXPECT_EQ((Lines{"Failed to remove " + stray->instanceName(),
                         "unregisterInstance - failure, return value 0"}),
                  tails(log.fresh(), "ERROR : "));
    }
    EXPECT_EQ(1, cached->unregisterCalls);
    EXPECT_EQ(1, stray->unregisterCalls);
    EXPECT_EQ(0u, a->getAssociationSetSize());
    EXPECT_EQ(0u, c->getAssociationSetSize());
}

// The names of the instances a collector received.
std::set<std::string> nameSet(api::meta::InstanceVectorCollector& out)
{
    std::set<std::string> names;
    for (const api::InstanceRef& i : out.getVector())
        names.insert(i->instanceName());
    return names;
}

// ---- the instance manager

// The lines of the log that are not the lock holder's or the registry's.
Lines managerLines(const std::string& text)
{
    Lines out;
    for (const std::string& line : LogCapture::select(text, "")) {
        static const std::regex noise(
            R"(((DEBUG : (Thread .* (holds|released|upgraded)|releaseSessions|exiting releaseSessions|Session\.releaseSessions|ManagedInstance\(\) - |Removing |registerInstance: |unregisterInstance: |removeReferencesTo|removing references|Registering class ))|TRACE : |INFO : |\t|  ).*)");
        if (!std::regex_match(line, noise))
            out.push_back(line);
    }
    return out;
}

// Waits up to ten seconds for a line of the log; the text seen so far.
bool waitForLine(LogCapture& log, std::string& seen, const std::string& line)
{
    for (int i = 0; i < 1000; ++i) {
        seen += log.fresh();
        for (const std::string& l : LogCapture::select(seen, line))
            if (l == line)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(FrameworkManager, StartupAndShutdownLines)
{
    LogCapture log;
    std::string seen;
    {
        Core core("fwlife1", false);
        core.startup();
        EXPECT_TRUE(core.manager._getIsCachePopulated());
        ASSERT_TRUE(waitForLine(log, seen, "DEBUG : =====> Starting AssociationCleanupThread for fwlife1"));
        {
            fw::LockHolder holder(core.session);
            holder.requestLock(fw::LockHolder::WriteLockRequest);
            core.manager.shutdown();
            EXPECT_EQ(fw::ThreadLockInfo::HasWriteLock, core.slot()) << "held again after";
            EXPECT_FALSE(core.manager.getSession());
            EXPECT_FALSE(core.manager._getIsCachePopulated());
            // Again: the session is gone.
            core.manager.shutdown();
        }
        seen += log.fresh();
    }
    const Lines lines = managerLines(seen);
    const Lines expected = {
        "DEBUG : InstanceManager() - Initializing the InstanceManager singleton",
        "DEBUG : fwlife1 - _populateCache()",
        "DEBUG : InstanceManager() - _populateCache",
        "DEBUG : =====> Starting AssociationCleanupThread for fwlife1",
        "DEBUG : Shutting down fwlife1",
        "DEBUG : shutting down clean up queue",
        "DEBUG : Waiting for cleanup thread to exit",
        "DEBUG : =====> Exiting run method of AssociationCleanupThread for fwlife1",
        "DEBUG : Cleanup thread exited",
        "DEBUG : Shutting down NULL",
    };
    ASSERT_LE(expected.size() + 2, lines.size()) << seen;
    // The thread's exit line may come any time after the queue was shut.
    const std::string exitLine = "DEBUG : =====> Exiting run method of AssociationCleanupThread for fwlife1";
    Lines head(lines.begin(), lines.begin() + expected.size());
    const auto exitAt = std::find(head.begin(), head.end(), exitLine) - head.begin();
    const auto queueAt = std::find(head.begin(), head.end(), "DEBUG : shutting down clean up queue") - head.begin();
    const auto joinedAt = std::find(head.begin(), head.end(), "DEBUG : Cleanup thread exited") - head.begin();
    EXPECT_LT(queueAt, exitAt);
    EXPECT_LT(exitAt, joinedAt);
    Lines ordered = expected;
    ordered.erase(std::find(ordered.begin(), ordered.end(), exitLine));
    head.erase(std::remove(head.begin(), head.end(), exitLine), head.end());
    EXPECT_EQ(ordered, head) << seen;
    EXPECT_TRUE(std::regex_match(lines[expected.size()], std::regex(
        R"(ERROR : Error: \(NULL != pfSession\) is not true at .*/InstanceManager\.cpp:[0-9]+)")))
        << lines[expected.size()];
    EXPECT_TRUE(std::regex_match(lines[expected.size() + 1], std::regex(
        R"(ERROR : Exception caught when shutting down InstanceManager in NULL : NULL != pfSession at .*/InstanceManager\.cpp:[0-9]+)")))
        << lines[expected.size() + 1];
}

TEST(FrameworkManager, StartupWithoutTheWriteLock)
{
    LogCapture log;
    Core core("fwlife2", false);
    log.fresh();
    core.manager.startup(core.session);  // no lock taken
    const Lines lines = managerLines(log.fresh());
    const std::string at = R"( at .*/InstanceManager\.cpp:[0-9]+)";
    const std::vector<std::string> forms = {
        R"(DEBUG : Shutting down fwlife2)",
        R"(ERROR : Error: \(lockInfo\.hasWriteLock\(\)\) is not true)" + at,
        R"(ERROR : Exception caught when shutting down InstanceManager in fwlife2 : lockInfo\.hasWriteLock\(\))" + at,
        R"(ERROR : Exception location.*)",
        R"(ERROR : Provider Load Error: Exception caught when starting InstanceManager in fwlife2 : lockInfo\.hasWriteLock\(\))" + at,
        R"(ERROR : Exception location.*)",
    };
    // The first assertion's own line comes before these.
    ASSERT_EQ(forms.size() + 1, lines.size()) << ::testing::PrintToString(lines);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(ERROR : Error: \(lockInfo\.hasWriteLock\(\)\) is not true)" + at)));
    for (std::size_t i = 0; i < forms.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i + 1], std::regex(forms[i]))) << lines[i + 1];
    // Still bound: the shutdown failed the same way.
    EXPECT_TRUE(core.manager.getSession());
    EXPECT_FALSE(core.manager._getIsCachePopulated());
    fw::LockHolder holder(core.session);
    holder.requestLock(fw::LockHolder::WriteLockRequest);
    core.manager.shutdown();
}

TEST(FrameworkManager, FailedPopulationShutsDown)
{
    LogCapture log;
    Core core("fwlife3", false);
    core.manager.populate = [] {
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0, "boom");
    };
    log.fresh();
    core.startup();
    const Lines lines = managerLines(log.fresh());
    const Lines expected = {
        "DEBUG : fwlife3 - _populateCache()",
        "DEBUG : InstanceManager() - _populateCache",
        "DEBUG : Shutting down fwlife3",
        "DEBUG : shutting down clean up queue",
        "DEBUG : Waiting for cleanup thread to exit",
        "ERROR : Exception when shutting down cleanup thread Target already joined, or never existed",
        "ERROR : Provider Load Error: Exception caught when starting InstanceManager in fwlife3 : boom",
    };
    ASSERT_LE(expected.size() + 1, lines.size());
    EXPECT_EQ(expected, Lines(lines.begin(), lines.begin() + expected.size()));
    EXPECT_EQ(0u, lines[expected.size()].find("ERROR : Exception location"));
    EXPECT_FALSE(core.manager.getSession()) << "the cache was emptied";
    expectAssertion([&] { core.manager.lookupInstance(core.name(diskClass(), "x"), diskClass(), api::PropertySet::EMPTY); },
                    "NULL != _myClassDirectory", "InstanceManager.cpp");
}

class FrameworkManagerCache : public ::testing::Test {
protected:
    FrameworkManagerCache() : core("fwcache") {}
    void reg(api::Instance* instance) { core.manager.registerInstance(api::InstanceRef(instance)); }
    Lines enumerate(const api::ClassDef& cls)
    {
        api::meta::InstanceVectorCollector out;
        core.manager.enumerateInstances(out, core.session, cls, api::PropertySet::EMPTY);
        Lines names;
        for (const api::InstanceRef& i : out.getVector())
            names.push_back(i->instanceName());
        return names;
    }
    api::InstanceRef lookup(const std::string& name)
    {
        return core.manager.lookupInstance(name, api::PropertySet::EMPTY);
    }
    Core core;
};

TEST_F(FrameworkManagerCache, RegistrationAndLookups)
{
    Disk* d1 = core.disk("D1");
    Disk* d2 = core.disk("d2");
    Disk* big = core.disk("big", bigDiskClass());
    for (Disk* d : {d2, d1, big})
        reg(d);
    EXPECT_TRUE(d1->isManagedInstanceRegistered());
    EXPECT_EQ(d1, lookup(core.name(diskClass(), "d1")).get()) << "names ignore case";
    EXPECT_EQ(d1, core.manager.lookupInstance(core.name(diskClass(), "D1"), diskClass(),
                                              api::PropertySet::EMPTY).get());
    EXPECT_EQ(nullptr, lookup("").get());
    EXPECT_EQ(nullptr, lookup("%Id=1").get());
    EXPECT_EQ(nullptr, lookup(std::string(NS) + ":FWC_Unknown%Id=\"1\"").get());
    EXPECT_EQ(nullptr, lookup(core.name(poolClass(), "p")).get()) << "a class without a directory";
    EXPECT_EQ((Lines{core.name(diskClass(), "D1"), core.name(diskClass(), "d2")}),
              enumerate(diskClass()))
        << "the subclass's instances are not included";
    EXPECT_EQ(Lines{core.name(bigDiskClass(), "big")}, enumerate(bigDiskClass()));
    EXPECT_EQ(Lines{}, enumerate(poolClass()));
    // Names that differ only in letter case are one entry.
    Disk* upper = core.disk("D2");
    expectFrameworkError([&] { reg(upper); }, "Instance already registered in the instance directory");
    EXPECT_FALSE(upper->isManagedInstanceRegistered());
    expectAssertion([&] { core.manager.lookupInstance(fw::InstanceManager::KeyVector{}, diskClass(), false, api::PropertySet::EMPTY); },
                    "false", "InstanceManager.cpp");
    expectAssertion([&] { core.manager.registerInstance(api::InstanceRef()); }, "NULL != instance",
                    "InstanceManager.cpp");
    expectAssertion([&] { core.manager.registerInstance(fw::ManagedInstanceRef()); },
                    "NULL != managedInstance", "InstanceManager.cpp");
    expectFrameworkError([&] { core.manager.registerClass(diskClass(), false); },
                         "Class already registered in the class directory");
    // An association's first instance makes a list directory for its class.
    Disk* p = core.disk("p", poolClass());
    reg(p);
    Link* l = core.link({{"Disk", api::InstanceRef(d1)}, {"Pool", api::InstanceRef(p)}});
    reg(l);
    Link* again = core.link({{"Disk", api::InstanceRef(d1)}, {"Pool", api::InstanceRef(p)}});
    expectAssertion([&] { reg(again); }, "NULL == lookup(instanceRef->instanceName())",
                    "InstanceDirectory.cpp");
    EXPECT_EQ(l, lookup(l->instanceName()).get());
}

TEST_F(FrameworkManagerCache, UnregistrationFailures)
{
    LogCapture log(com::vantor::pelk::bexl::log::Severity_ERROR);
    Disk* stray = core.disk("stray", poolClass());
    stray->setIsRegistered(true);
    expectFrameworkError([&] { core.manager.unRegisterInstance(api::InstanceRef(stray)); },
                         "Error in unRegisterInstance");
    EXPECT_FALSE(stray->isManagedInstanceRegistered());
    EXPECT_EQ((Lines{"ERROR : Unable to delete " + stray->instanceName() +
                         ", the class FWC_Pool is not known",
                     "ERROR : unregisterInstance - failure, return value 0"}),
              managerLines(log.fresh()));
    Disk* kept = core.disk("kept");
    reg(kept);
    Disk* absent = core.disk("absent");
    expectFrameworkError([&] { core.manager.unRegisterInstance(api::InstanceRef(absent)); },
                         "Error in unRegisterInstance");
    EXPECT_EQ((Lines{"ERROR : Failed to remove " + absent->instanceName(),
                     "ERROR : unregisterInstance - failure, return value 0"}),
              managerLines(log.fresh()));
    expectAssertion([&] { core.manager.unRegisterInstance(api::InstanceRef()); },
                    "NULL != instance", "InstanceManager.cpp");
    // Unregistering an instance takes its associations along.
    Disk* p = core.disk("p", poolClass());
    reg(p);
    Link* l = core.connect(kept, p);
    core.manager.unRegisterInstance(api::InstanceRef(kept));
    EXPECT_EQ(1, l->unregisterCalls);
    EXPECT_EQ(0u, p->getAssociationSetSize());
    EXPECT_EQ(nullptr, lookup(l->instanceName()).get());
    EXPECT_EQ(nullptr, lookup(kept->instanceName()).get());
}

TEST_F(FrameworkManagerCache, AssociationQueries)
{
    Disk* d = core.disk("d");
    Disk* p1 = core.disk("p1", poolClass());
    Disk* p2 = core.disk("p2", poolClass());
    for (Disk* i : {d, p1, p2})
        reg(i);
    Link* l1 = core.connect(d, p1);
    Link* l2 = core.connect(d, p2);
    const auto ask = [&](const api::Instance* source, const api::ClassDef& result, bool refs,
                         const std::string& role = "") {
        api::meta::InstanceVectorCollector out;
        if (refs)
            core.manager.referencesInsts(out, api::ConstInstanceRef(source), linkClass(), result,
                                         role, api::PropertySet::EMPTY);
        else
            core.manager.associatorsInsts(out, api::ConstInstanceRef(source), linkClass(), result,
                                          role, "", api::PropertySet::EMPTY);
        std::set<std::string> names;
        for (const api::InstanceRef& i : out.getVector())
            names.insert(i->instanceName());
        return names;
    };
    typedef std::set<std::string> Names;
    EXPECT_EQ((Names{p1->instanceName(), p2->instanceName()}), ask(d, poolClass(), false));
    EXPECT_EQ((Names{p1->instanceName(), p2->instanceName()}), ask(d, api::Instance::classDef(), false));
    EXPECT_EQ(Names{}, ask(d, diskClass(), false)) << "far ends of another class";
    EXPECT_EQ(Names{d->instanceName()}, ask(p1, diskClass(), false));
    EXPECT_EQ((Names{l1->instanceName(), l2->instanceName()}), ask(d, poolClass(), true));
    EXPECT_EQ(Names{}, ask(d, poolClass(), true, "Pool"));
    EXPECT_EQ(Names{l1->instanceName()}, ask(p1, diskClass(), true, "Pool"));
    // A local source that is not a managed instance has none.
    struct Unmanaged : public fw::InstanceOps {
        explicit Unmanaged(const api::SessionRef& s) : api::base::InstanceOps(s), fw::InstanceOps(s) {}
        const api::ClassDef& getClass() const override { return diskClass(); }
        void privilegedPopulate() override {}
    };
    Unmanaged* plain = new Unmanaged(core.session);
    core.kept.emplace_back(plain);
    EXPECT_EQ(Names{}, ask(plain, poolClass(), false));
    // An association whose ends are all the source has the source as far end.
    Link* loop = core.link({{"Disk", api::InstanceRef(d)}, {"Pool", api::InstanceRef(d)}});
    {
        fw::LockHolder holder(core.session);
        holder.requestLock(fw::LockHolder::WriteLockRequest);
        reg(loop);
        d->registerAssociation(api::InstanceRef(loop));
    }
    EXPECT_EQ((Names{l1->instanceName(), l2->instanceName(), loop->instanceName()}),
              ask(d, api::Instance::classDef(), true));
    EXPECT_EQ(Names{loop->instanceName()}, ask(d, diskClass(), true));
}

// An assigned string array.
Value strings(const std::vector<std::string>& items)
{
    Value list(Type::TYPE_STRING_ARRAY);
    for (const std::string& item : items)
        list.getArray().emplace_back(item, Type::TYPE_STRING);
    return list;
}

// The text of a property set, one "name=value" line per property.
Lines constraintLines(const api::PropertySet& set)
{
    std::vector<api::Property> all;
    set.store(all);
    Lines lines;
    for (const api::Property& p : all)
        lines.push_back(p.getName() + "=" + p.getValue().toString());
    return lines;
}

// The answers of association queries are the cached instances themselves,
// shared by every query: each query's constraints act on the answer
// (populating it when asked) and stay off it, so that the constraints the
// instance holds are still the ones it was given.
TEST_F(FrameworkManagerCache, QueriesLeaveTheirConstraintsOffTheSharedAnswers)
{
    Disk* d = core.disk("d");
    Disk* p = core.disk("p", poolClass());
    for (Disk* i : {d, p})
        reg(i);
    Link* l = core.connect(d, p);
    api::PropertySet made;
    made.add(api::Property(api::InstanceConstraints::getPropertyList(), strings({"Id"})));
    for (Disk* i : {d, p})
        i->setConstraints(made);
    l->setConstraints(made);
    const Lines kept = constraintLines(made);
    struct Case {
        const char* label;
        bool refs;
        api::PropertySet constraints;
        bool populates;
    };
    api::PropertySet keys, label, populate;
    keys.add(api::Property(api::InstanceConstraints::getPropertyList(), strings({"id"})));
    label.add(api::Property(api::InstanceConstraints::getPropertyList(), strings({"Label"})));
    populate.add(api::Property(api::InstanceConstraints::getAssurePopulated(),
                               Value(true, Type::TYPE_BOOLEAN)));
    const Case cases[] = {
        {"associators, no constraints", false, api::PropertySet::EMPTY, false},
        {"associators, a list of keys", false, keys, false},
        {"associators, a list naming a non-key", false, label, true},
        {"associators, populated", false, populate, true},
        {"references, a list of keys", true, keys, false},
        {"references, populated", true, populate, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (Disk* i : {d, p})
            i->invalidate();
        l->invalidate();
        api::meta::InstanceVectorCollector out;
        if (c.refs)
            core.manager.referencesInsts(out, api::ConstInstanceRef(p), linkClass(), diskClass(),
                                         "", c.constraints);
        else
            core.manager.associatorsInsts(out, api::ConstInstanceRef(p), linkClass(), diskClass(),
                                          "", "", c.constraints);
        ASSERT_EQ(1u, out.getVector().size());
        if (c.refs) {
            EXPECT_EQ(static_cast<api::Instance*>(l), out.getVector()[0].get());
            EXPECT_EQ(!c.populates, l->isSparse());
        } else {
            EXPECT_EQ(static_cast<api::Instance*>(d), out.getVector()[0].get());
            EXPECT_EQ(!c.populates, d->isSparse());
        }
        EXPECT_EQ(kept, constraintLines(d->getConstraints()));
        EXPECT_EQ(kept, constraintLines(p->getConstraints()));
        EXPECT_EQ(kept, constraintLines(l->getConstraints()));
    }
}

TEST_F(FrameworkManagerCache, SessionFindAndDelete)
{
    Disk* d = core.disk("d");
    Disk* p = core.disk("p", poolClass());
    Disk* plain = core.disk("x", plainClass());
    for (Disk* i : {d, p, plain})
        reg(i);
    Link* l = core.connect(d, p);
    const int before = classCodeDeletes;
    // A thread that holds the write lock calls both without blocking.
    fw::LockHolder holder(core.session);
    holder.requestLock(fw::LockHolder::WriteLockRequest);
    EXPECT_EQ(d, core.session->findInstance(core.name(diskClass(), "D"), api::PropertySet::EMPTY).get());
    EXPECT_NE(plain, core.session->findInstance(core.name(plainClass(), "x"), api::PropertySet::EMPTY).get())
        << "not managed: the generic lookup";
    core.session->deleteInstance(core.name(diskClass(), "nothere"));
    EXPECT_EQ(before, classCodeDeletes) << "nothing cached, no class code";
    core.session->deleteInstance(l->instanceName());
    EXPECT_EQ(before, classCodeDeletes) << "an association skips the class code";
    EXPECT_EQ(nullptr, lookup(l->instanceName()).get());
    EXPECT_EQ(0u, d->getAssociationSetSize());
    core.session->deleteInstance(core.name(poolClass(), "p"));
    EXPECT_EQ(before + 1, classCodeDeletes);
    EXPECT_EQ(nullptr, lookup(core.name(poolClass(), "p")).get());
    EXPECT_FALSE(p->isManagedInstanceRegistered());
    EXPECT_EQ(fw::ThreadLockInfo::HasWriteLock, core.slot());
}

TEST_F(FrameworkManagerCache, ExternalInstancesAndReferenceHolders)
{
    LogCapture log;
    const api::SessionRef far = farSession();
    const api::InstanceRef foreign = foreignDisk(far, 7);
    const api::InstanceRef ext = core.manager.createExternalInstance(foreign);
    EXPECT_EQ(ext.get(), core.manager.lookupExternalInstance(api::ConstInstanceRef(foreign.get())).get());
    EXPECT_EQ(foreign->instanceName(), ext->instanceName());
    EXPECT_EQ(core.session.get(), ext->getSession().get()) << "the local session";
    EXPECT_EQ(&foreign->getClass(), &ext->getClass()) << "resolved: forwarded";
    const std::string text = log.fresh();
    EXPECT_EQ(Lines{"DEBUG : Registering class :ExternalInstance/ExternalInstance"},
              LogCapture::select(text, "DEBUG : Registering class "));
    EXPECT_EQ(Lines{}, LogCapture::select(text, "DEBUG : Sending "));
    const fw::ExternalInstanceRef asExternal = fw::ExternalInstance::getExternalInstanceRef(ext);
    ASSERT_TRUE(asExternal);
    {
        fw::UnResolveExternalInstance guard(asExternal);
    }
    EXPECT_FALSE(asExternal->isResolved());
    EXPECT_EQ(foreign->instanceName(), ext->instanceName()) << "the stored path";
    expectAssertion([&] { ext->getClass(); }, "isResolved()", "ExternalInstance.cpp");
    { fw::UnResolveExternalInstance none{fw::ExternalInstanceRef()}; }
    EXPECT_EQ(&fw::ExternalInstance::classDef(), &fw::ExternalInstance::classDef());
    EXPECT_EQ("ExternalInstance", fw::ExternalInstance::classDef().getName());
    // Reference holders: internal ones let go at shutdown.
    fw::InternalRefHolder internal(ext);
    fw::ExternalRefHolder external{api::InstanceRef()};
    EXPECT_EQ("", external.getInstancePath());
    EXPECT_FALSE(external.getInstanceRef());
    // By name through the registry, which serves no session here.
    fw::ExternalRefHolder named(foreign);
    EXPECT_EQ(foreign->instanceName(), named.getInstancePath());
    EXPECT_FALSE(named.getInstanceRef());
    named.cleanUp();
    EXPECT_EQ(foreign->instanceName(), named.getInstancePath());
    core.manager.registerObjectRefHolder(&internal);
    core.manager.registerObjectRefHolder(&internal);
    core.manager.registerObjectRefHolder(&external);
    expectAssertion([&] { core.manager.registerObjectRefHolder(nullptr); }, "NULL != ref", "InstanceManager.cpp");
    {
        fw::LockHolder holder(core.session);
        holder.requestLock(fw::LockHolder::WriteLockRequest);
        core.manager.shutdown();
    }
    EXPECT_FALSE(internal.getInstanceRef());
    EXPECT_EQ(foreign->instanceName(), internal.getInstancePath());
    internal.setInstanceRef(api::InstanceRef());
    EXPECT_EQ("", internal.getInstancePath());
}

TEST_F(FrameworkManagerCache, ForeignEndLeavesWithItsLastAssociation)
{
    const api::SessionRef far = farSession();
    const api::InstanceRef foreign = foreignDisk(far, 3);
    const api::InstanceRef ext = core.manager.createExternalInstance(foreign);
    const fw::ManagedInstanceRef managedExt = fw::ManagedInstance::getManagedInstanceRef(ext);
    Disk* d1 = core.disk("d1");
    Disk* d2 = core.disk("d2");
    reg(d1);
    reg(d2);
    // Two links from local disks to the foreign disk (as their pool end).
    std::vector<Link*> links;
    for (Disk* d : {d1, d2}) {
        Link* l = core.link({{"Disk", api::InstanceRef(d)}, {"Pool", foreign}});
        fw::LockHolder holder(core.session);
        holder.requestLock(fw::LockHolder::WriteLockRequest);
        reg(l);
        d->registerAssociation(api::InstanceRef(l));
        managedExt->registerAssociation(api::InstanceRef(l));
        links.push_back(l);
    }
    EXPECT_EQ(2u, managedExt->getAssociationSetSize());
    core.manager.unRegisterInstance(api::InstanceRef(links[0]));
    EXPECT_EQ(1u, managedExt->getAssociationSetSize());
    EXPECT_TRUE(managedExt->isManagedInstanceRegistered());
    // The foreign far end is found through its external instance; an
    // answer must be an instance of the object layer's property-map base,
    // which the fixture's foreign instances are not.
    api::meta::InstanceVectorCollector out;
    EXPECT_THROW(core.manager.associatorsInsts(out, api::ConstInstanceRef(d2), linkClass(),
                                               tirsatest::classes::disk(), "", "",
                                               api::PropertySet::EMPTY),
                 std::bad_cast);
    EXPECT_EQ(0u, out.getVector().size());
    core.manager.unRegisterInstance(api::InstanceRef(links[1]));
    EXPECT_EQ(0u, managedExt->getAssociationSetSize());
    EXPECT_FALSE(managedExt->isManagedInstanceRegistered()) << "its last association went";
    EXPECT_FALSE(core.manager.lookupExternalInstance(api::ConstInstanceRef(foreign.get())));
}

// ---- the cleanup thread

// An external instance of the core session for a foreign disk.
api::InstanceRef external(Core& core, const api::SessionRef& far, uint32_t id)
{
    return core.manager.createExternalInstance(foreignDisk(far, id));
}

void enqueue(Core& core, const api::InstanceRef& instance)
{
    ASSERT_TRUE(core.manager.getAssociationCleanupQueue().insert(
        new fw::AssociationCleanupQueueElement(instance), 0xFFFFFFFFu));
}

TEST(FrameworkCleanup, ElementsAreUnregisteredAndFailuresLogged)
{
    LogCapture log;
    Core core("fwclean");
    const api::SessionRef far = farSession();
    const api::InstanceRef x = external(core, far, 1);
    const api::InstanceRef y = external(core, far, 2);
    std::string seen;
    enqueue(core, x);
    enqueue(core, x);
    enqueue(core, y);
    ASSERT_TRUE(waitForLine(log, seen, "DEBUG : Cleaning up " + y->instanceName()));
    ASSERT_TRUE(waitForLine(log, seen, "DEBUG : Removing " + y->instanceName()));
    EXPECT_FALSE(fw::ManagedInstance::getManagedInstanceRef(x)->isManagedInstanceRegistered());
    EXPECT_FALSE(core.manager.lookupExternalInstance(api::ConstInstanceRef(foreignDisk(far, 1).get())));
    EXPECT_FALSE(core.manager.lookupExternalInstance(api::ConstInstanceRef(foreignDisk(far, 2).get())));
    const Lines lines = managerLines(seen);
    const auto at = std::find(lines.begin(), lines.end(),
                              "ERROR : Exception caught when deleting association : Error in unRegisterInstance");
    ASSERT_NE(lines.end(), at) << ::testing::PrintToString(lines);
    ASSERT_NE(lines.end(), at + 1);
    EXPECT_EQ(0u, (at + 1)->find("ERROR : Exception location"));
    EXPECT_EQ(2, std::count(lines.begin(), lines.end(), "DEBUG : Cleaning up " + x->instanceName()));
}

TEST(FrameworkCleanup, ShutdownWhileAStepWaitsForTheLock)
{
    LogCapture log;
    Core core("fwwait");
    const api::SessionRef far = farSession();
    const api::InstanceRef x = external(core, far, 1);
    const api::InstanceRef y = external(core, far, 2);
    std::string seen;
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread stopper([&] {
        fw::LockHolder holder(core.session);
        holder.requestLock(fw::LockHolder::WriteLockRequest);
        enqueue(core, x);
        // The step has taken x and waits for the lock this thread holds.
        EXPECT_TRUE(waitForLine(log, seen, "DEBUG : Cleaning up " + x->instanceName()));
        enqueue(core, y);
        core.manager.shutdown();
        EXPECT_EQ(fw::ThreadLockInfo::HasWriteLock, core.slot());
        done.set_value();
    });
    if (finished.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "shutdown did not finish";
        std::_Exit(1);
    }
    stopper.join();
    seen += log.fresh();
    const Lines lines = managerLines(seen);
    const Lines cleaned = LogCapture::select(seen, "DEBUG : Cleaning up ");
    EXPECT_EQ(Lines{"DEBUG : Cleaning up " + x->instanceName()}, cleaned) << "y was discarded";
    const auto exited = std::find(lines.begin(), lines.end(), "DEBUG : Cleanup thread exited");
    ASSERT_NE(lines.end(), exited);
    // x was unregistered by the step before the join returned.
    const Lines all = LogCapture::select(seen, "DEBUG : ");
    const auto removed = std::find(all.begin(), all.end(), "DEBUG : unregisterInstance: " + x->instanceName());
    const auto joined = std::find(all.begin(), all.end(), "DEBUG : Cleanup thread exited");
    EXPECT_LT(removed - all.begin(), joined - all.begin());
    EXPECT_EQ(all.end(), std::find(all.begin(), all.end(), "DEBUG : unregisterInstance: " + y->instanceName()));
    EXPECT_EQ(lines.end(), std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                  return l.compare(0, 8, "ERROR : ") == 0;
              }));
}

// A stand-in for a foreign instance: the foreign session's current object
// for it is `actual`, none when it has gone.
class VanishedEnd : public fw::ExternalInstance {
public:
    VanishedEnd(const std::string& path, const api::SessionRef& local,
                const api::InstanceRef& actual = api::InstanceRef())
        : fw::ExternalInstance(path), local(local), actual(actual)
    {
    }
    api::SessionRef getSession() const override { return local; }
    std::string instanceName() const override { return _myInstancePath; }
    void unRegisterInstance() override { managerOf(*this).unRegisterInstance(fw::ManagedInstanceRef(this)); }
    void registerInstance() override { managerOf(*this).registerInstance(fw::ManagedInstanceRef(this)); }
    api::InstanceRef getActualInstanceRef() const override { return actual; }
    void resolveExternalInstance() override {}
    void unResolveExternalInstance() override {}
    bool isResolved() const override { return false; }

private:
    const api::SessionRef local;
    const api::InstanceRef actual;
};

TEST(FrameworkCleanup, StaleForeignEndIsInvalidatedAndKept)
{
    LogCapture log;
    Core core("fwstale");
    Disk* d = core.disk("d");
    core.manager.registerInstance(api::InstanceRef(d));
    const api::InstanceRef held = foreignDisk(farSession(), 11);
    const api::InstanceRef current = foreignDisk(farSession(), 11);  // same name, other object
    VanishedEnd* end = new VanishedEnd(held->instanceName(), core.session, current);
    core.kept.emplace_back(end);
    Link* l = core.link({{"Disk", api::InstanceRef(d)}, {"Pool", held}});
    {
        fw::LockHolder holder(core.session);
        holder.requestLock(fw::LockHolder::WriteLockRequest);
        core.manager.registerInstance(api::InstanceRef(end));
        core.manager.registerInstance(api::InstanceRef(l));
        d->registerAssociation(api::InstanceRef(l));
        end->registerAssociation(api::InstanceRef(l));
    }
    log.fresh();
    api::meta::InstanceVectorCollector out;
    core.manager.referencesInsts(out, api::ConstInstanceRef(d), linkClass(),
                                 tirsatest::classes::disk(), "", api::PropertySet::EMPTY);
    ASSERT_EQ(1u, out.getVector().size());
    EXPECT_EQ(l, out.getVector()[0].get()) << "the association is still answered";
    EXPECT_EQ(Lines{"DEBUG : Invalidating external reference: " + held->instanceName()},
              LogCapture::select(log.fresh(), "DEBUG : Invalidating "));
    EXPECT_TRUE(end->isManagedInstanceRegistered()) << "nothing queued";
}

TEST(FrameworkCleanup, VanishedForeignEndIsLeftOutAndCleanedUp)
{
    LogCapture log;
    Core core("fwgone");
    // A local disk linked to a foreign disk whose stand-in finds nothing.
    const auto linkedToVanished = [&](const std::string& id, uint32_t foreignId) {
        Disk* d = core.disk(id);
        core.manager.registerInstance(api::InstanceRef(d));
        const api::InstanceRef foreign = foreignDisk(farSession(), foreignId);
        VanishedEnd* end = new VanishedEnd(foreign->instanceName(), core.session);
        core.kept.emplace_back(end);
        Link* l = core.link({{"Disk", api::InstanceRef(d)}, {"Pool", foreign}});
        fw::LockHolder holder(core.session);
        holder.requestLock(fw::LockHolder::WriteLockRequest);
        core.manager.registerInstance(api::InstanceRef(end));
        core.manager.registerInstance(api::InstanceRef(l));
        d->registerAssociation(api::InstanceRef(l));
        end->registerAssociation(api::InstanceRef(l));
        return std::make_tuple(d, end, l);
    };
    const auto associators = [&](Disk* d) {
        api::meta::InstanceVectorCollector out;
        core.manager.associatorsInsts(out, api::ConstInstanceRef(d), linkClass(),
                                      tirsatest::classes::disk(), "", "", api::PropertySet::EMPTY);
        return out.getVector().size();
    };
    Disk* d;
    VanishedEnd* end;
    Link* l;
    std::tie(d, end, l) = linkedToVanished("d", 9);
    EXPECT_EQ(0u, associators(d)) << "the vanished end is left out";
    std::string seen;
    ASSERT_TRUE(waitForLine(log, seen, "DEBUG : Cleaning up " + end->instanceName()));
    ASSERT_TRUE(waitForLine(log, seen, "DEBUG : Removing " + end->instanceName()));
    EXPECT_FALSE(end->isManagedInstanceRegistered());
    EXPECT_FALSE(l->isManagedInstanceRegistered());
    EXPECT_EQ(0u, d->getAssociationSetSize());
    EXPECT_FALSE(core.manager.lookupInstance(l->instanceName(), api::PropertySet::EMPTY));
    EXPECT_EQ(Lines{}, LogCapture::select(seen, "ERROR : "));
    // Once the queue is shut down it takes nothing: the query lets go of
    // what it made (a leak would show at exit).
    Disk* d2;
    VanishedEnd* end2;
    Link* l2;
    std::tie(d2, end2, l2) = linkedToVanished("d2", 10);
    core.manager.getAssociationCleanupQueue().complete();
    core.manager.getAssociationCleanupQueue().shutdown();
    EXPECT_EQ(0u, associators(d2));
    EXPECT_TRUE(end2->isManagedInstanceRegistered());
    EXPECT_TRUE(l2->isManagedInstanceRegistered());
}

TEST(FrameworkCleanup, ACompletedQueueIsWaitedOnNotPolled)
{
    LogCapture log;
    Core core("fwidle");
    std::string seen;
    ASSERT_TRUE(waitForLine(log, seen, "DEBUG : =====> Starting AssociationCleanupThread for fwidle"));
    core.manager.getAssociationCleanupQueue().complete();
    const std::clock_t before = std::clock();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double used = double(std::clock() - before) / CLOCKS_PER_SEC;
    EXPECT_GT(0.1, used) << "the cleanup thread spun for " << used << " s of processor time";
    {
        fw::LockHolder holder(core.session);
        holder.requestLock(fw::LockHolder::WriteLockRequest);
        core.manager.shutdown();
    }
    seen += log.fresh();
    EXPECT_EQ(1u, LogCapture::select(seen, "DEBUG : =====> Exiting run method of AssociationCleanupThread for fwidle").size());
}

// ---- locked instance operations

TEST(FrameworkInstanceOps, LocksFollowRegistrationAndSparseness)
{
    LogCapture log;
    Core core("fwops2");
    api::PropertySet keys;
    keys.add(api::Property(classes().diskId, Value(std::string("s1"), Type::TYPE_STRING)));
    const api::InstanceRef sparse = makeDisk(core.session, diskClass(), keys, api::PropertySet::EMPTY);
    Disk* disk = dynamic_cast<Disk*>(sparse.get());
    ASSERT_NE(nullptr, disk);
    const std::string read = "DEBUG : Thread " + threadName() + " holds read lock on fwops2";
    const std::string write = "DEBUG : Thread " + threadName() + " holds write lock on fwops2";
    const auto locks = [&] {
        Lines out;
        for (const std::string& l : LogCapture::select(log.fresh(), "DEBUG : Thread "))
            if (l == read || l == write)
                out.push_back(l == read ? "read" : "write");
        return out;
    };
    log.fresh();
    // Unregistered: no lock at all.
    disk->findProperty("Id");
    disk->instanceName();
    disk->setProperty("Label", Value(std::string("x"), Type::TYPE_STRING));
    EXPECT_EQ(Lines{}, locks());
    disk->invalidate();
    EXPECT_TRUE(disk->isSparse());
    core.manager.registerInstance(sparse);
    log.fresh();
    const struct {
        const char* what;
        std::function<void()> call;
        Lines expected;
    } cases[] = {
        {"key of a sparse instance", [&] { disk->findProperty("Id"); }, {"read"}},
        {"properties without populating", [&] { disk->getProperties(false); }, {"read"}},
        {"the name", [&] { disk->instanceName(); }, {"read"}},
        {"non-key of a sparse instance", [&] { disk->findProperty("Label"); }, {"read", "write"}},
        {"a write", [&] { disk->setProperty("Label", Value(std::string("y"), Type::TYPE_STRING)); },
         {"write"}},
        {"constraints", [&] { disk->setConstraints(api::PropertySet::EMPTY); }, {"write"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        EXPECT_EQ(c.expected, locks());
    }
    // Unknown names fail in the class definition, with or without a lock.
    EXPECT_THROW(disk->findProperty("Nope"), api::Exception);
    EXPECT_THROW(disk->setProperty("Nope", Value(std::string("z"), Type::TYPE_STRING)), api::Exception);
    EXPECT_EQ(fw::ThreadLockInfo::HasNoLock, core.slot());
}

// ---- many threads at once

TEST(FrameworkStress, EightThreadsKeepTheCacheConsistent)
{
    Core core("fwstress");
    std::vector<api::InstanceRef> pools;
    for (int i = 0; i < 4; ++i) {
        Disk* p = core.disk("pool" + std::to_string(i), poolClass());
        core.manager.registerInstance(api::InstanceRef(p));
        pools.push_back(api::InstanceRef(p));
    }
    const int THREADS = 8, OPERATIONS = 250;
    std::atomic<int> refusedUpgrades{0}, failures{0};
    const auto worker = [&](int number) {
        std::mt19937 random(1234 + number);
        // Each thread queries with constraints of its own.
        api::PropertySet constraints;
        if (number % 2 == 0)
            constraints.add(api::Property(api::InstanceConstraints::getPropertyList(),
                                          strings({"Label", "t" + std::to_string(number)})));
        else
            constraints.add(api::Property(api::InstanceConstraints::getAssurePopulated(),
                                          Value(number % 4 == 1, Type::TYPE_BOOLEAN)));
        std::vector<api::InstanceRef> mine;
        std::vector<api::InstanceRef> links;
        int made = 0;
        for (int op = 0; op < OPERATIONS; ++op) {
            try {
                const int choice = random() % 6;
                const api::InstanceRef& pool = pools[random() % pools.size()];
                if (choice == 0 || mine.empty()) {
                    Disk* d = new Disk(core.session, diskClass(),
                                       "t" + std::to_string(number) + "-" + std::to_string(made++));
                    const api::InstanceRef disk(d);
                    Link* l = new Link(core.session, linkClass(), {{"Disk", disk}, {"Pool", pool}});
                    const api::InstanceRef link(l);
                    fw::LockHolder holder(core.session);
                    holder.requestLock(fw::LockHolder::WriteLockRequest);
                    core.manager.registerInstance(disk);
                    core.manager.registerInstance(link);
                    d->registerAssociation(link);
                    fw::ManagedInstance::getManagedInstanceRef(pool)->registerAssociation(link);
                    mine.push_back(disk);
                    links.push_back(link);
                } else if (choice == 1) {
                    const std::size_t at = random() % mine.size();
                    fw::ManagedInstance::getManagedInstanceRef(mine[at])->unRegisterInstance();
                    mine.erase(mine.begin() + at);
                } else if (choice == 2) {
                    const api::InstanceRef& d = mine[random() % mine.size()];
                    if (core.manager.lookupInstance(d->instanceName(), api::PropertySet::EMPTY) != d)
                        ++failures;
                } else if (choice == 3) {
                    api::meta::InstanceVectorCollector out;
                    if (op % 2 == 0)
                        core.manager.associatorsInsts(out, api::ConstInstanceRef(pool.get()),
                                                      linkClass(), diskClass(), "", "",
                                                      constraints);
                    else
                        core.manager.referencesInsts(out, api::ConstInstanceRef(pool.get()),
                                                     linkClass(), diskClass(), "", constraints);
                } else if (choice == 4) {
                    mine[random() % mine.size()]->setProperty(
                        "Label", Value("l" + std::to_string(op), Type::TYPE_STRING));
                } else {
                    fw::LockHolder outer(core.session);
                    outer.requestLock(fw::LockHolder::ReadLockRequest);
                    const api::InstanceRef& d = mine[random() % mine.size()];
                    core.manager.lookupInstance(d->instanceName(), api::PropertySet::EMPTY);
                    fw::LockHolder inner(core.session);
                    try {
                        inner.requestLock(fw::LockHolder::WriteLockRequest);
                        d->setProperty("Label", Value("upgraded", Type::TYPE_STRING));
                    } catch (const std::exception&) {
                        ++refusedUpgrades;  // another reader was upgrading
                    }
                }
            } catch (const std::exception& e) {
                ++failures;
                ADD_FAILURE() << e.what();
            }
        }
        // The links of disks still registered stay; the others' cycles end.
        for (const api::InstanceRef& l : links)
            if (!fw::ManagedInstance::getManagedInstanceRef(l)->isManagedInstanceRegistered())
                fw::ManagedInstance::getManagedInstanceRef(l)->removeReferencesToAssociation(false, fw::CachedAssociationRef());
    };
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread runner([&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t)
            threads.emplace_back(worker, t);
        for (std::thread& t : threads)
            t.join();
        done.set_value();
    });
    if (finished.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        ADD_FAILURE() << "the threads did not finish: deadlock";
        std::_Exit(1);
    }
    runner.join();
    EXPECT_EQ(0, failures);
    // Every cached association's ends are registered and hold it; every
    // entry of an end's set names a cached association.
    api::meta::InstanceVectorCollector links, disks;
    core.manager.enumerateInstances(links, core.session, linkClass(), api::PropertySet::EMPTY);
    core.manager.enumerateInstances(disks, core.session, diskClass(), api::PropertySet::EMPTY);
    EXPECT_LT(0u, links.getVector().size());
    std::size_t entries = 0;
    for (const api::InstanceRef& link : links.getVector()) {
        const fw::CachedAssociationRef assoc = fw::CachedAssociation::getCachedAssociationRef(link);
        ASSERT_TRUE(assoc);
        for (const char* role : {"Disk", "Pool"}) {
            const api::InstanceRef end = link->getProperty(role).getValue().getReference();
            const fw::ManagedInstanceRef managed = fw::ManagedInstance::getManagedInstanceRef(end);
            EXPECT_TRUE(managed->isManagedInstanceRegistered()) << end->instanceName();
            EXPECT_EQ(end, core.manager.lookupInstance(end->instanceName(), api::PropertySet::EMPTY));
            api::meta::InstanceVectorCollector held;
            managed->referencesInst(held, linkClass(), role, api::Instance::classDef());
            EXPECT_EQ(1u, nameSet(held).count(link->instanceName())) << end->instanceName();
        }
    }
    std::vector<api::InstanceRef> ends = disks.getVector();
    ends.insert(ends.end(), pools.begin(), pools.end());
    for (const api::InstanceRef& end : ends) {
        api::meta::InstanceVectorCollector held;
        fw::ManagedInstance::getManagedInstanceRef(end)->referencesInst(held, linkClass(), "", api::Instance::classDef());
        for (const api::InstanceRef& link : held.getVector()) {
            ++entries;
            EXPECT_EQ(link, core.manager.lookupInstance(link->instanceName(), api::PropertySet::EMPTY))
                << link->instanceName();
        }
    }
    EXPECT_EQ(2 * links.getVector().size(), entries);
}

// ---- the object layer's shut-down

// Runs alone in its process: the handlers run once per process.
TEST(FrameworkLifetime, MetaSessionShutdownEmptiesTheCacheAndRunsNoDeadHandler)
{
    LogCapture log;
    Core a("fwlifeA");
    Disk* d = a.disk("d");
    a.manager.registerInstance(api::InstanceRef(d));
    { CoreManager never; }  // constructed and destroyed unstarted
    { Core gone("fwlifeD"); }  // started, shut down and destroyed
    {
        // Started and destroyed without shutdown: its thread ends with it.
        TempDir dir;
        CoreManager* running = new CoreManager();
        const api::SessionRef session(new CoreSession("fwlifeE", dir.path + "/cache", *running));
        {
            fw::LockHolder holder(session);
            holder.requestLock(fw::LockHolder::WriteLockRequest);
            running->startup(session);
        }
        delete running;
    }
    Core c("fwlifeC");  // shut down by hand and kept
    {
        fw::LockHolder holder(c.session);
        holder.requestLock(fw::LockHolder::WriteLockRequest);
        c.manager.shutdown();
    }
    log.fresh();
    EXPECT_NO_THROW(api::MetaSession::Shutdown::runAll());
    const std::string text = log.fresh();
    EXPECT_FALSE(a.manager.getSession()) << "the handler ran shutdown";
    EXPECT_FALSE(d->isManagedInstanceRegistered() && a.manager.getSession());
    EXPECT_EQ(Lines{"DEBUG : Shutting down fwlifeA"}, LogCapture::select(text, "DEBUG : Shutting down "));
    EXPECT_EQ(Lines{}, LogCapture::select(text, "ERROR : "));
    expectAssertion([&] { a.manager.lookupInstance(d->instanceName(), diskClass(), api::PropertySet::EMPTY); },
                    "NULL != _myClassDirectory", "InstanceManager.cpp");
}

}  // namespace
