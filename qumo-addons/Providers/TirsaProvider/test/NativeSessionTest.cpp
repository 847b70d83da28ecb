// The native session over a native provider of the test: its names and
// the one plug-in module, class look-ups and the class cache, the
// intrinsic operations with their provider transactions, native instances
// and cached indication subscriptions.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ISecurityToken.h"
#include "NativeSessionSupport.h"
#include "ProviderCallRequestor.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/sys/DynLibrary.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "manager/Container.h"
#include "manager/TirsaProvider.h"
#include "native/ClassCache.h"
#include "native/Instance.h"
#include "native/Intrinsic.h"
#include "native/Session.h"
#include "translator/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationFilter.h"
#include "com/vantor/pelk/tirsa/api/CIM_System.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFilter.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/ind/ListenerDestination.h"
#include "IWexaSubscriber.h"
#include <map>

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace native = com::vantor::pelk::tirsa::native;
using nativetest::Bridge;
using nativetest::Provider;
using nativetest::object;
using nativetest::str;
typedef native::ClassCache::ClassPathsParentless Paths;

// Every test runs in a directory of its own: sessions write their
// instance-cache files into the working directory.
class InTempDir : public ::testing::Environment {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/tirsa-native-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(pattern));
        ASSERT_EQ(0, ::chdir(pattern));
    }
};
const auto* const inTempDir = ::testing::AddGlobalTestEnvironment(new InTempDir);

native::Session& nativeOf(const api::SessionRef& session)
{
    return dynamic_cast<native::Session&>(*session.get());
}

std::vector<std::string> names(const api::Session::ClassDefVector& classes)
{
    std::vector<std::string> out;
    for (const api::ClassDef* c : classes)
        out.push_back(c == nullptr ? "null" : c->getFqName());
    return out;
}

std::string familyOf(const std::function<void()>& call, std::string* text = nullptr)
{
    try {
        call();
    } catch (const api::Exception& e) {
        if (text != nullptr)
            *text = e.detail();
        return std::to_string(e.family());
    } catch (const std::exception& e) {
        if (text != nullptr)
            *text = e.what();
        return std::string("std: ") + e.what();
    }
    return "none";
}

// ---- names, the module and the factory

TEST(NativeNames, SessionNameAndCacheFile)
{
    EXPECT_STREQ("com.vantor.pelk.tirsa.native", native::NAMESPACE_NAME);
    EXPECT_EQ("com.vantor.pelk.tirsa.native.P1:P1", native::session_name("P1"));
    EXPECT_EQ("P1.InstCache.db", native::session_persist_path("P1", com::vantor::pelk::bexl::io::Properties()));
}

// The provider manager loads the plug-in by its path, the session registry
// by its base name: both must be the one module, or the registry's copy
// would not see the start-up in progress.
TEST(NativeModule, BothLoadsGiveOneHandle)
{
    void* byPath = ::dlopen(TP_PLUGIN_FILE, RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(nullptr, byPath) << ::dlerror();
    void* byName = ::dlopen("libTirsaProvider.so", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(byPath, byName);
    const auto library = com::vantor::pelk::bexl::sys::DynLibrary::load("TirsaProvider", true);
    const auto entry = library->symbol("com_vantor_pelk_tirsa_native_SessionManager");
    EXPECT_EQ(::dlsym(byPath, "com_vantor_pelk_tirsa_native_SessionManager"), entry->func());
    EXPECT_EQ(::dlsym(byPath, "getWexaTirsaProvider"),
              library->symbol("getWexaTirsaProvider")->func());
    if (byName != nullptr)
        ::dlclose(byName);
    ::dlclose(byPath);
}

TEST(NativeModule, NoSessionWithoutABridgeStartUp)
{
    typedef api::base::SessionManager* (*Factory)();
    const auto library = com::vantor::pelk::bexl::sys::DynLibrary::load("TirsaProvider", true);
    const Factory factory = reinterpret_cast<Factory>(
        library->symbol("com_vantor_pelk_tirsa_native_SessionManager")->func());
    com::vantor::pelk::bexl::mem::RcoRef<native::SessionManager> manager(
        dynamic_cast<native::SessionManager*>(factory()));
    ASSERT_TRUE(manager);
    std::string text;
    EXPECT_EQ("1", familyOf([&] { manager->getSession("P9", com::vantor::pelk::bexl::io::Properties()); },
                            &text));
    EXPECT_NE(std::string::npos, text.find("no native provider for session P9")) << text;
    EXPECT_EQ("1", familyOf([&] {
                  api::SessionRef made(
                      new native::Session("P9", com::vantor::pelk::bexl::io::Properties()));
              }));
    EXPECT_NE(0, ::access("P9.InstCache.db", F_OK));
}

// ---- the class cache alone

class ClassCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nativetest::resetListing();
        bridge.reset(new Bridge(provider));
        session = &nativeOf(bridge->session);
    }
    void TearDown() override { bridge.reset(); }

    const api::ClassDef& cls(const char* name)
    {
        const api::ClassDef* found = session->findClass(name);
        if (found == nullptr)
            throw std::runtime_error(std::string("no class ") + name);
        return *found;
    }

    Provider provider;
    std::unique_ptr<Bridge> bridge;
    native::Session* session = nullptr;
};

TEST_F(ClassCacheTest, InsertingFilesTheSuperclassChain)
{
    native::ClassCache cache;
    const api::ClassDef& big = cls("NT_BigDisk");
    const api::ClassDef& disk = *big.findSuperClass();
    native::ClassCache::Node* bigNode = cache.insert(big);
    ASSERT_NE(nullptr, bigNode);
    native::ClassCache::Node* diskNode = cache.findNode("nt_disk", "ROOT/A");
    ASSERT_NE(nullptr, diskNode);
    EXPECT_EQ(&disk, diskNode->getClass());
    EXPECT_EQ(diskNode, bigNode->getSuper());
    EXPECT_EQ(std::vector<const api::ClassDef*>{&big}, diskNode->getClassChildren());
    // The root class Instance is filed under the first namespace key and
    // lists NT_Disk as its child; NT_Disk is top-level.
    ASSERT_NE(nullptr, diskNode->getSuper());
    EXPECT_EQ(&api::Instance::classDef(), diskNode->getSuper()->getClass());
    EXPECT_EQ(&api::Instance::classDef(), cache.findClass("Instance", "root/a"));
    EXPECT_EQ(std::vector<const api::ClassDef*>{&disk},
              diskNode->getSuper()->getClassChildren());
    EXPECT_EQ(std::vector<std::string>{"root/a:NT_Disk"},
              names(*cache.getClassesParentless().findClasses("root/a", Paths::Element)));
    // Again: the superclass comes back (it has a child), the class does not.
    EXPECT_EQ(diskNode, cache.insert(disk));
    EXPECT_EQ(nullptr, cache.insert(big));
    EXPECT_EQ(nullptr, cache.insert(api::Instance::classDef()));
    EXPECT_EQ(&big, cache.findClass("NT_BIGDISK", "root/A"));
    EXPECT_EQ(nullptr, cache.findNode("NT_BigDisk", "root/b"));
    cache.setInitialized(true);
    EXPECT_TRUE(cache.isInitialized());
    cache.setInitialized(false);
    EXPECT_EQ(nullptr, cache.findNode("NT_BigDisk", "root/a"));
}

TEST(ClassPaths, FilterOfAPathOrClassAndTheRootClasses)
{
    const struct {
        const char* path;
        Paths::Filter filter;
    } cases[] = {{"root/x:association", Paths::Association},
                 {"Association2", Paths::Invalid},
                 {"INSTANCE", Paths::Element},
                 {"root/y:Indication", Paths::Indication},
                 {"root/x:CIM_Disk", Paths::Invalid},
                 {"", Paths::Invalid}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.filter, Paths::getFilter(c.path)) << c.path;
        EXPECT_EQ(c.filter != Paths::Invalid, Paths::isBase(c.path)) << c.path;
    }
    EXPECT_EQ(Paths::Association, Paths::getFilter(api::Association::classDef()));
    EXPECT_EQ(&api::Indication::classDef(), Paths::getIfSatisfied("INDICATION", "root/any"));
    EXPECT_EQ(&api::Instance::classDef(), Paths::getIfSatisfied("instance", ""));
    EXPECT_EQ(&api::Association::classDef(), Paths::getIfSatisfied("Association", "x"));
    EXPECT_EQ(nullptr, Paths::getIfSatisfied("Instances", ""));
}

TEST_F(ClassCacheTest, TopLevelClassesByKind)
{
    const native::ClassCache& cache = session->getClassCache();
    cls("NT_Disk");
    const Paths& paths = cache.getClassesParentless();
    EXPECT_EQ((std::vector<std::string>{"root/a:NT_Disk", "root/a:NT_Pool"}),
              names(*paths.findClasses("root/a", Paths::Element)));
    EXPECT_EQ(std::vector<std::string>{"root/a:NT_Link"},
              names(*paths.findClasses("root/a", Paths::Association)));
    EXPECT_EQ(std::vector<std::string>{"root/a:NT_Alert"},
              names(*paths.findClasses("root/a", Paths::Indication)));
    EXPECT_EQ((std::vector<std::string>{"root/a:NT_Disk", "root/a:NT_Pool", "root/a:NT_Link",
                                        "root/a:NT_Alert"}),
              names(*paths.findClasses("root/a", Paths::Instance)));
    EXPECT_EQ(std::vector<std::string>{"root/b:NT_Port"},
              names(*paths.findClasses("ROOT/B", Paths::Element)));
    EXPECT_TRUE(paths.findNodes("root/none", Paths::Instance)->empty());
}

// ---- the session's class look-ups

TEST_F(ClassCacheTest, LooksUpOverTheServedNamespacesInOrder)
{
    std::vector<std::string> served;
    session->getNamespaces(served);
    EXPECT_EQ((std::vector<std::string>{"root/a", "root/b"}), served);
    EXPECT_EQ(0u, nativetest::listings());
    EXPECT_EQ("root/b:NT_Port", cls("NT_Port").getFqName());
    // One load, both namespaces asked once.
    EXPECT_EQ(2u, nativetest::listings());
    EXPECT_EQ("root/a:NT_Disk", cls("nt_disk").getFqName());
    EXPECT_EQ(2u, nativetest::listings());
    EXPECT_EQ(nullptr, session->findClass("NT_Foreign"));
    // The argument's namespace wins over the name's.
    EXPECT_EQ(nullptr, session->findClass("root/a:NT_Port", std::string()));
    ASSERT_NE(nullptr, session->findClass("root/a:NT_Port", std::string("root/b")));
    EXPECT_EQ("root/b:NT_Port",
              session->findClass("root/a:NT_Port", std::string("root/b"))->getFqName());
    EXPECT_EQ("root/a:NT_Pool",
              session->findClass("NT_Pool", std::string("ROOT/A"))->getFqName());
    EXPECT_EQ(&api::Instance::classDef(), session->findClass("instance"));
    EXPECT_EQ(&api::Association::classDef(), session->findClass("root/zz:ASSOCIATION"));
    for (bool flag : {true, false})
        EXPECT_EQ(session->findClass("NT_Pool"), session->findClass("NT_Pool", flag)) << flag;
    EXPECT_EQ(session->findClass("NT_Pool"), &session->getClass("NT_Pool"));
    EXPECT_TRUE(session->isNamespaceLocal("ROOT/A"));
    EXPECT_TRUE(session->isNamespaceLocal("root/b"));
    EXPECT_FALSE(session->isNamespaceLocal(""));
    EXPECT_FALSE(session->isNamespaceLocal("root/c"));
}

TEST_F(ClassCacheTest, ClassChildrenInBothOrders)
{
    const api::ClassDef& disk = cls("NT_Disk");
    EXPECT_EQ(std::vector<std::string>{"root/a:NT_BigDisk"}, names(session->getClassChildren(disk)));
    api::Session::ClassDefVector all;
    session->getClassChildren(all, api::Instance::classDef());
    // The root classes are filed under the first namespace key, with the
    // top-level classes of every namespace below them; each class comes
    // after its own descendants.
    EXPECT_EQ((std::vector<std::string>{"root/a:NT_BigDisk", "root/a:NT_Disk", "root/a:NT_Pool",
                                        "root/a:NT_Link", ":Association", "root/a:NT_Alert",
                                        ":Indication", "root/b:NT_Port"}),
              names(all));
    EXPECT_EQ((std::vector<std::string>{"root/a:NT_Disk", "root/a:NT_Pool", ":Association",
                                        ":Indication", "root/b:NT_Port"}),
              names(session->getClassChildren(api::Instance::classDef())));
    all.clear();
    session->getClassChildren(all, api::Association::classDef());
    EXPECT_EQ(std::vector<std::string>{"root/a:NT_Link"}, names(all));
    std::string text;
    const api::ClassDef& unknown = api::Instance::nullClassDef();
    EXPECT_EQ("6", familyOf([&] { session->getClassChildren(unknown); }, &text));
    EXPECT_EQ(unknown.getFqName(), text);
    api::Session::ClassDefVector none;
    EXPECT_EQ("6", familyOf([&] { session->getClassChildren(none, unknown); }));
    EXPECT_TRUE(none.empty());
}

TEST_F(ClassCacheTest, ALoadThatFailsPartWayIsNotRepeated)
{
    nativetest::setListing("root/a", {"NT_Pool", "NT_Disk", "NT_Pool", "NT_Link"});
    std::string text;
    EXPECT_EQ("6", familyOf([&] { session->findClass("NT_Link"); }, &text));
    EXPECT_NE(std::string::npos, text.find("Class cannot be inserted into cache: root/a:NT_Pool"))
        << text;
    EXPECT_EQ(1u, nativetest::listings());
    const native::ClassCache& cache = session->getClassCache();
    EXPECT_TRUE(cache.isInitialized());
    EXPECT_NE(nullptr, cache.findClass("NT_Pool", "root/a"));
    EXPECT_NE(nullptr, cache.findClass("NT_Disk", "root/a"));
    EXPECT_EQ(nullptr, session->findClass("NT_Link"));
    EXPECT_EQ(nullptr, session->findClass("NT_Port"));
    EXPECT_EQ(1u, nativetest::listings());
}

TEST_F(ClassCacheTest, WithoutARepositoryTheLoadFails)
{
    bridge->bridge->initialize(WXNSmrPtr<IWexaRepository>());
    std::string text;
    EXPECT_EQ("6", familyOf([&] { session->findClass("NT_Disk"); }, &text));
    EXPECT_NE(std::string::npos,
              text.find("Repository is NULL while attempting to query class data from provider NtProv"))
        << text;
    EXPECT_EQ(nullptr, session->findClass("NT_Disk"));
}

// ---- the intrinsic operations

class Collected : public api::InstanceCollector {
public:
    bool add(const api::InstanceRef& instance) override
    {
        all.push_back(instance);
        return true;
    }
    std::vector<api::InstanceRef> all;
};

// The constraints of a caller: the assure-populated flag when given, and
// a property list when given.
api::PropertySet constraintsOf(int populated, const std::vector<std::string>* list)
{
    api::PropertySet constraints;
    if (populated >= 0)
        constraints.add(api::Property(api::InstanceConstraints::getAssurePopulated(),
                                      api::Value(populated == 1, api::Type::TYPE_BOOLEAN)));
    if (list != nullptr) {
        api::Value names(api::Type::TYPE_STRING_ARRAY);
        api::Value::ValueArray& out = names.getArray();
        for (const std::string& n : *list)
            out.push_back(api::Value(n, api::Type::TYPE_STRING));
        constraints.add(api::Property(api::InstanceConstraints::getPropertyList(), names));
    }
    return constraints;
}

// "Name=value" of each property the instance holds, in its order.
std::vector<std::string> propertiesOf(const api::Instance& instance)
{
    std::vector<std::string> out;
    CI_AutoPtr_U<api::ConstPropertyIterator> it = instance.getProperties(false);
    const api::ConstPropertyIterator& all = *it;
    while (all.hasNext()) {
        const api::Property& p = all.next();
        out.push_back(p.getName() + "=" + (p.getValue().isAssigned() ? p.getValue().toString() : "null"));
    }
    return out;
}

class IntrinsicTest : public ClassCacheTest {
protected:
    static WXNSmrPtr<IWexaObject> link()
    {
        return object("root/a:NT_Link.Pool=\"root/a:NT_Pool.Id=\\\"p1\\\"\",Disk=\"root/a:NT_Disk.Id=\\\"d1\\\"\"",
                      {"Pool=@root/a:NT_Pool.Id=\"p1\"", "Disk=@root/a:NT_Disk.Id=\"d1\""});
    }

    void SetUp() override
    {
        ClassCacheTest::SetUp();
        provider.put(object("root/a:NT_Disk.Id=\"d1\"", {"Id=d1", "Name=disk one", "Size=#5"}));
        provider.put(object("root/a:NT_Disk.Id=\"d2\"", {"Id=d2", "Name=disk two", "Size=#7"}));
        provider.put(object("root/a:NT_Pool.Id=\"p1\"", {"Id=p1"}));
        provider.put(object("root/b:NT_Port.Id=\"t1\"", {"Id=t1"}));
        cls("NT_Disk");
        provider.take();
    }

    // The object layer's name of a server path.
    std::string nameOf(const char* path)
    {
        return qumo::provider::tirsa::translator::C::InstanceName::n2f(
            qumo::provider::tirsa::translator::C::InstanceName::n2n(WXNString(path)),
            session->self(), WXNString(""));
    }

    std::vector<std::string> enumerate(const api::ClassDef& type, const api::PropertySet& constraints,
                                       std::vector<std::string>* calls = nullptr)
    {
        Collected collected;
        native::Intrinsic intrinsic(*session);
        intrinsic.EnumerateInstances(collected, type, constraints);
        if (calls != nullptr)
            *calls = provider.take();
        std::vector<std::string> out;
        for (const api::InstanceRef& i : collected.all) {
            std::string line = i->getClass().getName() + ":";
            for (const std::string& p : propertiesOf(*i))
                line += " " + p;
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(IntrinsicTest, EnumerationAsksForNamesOnlyWhenNeitherPopulatedNorAPropertyList)
{
    const std::vector<std::string> some{"Name"};
    const struct {
        const char* what;
        int populated;
        const std::vector<std::string>* list;
        std::vector<std::string> calls;
    } cases[] = {
        {"defaults", -1, nullptr,
         {"start EnumerateInstances NT_Pool caller=- own=1",
          "enumerateInstances root/a NT_Pool all in EnumerateInstances", "end EnumerateInstances"}},
        // A name becomes the session's instance of that name, which is
        // looked up.
        {"unpopulated", 0, nullptr,
         {"start EnumerateInstanceNames NT_Pool caller=- own=1",
          "enumerateInstanceNames root/a NT_Pool in EnumerateInstanceNames",
          "end EnumerateInstanceNames", "start GetInstance NT_Pool caller=- own=1",
          "getInstance root/a nt_pool.id=\"p1\" all in GetInstance", "end GetInstance"}},
        {"unpopulated with a list", 0, &some,
         {"start EnumerateInstances NT_Pool caller=- own=1",
          "enumerateInstances root/a NT_Pool [Name] in EnumerateInstances",
          "end EnumerateInstances"}},
        {"populated", 1, nullptr,
         {"start EnumerateInstances NT_Pool caller=- own=1",
          "enumerateInstances root/a NT_Pool all in EnumerateInstances", "end EnumerateInstances"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> calls;
        EXPECT_EQ(std::vector<std::string>{"NT_Pool: Id=p1"},
                  enumerate(cls("NT_Pool"), constraintsOf(c.populated, c.list), &calls))
            << c.what;
        EXPECT_EQ(c.calls, calls) << c.what;
    }
}

TEST_F(IntrinsicTest, PropertyListsTrimWithoutRegardToCaseAndKeepKeys)
{
    const std::vector<std::string> nameAndSize{"name", "SIZE"};
    const std::vector<std::string> name{"Name"};
    const std::vector<std::string> none;
    const struct {
        const char* what;
        const std::vector<std::string>* list;
        std::vector<std::string> disks;
    } cases[] = {
        {"name and size", &nameAndSize,
         {"NT_Disk: Id=d1 Name=disk one Size=5", "NT_Disk: Id=d2 Name=disk two Size=7"}},
        {"name", &name, {"NT_Disk: Id=d1 Name=disk one", "NT_Disk: Id=d2 Name=disk two"}},
        {"empty", &none, {"NT_Disk: Id=d1", "NT_Disk: Id=d2"}},
        {"no list", nullptr,
         {"NT_Disk: Id=d1 Name=disk one Size=5", "NT_Disk: Id=d2 Name=disk two Size=7"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.disks, enumerate(cls("NT_Disk"), constraintsOf(-1, c.list))) << c.what;
}

TEST_F(IntrinsicTest, RootClassEnumerationsVisitEveryServedNamespace)
{
    provider.put(link());
    std::vector<std::string> calls;
    const std::vector<std::string> found =
        enumerate(api::Instance::classDef(), constraintsOf(0, nullptr), &calls);
    EXPECT_EQ((std::vector<std::string>{"NT_Disk: Id=d1 Name=disk one Size=5",
                                        "NT_Disk: Id=d2 Name=disk two Size=7", "NT_Pool: Id=p1",
                                        "NT_Port: Id=t1"}),
              found);
    std::vector<std::string> enumerated;
    for (const std::string& c : calls)
        if (c.compare(0, 10, "enumerateI") == 0)
            enumerated.push_back(c);
    EXPECT_EQ((std::vector<std::string>{
                  "enumerateInstanceNames root/a NT_Disk in EnumerateInstanceNames",
                  "enumerateInstanceNames root/a NT_Pool in EnumerateInstanceNames",
                  "enumerateInstanceNames root/b NT_Port in EnumerateInstanceNames"}),
              enumerated);
    EXPECT_EQ(1u, enumerate(api::Association::classDef(), constraintsOf(0, nullptr), &calls).size());
    std::vector<std::string> started;
    for (const std::string& c : calls)
        if (c.compare(0, 6, "start ") == 0)
            started.push_back(c);
    // The association, then the two instances its references name.
    EXPECT_EQ((std::vector<std::string>{"start EnumerateInstanceNames NT_Link caller=- own=1",
                                        "start GetInstance NT_Link caller=- own=1",
                                        "start GetInstance NT_Disk caller=- own=1",
                                        "start GetInstance NT_Pool caller=- own=1"}),
              started);
}

TEST_F(IntrinsicTest, GetInstanceAnswersWhatTheProviderHas)
{
    const api::InstanceRef d1 = session->getInstance(nameOf("root/a:NT_Disk.Id=\"d1\""), api::PropertySet());
    ASSERT_TRUE(d1);
    EXPECT_EQ((std::vector<std::string>{"Id=d1", "Name=disk one", "Size=5"}), propertiesOf(*d1));
    EXPECT_EQ("root/a", d1->getNamespace());
    EXPECT_EQ((std::vector<std::string>{"start GetInstance NT_Disk caller=- own=1",
                                        "getInstance root/a nt_disk.id=\"d1\" all in GetInstance",
                                        "end GetInstance"}),
              provider.take());
    // A native instance stays sparse: populating it asks nothing.
    d1->assurePopulated();
    EXPECT_TRUE(provider.take().empty());
}

TEST_F(IntrinsicTest, AMissingInstanceIsNotFoundAndNothingIsCreated)
{
    const std::size_t before = provider.count();
    const std::string name = nameOf("root/a:NT_Disk.Id=\"gone\"");
    std::string text;
    EXPECT_EQ("6", familyOf([&] { session->getInstance(name, api::PropertySet()); }, &text));
    // Told as a client names it, not in the record's encoding.
    EXPECT_EQ("NT_Disk.Id=\"gone\"", text);
    EXPECT_FALSE(session->findInstance(name, api::PropertySet()));
    EXPECT_EQ(before, provider.count());
    const std::vector<std::string> lookedUp{
        "start GetInstance NT_Disk caller=- own=1",
        "getInstance root/a nt_disk.id=\"gone\" all in GetInstance", "end GetInstance"};
    std::vector<std::string> twice = lookedUp;
    twice.insert(twice.end(), lookedUp.begin(), lookedUp.end());
    EXPECT_EQ(twice, provider.take());
    // A class that is not the provider's is not looked for.
    EXPECT_FALSE(session->findInstance("root/a:NT_Foreign%Id=f", api::PropertySet()));
    EXPECT_TRUE(provider.take().empty());
}

TEST_F(IntrinsicTest, CreateInstancePassesTheProvidersRefusalOn)
{
    const std::size_t before = provider.count();
    provider.createFailure = "pool is full";
    const std::string name = nameOf("root/a:NT_Disk.Id=\"d9\"");
    std::string text;
    EXPECT_EQ("7", familyOf([&] { session->createInstance(name); }, &text));
    EXPECT_NE(std::string::npos, text.find("pool is full")) << text;
    EXPECT_EQ(before, provider.count());
    EXPECT_EQ((std::vector<std::string>{"start CreateInstance NT_Disk caller=- own=1",
                                        "createInstance root/a nt_disk.id=\"d9\" in CreateInstance",
                                        "end CreateInstance"}),
              provider.take());

    provider.createFailure.clear();
    const api::InstanceRef made = session->createInstance(nameOf("NT_Disk.Id=\"d9\""));
    ASSERT_TRUE(made);
    EXPECT_EQ(before + 1, provider.count());
    EXPECT_TRUE(provider.has("root/a:NT_Disk.Id=\"d9\""));
    EXPECT_EQ(std::vector<std::string>{"Id=d9"}, propertiesOf(*made));
}

TEST_F(IntrinsicTest, DeleteInstanceGoesToTheProvider)
{
    session->deleteInstance(nameOf("root/a:NT_Disk.Id=\"d2\""));
    EXPECT_FALSE(provider.has("root/a:NT_Disk.Id=\"d2\""));
    const std::vector<std::string> calls = provider.take();
    ASSERT_EQ(6u, calls.size());
    EXPECT_EQ("start DeleteInstance NT_Disk caller=- own=1", calls[3]);
    EXPECT_EQ("deleteInstance root/a nt_disk.id=\"d2\" in DeleteInstance", calls[4]);
}

TEST_F(IntrinsicTest, AssociationFiltersAndTheirRootClasses)
{
    provider.put(link());
    const api::InstanceRef d1 = session->getInstance(nameOf("root/a:NT_Disk.Id=\"d1\""), api::PropertySet());
    provider.take();
    const api::PropertySet names = constraintsOf(0, nullptr);
    const struct {
        const api::ClassDef* assoc;
        const api::ClassDef* result;
        const char* call;
    } cases[] = {
        {&api::Association::classDef(), &api::Instance::classDef(), "assoc= result="},
        {&cls("NT_Link"), &cls("NT_Pool"), "assoc=NT_Link result=NT_Pool"},
    };
    for (const auto& c : cases) {
        Collected found;
        native::Intrinsic(*session).Associators(found, d1, *c.assoc, *c.result, "Disk", "Pool", names);
        ASSERT_EQ(1u, found.all.size()) << c.call;
        EXPECT_EQ(nameOf("root/a:NT_Pool.Id=\"p1\""), found.all[0]->instanceName()) << c.call;
        EXPECT_EQ((std::vector<std::string>{
                      "start AssociatorNames NT_Disk caller=- own=1",
                      std::string("associatorNames root/a nt_disk.id=\"d1\" ") + c.call +
                          " role=Disk resultRole=Pool in AssociatorNames",
                      "end AssociatorNames", "start GetInstance NT_Pool caller=- own=1",
                      "getInstance root/a nt_pool.id=\"p1\" all in GetInstance", "end GetInstance"}),
                  provider.take());
    }
    // References: with a remote class only associations whose other end is
    // of that class.
    const struct {
        const api::ClassDef* remote;
        std::size_t found;
    } remotes[] = {{&api::Instance::classDef(), 1}, {&cls("NT_Pool"), 1}, {&cls("NT_BigDisk"), 0}};
    for (const auto& r : remotes) {
        Collected found;
        native::Intrinsic(*session).References(found, d1, *r.remote, api::Association::classDef(), "",
                                               names);
        EXPECT_EQ(r.found, found.all.size()) << r.remote->getName();
        const std::vector<std::string> calls = provider.take();
        ASSERT_LE(2u, calls.size()) << r.remote->getName();
        EXPECT_EQ("start ReferenceNames NT_Disk caller=- own=1", calls[0]);
        EXPECT_EQ("referenceNames root/a nt_disk.id=\"d1\" result= role= in ReferenceNames", calls[1]);
    }
}

api::ParameterSet resizeParameters(const api::ClassDef& disk, bool withNote)
{
    const api::MethodDef& resize = disk.getMethod("Resize", false);
    api::ParameterSet parameters;
    parameters.insert(resize.getParameter("Size")).getValue() =
        api::Value(static_cast<api::Value::uint32>(9), api::Type::TYPE_UINT32);
    if (withNote)
        parameters.insert(resize.getParameter("Note")).getValue() =
            api::Value("hello", api::Type::TYPE_STRING);
    return parameters;
}

TEST_F(IntrinsicTest, MethodCallsSendInputsAndTakeOutputsBack)
{
    const api::InstanceRef d1 = session->getInstance(nameOf("root/a:NT_Disk.Id=\"d1\""), api::PropertySet());
    provider.take();
    api::ParameterSet parameters = resizeParameters(cls("NT_Disk"), false);
    const api::Value answer = d1->invokeMethod("Resize", parameters);
    EXPECT_EQ("42", answer.toString());
    ASSERT_TRUE(parameters.contains("Done"));
    EXPECT_EQ("true", parameters.get("Done").getValue().toString());
    EXPECT_EQ("9", parameters.get("Size").getValue().toString());
    EXPECT_EQ((std::vector<std::string>{"start ExecuteMethod NT_Disk caller=- own=1",
                                        "executeMethod root/a nt_disk.id=\"d1\" Resize Size=9 in ExecuteMethod",
                                        "end ExecuteMethod"}),
              provider.take());
    // An output for a parameter the caller gave as input only.
    api::ParameterSet withNote = resizeParameters(cls("NT_Disk"), true);
    std::string text;
    EXPECT_EQ("4", familyOf([&] { d1->invokeMethod("Resize", withNote); }, &text));
    EXPECT_NE(std::string::npos,
              text.find("Given parameter is not outbound: root/a:NT_Disk.Resize(Note)"))
        << text;
}

TEST_F(IntrinsicTest, WritesGoToTheProviderAndLeaveTheLocalValue)
{
    const api::InstanceRef d1 = session->getInstance(nameOf("root/a:NT_Disk.Id=\"d1\""), api::PropertySet());
    provider.take();
    d1->setProperty("Name", api::Value("renamed", api::Type::TYPE_STRING));
    EXPECT_EQ((std::vector<std::string>{"start SetProperty NT_Disk caller=- own=1",
                                        "setProperty root/a nt_disk.id=\"d1\" Name=renamed in SetProperty",
                                        "end SetProperty"}),
              provider.take());
    EXPECT_EQ("disk one", d1->getProperty("Name").getValue().toString());
}

// A native instance with its protected operations in reach.
class Probe : public native::Instance {
public:
    Probe(const api::SessionRef& session, const api::ClassDef& cls)
        : native::Instance(session, cls, "root/a")
    {
    }
    using native::Instance::isSparse;
    using native::Instance::privilegedSetProperty;
};

TEST_F(IntrinsicTest, PrivilegedWritesStayLocalAndTheInstanceStaysSparse)
{
    Probe* probe = new Probe(session->self(), cls("NT_Disk"));
    const api::InstanceRef held(probe);
    probe->privilegedSetProperty("Name", api::Value("local", api::Type::TYPE_STRING));
    EXPECT_EQ("local", held->getProperty("Name").getValue().toString());
    EXPECT_TRUE(probe->isSparse());
    held->assurePopulated();
    EXPECT_TRUE(probe->isSparse());
    EXPECT_EQ(&cls("NT_Disk"), &held->getClass());
    EXPECT_EQ("root/a", held->getNamespace());
    EXPECT_EQ(session, &probe->getSessionD());
    EXPECT_TRUE(provider.take().empty());
}

// A token of a caller, by name.
class Token : public qumo::security::ISecurityToken {
public:
    explicit Token(const char* name) : name(name) {}
    bool getAttributeByName(const WXNString&, WXNString&) override { return false; }
    WXNString toString() const override { return name; }

private:
    WXNString name;
};

TEST_F(IntrinsicTest, CallsCarryTheRequestsCallerOrTheServersOwnIdentity)
{
    const WXNSmrPtr<qumo::security::ISecurityToken> alice(new Token("alice"));
    const struct {
        const char* what;
        bool inCall;
        WXNSmrPtr<qumo::security::ISecurityToken> token;
        bool serverOwn;
        const char* start;
    } cases[] = {
        {"no request", false, WXNSmrPtr<qumo::security::ISecurityToken>(), false,
         "start EnumerateInstances NT_Pool caller=- own=1"},
        {"a client's request", true, alice, false,
         "start EnumerateInstances NT_Pool caller=alice own=0"},
        {"the server's own request", true, WXNSmrPtr<qumo::security::ISecurityToken>(), true,
         "start EnumerateInstances NT_Pool caller=- own=1"},
    };
    for (const auto& c : cases) {
        int scope = 0;
        if (c.inCall)
            ProviderCallRequestor::enter(&scope, c.token, c.serverOwn);
        std::vector<std::string> calls;
        enumerate(cls("NT_Pool"), api::PropertySet(), &calls);
        if (c.inCall)
            ProviderCallRequestor::leave(&scope);
        ASSERT_FALSE(calls.empty()) << c.what;
        EXPECT_EQ(c.start, calls.front()) << c.what;
        EXPECT_FALSE(ProviderCallRequestor::inCall()) << c.what;
    }
}

TEST_F(IntrinsicTest, TheBridgesOwnSessionReachesTheNativeProvider)
{
    const auto& container =
        dynamic_cast<qumo::provider::tirsa::manager::TirsaProvider&>(*bridge->bridge).getContainer();
    ASSERT_TRUE(container.f_session);
    EXPECT_EQ("NtProv:NtProv", container.f_instanceId);
    const api::ClassDef* pool = container.f_session->findClass("NT_Pool", true);
    ASSERT_NE(nullptr, pool);
    EXPECT_EQ("root/a:NT_Pool", pool->getFqName());
    api::Session::InstanceIteratorRef it =
        container.f_session->getInstances(*pool, constraintsOf(1, nullptr));
    std::vector<std::string> found;
    while (it->hasNext())
        found.push_back(it->next()->instanceName());
    EXPECT_EQ(std::vector<std::string>{nameOf("root/a:NT_Pool.Id=\"p1\"")}, found);
    EXPECT_TRUE(std::ifstream("NtProv.InstCache.db").good());
}

// ---- cached indication subscriptions

class SubscriptionTest : public IntrinsicTest {
protected:
    // A subscription of the native session whose filter has the query.
    api::ind::IndicationSubscriptionRef subscription(const std::string& query)
    {
        static int made = 0;
        const std::string n = std::to_string(++made);
        api::ind::IndicationFilterRef filter(new api::ind::IndicationFilter(
            session->self(), "f" + n, com::vantor::pelk::bexl::mem::ConstRcoRef<api::CIM_System>(),
            false));
        api::CIM_IndicationFilter& view = *filter;
        view.setQuery(query);
        view.setQueryLanguage("DMTF:CQL");
        api::ind::ListenerDestinationRef destination(new api::ind::ListenerDestination(
            session->self(), "d" + n, com::vantor::pelk::bexl::mem::ConstRcoRef<api::CIM_System>()));
        return api::ind::IndicationSubscriptionRef(
            new api::ind::IndicationSubscription(session->self(), filter, destination));
    }

    std::map<std::string, int> observers() const { return provider.observers(); }
};

TEST_F(SubscriptionTest, TheQueryFormsAcceptedAndRefused)
{
    typedef std::map<std::string, int> Observed;
    const Observed changes{{"nt_disk.id=\"d1\" change", 1}, {"nt_disk.id=\"d2\" change", 1}};
    const Observed deletions{{"nt_disk.id=\"d1\" destruction", 1},
                             {"nt_disk.id=\"d2\" destruction", 1}};
    const struct {
        std::string query;
        std::string family;  // "none" when accepted
        std::string text;    // before " query: " and the query, when refused
        Observed observed;
    } cases[] = {
        {"SELECT * FROM CIM_InstModification WHERE SourceInstance ISA NT_Disk", "none", "", changes},
        {"select * from cim_instdeletion where sourceinstance isa NT_Disk", "none", "", deletions},
        {"SELECT * FROM CIM_InstModification WHERE SourceInstance ISA root/a:NT_Disk AND "
         "SourceInstance.Size <> PreviousInstance.Size",
         "none", "", changes},
        // An instance that exists is not created: nothing to observe.
        {"SELECT * FROM CIM_InstCreation WHERE SourceInstance ISA NT_Disk", "none", "", {}},
        // No instance at the moment: accepted without an observer.
        {"SELECT * FROM CIM_InstModification WHERE SourceInstance ISA NT_BigDisk", "none", "", {}},
        {"SELECT a, b FROM CIM_InstModification WHERE SourceInstance ISA NT_Disk", "7",
         "Unsupported CQL query: ", {}},
        {"SELECT * FROM CIM_InstModification WHERE SourceInstance", "7", "Unsupported CQL query: ", {}},
        {"SELECT * FROM CIM_InstModification WHERE PreviousInstance ISA NT_Disk", "7",
         "Unsupported CQL query: ", {}},
        {"", "7", "Unsupported CQL query: ", {}},
        {"SELECT * FROM CIM_AlertIndication WHERE SourceInstance ISA NT_Disk", "7",
         "Class in CQL FROM clause is unsupported: CIM_AlertIndication", {}},
        {"SELECT * FROM CIM_InstModification WHERE SourceInstance ISA", "6",
         "Class in CQL ISA clause is not found: ", {}},
        {"SELECT * FROM CIM_InstModification WHERE SourceInstance ISA NT_Foreign", "6",
         "Class in CQL ISA clause is not found: NT_Foreign", {}},
    };
    for (const auto& c : cases) {
        const api::ind::IndicationSubscriptionRef sub = subscription(c.query);
        std::string text;
        EXPECT_EQ(c.family,
                  familyOf([&] { session->cacheInstanceIndicationSubscription(*sub, true); }, &text))
            << c.query;
        if (c.family != "none") {
            const std::string expected =
                c.text.compare(0, 11, "Unsupported") == 0 ? c.text + c.query
                                                          : c.text + " query: " + c.query;
            EXPECT_EQ(expected, text) << c.query;
        }
        EXPECT_EQ(c.observed, observers()) << c.query;
        EXPECT_EQ(c.family == "none" ? 1u : 0u, session->getSubscriptions().size()) << c.query;
        if (c.family == "none")
            session->cacheInstanceIndicationSubscription(*sub, false);
        EXPECT_TRUE(observers().empty()) << c.query;
        EXPECT_EQ(0u, session->getSubscriptions().size()) << c.query;
    }
}

TEST_F(SubscriptionTest, ObserversAreRegisteredInProviderTransactions)
{
    const std::string query = "SELECT * FROM CIM_InstDeletion WHERE SourceInstance ISA NT_Pool";
    const api::ind::IndicationSubscriptionRef sub = subscription(query);
    session->cacheInstanceIndicationSubscription(*sub, true);
    EXPECT_EQ((std::vector<std::string>{
                  "start EnumerateInstanceNames NT_Pool caller=- own=1",
                  "enumerateInstanceNames root/a NT_Pool in EnumerateInstanceNames",
                  "end EnumerateInstanceNames", "start RegisterObserver NT_Pool caller=- own=1",
                  "registerObserver nt_pool.id=\"p1\" destruction in RegisterObserver",
                  "end RegisterObserver"}),
              provider.take());
    session->cacheInstanceIndicationSubscription(*sub, false);
    EXPECT_EQ((std::vector<std::string>{
                  "start EnumerateInstanceNames NT_Pool caller=- own=1",
                  "enumerateInstanceNames root/a NT_Pool in EnumerateInstanceNames",
                  "end EnumerateInstanceNames", "start DeregisterObserver NT_Pool caller=- own=1",
                  "deregisterObserver nt_pool.id=\"p1\" destruction in DeregisterObserver",
                  "end DeregisterObserver"}),
              provider.take());
}

TEST_F(SubscriptionTest, ARegistrationFailingPartWayLeavesNothingBehind)
{
    const std::string query = "SELECT * FROM CIM_InstModification WHERE SourceInstance ISA NT_Disk";
    const api::ind::IndicationSubscriptionRef sub = subscription(query);
    provider.failRegistrationAt = 2;
    std::string text;
    EXPECT_EQ("1", familyOf([&] { session->cacheInstanceIndicationSubscription(*sub, true); }, &text));
    EXPECT_EQ("registerObserver failed. instanceName: " + nameOf("root/a:NT_Disk.Id=\"d2\"") +
                  " query: " + query,
              text);
    EXPECT_TRUE(observers().empty());
    EXPECT_EQ(0u, session->getSubscriptions().size());
    // The caching hook leaves a subscription whose registration failed out
    // of the cache.
    EXPECT_EQ("1", familyOf([&] { session->cacheInstance(sub, false, 0); }));
    EXPECT_FALSE(session->searchCache(sub->instanceName(), nullptr));
}

TEST_F(SubscriptionTest, AFailedWithdrawalSaysDeregister)
{
    const std::string query = "SELECT * FROM CIM_InstModification WHERE SourceInstance ISA NT_Disk";
    const api::ind::IndicationSubscriptionRef sub = subscription(query);
    session->cacheInstanceIndicationSubscription(*sub, true);
    // An instance that came later has no observer to withdraw.
    provider.put(object("root/a:NT_Disk.Id=\"d0\"", {"Id=d0"}));
    std::string text;
    EXPECT_EQ("1", familyOf([&] { session->cacheInstanceIndicationSubscription(*sub, false); }, &text));
    EXPECT_EQ("deregisterObserver failed. instanceName: " + nameOf("root/a:NT_Disk.Id=\"d0\"") +
                  " query: " + query,
              text);
}

TEST_F(SubscriptionTest, OneSubscriberServesOneSubscriptionObject)
{
    const std::string query = "SELECT * FROM CIM_InstDeletion WHERE SourceInstance ISA NT_Pool";
    const api::ind::IndicationSubscriptionRef first = subscription(query);
    const api::ind::IndicationSubscriptionRef second = subscription(query);
    session->cacheInstanceIndicationSubscription(*first, true);
    const WXNSmrPtr<IWexaSubscriber> subscriber = session->getSubscriptions().find(*first);
    ASSERT_FALSE(subscriber.IsNull());
    session->cacheInstanceIndicationSubscription(*first, true);
    EXPECT_EQ(subscriber.Get(), session->getSubscriptions().find(*first).Get());
    EXPECT_EQ(1u, session->getSubscriptions().size());
    session->cacheInstanceIndicationSubscription(*second, true);
    EXPECT_EQ(2u, session->getSubscriptions().size());
    EXPECT_NE(subscriber.Get(), session->getSubscriptions().find(*second).Get());
    EXPECT_EQ((std::map<std::string, int>{{"nt_pool.id=\"p1\" destruction", 3}}), observers());
    session->cacheInstanceIndicationSubscription(*second, false);
    EXPECT_EQ(1u, session->getSubscriptions().size());
    EXPECT_TRUE(session->getSubscriptions().find(*second).IsNull());
    // A subscriber holds its session: the last one withdrawn, the session
    // can go with the bridge. Each caching registered the observers, and a
    // withdrawal withdraws them once.
    session->cacheInstanceIndicationSubscription(*first, false);
    EXPECT_EQ(0u, session->getSubscriptions().size());
    EXPECT_EQ((std::map<std::string, int>{{"nt_pool.id=\"p1\" destruction", 1}}), observers());
}

TEST_F(SubscriptionTest, TheCacheHooksRegisterAndWithdraw)
{
    const std::string query = "SELECT * FROM CIM_InstModification WHERE SourceInstance ISA NT_Pool";
    const api::ind::IndicationSubscriptionRef sub = subscription(query);
    session->cacheInstance(sub, false, 0);
    EXPECT_EQ((std::map<std::string, int>{{"nt_pool.id=\"p1\" change", 1}}), observers());
    EXPECT_TRUE(session->uncacheInstance(sub));
    EXPECT_TRUE(observers().empty());
    EXPECT_EQ(0u, session->getSubscriptions().size());
}

TEST_F(SubscriptionTest, DeletingACachedSubscriptionWithdrawsItsObserversFirst)
{
    const std::string query = "SELECT * FROM CIM_InstModification WHERE SourceInstance ISA NT_Disk";
    const api::ind::IndicationSubscriptionRef sub = subscription(query);
    session->cacheInstance(sub, false, 0);
    ASSERT_EQ(2u, observers().size());
    provider.take();
    session->deleteInstance(sub->instanceName());
    EXPECT_TRUE(observers().empty());
    EXPECT_EQ(0u, session->getSubscriptions().size());
    EXPECT_FALSE(session->searchCache(sub->instanceName(), nullptr));
    // The subscription is the object layer's: the provider deletes nothing.
    for (const std::string& call : provider.take())
        EXPECT_EQ(std::string::npos, call.find("deleteInstance")) << call;
}

}  // namespace
