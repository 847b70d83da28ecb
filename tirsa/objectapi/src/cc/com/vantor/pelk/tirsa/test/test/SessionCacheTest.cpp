// The instance and subscription caches of the provider session base and
// their cache file, through the test provider.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "ProviderSupport.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/ApiStringTable.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "support/ExpectFailure.h"

namespace tirsatest::provider {
namespace {

using api::Type;
using api::Value;

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

ino_t inodeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::size_t lines(const std::string& text)
{
    std::size_t n = 0;
    for (char c : text)
        n += c == '\n' ? 1 : 0;
    return n;
}

class SessionCacheTest : public ::testing::Test {
protected:
    SessionCacheTest() : cacheFile(dir.file("cache")) { open(); }
    ~SessionCacheTest() override
    {
        const int destroyed = loaded.probe().sessionsDestroyed.load();
        close();
        EXPECT_EQ(destroyed + 1, loaded.probe().sessionsDestroyed.load()) << "the session went";
    }

    void open()
    {
        session = api::Session::getSession("i1", providerSettings("i1", cacheFile));
    }
    void close()
    {
        session.clear();
        api::Session::releaseSessions(false);
    }

    const com::vantor::pelk::tirsa::api::base::AnyClassDefSession& acds() const
    {
        return dynamic_cast<const com::vantor::pelk::tirsa::api::base::AnyClassDefSession&>(*session);
    }
    uint32_t bias() const { return session->refCount(false) - session->refCount(true); }

    api::InstanceRef disk(uint32_t id, const std::string& system = "sys")
    {
        const std::string name = api::InstanceName::encode(
            "root/tirsatest:TST_Disk", {{"Id", std::to_string(id)}, {"System", system}}, session);
        return session->getInstance(name, api::PropertySet::EMPTY);
    }

    api::InstanceRef bigDisk(uint32_t id)
    {
        const std::string name = api::InstanceName::encode(
            "root/tirsatest:TST_BigDisk", {{"Id", std::to_string(id)}, {"System", "sys"}}, session);
        return session->getInstance(name, api::PropertySet::EMPTY);
    }

    api::InstanceRef subscription(uint32_t filter, uint32_t handler)
    {
        const api::ClassDef& cls = providerClass(session, "TST_IndicationSubscription");
        api::PropertySet keys;
        keys.add(api::Property(cls.getProperty("Filter"), Value(disk(filter), Type::TYPE_REFERENCE)));
        keys.add(api::Property(cls.getProperty("Handler"), Value(disk(handler), Type::TYPE_REFERENCE)));
        return cls.newInstance(session, keys, api::PropertySet::EMPTY);
    }

    std::vector<std::string> cachedNames(const api::ClassDef& type)
    {
        std::vector<std::string> out;
        api::Session::InstanceIteratorRef it = session->getCachedInstances(type, api::PropertySet::EMPTY);
        while (it->hasNext())
            out.push_back(it->next()->instanceName());
        return out;
    }

    KeepLoaded loaded;
    TempDir dir;
    const std::string cacheFile;
    api::SessionRef session;
};

TEST_F(SessionCacheTest, TheBiasFollowsTheRecords)
{
    EXPECT_EQ(0u, bias());
    api::InstanceRef lower = disk(1, "sys");
    api::InstanceRef upper = disk(1, "SYS");
    session->cacheInstance(lower, true, 1);
    EXPECT_EQ(1u, bias());
    session->cacheInstance(upper, true, 1);
    EXPECT_EQ(1u, bias()) << "a name differing only in case replaces the record";
    EXPECT_EQ(std::vector<std::string>{upper->instanceName()}, cachedNames(providerClass(session, "TST_Disk")));
    session->cacheInstance(upper, true, 3);
    EXPECT_EQ(3u, bias());
    session->cacheInstance(upper, true, 0);
    EXPECT_EQ(0u, bias());
    session->cacheInstance(upper, true, 1);
    api::InstanceRef other = disk(2);
    session->cacheInstance(other, false, 1);
    EXPECT_EQ(2u, bias());
    EXPECT_TRUE(session->uncacheInstance(lower));
    EXPECT_TRUE(session->uncacheInstance(other));
    EXPECT_FALSE(session->uncacheInstance(other));
    EXPECT_EQ(0u, bias()) << "nothing cached, nothing discounted";
}

TEST_F(SessionCacheTest, WritesHappenOnFlushOnlyAndHoldThePersistentRecords)
{
    session->cacheInstance(disk(1), true, 1);
    EXPECT_EQ("", readAll(cacheFile)) << "caching never touches the file";
    session->flushCachedInstances();
    const std::string first = readAll(cacheFile);
    EXPECT_EQ(1u, lines(first));
    EXPECT_EQ("1 VTRS", first.substr(0, 6));
    struct stat st;
    ASSERT_EQ(0, ::stat(cacheFile.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);

    const ino_t written = inodeOf(cacheFile);
    session->flushCachedInstances();
    EXPECT_EQ(written, inodeOf(cacheFile)) << "nothing changed, nothing written";
    EXPECT_FALSE(session->uncacheInstance(disk(5)));
    session->flushCachedInstances();
    EXPECT_EQ(written, inodeOf(cacheFile)) << "a failed uncache changes nothing";

    session->cacheInstance(disk(2), false, 1);
    session->flushCachedInstances();
    EXPECT_NE(written, inodeOf(cacheFile)) << "a non-persistent record still marks a change";
    EXPECT_EQ(first, readAll(cacheFile));
}

TEST_F(SessionCacheTest, ANewSessionReadsBothCachesBack)
{
    const api::ClassDef& disks = providerClass(session, "TST_Disk");
    api::InstanceRef kept = disk(1);
    kept->setProperty("Label", Value("kept", Type::TYPE_STRING));
    api::InstanceRef sub = subscription(1, 2);
    const std::string subName = sub->instanceName();
    probe().clearEvents();
    session->cacheInstance(kept, true, 1);
    // The subscription and the two disks it refers to hold the session.
    session->cacheInstance(sub, true, 3);
    session->cacheInstance(bigDisk(4), true, 1);
    EXPECT_EQ(std::vector<std::string>{"subscriptions 0 1"}, probe().eventLog());
    session->flushCachedInstances();
    kept.clear();
    sub.clear();
    close();

    open();
    probe().clearEvents();
    const api::ClassDef& subs = api::CIM_IndicationSubscription::classDef();
    EXPECT_TRUE(cachedNames(subs).empty()) << "the subscriptions alone do not read the file";
    EXPECT_EQ(2u, cachedNames(disks).size()) << "a class and its subclass";
    EXPECT_EQ(std::vector<std::string>{subName}, cachedNames(subs));
    EXPECT_EQ((std::vector<std::string>{"postCacheLoad", "subscriptions 0 1"}), probe().eventLog());
    EXPECT_EQ(5u, bias());
    const api::InstanceRef back = acds().searchCache(disk(1)->instanceName(), nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ("kept", back->getProperty("Label").getValue().getString());
    EXPECT_EQ(1u, cachedNames(providerClass(session, "TST_BigDisk")).size());

    probe().clearEvents();
    EXPECT_TRUE(session->uncacheInstance(acds().searchCache(subName, nullptr)));
    EXPECT_EQ(std::vector<std::string>{"subscriptions 1 0"}, probe().eventLog());
}

TEST_F(SessionCacheTest, AnIdleSessionDisablesItsSubscriptionsBeforeItGoes)
{
    api::InstanceRef sub = subscription(1, 2);
    sub->setProperty(api::kStrApi_SubscriptionState,
                     Value(uint16_t(api::CIM_AbstractIndicationSubscription::kSubscriptionState_Enabled),
                           Type::TYPE_UINT16));
    const std::string name = sub->instanceName();
    session->cacheInstance(sub, true, 3);
    sub.clear();
    close();
    open();
    const api::InstanceRef back = acds().searchCache(name, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(4, back->getProperty(api::kStrApi_SubscriptionState).getValue().getUint16());
}

TEST_F(SessionCacheTest, AnEmptyFileHoldsNoRecords)
{
    EXPECT_TRUE(cachedNames(providerClass(session, "TST_Disk")).empty());
    session->cacheInstance(disk(1), true, 1);
    EXPECT_EQ(1u, cachedNames(providerClass(session, "TST_Disk")).size());
}

TEST_F(SessionCacheTest, ABadSecondLineEmptiesTheCaches)
{
    session->cacheInstance(disk(1), true, 1);
    session->flushCachedInstances();
    close();
    {
        std::ofstream out(cacheFile, std::ios::app);
        out << "not-a-number VTRSxyz\n";
    }
    open();
    try {
        session->cacheInstance(disk(2), true, 1);
        ADD_FAILURE() << "no exception";
    } catch (const api::Exception& e) {
        EXPECT_EQ(api::ERROR_CLASS_RESOURCE_UNAVAILABLE, e.classification());
        EXPECT_EQ(api::ERROR_FAMILY_FAILED, e.family());
        const std::string head = "Error reading \"" + cacheFile + "\" after 1 records: ";
        EXPECT_EQ(head, std::string(e.detail()).substr(0, head.size()));
        EXPECT_EQ(head + com::vantor::pelk::bexl::sys::sys_err_string(static_cast<int>(e.reason())),
                  e.detail());
    }
    EXPECT_EQ(0u, bias());
    // Each attempt reads the file again.
    EXPECT_THROW(session->cacheInstance(disk(2), true, 1), api::Exception);
    EXPECT_EQ(0u, bias());
}

TEST_F(SessionCacheTest, AnUnwritableFileFailsTheFlushButNotTheEnd)
{
    // The file's directory goes away: nothing can be written beside it.
    TempDir other;
    const std::string lost = other.file("sub");
    ASSERT_EQ(0, ::mkdir(lost.c_str(), 0700));
    api::SessionRef elsewhere =
        api::Session::getSession("i2", providerSettings("i2", lost + "/cache"));
    const api::ClassDef& cls = providerClass(elsewhere, "TST_Disk");
    api::PropertySet keys;
    keys.add(api::Property(cls.getProperty("Id"), Value(uint32_t(3), Type::TYPE_UINT32)));
    keys.add(api::Property(cls.getProperty("System"), Value("sys", Type::TYPE_STRING)));
    elsewhere->cacheInstance(cls.newInstance(elsewhere, keys, api::PropertySet::EMPTY), true, 1);
    ASSERT_EQ(0, std::system(("rm -rf '" + lost + "'").c_str()));
    expectFailure([&] { elsewhere->flushCachedInstances(); },
                  {false, ENOENT, api::ERROR_CLASS_RESOURCE_UNAVAILABLE, api::ERROR_FAMILY_FAILED,
                   0,
                   "Unable to open \"" + lost + "/cache\" for writing: "
                       + com::vantor::pelk::bexl::sys::sys_err_string(ENOENT)});
    elsewhere.clear();
    EXPECT_NO_THROW(api::Session::releaseSessions(false)) << "the end logs and goes on";
}

// ---- a crash in the middle of a write

const char* const WRITER_ENV = "TIRSA_CACHE_WRITER";
const unsigned WRITER_RECORDS = 1000;

// Run as a child of CrashesLeaveACompleteFile: rewrites the cache file
// named by the environment until it is killed.
TEST(CacheWriter, RewritesUntilKilled)
{
    const char* path = std::getenv(WRITER_ENV);
    if (path == nullptr)
        GTEST_SKIP() << "only run as the crash test's child";
    api::SessionRef session = api::Session::getSession("w1", providerSettings("w1", path));
    const api::ClassDef& cls = providerClass(session, "TST_Disk");
    std::vector<api::InstanceRef> disks;
    for (unsigned i = 0; i < WRITER_RECORDS; ++i) {
        api::PropertySet keys;
        keys.add(api::Property(cls.getProperty("Id"), Value(uint32_t(i), Type::TYPE_UINT32)));
        keys.add(api::Property(cls.getProperty("System"), Value("sys", Type::TYPE_STRING)));
        disks.push_back(cls.newInstance(session, keys, api::PropertySet::EMPTY));
    }
    for (unsigned round = 0;; ++round) {
        for (api::InstanceRef& d : disks) {
            d->setProperty("Label", Value("round-" + std::to_string(round), Type::TYPE_STRING));
            session->cacheInstance(d, true, 1);
        }
        session->flushCachedInstances();
        std::ofstream(std::string(path) + ".rounds") << round << "\n";
    }
}

TEST(CacheCrash, CrashesLeaveACompleteFile)
{
    TempDir dir;
    const std::string path = dir.file("cache");
    std::mt19937 random(std::random_device{}());
    unsigned completeRewrites = 0;
    for (int kill_round = 0; kill_round < 20; ++kill_round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv(WRITER_ENV, path.c_str(), 1);
            ::execl("/proc/self/exe", "writer", "--gtest_filter=CacheWriter.RewritesUntilKilled",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Past the start-up, into the writes, at a random point.
        const auto start = std::chrono::steady_clock::now();
        while (readAll(path + ".rounds").empty()
               && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 200000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own: " << status;
        const std::string text = readAll(path);
        SCOPED_TRACE("kill " + std::to_string(kill_round));
        ASSERT_FALSE(text.empty()) << "a complete file was there before";
        EXPECT_EQ(WRITER_RECORDS, lines(text));
        EXPECT_EQ('\n', text.back());
        std::istringstream in(text);
        std::string line;
        bool records = true;
        while (std::getline(in, line))
            records = records && line.compare(0, 6, "1 VTRS") == 0 && line.size() > 6;
        EXPECT_TRUE(records);
        // The child notes each round it completed, from 0.
        completeRewrites += 1 + std::strtoul(readAll(path + ".rounds").c_str(), nullptr, 10);
        ::unlink((path + ".rounds").c_str());
    }
    EXPECT_GE(completeRewrites, 20u);
    // The last file reads back whole.
    api::SessionRef session = api::Session::getSession("w2", providerSettings("w2", path));
    {
        api::Session::InstanceIteratorRef all = session->getCachedInstances(
            providerClass(session, "TST_Disk"), api::PropertySet::EMPTY);
        EXPECT_EQ(WRITER_RECORDS, drain(*all));
    }
    session.clear();
    api::Session::releaseSessions(false);
}

}  // namespace
}  // namespace tirsatest::provider
