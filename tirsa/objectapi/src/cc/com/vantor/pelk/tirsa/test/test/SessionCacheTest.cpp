// The instance and subscription caches of the provider session base and
// their cache file, through the test provider.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "ProviderSupport.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/AdministratorLog.h"
#include "com/vantor/pelk/tirsa/api/ApiStringTable.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/base/src/Internal.h"
#include "support/CacheFilesWait.h"
#include "support/ExpectFailure.h"
#include "support/FailingCloseFile.h"
#include "support/LogCapture.h"
#include "support/RequestedBytes.h"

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

std::size_t sizeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string journalOf(const std::string& cacheFile)
{
    return cacheFile + ".journal";
}

// The cache file holds count lines and the journal nothing: folded.
bool foldedTo(const std::string& cacheFile, std::size_t count)
{
    return waitForFiles(cacheFile, [&] {
        return sizeOf(cacheFile + ".journal") == 0 && lines(readAll(cacheFile)) == count;
    });
}

// Where each framed record of a journal's text starts ("<length> <crc>\n"
// before the payload and its line feed), and the end.
std::vector<std::size_t> recordStarts(const std::string& text)
{
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    while (at < text.size()) {
        starts.push_back(at);
        const std::size_t head = text.find('\n', at);
        if (head == std::string::npos)
            break;
        at = head + 1 + std::stoul(text.substr(at)) + 1;
    }
    starts.push_back(text.size());
    return starts;
}

// A TST_Disk of the session, not cached, with its Label when one is given.
api::InstanceRef newDisk(const api::SessionRef& session, uint32_t id, const std::string& label = "")
{
    const api::ClassDef& cls = providerClass(session, "TST_Disk");
    api::PropertySet keys;
    keys.add(api::Property(cls.getProperty("Id"), Value(id, Type::TYPE_UINT32)));
    keys.add(api::Property(cls.getProperty("System"), Value("sys", Type::TYPE_STRING)));
    api::InstanceRef d = cls.newInstance(session, keys, api::PropertySet::EMPTY);
    if (!label.empty())
        d->setProperty("Label", Value(label, Type::TYPE_STRING));
    return d;
}

// Id to Label of every cached TST_Disk.
std::map<uint32_t, std::string> cachedLabels(const api::SessionRef& session)
{
    std::map<uint32_t, std::string> out;
    api::Session::InstanceIteratorRef it =
        session->getCachedInstances(providerClass(session, "TST_Disk"), api::PropertySet::EMPTY);
    while (it->hasNext()) {
        const api::InstanceRef d = it->next();
        const Value label = d->getProperty("Label").getValue();
        out[d->getProperty("Id").getValue().getUint32()] = label.isNull() ? "" : label.getString();
    }
    return out;
}

// The names of the cached instances of the class, in the cache's order.
std::vector<std::string> cachedNamesOf(const api::SessionRef& session, const char* cls)
{
    std::vector<std::string> out;
    api::Session::InstanceIteratorRef it =
        session->getCachedInstances(providerClass(session, cls), api::PropertySet::EMPTY);
    while (it->hasNext())
        out.push_back(it->next()->instanceName());
    return out;
}

// A session of the test provider over a cache file, released with its end.
class FileSession {
public:
    FileSession(const std::string& id, const std::string& cacheFile)
        : session(api::Session::getSession(id, providerSettings(id, cacheFile)))
    {
    }
    ~FileSession()
    {
        session.clear();
        api::Session::releaseSessions(false);
    }
    const api::SessionRef& operator->() const { return session; }
    const api::SessionRef& ref() const { return session; }

private:
    api::SessionRef session;
};

// A session over path that writes count disks labelled "first", waits for
// the file to hold them whole, then flushes each change (id, label) on its
// own, so that the journal holds one record per change.
void foldThenChange(const std::string& id, const std::string& path, uint32_t count,
                    const std::vector<std::pair<uint32_t, std::string>>& changes)
{
    FileSession s(id, path);
    for (uint32_t disk = 1; disk <= count; ++disk)
        s->cacheInstance(newDisk(s.ref(), disk, "first"), true, 1);
    s->flushCachedInstances();
    ASSERT_TRUE(foldedTo(path, count));
    for (const auto& change : changes) {
        s->cacheInstance(newDisk(s.ref(), change.first, change.second), true, 1);
        s->flushCachedInstances();
    }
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
    ASSERT_TRUE(foldedTo(cacheFile, 1)) << "the journal outgrew the empty file";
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
    EXPECT_EQ(written, inodeOf(cacheFile)) << "a record kept in memory writes nothing";
    EXPECT_EQ(first, readAll(cacheFile));
    EXPECT_EQ("", readAll(journalOf(cacheFile)));

    // Kept in memory only from now on, the stored record leaves the files.
    session->cacheInstance(disk(1), false, 1);
    session->flushCachedInstances();
    close();
    open();
    EXPECT_TRUE(cachedNames(providerClass(session, "TST_Disk")).empty());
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

// The classes a listing finds cached follow every change: a class none
// of whose instances is cached lists none, and one added or removed is
// listed or not at once.
TEST_F(SessionCacheTest, AListingOfAClassFollowsEveryChangeOfTheCache)
{
    const api::ClassDef& disks = providerClass(session, "TST_Disk");
    const api::ClassDef& big = providerClass(session, "TST_BigDisk");
    const api::InstanceRef one = disk(1);
    const api::InstanceRef two = disk(2);
    session->cacheInstance(one, true, 1);
    session->cacheInstance(two, true, 1);
    EXPECT_TRUE(cachedNames(big).empty());
    const api::InstanceRef three = bigDisk(3);
    session->cacheInstance(three, true, 1);
    EXPECT_EQ(std::vector<std::string>{three->instanceName()}, cachedNames(big));
    EXPECT_EQ((std::vector<std::string>{three->instanceName(), one->instanceName(), two->instanceName()}),
              cachedNames(disks));
    EXPECT_TRUE(session->uncacheInstance(three));
    EXPECT_TRUE(cachedNames(big).empty());
    EXPECT_EQ((std::vector<std::string>{one->instanceName(), two->instanceName()}), cachedNames(disks));
    EXPECT_TRUE(session->uncacheInstance(one));
    EXPECT_TRUE(session->uncacheInstance(two));
    EXPECT_TRUE(cachedNames(disks).empty());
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
        // The file by its name: where the server keeps it is for the log.
        const std::string head = "Error reading \"cache\" after 1 records: ";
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
                   "Unable to open \"cache.journal\" for writing: "
                       + com::vantor::pelk::bexl::sys::sys_err_string(ENOENT)});
    elsewhere.clear();
    EXPECT_NO_THROW(api::Session::releaseSessions(false)) << "the end logs and goes on";
}

// A write that fails when nobody is there to be told (a session's end)
// or that is thrown to the caller: either way one ERROR line names the
// file and the system's reason, and the change the journal lacks is not
// taken for written.
TEST(CacheWriteFailure, EveryFailedWriteIsLoggedWithThePathAndTheReason)
{
    namespace bl = com::vantor::pelk::bexl::log;
    const std::string full = com::vantor::pelk::bexl::sys::sys_err_string(ENOSPC);
    struct Case {
        const char* what;
        bool flush;  // by the caller, else at the session's end
    };
    for (const Case& c : {Case{"a flush", true}, Case{"the end of the session", false}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("cache");
        const std::string journal = journalOf(path);
        LogCapture log(bl::Severity_WARNING);
        {
            FileSession s("f1", path);
            s->cacheInstance(newDisk(s.ref(), 1, "kept"), true, 1);
            s->flushCachedInstances();
            ASSERT_EQ(0, ::unlink(journal.c_str()));
            ASSERT_EQ(0, ::symlink("/dev/full", journal.c_str()));
            s->cacheInstance(newDisk(s.ref(), 2, "lost"), true, 1);
            if (c.flush) {
                EXPECT_THROW(s->flushCachedInstances(), api::Exception);
            }
        }
        const std::string line =
            "ERROR : Error writing \"" + journal + "\": " + std::to_string(ENOSPC) + " : " + full;
        std::vector<std::string> errors = log.lines("ERROR");
        ASSERT_FALSE(errors.empty()) << "no ERROR line";
        EXPECT_EQ(line, errors.front());
        // A fold after the failed append finds the journal as unwritable.
        const std::string lead = "ERROR : Error writing \"" + journal + "\": ";
        for (const std::string& e : errors)
            EXPECT_EQ(lead, e.substr(0, lead.size())) << e;
    }
}

// A write that fails takes its changes back: the cache holds what the
// files hold (a record changed in place, one removed, one added), the bias
// with it; the instance changed in place is its holder's, which the cache
// leaves as it is. A later write that succeeds writes its own change and
// not the failed ones, and a new session reads what the first one holds.
TEST(CacheWriteFailure, AFailedWriteTakesItsChangesBackAndALaterOneLeavesThemOut)
{
    TempDir dir;
    const std::string path = dir.file("cache");
    const std::string journal = journalOf(path);
    const std::map<uint32_t, std::string> stored = {{1, "kept"}, {2, "kept"}};
    {
        FileSession s("b1", path);
        const auto& base = dynamic_cast<const com::vantor::pelk::tirsa::api::base::AnyClassDefSession&>(*s.ref());
        const auto bias = [&] { return s->refCount(false) - s->refCount(true); };
        s->cacheInstance(newDisk(s.ref(), 1, "kept"), true, 1);
        s->cacheInstance(newDisk(s.ref(), 2, "kept"), true, 1);
        s->flushCachedInstances();
        const uint32_t biasBefore = bias();
        const std::string first = newDisk(s.ref(), 1)->instanceName();
        const api::InstanceRef held = base.searchCache(first, nullptr);
        ASSERT_TRUE(held);
        ASSERT_EQ(0, ::unlink(journal.c_str()));
        ASSERT_EQ(0, ::symlink("/dev/full", journal.c_str()));
        held->setProperty("Label", Value("changed in place", Type::TYPE_STRING));
        s->cacheInstance(held, true, 1);
        EXPECT_TRUE(s->uncacheInstance(newDisk(s.ref(), 2)));
        s->cacheInstance(newDisk(s.ref(), 3, "added"), true, 1);
        EXPECT_THROW(s->flushCachedInstances(), api::Exception);
        EXPECT_EQ(stored, cachedLabels(s.ref()));
        EXPECT_EQ("changed in place", held->getProperty("Label").getValue().getString()) << "the holder's";
        EXPECT_NE(held.get(), base.searchCache(first, nullptr).get());
        EXPECT_EQ(biasBefore, bias());

        ASSERT_EQ(0, ::unlink(journal.c_str()));
        s->cacheInstance(newDisk(s.ref(), 5, "later"), true, 1);
        s->flushCachedInstances();
    }
    std::map<uint32_t, std::string> expected = stored;
    expected[5] = "later";
    FileSession back("b2", path);
    EXPECT_EQ(expected, cachedLabels(back.ref()));
}

// A record the journal has synced is written, though the close after it
// fails (as a network file system may report a late error): the flush
// succeeds, the cache keeps the change, and a new session reads it, so
// that what the caller was told is what the next start finds.
TEST(CacheWriteFailure, ARecordSyncedIsWrittenThoughItsCloseFails)
{
    TempDir dir;
    const std::string path = dir.file("cache");
    const std::string mount = dir.file("journal disk");
    ASSERT_EQ(0, ::mkdir(mount.c_str(), 0700));
    FailingCloseFile disk(mount);
    if (!disk.mounted)
        GTEST_SKIP() << "the journal needs a file system of its own whose closes fail: " << disk.why;
    ASSERT_EQ(0, ::symlink(disk.path().c_str(), journalOf(path).c_str()));
    const std::map<uint32_t, std::string> stored = {{1, "kept"}, {2, "written"}};
    {
        FileSession s("nc1", path);
        // Held, the session's lock holds back its folder, whose writes of
        // the file would close the journal too.
        const api::base::AnyClassDefSession::StateLock held(
            &dynamic_cast<const api::base::AnyClassDefSession&>(*s.ref()));
        s->cacheInstance(newDisk(s.ref(), 1, "kept"), true, 1);
        s->flushCachedInstances();
        LogCapture log(com::vantor::pelk::bexl::log::Severity_WARNING);
        disk.failCloses(true);
        s->cacheInstance(newDisk(s.ref(), 2, "written"), true, 1);
        EXPECT_NO_THROW(s->flushCachedInstances());
        disk.failCloses(false);
        EXPECT_EQ(1u, disk.failedCloses());
        EXPECT_EQ(stored, cachedLabels(s.ref()));
        EXPECT_EQ(std::vector<std::string>{"WARNING : Closing \"" + journalOf(path) +
                                           "\" after a record was written failed: " +
                                           com::vantor::pelk::bexl::sys::sys_err_string(EIO)},
                  log.lines("WARNING"));
    }
    FileSession back("nc2", path);
    EXPECT_EQ(stored, cachedLabels(back.ref()));
}

// ---- the journal of changes

// In a cache of 10,000 records, a flush writes what changed: the cache file
// stays as it is and the journal grows by far less than the file's size.
// A record's checksum is CRC-32 (IEEE 802.3) of its bytes however they
// are split into pieces: the files a reader takes were summed so.
TEST(CacheJournal, AChecksumIsTheStandardOneWhateverThePieces)
{
    namespace journal = com::vantor::pelk::tirsa::api::base::journal;
    const auto bitwise = [](const std::string& bytes) {
        uint32_t crc = 0xFFFFFFFFu;
        for (const unsigned char c : bytes) {
            crc ^= c;
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        return crc ^ 0xFFFFFFFFu;
    };
    EXPECT_EQ(0xCBF43926u, journal::checksum("123456789", 9));
    std::mt19937 random(142);
    std::string bytes;
    for (std::size_t size = 0; size <= 40; ++size, bytes += static_cast<char>(random())) {
        const uint32_t whole = bitwise(bytes);
        for (std::size_t cut = 0; cut <= size; ++cut)
            ASSERT_EQ(whole, journal::checksum(bytes.data() + cut, size - cut, journal::checksum(bytes.data(), cut)))
                << size << " cut at " << cut;
    }
}

TEST(CacheJournal, AFlushWritesWhatChangedOnly)
{
    const uint32_t RECORDS = 10000;
    TempDir dir;
    const std::string path = dir.file("cache");
    const std::string journal = journalOf(path);
    {
        FileSession s("j1", path);
        for (uint32_t id = 0; id < RECORDS; ++id)
            s->cacheInstance(newDisk(s.ref(), id, "made"), true, 1);
        s->flushCachedInstances();
        ASSERT_TRUE(foldedTo(path, RECORDS));
        const std::size_t fileSize = sizeOf(path);
        const ino_t file = inodeOf(path);
        struct Case {
            const char* what;
            std::function<void()> change;
            bool writes;
        };
        const std::vector<Case> cases = {
            {"one record changed", [&] { s->cacheInstance(newDisk(s.ref(), 17, "changed"), true, 1); }, true},
            {"one record removed", [&] { EXPECT_TRUE(s->uncacheInstance(newDisk(s.ref(), 18))); }, true},
            {"one record added", [&] { s->cacheInstance(newDisk(s.ref(), RECORDS, "new"), true, 1); }, true},
            {"one record cached again as it is",
             [&] { s->cacheInstance(newDisk(s.ref(), 19, "made"), true, 1); }, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::size_t before = sizeOf(journal);
            c.change();
            s->flushCachedInstances();
            EXPECT_EQ(file, inodeOf(path)) << "the cache file is not written again";
            EXPECT_EQ(fileSize, sizeOf(path));
            const std::size_t written = sizeOf(journal) - before;
            EXPECT_EQ(c.writes, written > 0u) << written;
            EXPECT_LT(written * 100, fileSize) << written << " bytes for a file of " << fileSize;
        }
    }
    FileSession back("j2", path);
    const std::map<uint32_t, std::string> labels = cachedLabels(back.ref());
    EXPECT_EQ(RECORDS, labels.size());
    std::size_t made = 0;
    for (const auto& entry : labels)
        made += entry.second == "made" ? 1 : 0;
    EXPECT_EQ(RECORDS - 2, made);
    EXPECT_EQ("changed", labels.at(17));
    EXPECT_EQ(0u, labels.count(18));
    EXPECT_EQ("new", labels.at(RECORDS));
}

// A record cut or damaged at the journal's end (a crash in the middle of
// an append) is left out, the records before it are kept, and what is
// appended later is read after them.
TEST(CacheJournal, ADamagedLastRecordIsLeftOut)
{
    struct Case {
        const char* what;
        // The journal's text from the last record's start and end.
        std::function<std::string(const std::string&, std::size_t, std::size_t)> damage;
    };
    const std::vector<Case> cases = {
        {"cut in its frame", [](const std::string& t, std::size_t at, std::size_t) { return t.substr(0, at + 5); }},
        {"cut in its payload", [](const std::string& t, std::size_t at, std::size_t end) { return t.substr(0, (at + end) / 2); }},
        {"without its closing line feed", [](const std::string& t, std::size_t, std::size_t end) { return t.substr(0, end - 1); }},
        {"a payload byte changed", [](const std::string& t, std::size_t, std::size_t end) {
             std::string d = t;
             d[end - 10] = d[end - 10] == 'A' ? 'B' : 'A';
             return d;
         }},
        {"its checksum changed", [](const std::string& t, std::size_t at, std::size_t) {
             std::string d = t;
             const std::size_t digit = t.find(' ', at) + 1;
             d[digit] = d[digit] == '0' ? '1' : '0';
             return d;
         }},
        {"a longer length", [](const std::string& t, std::size_t at, std::size_t) {
             return t.substr(0, at) + "9" + t.substr(at);
         }},
        {"followed by noise", [](const std::string& t, std::size_t, std::size_t) { return t + "12 00000000\nxy"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("cache");
        const std::string journal = journalOf(path);
        foldThenChange("t1", path, 3, {{1, "second"}, {4, "lost"}});
        if (HasFatalFailure())
            return;
        const std::string text = readAll(journal);
        const std::vector<std::size_t> starts = recordStarts(text);
        ASSERT_EQ(3u, starts.size()) << "two records and the end: " << text.size() << " bytes";
        const std::string damaged = c.damage(text, starts[1], starts[2]);
        // Noise after the last record leaves it whole.
        const bool lastKept = damaged.compare(0, text.size(), text) == 0;
        writeFile(journal, damaged);
        const std::map<uint32_t, std::string> kept = {{1, "second"}, {2, "first"}, {3, "first"}};
        std::map<uint32_t, std::string> expected = kept;
        if (lastKept)
            expected[4] = "lost";
        {
            FileSession s("t2", path);
            EXPECT_EQ(expected, cachedLabels(s.ref()));
            s->cacheInstance(newDisk(s.ref(), 5, "after"), true, 1);
            s->flushCachedInstances();
        }
        expected[5] = "after";
        FileSession s("t3", path);
        EXPECT_EQ(expected, cachedLabels(s.ref()));
    }
}

// A write of several changes (a label changed, a record removed, one
// added) is one record of the journal: a crash anywhere in its append
// leaves all of the changes or none, never some of them.
TEST(CacheJournal, AWriteOfSeveralChangesIsOneRecordACrashLeavesWholeOrNotAtAll)
{
    TempDir dir;
    const std::string path = dir.file("cache");
    const std::string journal = journalOf(path);
    const std::map<uint32_t, std::string> before = {{1, "first"}, {2, "first"}, {3, "first"}};
    const std::map<uint32_t, std::string> after = {{1, "changed"}, {3, "first"}, {4, "added"}};
    {
        FileSession s("w1", path);
        for (uint32_t disk = 1; disk <= 3; ++disk)
            s->cacheInstance(newDisk(s.ref(), disk, "first"), true, 1);
        s->flushCachedInstances();
        ASSERT_TRUE(foldedTo(path, 3));
        s->cacheInstance(newDisk(s.ref(), 1, "changed"), true, 1);
        EXPECT_TRUE(s->uncacheInstance(newDisk(s.ref(), 2)));
        s->cacheInstance(newDisk(s.ref(), 4, "added"), true, 1);
        s->flushCachedInstances();
    }
    const std::string text = readAll(journal);
    const std::vector<std::size_t> starts = recordStarts(text);
    ASSERT_EQ(2u, starts.size()) << "one record and the end: " << text;
    const std::string file = readAll(path);
    // The append cut in its frame, across its inner records, one byte
    // short, and whole.
    std::vector<std::size_t> cuts = {1, 12, text.size() - 2, text.size() - 1, text.size()};
    for (std::size_t cut = 20; cut < text.size(); cut += text.size() / 25)
        cuts.push_back(cut);
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        TempDir copy;
        const std::string other = copy.file("cache");
        writeFile(other, file);
        writeFile(journalOf(other), text.substr(0, cut));
        FileSession s("w2", other);
        ASSERT_EQ(cut == text.size() ? after : before, cachedLabels(s.ref()));
    }
}

// The lines the object layer tells the process's administrator, while it
// is registered.
class AdministratorLines : public api::IAdministratorLog {
public:
    void errorLine(const std::string& text) override
    {
        std::lock_guard<std::mutex> hold(lock);
        told.push_back(text);
    }
    std::vector<std::string> taken()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::string> out;
        out.swap(told);
        return out;
    }

private:
    std::mutex lock;
    std::vector<std::string> told;
};

class AdministratorCapture {
public:
    AdministratorCapture() : lines(std::make_shared<AdministratorLines>()) { api::AdministratorLog::set(lines); }
    ~AdministratorCapture() { api::AdministratorLog::clear(lines.get()); }
    std::vector<std::string> taken() { return lines->taken(); }

private:
    const std::shared_ptr<AdministratorLines> lines;
};

// The texts of the log's lines at that severity ("ERROR", "WARNING").
std::vector<std::string> saidAt(const std::string& log, const std::string& severity)
{
    const std::string lead = severity + " : ";
    std::vector<std::string> out;
    for (const std::string& line : LogCapture::select(log, lead))
        out.push_back(line.substr(lead.size()));
    return out;
}

// A damaged record with whole records after it is no crash's torn tail:
// the change there is left out with all that follows it, which is said at
// ERROR, to the administrator too, with its offset and what it held; the
// journal as it was is kept aside, and the files are written again
// without the damage, so that the next start reads them whole.
TEST(CacheJournal, ADamagedRecordInsideIsSaidAndKeptAside)
{
    TempDir dir;
    const std::string path = dir.file("cache");
    const std::string journal = journalOf(path);
    // A file large enough that three changes stay in the journal.
    foldThenChange("d1", path, 8, {{1, "change-1"}, {2, "change-2"}, {3, "change-3"}});
    ASSERT_FALSE(HasFatalFailure());
    const std::string text = readAll(journal);
    const std::vector<std::size_t> starts = recordStarts(text);
    ASSERT_EQ(4u, starts.size()) << "three records and the end: " << text.size() << " bytes";
    // The second record's payload changed: its checksum no longer holds.
    std::string damaged = text;
    const std::size_t byte = starts[2] - 10;
    damaged[byte] = damaged[byte] == 'A' ? 'B' : 'A';
    writeFile(journal, damaged);
    std::map<uint32_t, std::string> kept;
    for (uint32_t id = 1; id <= 8; ++id)
        kept[id] = "first";
    kept[1] = "change-1";
    LogCapture log(com::vantor::pelk::bexl::log::Severity_WARNING);
    AdministratorCapture administrator;
    {
        FileSession s("d2", path);
        EXPECT_EQ(kept, cachedLabels(s.ref()));
    }
    const std::vector<std::string> expected = {
        "The journal \"" + journal + "\" is damaged at offset " + std::to_string(starts[1])
        + ": the change stored there (1 record that cannot be read) is left out, with all that follows it ("
        + std::to_string(text.size() - starts[1]) + " bytes from that offset on). The journal as it was is kept as \""
        + journal + ".damaged\"."};
    const std::string said = log.fresh();
    EXPECT_EQ(expected, saidAt(said, "ERROR"));
    EXPECT_EQ(std::vector<std::string>{}, saidAt(said, "WARNING"));
    EXPECT_EQ(expected, administrator.taken());
    EXPECT_EQ(damaged, readAll(journal + ".damaged"));
    EXPECT_EQ("", readAll(journal)) << "written again whole";
    {
        FileSession s("d3", path);
        EXPECT_EQ(kept, cachedLabels(s.ref()));
    }
    EXPECT_EQ("", log.fresh()) << "nothing damaged at the next start";
    // A second damage keeps the first one's copy.
    writeFile(journal, damaged);
    {
        FileSession s("d4", path);
        cachedLabels(s.ref());
    }
    EXPECT_EQ(damaged, readAll(journal + ".damaged"));
    EXPECT_EQ(damaged, readAll(journal + ".damaged.2"));
}

// A damaged journal that cannot be kept aside (every name for it taken)
// stays as it is at the start, which says so; the next write writes the
// files again before it appends, so that its change is not stored behind
// the damage, to be left out with it by a start that comes before the
// folder: the files as they are right after the write (the folder held
// off) read the change.
TEST(CacheJournal, ADamagedJournalNotKeptAsideIsWrittenAgainBeforeTheNextChange)
{
    TempDir dir;
    const std::string path = dir.file("cache");
    const std::string journal = journalOf(path);
    foldThenChange("k1", path, 8, {{1, "change-1"}, {2, "change-2"}, {3, "change-3"}});
    ASSERT_FALSE(HasFatalFailure());
    const std::string text = readAll(journal);
    const std::vector<std::size_t> starts = recordStarts(text);
    ASSERT_EQ(4u, starts.size());
    std::string damaged = text;
    damaged[starts[2] - 10] = damaged[starts[2] - 10] == 'A' ? 'B' : 'A';
    writeFile(journal, damaged);
    for (unsigned n = 1; n < 1000; ++n)
        writeFile(journal + ".damaged" + (n > 1 ? "." + std::to_string(n) : std::string()), "taken");
    std::map<uint32_t, std::string> kept;
    for (uint32_t id = 1; id <= 8; ++id)
        kept[id] = "first";
    kept[1] = "change-1";
    LogCapture log(com::vantor::pelk::bexl::log::Severity_WARNING);
    {
        FileSession s("k2", path);
        EXPECT_EQ(kept, cachedLabels(s.ref()));
        EXPECT_EQ(damaged, readAll(journal)) << "left as it is";
        EXPECT_EQ((std::vector<std::string>{
                      "The journal \"" + journal + "\" is damaged at offset " + std::to_string(starts[1])
                      + ": the change stored there (1 record that cannot be read) is left out, with all that follows it ("
                      + std::to_string(text.size() - starts[1])
                      + " bytes from that offset on). The journal could not be kept aside: File exists."}),
                  saidAt(log.fresh(), "ERROR"));
        TempDir copy;
        {
            const api::base::AnyClassDefSession::StateLock folderHeldOff(
                &dynamic_cast<const api::base::AnyClassDefSession&>(*s.ref()));
            s->cacheInstance(newDisk(s.ref(), 4, "after"), true, 1);
            s->flushCachedInstances();
            writeFile(copy.file("cache"), readAll(path));
            writeFile(journalOf(copy.file("cache")), readAll(journal));
        }
        kept[4] = "after";
        FileSession atOnce("k3", copy.file("cache"));
        EXPECT_EQ(kept, cachedLabels(atOnce.ref()));
    }
    FileSession s("k4", path);
    EXPECT_EQ(kept, cachedLabels(s.ref()));
    EXPECT_EQ("", log.fresh());
}

// A cache file in the form written before the journal loads with a
// journal over it; once the journal outgrows the file, the file is written
// again whole and the journal emptied. A crash between those two steps
// leaves the new file and the whole journal: read again over records that
// already hold its changes, the journal gives the same caches.
TEST(CacheJournal, TheFoldAndACrashInItLoseNothing)
{
    TempDir dir;
    const std::string path = dir.file("cache");
    const std::string journal = journalOf(path);
    {
        // Records as written before: a line each, no journal.
        FileSession s("f0", path);
        std::string file;
        for (uint32_t id = 1; id <= 20; ++id)
            file += "1 " + newDisk(s.ref(), id, "old")->marshal(true) + "\n";
        writeFile(path, file);
    }
    std::map<uint32_t, std::string> expected;
    for (uint32_t id = 1; id <= 20; ++id)
        expected[id] = "old";
    const ino_t first = inodeOf(path);
    {
        FileSession s("f1", path);
        EXPECT_EQ(expected, cachedLabels(s.ref()));
        const std::vector<std::function<void()>> changes = {
            [&] { s->cacheInstance(newDisk(s.ref(), 1, "v1"), true, 1); },
            [&] { s->uncacheInstance(newDisk(s.ref(), 2)); },
            [&] {
                s->uncacheInstance(newDisk(s.ref(), 3));
                s->cacheInstance(newDisk(s.ref(), 3, "back"), true, 1);
            },
            [&] { s->cacheInstance(newDisk(s.ref(), 21, "brief"), true, 1); },
            [&] { s->uncacheInstance(newDisk(s.ref(), 21)); },
            [&] { s->cacheInstance(newDisk(s.ref(), 4, "x"), true, 1); },
            [&] { s->cacheInstance(newDisk(s.ref(), 4, "y"), true, 1); },
        };
        for (const auto& change : changes) {
            change();
            s->flushCachedInstances();
        }
    }
    expected[1] = "v1";
    expected.erase(2);
    expected[3] = "back";
    expected[4] = "y";
    EXPECT_EQ(first, inodeOf(path)) << "the changes went to the journal";
    const std::string replayed = readAll(journal);
    ASSERT_EQ(8u, recordStarts(replayed).size()) << "a record per changed record and flush";

    const std::string big(2 * (sizeOf(path) + replayed.size()), 'b');
    {
        FileSession s("f2", path);
        EXPECT_EQ(expected, cachedLabels(s.ref()));
        s->cacheInstance(newDisk(s.ref(), 100, big), true, 1);
        s->flushCachedInstances();
    }
    expected[100] = big;
    EXPECT_NE(first, inodeOf(path)) << "the journal outgrew the file";
    EXPECT_EQ("", readAll(journal));
    const std::string folded = readAll(path);
    EXPECT_EQ(expected.size(), lines(folded));
    {
        FileSession s("f3", path);
        EXPECT_EQ(expected, cachedLabels(s.ref()));
    }

    // The crash: the new file is in place, the journal not yet emptied.
    writeFile(journal, replayed);
    {
        FileSession s("f4", path);
        EXPECT_EQ(expected, cachedLabels(s.ref()));
    }
    EXPECT_EQ(folded, readAll(path));
}

// A flush that makes the journal outgrow the file only appends: the file
// is written whole by the session's folder thread, after the call, once
// the session's lock is free (held here, it holds the folder back).
TEST(CacheJournal, TheFlushLeavesTheWholeFileToTheFolder)
{
    const uint32_t RECORDS = 200;
    TempDir dir;
    const std::string path = dir.file("cache");
    const std::string journal = journalOf(path);
    std::map<uint32_t, std::string> expected;
    {
        FileSession s("g1", path);
        for (uint32_t id = 0; id < RECORDS; ++id) {
            s->cacheInstance(newDisk(s.ref(), id, "made"), true, 1);
            expected[id] = "made";
        }
        s->flushCachedInstances();
        ASSERT_TRUE(foldedTo(path, RECORDS));
        const ino_t before = inodeOf(path);
        const std::string file = readAll(path);
        const std::string big(2 * file.size(), 'b');
        {
            const api::base::AnyClassDefSession::StateLock held(
                &dynamic_cast<const api::base::AnyClassDefSession&>(*s.ref()));
            s->cacheInstance(newDisk(s.ref(), 7, big), true, 1);
            s->flushCachedInstances();
            EXPECT_EQ(before, inodeOf(path)) << "the flush wrote the file";
            EXPECT_EQ(file, readAll(path));
            const std::string appended = readAll(journal);
            EXPECT_EQ(2u, recordStarts(appended).size()) << "one record and the end";
            EXPECT_GT(appended.size(), file.size());
        }
        expected[7] = big;
        ASSERT_TRUE(waitForFiles(path, [&] { return inodeOf(path) != before && sizeOf(journal) == 0; }))
            << "the folder wrote the file";
        EXPECT_EQ(RECORDS, lines(readAll(path)));
        EXPECT_GT(sizeOf(path), big.size());
    }
    FileSession back("g2", path);
    EXPECT_EQ(expected, cachedLabels(back.ref()));
}

// A file written whole goes to the disk a megabyte at a time as it is
// written: one of many times that, of records each larger than the
// writer's buffer and of lines that straddle the pieces, folds and reads
// back to every record, and its file holds the lines whole.
TEST(CacheJournal, AFileLargerThanManyWriteOutsFoldsWhole)
{
    const uint32_t RECORDS = 30;
    TempDir dir;
    const std::string path = dir.file("cache");
    std::map<uint32_t, std::string> expected;
    {
        FileSession s("m1", path);
        for (uint32_t id = 0; id < RECORDS; ++id) {
            // 100 KB to 400 KB, each its own text: 6 MB in all.
            std::string label(100000 + (id * 7919) % 300000, static_cast<char>('a' + id % 26));
            label += "-" + std::to_string(id);
            s->cacheInstance(newDisk(s.ref(), id, label), true, 1);
            expected[id] = label;
        }
        s->flushCachedInstances();
        ASSERT_TRUE(foldedTo(path, RECORDS));
        EXPECT_EQ(expected, cachedLabels(s.ref()));
    }
    const std::string file = readAll(path);
    EXPECT_GT(file.size(), std::size_t(6) << 20);
    EXPECT_EQ('\n', file.back());
    FileSession back("m2", path);
    EXPECT_EQ(expected, cachedLabels(back.ref()));
}

// The descriptors of the process open on a file that no name holds any
// more (the link count 0) and that was (device, inode). Each is looked at
// through its link in /proc, not by its number: the folder thread opens
// and closes descriptors meanwhile.
unsigned openAndRemoved(const struct stat& was)
{
    unsigned open = 0;
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr)
        return 0;
    while (const dirent* entry = ::readdir(fds)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == ::dirfd(fds))
            continue;
        struct stat st;
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (::stat(link.c_str(), &st) == 0 && st.st_dev == was.st_dev && st.st_ino == was.st_ino
            && st.st_nlink == 0)
            ++open;
    }
    ::closedir(fds);
    return open;
}

// The folder keeps the files a fold replaced open only until that fold is
// over: once it has begun the next one, nothing of the process holds the
// file the first replaced, and every record reads back from the new ones,
// in this session and the next.
TEST(CacheJournal, TheFilesAFoldReplacedAreClosedOnceItIsOver)
{
    const uint32_t RECORDS = 50;
    TempDir dir;
    const std::string path = dir.file("cache");
    std::map<uint32_t, std::string> expected;
    {
        FileSession s("r1", path);
        for (uint32_t id = 0; id < RECORDS; ++id) {
            s->cacheInstance(newDisk(s.ref(), id, "made"), true, 1);
            expected[id] = "made";
        }
        s->flushCachedInstances();
        ASSERT_TRUE(foldedTo(path, RECORDS));
        EXPECT_EQ(expected, cachedLabels(s.ref()));
        struct stat first;
        ASSERT_EQ(0, ::stat(path.c_str(), &first));
        for (const uint32_t id : {7u, 8u}) {
            const ino_t before = inodeOf(path);
            const std::string big(2 * sizeOf(path) + 1000, static_cast<char>('a' + id));
            s->cacheInstance(newDisk(s.ref(), id, big), true, 1);
            expected[id] = big;
            s->flushCachedInstances();
            ASSERT_TRUE(waitForFiles(path, [&] { return inodeOf(path) != before; })) << "folded";
        }
        EXPECT_EQ(0u, openAndRemoved(first)) << "the file the first fold replaced";
        EXPECT_EQ(expected, cachedLabels(s.ref()));
    }
    FileSession back("r2", path);
    EXPECT_EQ(expected, cachedLabels(back.ref()));
}

// Changes flushed while the folder writes the file stay in the journal: in
// a loop of changes whose journal outgrows the file again and again, the
// files copied at any moment (the session's lock held, so no fold drops
// a journal meanwhile) read back to every change flushed before.
TEST(CacheJournal, ChangesFlushedDuringAFoldAreKept)
{
    const uint32_t RECORDS = 100;
    const unsigned CHANGES = 600;
    const unsigned COPY_EVERY = 25;
    TempDir dir;
    const std::string path = dir.file("cache");
    std::map<uint32_t, std::string> labels;
    std::vector<std::pair<std::string, std::map<uint32_t, std::string>>> copies;
    {
        FileSession s("c1", path);
        for (unsigned i = 0; i < CHANGES; ++i) {
            const uint32_t id = i % RECORDS;
            if (i % 9 == 8) {
                s->uncacheInstance(newDisk(s.ref(), id));
                labels.erase(id);
            } else {
                const std::string label = std::to_string(i) + std::string(4000, static_cast<char>('a' + i % 26));
                s->cacheInstance(newDisk(s.ref(), id, label), true, 1);
                labels[id] = label;
            }
            s->flushCachedInstances();
            if (i % COPY_EVERY != COPY_EVERY - 1)
                continue;
            const std::string copy = dir.file("copy" + std::to_string(i));
            {
                const api::base::AnyClassDefSession::StateLock held(
                    &dynamic_cast<const api::base::AnyClassDefSession&>(*s.ref()));
                writeFile(copy, readAll(path));
                writeFile(journalOf(copy), readAll(journalOf(path)));
            }
            copies.emplace_back(copy, labels);
        }
    }
    for (const auto& copy : copies) {
        SCOPED_TRACE(copy.first);
        FileSession back("c2", copy.first);
        EXPECT_EQ(copy.second, cachedLabels(back.ref()));
    }
    FileSession back("c3", path);
    EXPECT_EQ(labels, cachedLabels(back.ref()));
}

// The files hold the records' text and memory none of it: a write of
// thousands of records of some kilobytes each, and the fold that writes
// the file whole after it, never hold a copy of that text (the journal's
// entry goes to the file as it grows, the fold reads each line from the
// files), and the session holds as much after them as before: where each
// record is, not its line.
TEST(CacheJournal, AWriteAndAFoldHoldNoneOfTheRecordsText)
{
    if (!PeakBytes::counted())
        GTEST_SKIP() << "no sanitizer counts the bytes requested";
    const uint32_t RECORDS = 4000;
    TempDir dir;
    const std::string path = dir.file("cache");
    std::map<uint32_t, std::string> expected;
    {
        FileSession s("m1", path);
        // Cached and held, the instances' values are memory either way.
        for (uint32_t id = 0; id < RECORDS; ++id) {
            expected[id] = std::to_string(id) + std::string(4000, static_cast<char>('a' + id % 26));
            s->cacheInstance(newDisk(s.ref(), id, expected[id]), true, 1);
        }
        const long long before = requestedBytes();
        long long peak = 0;
        const ino_t first = inodeOf(path);
        {
            const PeakBytes watch;
            s->flushCachedInstances();
            // Looked at by size: a read of the files would count.
            ASSERT_TRUE(waitForFiles(path, [&] { return inodeOf(path) != first && sizeOf(journalOf(path)) == 0; }));
            peak = watch.peak();
        }
        ASSERT_TRUE(foldedTo(path, RECORDS));
        const long long held = requestedBytes() - before;
        const long long text = static_cast<long long>(sizeOf(path));
        EXPECT_LT(peak * 4, text) << "at most " << peak << " bytes more for a file of " << text;
        EXPECT_LT(held * 50, text) << held << " bytes more held for a file of " << text;
    }
    FileSession back("m2", path);
    EXPECT_EQ(expected, cachedLabels(back.ref()));
}

// A record changed and not yet written is noted by its name: the note
// reads the name the cache holds the record by, and holds no copy of its
// own, whether the record was new or there before. Names of kilobytes
// make a copy plain beside the instance and the cache's key.
TEST(CacheJournal, AChangeNoteHoldsNoCopyOfTheRecordsName)
{
    const uint32_t RECORDS = 300;
    TempDir dir;
    const std::string path = dir.file("cache");
    FileSession s("n1", path);
    const api::ClassDef& cls = providerClass(s.ref(), "TST_Disk");
    const auto disk = [&](uint32_t id, const std::string& label) {
        api::PropertySet keys;
        keys.add(api::Property(cls.getProperty("Id"), Value(id, Type::TYPE_UINT32)));
        keys.add(api::Property(cls.getProperty("System"), Value(std::string(4096, 's'), Type::TYPE_STRING)));
        api::InstanceRef d = cls.newInstance(s.ref(), keys, api::PropertySet::EMPTY);
        d->setProperty("Label", Value(label, Type::TYPE_STRING));
        return d;
    };
    const long long name = static_cast<long long>(disk(0, "")->instanceName().size());
    const auto& base = dynamic_cast<const api::base::AnyClassDefSession&>(*s.ref());
    std::map<uint32_t, std::string> expected;
    // New records, then the same changed in place: the cache's key is one
    // name a new record, none a changed one.
    for (const long long keys : {1, 0}) {
        const std::string label = keys == 1 ? "made" : "changed";
        SCOPED_TRACE(label);
        std::vector<api::InstanceRef> records;
        for (uint32_t id = 0; id < RECORDS; ++id) {
            api::InstanceRef d = keys == 1 ? disk(id, label) : base.searchCache(disk(id, "")->instanceName(), nullptr);
            ASSERT_TRUE(d);
            d->setProperty("Label", Value(label, Type::TYPE_STRING));
            // The instance keeps its name once asked: before the count.
            EXPECT_LE(name, static_cast<long long>(d->instanceName().size()));
            records.push_back(d);
        }
        const long long before = requestedBytes();
        for (const api::InstanceRef& d : records)
            s->cacheInstance(d, true, 1);
        const long long held = requestedBytes() - before;
        EXPECT_LT(held / RECORDS, keys * name + name / 2) << "bytes a record noted, for a name of " << name;
        s->flushCachedInstances();
        for (uint32_t id = 0; id < RECORDS; ++id)
            expected[id] = label;
        EXPECT_EQ(expected, cachedLabels(s.ref()));
    }
    // A note outlives its record's going from the cache, and reads the
    // key again of the record put back under the same name.
    for (uint32_t id = 0; id < 4; ++id) {
        ASSERT_TRUE(s->uncacheInstance(disk(id, "")));
        expected.erase(id);
    }
    s->cacheInstance(disk(1, "back"), true, 1);
    s->cacheInstance(disk(RECORDS, "new, then gone"), true, 1);
    ASSERT_TRUE(s->uncacheInstance(disk(RECORDS, "")));
    s->cacheInstance(disk(3, "back"), true, 1);
    expected[1] = expected[3] = "back";
    s->flushCachedInstances();
    EXPECT_EQ(expected, cachedLabels(s.ref()));
    FileSession back("n2", path);
    EXPECT_EQ(expected, cachedLabels(back.ref()));
}

// The labels of the groups not handed on, by group.
std::map<uint64_t, std::vector<std::string>> pendingLabels(const api::SessionRef& session)
{
    std::map<uint64_t, std::vector<std::string>> out;
    for (const auto& group : dynamic_cast<const api::base::AnyClassDefSession&>(*session).pendingAnnouncements())
        for (const api::InstanceRef& one : group.second)
            out[group.first].push_back(one->getProperty("Label").getValue().getString());
    return out;
}

// What a change announces goes to the journal with it, in groups, through
// an entry too large to be held whole and through folds: each group not
// marked handed on is read back, by this session and the next, and the
// fold leaves the ones marked out. One announcement larger than the
// entry's buffer, written alone, is read back as well.
TEST(CacheJournal, AnnouncementsNotHandedOnOutliveFoldsAndRestarts)
{
    const std::size_t ANNOUNCED = 2 * api::base::AnyClassDefSession::ANNOUNCEMENT_GROUP + 44;
    TempDir dir;
    const std::string path = dir.file("cache");
    const std::string journal = journalOf(path);
    std::map<uint32_t, std::string> labels;
    std::map<uint64_t, std::vector<std::string>> expected;
    // A change big enough to make the journal outgrow the file: folded.
    const auto foldOnce = [&](const FileSession& s, uint32_t id) {
        const ino_t before = inodeOf(path);
        const std::string big(2 * sizeOf(path) + 1000, static_cast<char>('a' + id % 26));
        s->cacheInstance(newDisk(s.ref(), id, big), true, 1);
        labels[id] = big;
        s->flushCachedInstances();
        ASSERT_TRUE(waitForFiles(path, [&] { return inodeOf(path) != before; })) << "folded";
    };
    uint64_t first = 0;
    uint64_t alone = 0;
    {
        FileSession s("o1", path);
        auto& base = dynamic_cast<api::base::AnyClassDefSession&>(*s.ref());
        Value::InstanceVector announced;
        for (uint32_t id = 0; id < ANNOUNCED; ++id)
            announced.push_back(newDisk(s.ref(), 1000 + id, std::to_string(id) + std::string(4000, 'x')));
        s->cacheInstance(newDisk(s.ref(), 1, "one"), true, 1);
        labels[1] = "one";
        first = base.flushCachedInstances(announced);
        ASSERT_NE(0u, first);
        for (std::size_t i = 0; i < ANNOUNCED; ++i)
            expected[first + i / api::base::AnyClassDefSession::ANNOUNCEMENT_GROUP].push_back(
                announced[i]->getProperty("Label").getValue().getString());
        alone = base.flushCachedInstances({newDisk(s.ref(), 5000, std::string((1u << 20) + 10, 'z'))});
        EXPECT_EQ(first + 3, alone);
        expected[alone] = {std::string((1u << 20) + 10, 'z')};
        EXPECT_EQ(expected, pendingLabels(s.ref()));

        base.handedOn(first + 1);
        expected.erase(first + 1);
        foldOnce(s, 2);
        EXPECT_EQ(expected, pendingLabels(s.ref())) << "read back after the fold";
        foldOnce(s, 3);
        EXPECT_EQ(expected, pendingLabels(s.ref())) << "read back after a second fold";
        EXPECT_EQ(labels, cachedLabels(s.ref()));
    }
    {
        FileSession s("o2", path);
        auto& base = dynamic_cast<api::base::AnyClassDefSession&>(*s.ref());
        EXPECT_EQ(expected, pendingLabels(s.ref())) << "read back at the next start";
        EXPECT_EQ(labels, cachedLabels(s.ref()));
        for (const uint64_t group : {first, first + 2, alone})
            base.handedOn(group);
        EXPECT_TRUE(pendingLabels(s.ref()).empty());
        foldOnce(s, 4);
        ASSERT_TRUE(waitForFiles(path, [&] { return sizeOf(journal) == 0; })) << "nothing left to keep";
    }
    FileSession back("o3", path);
    EXPECT_TRUE(pendingLabels(back.ref()).empty());
    EXPECT_EQ(labels, cachedLabels(back.ref()));
}

// A change stored in pieces: each piece goes to the journal as it is
// given, other writes between them, and none of its records or
// announcements is there for a reader, this session's or the next one's,
// until the write that commits it; from then on all of them are, its
// announcements in their groups in the order of their places (those of
// one form stored once with the commit among those the pieces stored),
// through a fold and a restart. Files copied before the commit, as a
// kill leaves them, read without any of it, and say so.
TEST(CacheJournal, AChangeStoredInPiecesIsReadWholeOrNotAtAll)
{
    const std::size_t GROUP = api::base::AnyClassDefSession::ANNOUNCEMENT_GROUP;
    const std::size_t ANNOUNCED = 2 * GROUP + 10;
    TempDir dir;
    const std::string path = dir.file("cache");
    const std::string copy = dir.file("killed");
    std::map<uint32_t, std::string> before;
    std::map<uint32_t, std::string> after;
    std::map<uint64_t, std::vector<std::string>> expected;
    std::size_t stored = 0;
    {
        FileSession s("p1", path);
        auto& base = dynamic_cast<api::base::AnyClassDefSession&>(*s.ref());
        const auto write = [&](uint32_t id, const std::string& label) {
            s->cacheInstance(newDisk(s.ref(), id, label), true, 1);
            s->flushCachedInstances();
            before[id] = label;
            after[id] = label;
        };
        write(1, "one");
        uint64_t group = 0;
        const uint64_t batch = base.openBatch(ANNOUNCED, group);
        ASSERT_NE(0u, group);
        Value::InstanceVector announced;
        std::vector<std::size_t> repeated;
        for (std::size_t i = 0; i < ANNOUNCED; ++i) {
            announced.push_back(newDisk(s.ref(), 1000 + static_cast<uint32_t>(i), "a" + std::to_string(i)));
            expected[group + i / GROUP].push_back("a" + std::to_string(i));
            if (i % 3 == 2)
                repeated.push_back(i);
        }
        stored = ANNOUNCED - repeated.size();
        // A piece: its records, and its part of the announcements, those
        // the commit stores left out.
        const auto piece = [&](std::vector<uint32_t> ids, std::size_t from, std::size_t to) {
            std::vector<api::base::AnyClassDefSession::PieceRecord> records;
            for (const uint32_t id : ids) {
                records.push_back({newDisk(s.ref(), id, "staged" + std::to_string(id)), id % 2 == 1});
                after[id] = "staged" + std::to_string(id);
            }
            api::base::AnyClassDefSession::PlacedAnnouncements placed;
            for (std::size_t i = from; i < to; ++i)
                if (i % 3 != 2)
                    placed.emplace_back(i, announced[i]);
            base.storePiece(batch, records, placed);
        };
        piece({10, 11}, 0, GROUP + 3);
        write(2, "two");
        EXPECT_EQ(before, cachedLabels(s.ref())) << "between the pieces";
        EXPECT_NE("staged11", s->getInstance(newDisk(s.ref(), 11)->instanceName(), api::PropertySet::EMPTY)
                                  ->getProperty("Label")
                                  .getValue()
                                  .toString())
            << "a lookup meets a piece's record";
        EXPECT_TRUE(pendingLabels(s.ref()).empty()) << "between the pieces";
        EXPECT_THROW(s->cacheInstance(newDisk(s.ref(), 10, "other"), true, 1), api::LogicException);
        piece({12, 13}, GROUP + 3, ANNOUNCED);
        write(3, "three");
        {
            const api::base::AnyClassDefSession::StateLock held(&base);
            writeFile(copy, readAll(path));
            writeFile(journalOf(copy), readAll(journalOf(path)));
        }
        EXPECT_EQ(before, cachedLabels(s.ref())) << "after the last piece";
        s->cacheInstance(newDisk(s.ref(), 4, "four"), true, 1);
        after[4] = "four";
        api::base::AnyClassDefSession::BatchCommit commit;
        commit.batch = batch;
        commit.model = newDisk(s.ref(), 999, "model");
        commit.own = {"Label"};
        commit.at = repeated;
        EXPECT_EQ(group, base.flushCachedInstances(announced, commit));
        EXPECT_EQ(after, cachedLabels(s.ref())) << "once committed";
        EXPECT_EQ(expected, pendingLabels(s.ref())) << "once committed";
        // Outgrown: folded, the batch's records read where the fold put them.
        const ino_t unfolded = inodeOf(path);
        const std::string big(2 * sizeOf(journalOf(path)) + 1000, 'b');
        s->cacheInstance(newDisk(s.ref(), 5, big), true, 1);
        after[5] = big;
        s->flushCachedInstances();
        ASSERT_TRUE(waitForFiles(path, [&] { return inodeOf(path) != unfolded; })) << "folded";
        EXPECT_EQ(after, cachedLabels(s.ref())) << "after the fold";
        EXPECT_EQ(expected, pendingLabels(s.ref())) << "after the fold";
    }
    {
        FileSession s("p2", path);
        EXPECT_EQ(after, cachedLabels(s.ref())) << "at the next start";
        EXPECT_EQ(expected, pendingLabels(s.ref())) << "at the next start";
    }
    LogCapture log(com::vantor::pelk::bexl::log::Severity_WARNING);
    FileSession killed("p3", copy);
    EXPECT_EQ(before, cachedLabels(killed.ref())) << "killed before the commit";
    EXPECT_TRUE(pendingLabels(killed.ref()).empty()) << "killed before the commit";
    const std::vector<std::string> said = log.lines("WARNING");
    ASSERT_EQ(1u, said.size()) << log.fresh();
    EXPECT_NE(std::string::npos, said[0].find("pieces of a change never committed (4 instances written, "
                                               + std::to_string(stored)
                                               + " announcements)"))
        << said[0];
}

// Caches count disks whose labels are size letters each ('a' + id % 26),
// all persistent, and flushes them: their labels by id.
std::map<uint32_t, std::string> flushLettered(const FileSession& s, uint32_t count, std::size_t size)
{
    std::map<uint32_t, std::string> labels;
    for (uint32_t id = 0; id < count; ++id) {
        labels[id] = std::string(size, static_cast<char>('a' + id % 26));
        s->cacheInstance(newDisk(s.ref(), id, labels[id]), true, 1);
    }
    s->flushCachedInstances();
    return labels;
}

// A large change's announcements, kept past the fold its records made,
// leave nothing beside the file once all are handed on: the journal is
// emptied with the last mark, the file not written again; one that is
// still pending keeps the journal, read back by the next start, whose last
// mark empties it. A journal that holds only announcements handed on (as
// an earlier run could leave it) is emptied by the start that reads it.
TEST(CacheJournal, AnnouncementsAllHandedOnLeaveNoJournal)
{
    namespace journal = com::vantor::pelk::tirsa::api::base::journal;
    const std::size_t GROUP = api::base::AnyClassDefSession::ANNOUNCEMENT_GROUP;
    const uint32_t RECORDS = 200;
    TempDir dir;
    const std::string path = dir.file("cache");
    const std::string journalPath = journalOf(path);
    std::map<uint32_t, std::string> labels;
    std::vector<uint64_t> groups;
    std::string carried;
    {
        FileSession s("a1", path);
        auto& base = dynamic_cast<api::base::AnyClassDefSession&>(*s.ref());
        labels = flushLettered(s, RECORDS, 1000);
        ASSERT_TRUE(foldedTo(path, RECORDS));
        // Records that outgrow the file, and three groups that come to less
        // than half of it.
        Value::InstanceVector announced;
        for (std::size_t i = 0; i < 3 * GROUP; ++i)
            announced.push_back(newDisk(s.ref(), 100000 + static_cast<uint32_t>(i), "told"));
        labels[RECORDS] = std::string(2 * sizeOf(path), 'z');
        s->cacheInstance(newDisk(s.ref(), RECORDS, labels[RECORDS]), true, 1);
        const uint64_t first = base.flushCachedInstances(announced);
        ASSERT_NE(0u, first);
        groups = {first, first + 1, first + 2};
        ASSERT_TRUE(waitForFiles(path, [&] {
            return lines(readAll(path)) == RECORDS + 1 && sizeOf(journalPath) < sizeOf(path) / 2;
        })) << "folded";
        const ino_t file = inodeOf(path);
        carried = readAll(journalPath);
        ASSERT_FALSE(carried.empty()) << "the announcements stay in the journal";
        ASSERT_LT(carried.size(), sizeOf(path) / 2);
        base.handedOn(groups[0]);
        base.handedOn(groups[1]);
        EXPECT_LT(0u, sizeOf(journalPath)) << "one group is still to be handed on";
        base.handedOn(groups[2]);
        EXPECT_EQ(0u, sizeOf(journalPath)) << "emptied with the last mark";
        EXPECT_EQ(file, inodeOf(path)) << "the file is not written again";
        EXPECT_EQ(labels, cachedLabels(s.ref()));
    }
    {
        FileSession s("a2", path);
        auto& base = dynamic_cast<api::base::AnyClassDefSession&>(*s.ref());
        EXPECT_EQ(labels, cachedLabels(s.ref()));
        // An announcement of no change of the cache: its record alone.
        ASSERT_NE(0u, base.flushCachedInstances({newDisk(s.ref(), 200000, "later")}));
        EXPECT_LT(0u, sizeOf(journalPath));
    }
    {
        FileSession s("a3", path);
        auto& base = dynamic_cast<api::base::AnyClassDefSession&>(*s.ref());
        const std::map<uint64_t, std::vector<std::string>> pending = pendingLabels(s.ref());
        ASSERT_EQ(1u, pending.size()) << "read back at the next start";
        base.handedOn(pending.begin()->first);
        EXPECT_EQ(0u, sizeOf(journalPath)) << "emptied by the next start's last mark";
    }
    // What the first session's journal held past its fold, each group
    // marked: the start empties it.
    std::string left = carried;
    for (const uint64_t group : groups)
        left += journal::frame("H1 " + std::to_string(group));
    writeFile(journalPath, left);
    FileSession back("a4", path);
    EXPECT_EQ(labels, cachedLabels(back.ref()));
    EXPECT_TRUE(pendingLabels(back.ref()).empty());
    EXPECT_EQ(0u, sizeOf(journalPath)) << "emptied by the start that read it";
}

// Whether the folder is writing the file: its temporary file (the file's
// name, a dot and six characters) lies beside it.
bool writingWhole(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string name = path.substr(slash + 1) + ".";
    DIR* listing = ::opendir(path.substr(0, slash).c_str());
    if (listing == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string seen = entry->d_name;
        found = found || (seen.size() == name.size() + 6 && seen.compare(0, name.size(), name) == 0);
    }
    ::closedir(listing);
    return found;
}

// Announcements marked handed on while the folder writes the file whole
// (the marks appended after what it folds) leave no journal either: the
// last mark empties it. The marks come once the folder has begun writing a
// file of megabytes.
TEST(CacheJournal, AnnouncementsHandedOnWhileTheFileIsWrittenLeaveNoJournal)
{
    const std::size_t GROUP = api::base::AnyClassDefSession::ANNOUNCEMENT_GROUP;
    const uint32_t RECORDS = 2000;
    TempDir dir;
    const std::string path = dir.file("cache");
    std::map<uint32_t, std::string> labels;
    {
        FileSession s("w1", path);
        auto& base = dynamic_cast<api::base::AnyClassDefSession&>(*s.ref());
        labels = flushLettered(s, RECORDS, 4000);
        ASSERT_TRUE(foldedTo(path, RECORDS));
        Value::InstanceVector announced;
        for (std::size_t i = 0; i < 5 * GROUP; ++i)
            announced.push_back(newDisk(s.ref(), 100000 + static_cast<uint32_t>(i), "told"));
        labels[RECORDS] = std::string(sizeOf(path) + 1000, 'z');
        s->cacheInstance(newDisk(s.ref(), RECORDS, labels[RECORDS]), true, 1);
        const uint64_t first = base.flushCachedInstances(announced);
        ASSERT_NE(0u, first);
        ASSERT_TRUE(waitForFiles(path, [&] { return writingWhole(path); })) << "no fold";
        for (uint64_t group = first; group < first + 5; ++group)
            base.handedOn(group);
        EXPECT_TRUE(waitForFiles(path, [&] {
            return lines(readAll(path)) == RECORDS + 1 && sizeOf(journalOf(path)) == 0;
        })) << sizeOf(journalOf(path)) << " bytes left in the journal";
    }
    FileSession back("w2", path);
    EXPECT_EQ(labels, cachedLabels(back.ref()));
    EXPECT_TRUE(pendingLabels(back.ref()).empty());
}

// A journal that holds nothing but announcements a fold copied ahead of
// it, marked handed on while the next fold writes the file whole and
// copies them again: the journal is left to that fold, which then empties
// it, and a change written after the last mark is kept. Nothing is said,
// nothing is raised again, and a start reads every change.
TEST(CacheJournal, AnnouncementsAllHandedOnWhileTheFileIsWrittenAreDroppedByTheFold)
{
    const std::size_t GROUP = api::base::AnyClassDefSession::ANNOUNCEMENT_GROUP;
    const uint32_t RECORDS = 250;
    TempDir dir;
    const std::string path = dir.file("cache");
    std::map<uint32_t, std::string> labels;
    LogCapture log(com::vantor::pelk::bexl::log::Severity_WARNING);
    {
        FileSession s("e1", path);
        auto& base = dynamic_cast<api::base::AnyClassDefSession&>(*s.ref());
        labels = flushLettered(s, RECORDS, 4000);
        ASSERT_TRUE(foldedTo(path, RECORDS));
        // Three groups, each the file's size, and no change of the cache:
        // the journal outgrows the file, and the fold keeps them alone.
        const std::string told(sizeOf(path) / GROUP, 't');
        Value::InstanceVector announced;
        for (std::size_t i = 0; i < 3 * GROUP; ++i)
            announced.push_back(newDisk(s.ref(), 100000 + static_cast<uint32_t>(i), told));
        ino_t before = inodeOf(path);
        const uint64_t first = base.flushCachedInstances(announced);
        ASSERT_NE(0u, first);
        ASSERT_TRUE(waitForFiles(path, [&] { return inodeOf(path) != before; })) << "folded";
        ASSERT_EQ(3u, pendingLabels(s.ref()).size());
        // The first group handed on outweighs half the file: folded again.
        before = inodeOf(path);
        base.handedOn(first);
        ASSERT_TRUE(waitForFiles(path, [&] { return writingWhole(path) || inodeOf(path) != before; })) << "no fold";
        base.handedOn(first + 1);
        base.handedOn(first + 2);
        labels[RECORDS] = "after the last mark";
        s->cacheInstance(newDisk(s.ref(), RECORDS, labels[RECORDS]), true, 1);
        s->flushCachedInstances();
        ASSERT_TRUE(waitForFiles(path, [&] { return inodeOf(path) != before; })) << "folded";
        EXPECT_TRUE(pendingLabels(s.ref()).empty());
        EXPECT_EQ(labels, cachedLabels(s.ref()));
    }
    EXPECT_EQ("", log.fresh());
    FileSession back("e2", path);
    EXPECT_EQ(labels, cachedLabels(back.ref()));
    EXPECT_TRUE(pendingLabels(back.ref()).empty());
}

// One framed record of a journal's text: where its frame begins, where
// its payload does, where it ends, and its payload's kind ("P", "B", ...).
struct Framed {
    std::size_t at;
    std::size_t payloadAt;
    std::size_t end;
    std::string kind;
};

// The records of the text back to back from from on, up to to.
std::vector<Framed> framedIn(const std::string& text, std::size_t from, std::size_t to)
{
    namespace journal = com::vantor::pelk::tirsa::api::base::journal;
    std::vector<Framed> out;
    journal::Reader reader(std::string_view(text.data(), to), from);
    std::string_view payload;
    for (std::size_t at = from; reader.next(payload); at = reader.end())
        out.push_back({at, reader.payloadAt(), reader.end(), std::string(payload.substr(0, payload.find(' ')))});
    return out;
}

// The text with the byte at at changed to another of its kind: a digit to
// another digit, a lower-case hexadecimal letter to another, anything else
// 'A' and 'B' to each other.
std::string changedAt(const std::string& text, std::size_t at)
{
    std::string out = text;
    char& c = out[at];
    if (c >= '0' && c <= '9')
        c = c == '9' ? '8' : static_cast<char>(c + 1);
    else if (c >= 'a' && c <= 'f')
        c = c == 'f' ? 'e' : static_cast<char>(c + 1);
    else
        c = c == 'A' ? 'B' : 'A';
    return out;
}

// A journal of the announcements of an early change that a fold kept
// alone, then four records: a change of one disk; a job's end (ten disks
// written, one removed, and 2 * 128 + 5 announcements in three groups);
// a change of another disk; and the third group marked handed on. Each
// damaged in turn, as a byte gone wrong on the disk or a process ended in
// a write leaves it. Damage costs what it touches: a damaged announcement
// costs itself, the change and the other announcements are read; a damaged
// change costs itself and what was stored after it, never a part of it; a
// damaged frame or mark costs nothing, a write never finished only itself.
// What costs stored data is said at ERROR and to the administrator, with
// what it held; the rest at WARNING. The damaged journal is kept aside and
// the files are written again without the damage: the next start reads
// the same, and says nothing.
TEST(CacheJournal, DamageCostsOnlyWhatItTouches)
{
    const std::size_t GROUP = api::base::AnyClassDefSession::ANNOUNCEMENT_GROUP;
    const std::size_t ANNOUNCED = 2 * GROUP + 5;
    const std::size_t EARLY = 5;
    TempDir dir;
    const std::string path = dir.file("cache");
    const std::string journal = journalOf(path);
    typedef std::map<uint32_t, std::string> Labels;
    typedef std::map<uint64_t, std::vector<std::string>> Pending;
    Labels afterFirst;
    Labels afterAll;
    Pending pendingAll;
    uint64_t first = 0;
    {
        FileSession s("x1", path);
        auto& base = dynamic_cast<api::base::AnyClassDefSession&>(*s.ref());
        // A change whose announcements the fold below keeps alone.
        s->cacheInstance(newDisk(s.ref(), 400, "early"), true, 1);
        Value::InstanceVector early;
        for (uint32_t i = 0; i < EARLY; ++i)
            early.push_back(newDisk(s.ref(), 2000 + i, "early " + std::to_string(i)));
        base.flushCachedInstances(early);
        // A cache file larger than the journal grows to here: no fold after.
        for (uint32_t id = 1; id <= 200; ++id)
            s->cacheInstance(newDisk(s.ref(), id, std::string(1000, 'f')), true, 1);
        s->flushCachedInstances();
        ASSERT_TRUE(waitForFiles(path, [&] { return lines(readAll(path)) == 201; })) << "folded";
        s->cacheInstance(newDisk(s.ref(), 1, "first change"), true, 1);
        s->flushCachedInstances();
        afterFirst = cachedLabels(s.ref());
        for (uint32_t id = 300; id < 310; ++id)
            s->cacheInstance(newDisk(s.ref(), id, "made"), true, 1);
        EXPECT_TRUE(s->uncacheInstance(newDisk(s.ref(), 2)));
        Value::InstanceVector announced;
        for (uint32_t i = 0; i < ANNOUNCED; ++i)
            announced.push_back(newDisk(s.ref(), 1000 + i, "announced " + std::to_string(i)));
        first = base.flushCachedInstances(announced);
        s->cacheInstance(newDisk(s.ref(), 3, "last change"), true, 1);
        s->flushCachedInstances();
        base.handedOn(first + 2);
        afterAll = cachedLabels(s.ref());
        pendingAll = pendingLabels(s.ref());
    }
    ASSERT_EQ(3u, pendingAll.size());
    const std::string text = readAll(journal);
    const std::vector<Framed> top = framedIn(text, 0, text.size());
    std::vector<std::string> kinds;
    for (const Framed& f : top)
        kinds.push_back(f.kind);
    ASSERT_EQ((std::vector<std::string>{"O1", "O1", "O1", "O1", "O1", "P", "B", "P", "H1"}), kinds);
    ASSERT_EQ(text.size(), top.back().end);
    const Framed& end = top[EARLY + 1];
    const Framed& mark = top[EARLY + 3];
    const std::vector<Framed> inner = framedIn(text, end.payloadAt + 2, end.end - 1);
    ASSERT_EQ(11 + ANNOUNCED, inner.size());
    ASSERT_EQ("D", inner[0].kind);
    ASSERT_EQ("O1", inner[11].kind);
    // An announcement of the second group.
    const std::size_t lost = GROUP + 9;
    const Framed& announcement = inner[11 + lost];
    Pending pendingLess = pendingAll;
    auto& second = pendingLess[first + 1];
    ASSERT_EQ("announced " + std::to_string(lost), second[9]);
    second.erase(second.begin() + 9);
    Pending pendingMore = pendingAll;
    for (std::size_t i = 2 * GROUP; i < ANNOUNCED; ++i)
        pendingMore[first + 2].push_back("announced " + std::to_string(i));
    // What the journal holds before the job's end: the early group.
    const Pending pendingBefore = {*pendingAll.begin()};
    // One of the early announcements, which the fold kept alone.
    const Framed& alone = top[2];
    Pending pendingEarly = pendingAll;
    auto& earlyGroup = pendingEarly.begin()->second;
    ASSERT_EQ("early 2", earlyGroup[2]);
    earlyGroup.erase(earlyGroup.begin() + 2);

    const std::string at = std::to_string(end.at);
    const std::string named = "The journal \"" + journal + "\"";
    const std::string kept = " The journal as it was is kept as \"" + journal + ".damaged\".";
    const std::string wholeEnd = "10 instances written, 1 instance removed";
    const std::string frameWarning = named + " is damaged at offset " + at
                                     + " in the frame of a change whose records are all whole: the change is read whole ("
                                     + wholeEnd + ", 261 announcements)." + kept;
    const std::string announcementLost = named + " is damaged at offset " + at
                                         + ": 1 of the 261 announcements stored there with a change (" + wholeEnd
                                         + ") cannot be read and will not be raised; the change and its other "
                                           "announcements are read." + kept;
    // The job's end cut in its sixth record: one removal and four disks
    // before it.
    const std::size_t cut = (inner[5].payloadAt + inner[5].end) / 2;
    // A write begun after the last and ended with the process: a blank
    // frame line, then the first three records of the job's end and part
    // of its fourth.
    const std::string unfinished = std::string(api::base::journal::STREAMED_HEAD, ' ') + "B "
                                   + text.substr(inner[0].at, inner[2].end - inner[0].at)
                                   + text.substr(inner[2].end, 20);
    const auto unfinishedAt = [&](std::size_t offset) {
        return named + " holds at offset " + std::to_string(offset) + " a write the process did not finish ("
               + std::to_string(unfinished.size()) + " bytes: 2 instances written, 1 instance removed"
               + "): it was never stored, and is left out.";
    };
    // The job's end with its length one more or one less.
    const auto lengthBy = [&](int by) {
        const std::size_t blank = text.find(' ', end.at);
        const std::size_t length = std::stoul(text.substr(end.at, blank - end.at));
        return text.substr(0, end.at) + std::to_string(length + by) + text.substr(blank);
    };
    struct Case {
        const char* what;
        std::string damaged;
        Labels labels;
        Pending pending;
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
        bool keptAside;
    };
    const std::vector<Case> cases = {
        {"a byte of an announcement", changedAt(text, (announcement.payloadAt + announcement.end) / 2), afterAll,
         pendingLess, {announcementLost}, {}, true},
        {"a digit of an announcement's length", changedAt(text, announcement.at), afterAll, pendingLess,
         {announcementLost}, {}, true},
        {"a byte of one of the change's records", changedAt(text, (inner[3].payloadAt + inner[3].end) / 2), afterFirst,
         pendingBefore,
         {named + " is damaged at offset " + at + ": the change stored there (9 instances written, 1 instance removed, "
          "261 announcements, 1 record that cannot be read) is left out, with all that follows it ("
          + std::to_string(text.size() - end.at) + " bytes from that offset on)." + kept},
         {}, true},
        {"the job's end cut short", text.substr(0, cut), afterFirst, pendingBefore,
         {named + " ends in a record cut short at offset " + at + " (" + std::to_string(cut - end.at) + " of its "
          + std::to_string(end.end - end.at) + " bytes): the change written there (4 instances written, 1 instance "
          "removed, 1 record that cannot be read) is left out." + kept},
         {}, true},
        {"a digit of the job's end's CRC", changedAt(text, text.find(' ', end.at) + 1), afterAll, pendingAll, {},
         {frameWarning}, true},
        {"the job's end's length one more", lengthBy(1), afterAll, pendingAll, {}, {frameWarning}, true},
        {"the job's end's length one less", lengthBy(-1), afterAll, pendingAll, {}, {frameWarning}, true},
        {"a byte of an announcement a fold kept alone", changedAt(text, (alone.payloadAt + alone.end) / 2), afterAll,
         pendingEarly,
         {named + " is damaged at offset " + std::to_string(alone.at)
          + ": 1 announcement stored there cannot be read and will not be raised." + kept},
         {}, true},
        {"a digit of the mark handed on", changedAt(text, mark.end - 2), afterAll, pendingMore, {},
         {named + " is damaged at offset " + std::to_string(mark.at)
          + " in a mark of announcements handed on: they are raised again, with their identifiers." + kept},
         true},
        {"a write never finished at the end", text + unfinished, afterAll, pendingAll, {},
         {unfinishedAt(text.size())}, false},
        {"a write never finished, then another", text.substr(0, mark.at) + unfinished + text.substr(mark.at),
         afterAll, pendingAll, {}, {unfinishedAt(mark.at) + kept}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir copy;
        const std::string other = copy.file("cache");
        const std::string otherJournal = journalOf(other);
        writeFile(other, readAll(path));
        writeFile(otherJournal, c.damaged);
        const auto here = [&](std::vector<std::string> lines) {
            for (std::string& line : lines)
                for (std::size_t p = line.find(journal); p != std::string::npos; p = line.find(journal, p + 1))
                    line.replace(p, journal.size(), otherJournal);
            return lines;
        };
        LogCapture log(com::vantor::pelk::bexl::log::Severity_WARNING);
        AdministratorCapture administrator;
        {
            FileSession s("x2", other);
            EXPECT_EQ(c.labels, cachedLabels(s.ref()));
            EXPECT_EQ(c.pending, pendingLabels(s.ref()));
        }
        const std::string said = log.fresh();
        EXPECT_EQ(here(c.errors), saidAt(said, "ERROR")) << said;
        EXPECT_EQ(here(c.warnings), saidAt(said, "WARNING")) << said;
        EXPECT_EQ(here(c.errors), administrator.taken());
        EXPECT_EQ(c.keptAside ? c.damaged : std::string(), readAll(otherJournal + ".damaged"));
        // Read again whole, and the same.
        {
            FileSession s("x3", other);
            EXPECT_EQ(c.labels, cachedLabels(s.ref()));
            EXPECT_EQ(c.pending, pendingLabels(s.ref()));
        }
        EXPECT_EQ("", log.fresh());
        EXPECT_EQ(std::vector<std::string>{}, administrator.taken());
    }
}

// ---- records kept on disk

// A TST_BigDisk (below TST_Disk) of the session, not cached, labelled.
api::InstanceRef newBigDisk(const api::SessionRef& session, uint32_t id, const std::string& label)
{
    const api::ClassDef& cls = providerClass(session, "TST_BigDisk");
    api::PropertySet keys;
    keys.add(api::Property(cls.getProperty("Id"), Value(id, Type::TYPE_UINT32)));
    keys.add(api::Property(cls.getProperty("System"), Value("sys", Type::TYPE_STRING)));
    api::InstanceRef d = cls.newInstance(session, keys, api::PropertySet::EMPTY);
    d->setProperty("Label", Value(label, Type::TYPE_STRING));
    return d;
}

std::string labelOf(const api::InstanceRef& instance)
{
    return instance ? instance->getProperty("Label").getValue().getString() : "<none>";
}

// A record kept on disk holds no instance once the files hold it, nor the
// session reference the instance held: a read makes its instance from the
// files, anew each time, a listing of its own class gives it and one of a
// class above leaves it out. Taken back (a failed write, a change's
// take-back), it is as the files hold it; a new session reads it back.
TEST(CacheOnDisk, ARecordKeptOnDiskHoldsNoInstanceOnceWritten)
{
    TempDir dir;
    const std::string path = dir.file("cache");
    const std::string journal = journalOf(path);
    std::string cold;
    {
        FileSession s("k1", path);
        auto& base = dynamic_cast<api::base::AnyClassDefSession&>(*s.ref());
        const auto bias = [&] { return s->refCount(false) - s->refCount(true); };
        s->cacheInstance(newDisk(s.ref(), 1, "hot"), true, 1);
        api::InstanceRef made = newBigDisk(s.ref(), 2, "cold");
        cold = made->instanceName();
        base.cacheOnDisk(made, 1);
        EXPECT_EQ(2u, bias()) << "held until written";
        EXPECT_EQ(made.get(), base.searchCache(cold, nullptr).get());
        s->flushCachedInstances();
        // The first write outgrows the empty file: folded, by the folder.
        ASSERT_TRUE(foldedTo(path, 2));
        EXPECT_EQ(1u, bias()) << "the hot record's instance alone";
        const api::InstanceRef first = base.searchCache(cold, nullptr);
        const api::InstanceRef second = base.searchCache(cold, nullptr);
        EXPECT_EQ("cold", labelOf(first));
        EXPECT_EQ("cold", labelOf(second));
        EXPECT_NE(made.get(), first.get());
        EXPECT_NE(first.get(), second.get()) << "made anew";
        EXPECT_EQ(std::vector<std::string>{cold}, cachedNamesOf(s.ref(), "TST_BigDisk"));
        EXPECT_EQ((std::map<uint32_t, std::string>{{1, "hot"}}), cachedLabels(s.ref())) << "a class above";

        // A change taken back puts the record back as the files hold it,
        // and the next write has nothing of it to write.
        const std::function<void()> restore = base.recordRestorer(made);
        base.cacheOnDisk(newBigDisk(s.ref(), 2, "changed"), 1);
        EXPECT_EQ("changed", labelOf(base.searchCache(cold, nullptr)));
        restore();
        EXPECT_EQ("cold", labelOf(base.searchCache(cold, nullptr)));
        const std::size_t before = sizeOf(journal);
        s->flushCachedInstances();
        EXPECT_EQ(before, sizeOf(journal));
        EXPECT_EQ(1u, bias());

        // A write that fails takes the change back to the files' record.
        ASSERT_EQ(0, ::unlink(journal.c_str()));
        ASSERT_EQ(0, ::symlink("/dev/full", journal.c_str()));
        base.cacheOnDisk(newBigDisk(s.ref(), 2, "lost"), 1);
        EXPECT_THROW(s->flushCachedInstances(), api::Exception);
        EXPECT_EQ("cold", labelOf(base.searchCache(cold, nullptr)));
        EXPECT_EQ(1u, bias());
        ASSERT_EQ(0, ::unlink(journal.c_str()));
        s->cacheInstance(newDisk(s.ref(), 3, "later"), true, 1);
        s->flushCachedInstances();
    }
    FileSession back("k2", path);
    EXPECT_EQ(std::vector<std::string>{cold}, cachedNamesOf(back.ref(), "TST_BigDisk"));
    EXPECT_EQ("cold", labelOf(dynamic_cast<api::base::AnyClassDefSession&>(*back.ref()).searchCache(cold, nullptr)));
}

// A record put aside for a take-back is put back where the files hold it
// then: a fold since has moved it out of the journal, which it emptied.
TEST(CacheOnDisk, ARecordPutBackAfterAFoldIsReadWhereTheFoldMovedIt)
{
    TempDir dir;
    const std::string path = dir.file("cache");
    std::string cold;
    {
        FileSession s("m1", path);
        auto& base = dynamic_cast<api::base::AnyClassDefSession&>(*s.ref());
        // A file large enough that a small write stays in the journal.
        s->cacheInstance(newDisk(s.ref(), 1, std::string(4000, 'h')), true, 1);
        s->flushCachedInstances();
        ASSERT_TRUE(foldedTo(path, 1));
        api::InstanceRef made = newBigDisk(s.ref(), 2, "cold");
        cold = made->instanceName();
        base.cacheOnDisk(made, 1);
        s->flushCachedInstances();
        ASSERT_NE(0u, sizeOf(journalOf(path)));

        const std::function<void()> restore = base.recordRestorer(made);
        s->cacheInstance(newDisk(s.ref(), 3, std::string(10000, 'b')), true, 1);
        s->flushCachedInstances();
        ASSERT_TRUE(foldedTo(path, 3));
        base.cacheOnDisk(newBigDisk(s.ref(), 2, "changed"), 1);
        restore();
        EXPECT_EQ("cold", labelOf(base.searchCache(cold, nullptr)));
        s->flushCachedInstances();
        EXPECT_EQ(0u, sizeOf(journalOf(path))) << "nothing to write";
    }
    FileSession back("m2", path);
    EXPECT_EQ("cold", labelOf(dynamic_cast<api::base::AnyClassDefSession&>(*back.ref()).searchCache(cold, nullptr)));
}

// Two sessions of the process over the same files: the second's records
// kept on disk are read from the bytes it read them from, though the
// first's fold has since written the file again and emptied the journal
// they were in; nothing is said of them, and a start reads every change.
TEST(CacheOnDisk, ARecordIsReadWhereItWasReadThoughAnotherSessionFolds)
{
    const uint32_t RECORDS = 20;
    TempDir dir;
    const std::string path = dir.file("cache");
    const std::string journal = journalOf(path);
    std::map<uint32_t, std::string> expected;
    LogCapture log(com::vantor::pelk::bexl::log::Severity_WARNING);
    {
        FileSession first("d1", path);
        for (uint32_t id = 0; id < RECORDS; ++id) {
            first->cacheInstance(newDisk(first.ref(), id, "made"), true, 1);
            expected[id] = "made";
        }
        first->flushCachedInstances();
        ASSERT_TRUE(foldedTo(path, RECORDS));
        // Half of them in the journal alone, which stays shorter than the file.
        for (uint32_t id = 0; id < RECORDS / 2; ++id) {
            first->cacheInstance(newDisk(first.ref(), id, "changed"), true, 1);
            expected[id] = "changed";
        }
        first->flushCachedInstances();
        ASSERT_LT(0u, sizeOf(journal));
        ASSERT_LT(sizeOf(journal), sizeOf(path));
        {
            FileSession second("d2", path);
            auto& base = dynamic_cast<api::base::AnyClassDefSession&>(*second.ref());
            EXPECT_EQ(expected, cachedLabels(second.ref()));
            for (uint32_t id = 0; id < RECORDS; ++id)
                ASSERT_TRUE(base.keepOnDisk(newDisk(second.ref(), id))) << id;
            const ino_t before = inodeOf(path);
            const std::string big(2 * sizeOf(path), 'b');
            first->cacheInstance(newDisk(first.ref(), RECORDS, big), true, 1);
            first->flushCachedInstances();
            ASSERT_TRUE(waitForFiles(path, [&] { return inodeOf(path) != before && sizeOf(journal) == 0; }))
                << "folded";
            EXPECT_EQ(expected, cachedLabels(second.ref())) << "read where the second session read them";
            expected[RECORDS] = big;
        }
        EXPECT_EQ(expected, cachedLabels(first.ref()));
    }
    EXPECT_EQ("", log.fresh());
    FileSession back("d3", path);
    EXPECT_EQ(expected, cachedLabels(back.ref()));
}

// ---- one owner process per cache file

const char* const OWNER_ENV = "TIRSA_CACHE_OWNER";

// The second process of ASecondProcessIsRefused, which is the same case
// run again with the environment naming the cache file: opens a session
// over that file and prints what became of it.
void openAsSecondProcess(const char* path)
{
    try {
        FileSession s("o2", path);
        s->getCachedInstances(providerClass(s.ref(), "TST_Disk"), api::PropertySet::EMPTY);
        std::printf("@opened\n");
    } catch (const api::Exception& e) {
        std::printf("@refused %s\n", e.detail());
    }
    std::fflush(stdout);
}

// What the child printed after "@", to the end of that line.
std::string childOutcome(const std::string& path)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::setenv(OWNER_ENV, path.c_str(), 1);
        ::execl("/proc/self/exe", "owner", "--gtest_filter=CacheOwner.ASecondProcessIsRefused",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child status " + std::to_string(status) + ": " + out;
    const std::size_t at = out.find('@');
    if (at == std::string::npos)
        return "no outcome: " + out;
    return out.substr(at + 1, out.find('\n', at) - at - 1);
}

// While one process holds a cache file (also after its folds replaced the
// file), another is refused with the file's name; once it lets go, the
// other opens it.
TEST(CacheOwner, ASecondProcessIsRefused)
{
    if (const char* path = std::getenv(OWNER_ENV)) {
        openAsSecondProcess(path);
        return;
    }
    TempDir dir;
    const std::string path = dir.file("cache");
    const std::string refused = "refused Cache file \"" + path + "\" is in use by another process.";
    {
        FileSession s("o1", path);
        EXPECT_EQ(refused, childOutcome(path));
        for (uint32_t id = 1; id <= 3; ++id)
            s->cacheInstance(newDisk(s.ref(), id, "x"), true, 1);
        const ino_t before = inodeOf(path);
        s->flushCachedInstances();
        ASSERT_TRUE(foldedTo(path, 3));
        ASSERT_NE(before, inodeOf(path)) << "the fold put a new file in place";
        EXPECT_EQ(refused, childOutcome(path)) << "after the fold";
        // Sessions of the one process share its hold.
        FileSession again("o3", path);
        EXPECT_EQ(3u, cachedLabels(again.ref()).size());
    }
    EXPECT_EQ("opened", childOutcome(path));
}

// How this process has each of the files open: for each descriptor on one
// of them, its path and whether it may write.
std::vector<std::string> openedHere(std::vector<std::string> paths)
{
    for (std::string& path : paths)
        path = std::filesystem::weakly_canonical(path).string();
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code failed;
        const std::string target = std::filesystem::read_symlink(entry.path(), failed).string();
        if (failed || std::find(paths.begin(), paths.end(), target) == paths.end())
            continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string key;
        std::string flags;
        while (info >> key >> flags && key != "flags:") {
        }
        const int mode = static_cast<int>(std::stol(flags, nullptr, 8)) & O_ACCMODE;
        found.push_back(target + (mode == O_RDONLY ? " reading" : " writing"));
    }
    std::sort(found.begin(), found.end());
    return found;
}

// What the process keeps open of its files between writes (the hold of the
// cache file, the descriptors its lines are read through) is open for
// reading only, after a fold too: a file kept open for writing keeps its
// file system from being made read-only.
TEST(CacheOwner, WhatIsKeptOpenBetweenWritesOnlyReads)
{
    TempDir dir;
    const std::string path = dir.file("cache");
    FileSession s("r1", path);
    for (uint32_t id = 1; id <= 3; ++id)
        s->cacheInstance(newDisk(s.ref(), id, "x"), true, 1);
    const ino_t before = inodeOf(path);
    s->flushCachedInstances();
    ASSERT_TRUE(foldedTo(path, 3));
    ASSERT_NE(before, inodeOf(path)) << "the fold put a new file in place";
    s->cacheInstance(newDisk(s.ref(), 4, "y"), true, 1);
    s->flushCachedInstances();
    const std::string journal = path + ".journal";
    for (const std::string& line : openedHere({path, journal}))
        EXPECT_EQ(" reading", line.substr(line.rfind(' '))) << line;
    EXPECT_FALSE(openedHere({path}).empty()) << "the cache file is held";
}

// What a kill in the middle of a write of the file or of the journal left
// (mkstemp's temporaries beside them) goes at the next start; files of
// other names, or that mkstemp did not make, stay.
TEST(CacheOwner, TheStartRemovesLeftoverTemporaries)
{
    TempDir dir;
    const std::string path = dir.file("cache");
    const std::string journal = journalOf(path);
    struct Case {
        std::string name;
        mode_t mode;
        bool removed;
    };
    const std::vector<Case> cases = {
        {path + ".Ab12Cd", 0600, true},
        {path + ".zzzzzz", 0600, true},
        {journal + ".x9Y8w7", 0600, true},
        {path + ".rounds", 0644, false},
        {path + ".abcde", 0600, false},
        {path + ".abcdefg", 0600, false},
        {path + ".ab-cde", 0600, false},
        {path + "x.Ab12Cd", 0600, false},
        {dir.file("other.Ab12Cd"), 0600, false},
    };
    {
        FileSession s("l1", path);
        s->cacheInstance(newDisk(s.ref(), 1, "kept"), true, 1);
        s->flushCachedInstances();
    }
    for (const Case& c : cases) {
        writeFile(c.name, "1 VTRS");
        ASSERT_EQ(0, ::chmod(c.name.c_str(), c.mode)) << c.name;
    }
    {
        FileSession s("l2", path);
        EXPECT_EQ((std::map<uint32_t, std::string>{{1, "kept"}}), cachedLabels(s.ref()));
    }
    for (const Case& c : cases) {
        struct stat st;
        EXPECT_EQ(c.removed, ::stat(c.name.c_str(), &st) != 0) << c.name;
    }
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
        // Before the folder's first write of the file whole, the records
        // are in the journal only; once written, the file is whole.
        if (!text.empty()) {
            EXPECT_EQ(WRITER_RECORDS, lines(text));
            EXPECT_EQ('\n', text.back());
            std::istringstream in(text);
            std::string line;
            bool records = true;
            while (std::getline(in, line))
                records = records && line.compare(0, 6, "1 VTRS") == 0 && line.size() > 6;
            EXPECT_TRUE(records);
        }
        // What a restart reads holds every record.
        {
            const std::string name = "r" + std::to_string(kill_round);
            api::SessionRef reader = api::Session::getSession(name, providerSettings(name, path));
            api::Session::InstanceIteratorRef all = reader->getCachedInstances(
                providerClass(reader, "TST_Disk"), api::PropertySet::EMPTY);
            EXPECT_EQ(WRITER_RECORDS, drain(*all));
        }
        api::Session::releaseSessions(false);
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

// ---- a crash at any moment of a loop of changes

const char* const JOURNAL_WRITER_ENV = "TIRSA_JOURNAL_WRITER";
const char* const JOURNAL_FROM_ENV = "TIRSA_JOURNAL_FROM";
const char* const JOURNAL_PIPE_ENV = "TIRSA_JOURNAL_PIPE";

// The i-th change of the loop: new records, changes of older ones and
// removals, so that the journal holds all three and outgrows the file now
// and then.
struct Step {
    uint32_t id;
    bool removal;
    std::string label;
};
Step step(unsigned i)
{
    if (i % 5 == 4)
        return {i / 2, true, ""};
    if (i % 5 == 3)
        return {i / 3, false, "again-" + std::to_string(i)};
    return {i, false, "v" + std::to_string(i)};
}

void applyStep(std::map<uint32_t, std::string>& labels, const Step& s)
{
    if (s.removal)
        labels.erase(s.id);
    else
        labels[s.id] = s.label;
}

// Run as a child of AnsweredChangesSurviveAKill: makes the changes from
// the one the environment names on, each flushed, and writes the number of
// each to the pipe once its flush has returned, until it is killed.
TEST(JournalWriter, ChangesUntilKilled)
{
    const char* path = std::getenv(JOURNAL_WRITER_ENV);
    if (path == nullptr)
        GTEST_SKIP() << "only run as the kill test's child";
    const unsigned from = static_cast<unsigned>(std::strtoul(std::getenv(JOURNAL_FROM_ENV), nullptr, 10));
    const int out = std::atoi(std::getenv(JOURNAL_PIPE_ENV));
    api::SessionRef session = api::Session::getSession("k1", providerSettings("k1", path));
    for (unsigned i = from;; ++i) {
        const Step s = step(i);
        if (s.removal)
            session->uncacheInstance(newDisk(session, s.id));
        else
            session->cacheInstance(newDisk(session, s.id, s.label), true, 1);
        session->flushCachedInstances();
        const std::string answered = std::to_string(i) + "\n";
        ASSERT_EQ(static_cast<ssize_t>(answered.size()), ::write(out, answered.data(), answered.size()));
    }
}

// The child is killed after a random number of answered changes, wherever
// it then is (appending, folding, between the two); the records read back
// hold every answered change, and the one under way at most besides.
TEST(JournalCrash, AnsweredChangesSurviveAKill)
{
    TempDir dir;
    const std::string path = dir.file("cache");
    std::mt19937 random(std::random_device{}());
    std::map<uint32_t, std::string> answered;
    unsigned next = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(0, ::pipe(fds));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            ::setenv(JOURNAL_WRITER_ENV, path.c_str(), 1);
            ::setenv(JOURNAL_FROM_ENV, std::to_string(next).c_str(), 1);
            ::setenv(JOURNAL_PIPE_ENV, std::to_string(fds[1]).c_str(), 1);
            ::execl("/proc/self/exe", "writer", "--gtest_filter=JournalWriter.ChangesUntilKilled",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        const unsigned killAt = 1 + static_cast<unsigned>(random() % 150);
        std::string reports;
        unsigned seen = 0;
        char buffer[256];
        bool killed = false;
        for (;;) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            reports.append(buffer, static_cast<std::size_t>(n));
            seen = static_cast<unsigned>(lines(reports));
            if (!killed && seen >= killAt) {
                ::kill(child, SIGKILL);
                killed = true;
            }
        }
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own: " << status;
        // Every report is an answered change; the pipe holds them in order.
        std::istringstream in(reports);
        std::string line;
        while (std::getline(in, line)) {
            ASSERT_EQ(std::to_string(next), line);
            applyStep(answered, step(next));
            ++next;
        }
        std::map<uint32_t, std::string> underWay = answered;
        applyStep(underWay, step(next));
        FileSession back("k2", path);
        const std::map<uint32_t, std::string> found = cachedLabels(back.ref());
        if (found != underWay) {
            EXPECT_EQ(answered, found) << seen << " answered changes, the last " << next - 1;
        }
    }
    EXPECT_GE(next, 8u);
}

}  // namespace
}  // namespace tirsatest::provider
