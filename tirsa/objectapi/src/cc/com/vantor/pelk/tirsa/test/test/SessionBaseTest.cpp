// The provider session base: settings, the cache file check, the class
// map, shutdown notifications, the state lock, the registrar-list session,
// the collector context and the instance operations by name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <memory>
#include <vector>

#include "ProviderSupport.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/bexl/mt/Task.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/base/CollectorContext.h"
#include "com/vantor/pelk/tirsa/api/base/StaticClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassRegistrar.h"
#include "support/ExpectFailure.h"

namespace tirsatest::provider {
namespace {

namespace base = com::vantor::pelk::tirsa::api::base;
namespace meta = com::vantor::pelk::tirsa::api::meta;
namespace bmt = com::vantor::pelk::bexl::mt;
using api::Type;
using api::Value;

api::InstanceRef noInstance(const api::SessionRef&, const api::ClassDef&, const api::PropertySet&,
                            const api::PropertySet&)
{
    return api::InstanceRef();
}

// Concrete with a qualified name, abstract with a bare one.
std::unique_ptr<meta::ClassDef> cls(const char* name, const api::ClassDef* super)
{
    const bool concrete = std::string(name).find(':') != std::string::npos;
    return std::unique_ptr<meta::ClassDef>(
        new meta::ClassDef(super, name, nullptr, nullptr, nullptr, nullptr, nullptr,
                           concrete ? &noInstance : nullptr, nullptr, 0));
}

// Registrar lists over a fixed set of classes.
class Lists {
public:
    void add(std::size_t list, const api::ClassDef& cd)
    {
        while (heads.size() <= list)
            heads.push_back(std::unique_ptr<const meta::ClassRegistrar*>(
                new const meta::ClassRegistrar*(nullptr)));
        classes.push_back(&cd);
        // Registrars reach their class through a function; the table is
        // read by position.
        const std::size_t at = classes.size() - 1;
        regs.push_back(std::unique_ptr<meta::ClassRegistrar>(
            new meta::ClassRegistrar(accessors().at(at), *heads[list])));
        table() = &classes;
    }
    std::vector<const meta::ClassRegistrar*> lists() const
    {
        std::vector<const meta::ClassRegistrar*> out;
        for (const auto& head : heads)
            out.push_back(*head);
        return out;
    }

private:
    static std::vector<const api::ClassDef*>*& table()
    {
        static std::vector<const api::ClassDef*>* t = nullptr;
        return t;
    }
    template <std::size_t I>
    static const api::ClassDef& at()
    {
        return *table()->at(I);
    }
    static const std::vector<meta::ClassRegistrar::ClassDefAccessor_f>& accessors()
    {
        static const std::vector<meta::ClassRegistrar::ClassDefAccessor_f> a{
            &at<0>, &at<1>, &at<2>, &at<3>, &at<4>, &at<5>, &at<6>, &at<7>, &at<8>, &at<9>};
        return a;
    }

    std::vector<std::unique_ptr<const meta::ClassRegistrar*>> heads;
    std::vector<std::unique_ptr<meta::ClassRegistrar>> regs;
    std::vector<const api::ClassDef*> classes;
};

class Local : public base::StaticClassDefSession {
public:
    Local(const Lists& l, const bio::Properties& settings, const std::string& path,
          std::atomic<bool>* gone = nullptr)
        : StaticClassDefSession("local", "i1", settings, path), lists(l), destroyed(gone)
    {
    }
    ~Local() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }
    using AnyClassDefSession::invalidateClassDefs;
    void lockTwice()
    {
        StateLock lock(this);
        lock.acquire(this);
    }

protected:
    void getClassRegistrars(ClassRegVector& regLists) const override
    {
        for (const meta::ClassRegistrar* head : lists.lists())
            regLists.push_back(head);
    }

private:
    const Lists& lists;
    std::atomic<bool>* destroyed;
};

std::vector<std::string> fqNames(const api::Session::ClassDefVector& v)
{
    std::vector<std::string> out;
    for (const api::ClassDef* cd : v)
        out.push_back(cd->getFqName());
    return out;
}

class SessionBaseTest : public ::testing::Test {
protected:
    api::SessionRef local(const bio::Properties& settings = bio::Properties())
    {
        return api::SessionRef(new Local(lists, settings, dir.file("cache")));
    }

    TempDir dir;
    Lists lists;
};

TEST_F(SessionBaseTest, IdentifiersAndTheCacheFile)
{
    api::SessionRef s = local();
    EXPECT_EQ("i1:default", s->getConfigSessionId());
    EXPECT_EQ("i1", s->getConfigInstanceId());
    EXPECT_EQ("local", s->instanceName());
    struct stat st;
    ASSERT_EQ(0, ::stat(dir.file("cache").c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0, st.st_size);
    EXPECT_EQ(0600u, st.st_mode & 0777u) << "the cache file is the owner's alone";

    bio::Properties settings;
    settings.setProperty("i1/com.vantor.pelk.tirsa.api.Session.indications.enable", "false");
    settings.setProperty("i1/other", "kept");
    api::SessionRef configured = local(settings);
    const base::AnyClassDefSession& acds = dynamic_cast<const base::AnyClassDefSession&>(*configured);
    EXPECT_FALSE(acds.getIndicationsEnabled());
    EXPECT_TRUE(acds.getIndicationFilteringEnabled());
    EXPECT_EQ("kept", configured->getConfigProperties().getProperty("other"));

    expectFailure([&] { api::SessionRef(new Local(lists, bio::Properties(), dir.path())); },
                  {false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE, api::ERROR_FAMILY_FAILED, 0,
                   "Insufficient access to file \"" + dir.path() + "\"."});
    const std::string nowhere = dir.file("missing/cache");
    try {
        api::SessionRef(new Local(lists, bio::Properties(), nowhere));
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        // The directory cannot be searched: the path check's own error.
        SUCCEED() << e.what();
    }
}

TEST_F(SessionBaseTest, OneRecordPerQualifiedNameAndChainsWalkedToTheTop)
{
    auto top = cls("Top", &api::Instance::classDef());
    auto first = cls("root/x:Disk", top.get());
    auto second = cls("ROOT/X:disk", &api::Instance::classDef());
    // The newest registrar heads its list.
    lists.add(0, *second);
    lists.add(0, *first);
    api::SessionRef s = local();
    EXPECT_EQ(first.get(), s->findClass("root/x:DISK"));
    EXPECT_EQ(top.get(), s->findClass(":Top")) << "a super class nobody handed over";
    EXPECT_EQ(std::vector<std::string>{"root/x:Disk"}, fqNames(s->getClassChildren(*top)));
    EXPECT_EQ(s->findClass("root/x:Disk"), s->findClass("root/x:Disk", false));
    EXPECT_EQ(first.get(), s->findClass("Disk", "root/x"));
}

TEST_F(SessionBaseTest, ChildrenAtAnyDepthSortedIgnoringCase)
{
    auto c = cls("C", &api::Instance::classDef());
    auto e = cls("ns:e", c.get());
    auto d = cls("ns:D", c.get());
    auto f = cls("ns:F", e.get());
    lists.add(0, *f);
    lists.add(0, *e);
    lists.add(0, *d);
    api::SessionRef s = local();
    api::Session::ClassDefVector children{c.get()};
    s->getClassChildren(children, *c);
    EXPECT_EQ((std::vector<std::string>{":C", "ns:D", "ns:e", "ns:F"}), fqNames(children))
        << "appended, never the class itself";
    EXPECT_EQ((std::vector<std::string>{"ns:D", "ns:e"}), fqNames(s->getClassChildren(*c)));
    auto missing = cls("ns:Missing", nullptr);
    const Failure notFound{false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE,
                           api::ERROR_FAMILY_INVALID_CLASS, 0, "Class \"ns:Missing\" not found."};
    expectFailure([&] { s->getClassChildren(children, *missing); }, notFound);
    expectFailure([&] { s->getClassChildren(*missing); }, notFound);
}

TEST_F(SessionBaseTest, SearchingAllNamespacesAndRebuildingTheMap)
{
    auto bare = cls("Disk", &api::Instance::classDef());
    auto xDisk = cls("root/x:Disk", bare.get());
    auto bOnly = cls("root/b:Only", &api::Instance::classDef());
    auto aOnly = cls("root/a:Only", &api::Instance::classDef());
    // Reached through its subclass's chain: the lists hand on one Only.
    auto bSub = cls("root/b:OnlySub", bOnly.get());
    lists.add(0, *xDisk);
    lists.add(1, *bSub);
    lists.add(1, *aOnly);
    api::SessionRef s = local();
    EXPECT_EQ(bare.get(), s->findClass("Disk", true)) << "the empty namespace first";
    EXPECT_EQ(aOnly.get(), s->findClass("Only", true)) << "then the namespaces in order";
    EXPECT_EQ(nullptr, s->findClass("Only", false));
    api::Session::StringVector names{"kept"};
    s->getNamespaces(names);
    // root/vantor: the object layer's own registered classes.
    EXPECT_EQ((api::Session::StringVector{"kept", "root/a", "root/b", "root/vantor", "root/x"}), names);

    auto later = cls("root/z:Later", &api::Instance::classDef());
    lists.add(1, *later);
    EXPECT_EQ(nullptr, s->findClass("root/z:Later"));
    dynamic_cast<Local&>(*s).invalidateClassDefs();
    EXPECT_EQ(later.get(), s->findClass("root/z:Later")) << "the map is built again";
    api::Session::StringVector again;
    s->getNamespaces(again);
    EXPECT_EQ((api::Session::StringVector{"root/a", "root/b", "root/vantor", "root/x"}), again)
        << "the namespaces of the first build stay";
}

TEST_F(SessionBaseTest, RegistrarListsHandOnEachClassNameOnce)
{
    auto base1 = cls("Base", &api::Instance::classDef());
    auto base2 = cls("Base", &api::Instance::classDef());
    auto aDisk = cls("root/a:Disk", base1.get());
    auto bDisk = cls("root/b:Disk", base2.get());
    auto lonely = cls("Lonely", nullptr);
    lists.add(0, *aDisk);
    lists.add(1, *bDisk);
    lists.add(1, *aDisk);
    lists.add(2, *lonely);
    api::SessionRef s = local();
    EXPECT_EQ(aDisk.get(), s->findClass("root/a:Disk"));
    EXPECT_EQ(nullptr, s->findClass("root/b:Disk")) << "one Disk, whatever the namespace";
    EXPECT_EQ(base1.get(), s->findClass(":Base")) << "the first Base met";
    EXPECT_EQ(lonely.get(), s->findClass(":Lonely")) << "an all-abstract list is handed on too";
}

class Target : public bmt::Task {
public:
    Target(bool* gone) : Task("target", "Target"), deleted(gone) {}
    ~Target() noexcept override { *deleted = true; }
    void run() override {}

private:
    bool* deleted;
};

TEST_F(SessionBaseTest, ShutdownTargetsAreInterruptedAndDeletedAsAsked)
{
    bool keptGone = false, ownedGone = false, strayGone = false;
    Target kept(&keptGone);
    Target* owned = new Target(&ownedGone);
    {
        api::SessionRef s = local();
        EXPECT_FALSE(s->registerShutdownNotification(nullptr, true));
        EXPECT_TRUE(s->registerShutdownNotification(&kept, true));
        EXPECT_FALSE(s->registerShutdownNotification(&kept, false)) << "the second flag replaces";
        EXPECT_TRUE(s->registerShutdownNotification(owned, true));
        EXPECT_FALSE(s->unregisterShutdownNotification(nullptr, false));
        EXPECT_FALSE(s->unregisterShutdownNotification(new Target(&strayGone), true));
        EXPECT_TRUE(strayGone) << "deleted though never registered";
        EXPECT_FALSE(keptGone);
    }
    EXPECT_TRUE(ownedGone);
    EXPECT_FALSE(keptGone);
    EXPECT_NE(0u, kept.interrupted() & 0x80000000u);
}

TEST_F(SessionBaseTest, AStateLockHoldsOneSession)
{
    api::SessionRef s = local();
    expectFailure([&] { dynamic_cast<Local&>(*s).lockTwice(); },
                  {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_OPERATION_NOT_AVAILABLE, 0,
                   "StateLock already in use!"});
}

// The subscription class comes with the object layer's own generated views,
// which every session learns from the registrars: a session without classes
// of its own still finds it, and caches.
TEST_F(SessionBaseTest, CacheOperationsFindTheLibrarysSubscriptionClass)
{
    api::SessionRef s = local();
    api::SessionRef provider =
        api::Session::getSession("i9", providerSettings("i9", dir.file("provider")));
    const api::ClassDef& disk = providerClass(provider, "TST_Disk");
    api::PropertySet keys;
    keys.add(api::Property(disk.getProperty("Id"), Value(uint32_t(1), Type::TYPE_UINT32)));
    keys.add(api::Property(disk.getProperty("System"), Value("s", Type::TYPE_STRING)));
    const api::InstanceRef inst = disk.newInstance(provider, keys, api::PropertySet::EMPTY);
    api::Session::StringVector none;
    s->getNamespaces(none);
    EXPECT_EQ(api::Session::StringVector{"root/vantor"}, none)
        << "no class of its own: the object layer's own classes' namespace only";
    EXPECT_EQ(&api::CIM_IndicationSubscription::classDef(),
              s->findClass(api::CIM_IndicationSubscription::CLASS_NAME, true));
    s->cacheInstance(inst, false, 0);
    CI_AutoPtr_U<api::InstanceIterator> cached = s->getCachedInstances(disk, api::PropertySet::EMPTY);
    ASSERT_TRUE(cached->hasNext());
    EXPECT_EQ(inst.get(), cached->next().get());
    EXPECT_FALSE(cached->hasNext());
    EXPECT_TRUE(s->uncacheInstance(inst));
}

// Adds nothing but waits between its empty additions, which see the
// reader go.
void slowProducer(api::InstanceCollector& out, const api::SessionRef&, const api::ClassDef&,
                  const api::PropertySet&)
{
    for (int i = 0; i < 5000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        out.add(api::InstanceRef());
    }
}

TEST_F(SessionBaseTest, ASessionMayEndOnItsOwnWorker)
{
    const meta::ClassDef slow(&api::Instance::classDef(), "root/l:Slow", nullptr, nullptr, nullptr,
                              &slowProducer, nullptr, &noInstance, nullptr, 0x01);
    lists.add(0, slow);
    bio::Properties settings;
    settings.setProperty("i1/com.vantor.pelk.tirsa.api.Session.async_collection", "true");
    std::atomic<bool> gone{false};
    api::SessionRef s(new Local(lists, settings, dir.file("cache"), &gone));
    api::Session::InstanceIteratorRef it = s->getInstances(slow, api::PropertySet::EMPTY);
    s.clear();
    EXPECT_FALSE(gone.load()) << "the task holds the session";
    // The reader goes; the cancelled task drops the last count on the worker.
    it = nullptr;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!gone.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(gone.load());
}

TEST(CollectorContext, MadeOnlyForItsKey)
{
    namespace btype = com::vantor::pelk::bexl::type;
    EXPECT_FALSE(base::CollectorContext::current());
    base::CollectorContext::ContainerContextRef none;
    EXPECT_FALSE(base::CollectorContext::opCreate(none, base::CollectorContext::KEY + 1, 0));
    base::CollectorContext::RefCntObjectRef made =
        base::CollectorContext::opCreate(none, base::CollectorContext::KEY, 0);
    ASSERT_TRUE(made);
    const btype::Context* ctx = dynamic_cast<const btype::Context*>(made.get());
    ASSERT_NE(nullptr, ctx);
    EXPECT_EQ(base::CollectorContext::KEY, ctx->key());
    EXPECT_EQ(btype::Context::ATTR_SHARE, btype::Context::keyAttributes(base::CollectorContext::KEY));
}

// ---- instance operations through the test provider

class ProviderSession : public ::testing::Test {
protected:
    ProviderSession()
        : session(api::Session::getSession(
              "i1", providerSettings("i1", dir.file("cache"), {{"count", "4"}, {"sub.count", "2"}})))
    {
    }
    ~ProviderSession() override
    {
        session.clear();
        api::Session::releaseSessions(false);
    }

    std::string diskName(uint32_t id, const char* cls = "TST_Disk")
    {
        return api::InstanceName::encode(std::string("root/tirsatest:") + cls,
                                         {{"Id", std::to_string(id)}, {"System", "sys"}}, session);
    }

    TempDir dir;
    api::SessionRef session;
};

TEST_F(ProviderSession, EnumerationCoversTheSubclasses)
{
    const api::ClassDef& disk = providerClass(session, "TST_Disk");
    const api::ClassDef& big = providerClass(session, "TST_BigDisk");
    api::Session::InstanceIteratorRef all = session->getInstances(disk, api::PropertySet::EMPTY);
    EXPECT_EQ(6u, drain(*all));
    api::Session::InstanceIteratorRef subs = session->getInstances(big, api::PropertySet::EMPTY);
    EXPECT_EQ(2u, drain(*subs));
    api::Session::InstanceIteratorRef everything =
        session->getInstances(api::Instance::classDef(), api::PropertySet::EMPTY);
    // The six disks and the one instance of the object layer's log control class.
    EXPECT_EQ(7u, drain(*everything));
}

TEST_F(ProviderSession, InstancesByName)
{
    const api::InstanceRef found = session->findInstance(diskName(2), api::PropertySet::EMPTY);
    ASSERT_TRUE(found);
    EXPECT_EQ(diskName(2), found->instanceName());
    EXPECT_FALSE(session->findInstance(diskName(9), api::PropertySet::EMPTY));
    const api::InstanceRef made = session->getInstance(diskName(9), api::PropertySet::EMPTY);
    ASSERT_TRUE(made);
    EXPECT_EQ(diskName(9), made->instanceName()) << "made from the name's keys alone";

    const api::InstanceRef created = session->createInstance(diskName(7), api::PropertySet::EMPTY);
    EXPECT_EQ(diskName(7), created->instanceName());
    probe().clearEvents();
    session->deleteInstance(diskName(3));
    EXPECT_EQ(std::vector<std::string>{"delete TST_Disk Id=3"}, probe().eventLog());

    // A cached instance is found without asking the producer.
    const long before = probe().produced.load();
    session->cacheInstance(made, false, 1);
    EXPECT_EQ(made.get(), session->findInstance(diskName(9), api::PropertySet::EMPTY).get());
    EXPECT_EQ(before, probe().produced.load());
    EXPECT_TRUE(session->uncacheInstance(made));
}

}  // namespace
}  // namespace tirsatest::provider
