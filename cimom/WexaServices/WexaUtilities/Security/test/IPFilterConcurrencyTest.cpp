// Both IP filters under concurrent use: connection checks and list copies
// on several threads while one thread adds, removes and saves entries and
// switches filtering off and on. The filters are created by the racing
// threads themselves. Built also under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "IPFilterTestSupport.h"
#include "IPFiltering.h"
#include "LocalIPFiltering.h"

namespace {

wxntest::TempDir* g_base = nullptr;
sectest::RecordingLog* g_log = nullptr;

std::string document(const char* root, const char* entry)
{
    return std::string("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<") + root +
           ">\n<ipaddress>" + entry + "</ipaddress>\n</" + root + ">\n";
}

class Setup : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::string switches = iptest::boolSetting("EnableIPFiltering", true) +
                                     iptest::boolSetting("EnableLocalIPFiltering", true) +
                                     iptest::boolSetting("LocalIPFilteringPersistence", true);
        ASSERT_NO_FATAL_FAILURE(iptest::makeBase(g_base, switches));
        g_base->write("IPFilterDatabase.xml", document("IPFilteringDatabase", "10.0.0.1"));
        g_base->write("LocalIPFilterDatabase.xml",
                      document("LocalIPFilteringDatabase", "10.0.0.1:5989"));
        g_log = iptest::recordServerLog();
    }
    void TearDown() override { delete g_base; }
};
::testing::Environment* const g_setup = ::testing::AddGlobalTestEnvironment(new Setup());

const int READERS = 4;
const int CHANGES = 24;
// Bounds a reader should the writer never finish.
const long MAX_READS = 1000000;

TEST(WxnIPFilterConcurrency, ChecksStayRightWhileTheListsChange)
{
    std::atomic<bool> writerDone(false);
    std::atomic<long> wrong(0);
    std::atomic<long> reads(0);
    std::vector<IPFiltering*> trusted(READERS + 1, nullptr);
    std::vector<LocalIPFiltering*> local(READERS + 1, nullptr);

    std::vector<std::thread> threads;
    for (int r = 0; r < READERS; ++r) {
        threads.emplace_back([&, r] {
            trusted[r] = IPFiltering::getInstance();
            local[r] = LocalIPFiltering::getInstance();
            for (long n = 0; n < MAX_READS && !writerDone.load(); ++n) {
                // True whether filtering is on or off at the moment.
                if (!trusted[r]->canClientAccess("10.0.0.1") ||
                    !trusted[r]->canClientAccess("::ffff:10.0.0.1") ||
                    !local[r]->shouldAcceptRequest("10.0.0.7:80") ||
                    !local[r]->shouldAcceptRequest("[::ffff:10.0.0.7]:5989"))
                    ++wrong;
                trusted[r]->canClientAccess("10.0.1.3");
                local[r]->shouldAcceptRequest("10.0.1.3:80");
                WXNSmrPtr<WXNValSlist<WXNString> > clients = trusted[r]->getTrustedClients();
                WXNSmrPtr<WXNValSlist<WXNString> > quarantined = local[r]->getQuarantinedIPList();
                if (clients->entries() < 1 || clients->entries() > 2 ||
                    !(clients->at(0) == "10.0.0.1") || quarantined->entries() < 1 ||
                    quarantined->entries() > 2 || !(quarantined->at(0) == "10.0.0.1:5989"))
                    ++wrong;
                local[r]->isEnabledLocalIPFiltering();
                ++reads;
            }
        });
    }
    threads.emplace_back([&] {
        IPFiltering* t = trusted[READERS] = IPFiltering::getInstance();
        LocalIPFiltering* l = local[READERS] = LocalIPFiltering::getInstance();
        for (int i = 0; i < CHANGES; ++i) {
            const std::string address = "10.0.1." + std::to_string(i);
            t->addTrustedClient(address.c_str());
            l->quarantine((address + ":80").c_str());
            if (i % 6 == 0) {
                t->enableFiltering(false);
                l->enableLocalIPFiltering(false);
                t->enableFiltering(true);
                l->enableLocalIPFiltering(true);
            }
            t->deleteTrustedClient(address.c_str());
            l->releaseFromQuarantine((address + ":80").c_str());
        }
        writerDone.store(true);
    });
    for (std::thread& t : threads)
        t.join();

    for (int r = 0; r <= READERS; ++r) {
        EXPECT_EQ(trusted[r], trusted[0]) << "thread " << r;
        EXPECT_EQ(local[r], local[0]) << "thread " << r;
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(reads.load(), 0);

    IPFiltering& t = *IPFiltering::getInstance();
    LocalIPFiltering& l = *LocalIPFiltering::getInstance();
    EXPECT_EQ(iptest::listText(t.getTrustedClients()), "10.0.0.1");
    EXPECT_EQ(iptest::listText(l.getQuarantinedIPList()), "10.0.0.1:5989");
    EXPECT_FALSE(t.canClientAccess("10.0.1.3"));
    EXPECT_FALSE(l.shouldAcceptRequest("10.0.0.1:5989"));
    EXPECT_EQ(wxntest::readFile(*g_base / "IPFilterDatabase.xml"),
              document("IPFilteringDatabase", "10.0.0.1"));
    EXPECT_EQ(wxntest::readFile(*g_base / "LocalIPFilterDatabase.xml"),
              document("LocalIPFilteringDatabase", "10.0.0.1:5989"));
    EXPECT_EQ(wxntest::listDir(g_base->path()),
              (std::vector<std::string>{"IPFilterDatabase.xml", "LocalIPFilterDatabase.xml",
                                        "settings"}));
}

}  // namespace
