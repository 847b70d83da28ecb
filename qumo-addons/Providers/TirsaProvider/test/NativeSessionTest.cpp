// The native session over a native provider of the test: its names and
// the one plug-in module, class look-ups and the class cache, the
// intrinsic operations with their provider transactions, native instances
// and cached indication subscriptions.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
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

}  // namespace
