// The manager as a whole: how the two pools are sized and logged, the
// switch, the advertised host, stopping, the identifier counter and the
// property accessors.
#include <gtest/gtest.h>

#include "SmisTestSupport.h"

namespace {

using namespace smistest;

TEST(SmisManager, PoolsSplitTheSettingsAndLogThem)
{
    struct Case {
        uint32_t threads, size;
        const char* delivery;
        const char* process;
    } cases[] = {
        {5, 10000, "Delivery Queue with 3 threads and queue size is 5000",
         "Process Queue with 2 threads and queue size is 5000"},
        {1, 1, "Delivery Queue with 1 threads and queue size is 1",
         "Process Queue with 1 threads and queue size is 1"},
        {7, 0, "Delivery Queue with 4 threads and queue size is unlimited",
         "Process Queue with 3 threads and queue size is unlimited"},
        {7, 9, "Delivery Queue with 4 threads and queue size is 5",
         "Process Queue with 3 threads and queue size is 4"},
        // 0 threads would be unlimited: one each; never more than 64.
        {0, 10, "Delivery Queue with 1 threads and queue size is 5",
         "Process Queue with 1 threads and queue size is 5"},
        {1000, 2, "Delivery Queue with 64 threads and queue size is 1",
         "Process Queue with 64 threads and queue size is 1"},
    };
    for (const Case& c : cases) {
        ServerLog log;
        { qumo::SMISIndicationManager manager(c.threads, c.size); }
        const std::vector<Line> lines = log.lines();
        ASSERT_LE(2u, lines.size()) << c.threads << "/" << c.size;
        EXPECT_EQ("qumo::SMISIndicationManager::SMISIndicationManager", lines[0].source);
        EXPECT_EQ(std::string("Creating indication SMISIndicationManager ") + c.delivery,
                  lines[0].text);
        EXPECT_EQ(std::string("Creating indication SMISIndicationManager ") + c.process,
                  lines[1].text);
        EXPECT_EQ(qumo::log::ILogDestination::LOGSEV_INFORMATION, lines[0].severity);
    }
}

TEST(SmisManager, EnablingTakesTheServersHostAndKeepsLocalhostWithoutOne)
{
    TestManager manager;
    EXPECT_FALSE(manager.getIndicationsEnabled());
    EXPECT_EQ("localhost", str(manager.getAdvertisedHost()));
    manager.enableIndications();  // no host name known
    EXPECT_TRUE(manager.getIndicationsEnabled());
    EXPECT_EQ("localhost", str(manager.getAdvertisedHost()));
    manager.hostName = "array7.example.com";
    manager.enableIndications();
    EXPECT_EQ("array7.example.com", str(manager.getAdvertisedHost()));
    manager.disableIndications();
    EXPECT_FALSE(manager.getIndicationsEnabled());
    EXPECT_EQ("array7.example.com", str(manager.getAdvertisedHost()));
}

TEST(SmisManager, WithoutAServerTheHostStaysLocalhost)
{
    qumo::SMISIndicationManager manager(2, 4);
    manager.enableIndications();
    EXPECT_TRUE(manager.getIndicationsEnabled());
    EXPECT_EQ("localhost", str(manager.getAdvertisedHost()));
}

TEST(SmisManager, StopIsFinalHarmlessTwiceAndRefusesIndications)
{
    ServerLog log;
    TestManager manager(2, 4);
    manager.enableIndications();
    manager.stop();
    manager.stop();
    WXNSmrPtr<IWexaObject> indication = Builder("root/src", "Test_Alert");
    EXPECT_TRUE(manager.deliverIndication("root/src", indication));
    const std::vector<std::string> lines = log.texts("deliverIndication");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(0u, lines[0].find("Error enqueuing closure: ")) << lines[0];
    EXPECT_TRUE(manager.getIndicationsEnabled());  // the flag keeps its value
}

TEST(SmisManager, RefusedIndicationsAreLoggedAndQueueNothing)
{
    ServerLog log;
    TestManager manager(2, 4);
    EXPECT_TRUE(manager.deliverIndication("root/src", Builder("root/src", "Test_Alert")));
    EXPECT_TRUE(manager.deliverIndication("root/src", WXNSmrPtr<IWexaObject>()));
    manager.drain();
    EXPECT_EQ((std::vector<std::string>{
                  "Indicaiton of type Test_Alert received while indications are disabled",
                  "Received NULL indication argument"}),
              log.texts("deliverIndication"));
    EXPECT_EQ(0, manager.enumerations.load());
}

TEST(SmisManager, IdentifiersCountUpOncePerIndicationWithoutOne)
{
    TestManager manager(2, 2);
    WXNSmrPtr<IWexaObject> bare = Builder("root/src", "Test_Alert");
    const std::string first = valueOf(manager.normalizeIndication(bare), "IndicationIdentifier");
    const std::string second = valueOf(manager.normalizeIndication(bare), "IndicationIdentifier");
    ASSERT_EQ(0u, first.find("VANTOR:QUMO.")) << first;
    EXPECT_EQ(std::stoull(first.substr(12)) + 1, std::stoull(second.substr(12)));
    // A carried identifier passes through, even an empty one, and costs no number.
    WXNSmrPtr<IWexaObject> own = Builder("root/src", "Test_Alert").set("IndicationIdentifier", "");
    EXPECT_EQ("", valueOf(manager.normalizeIndication(own), "IndicationIdentifier"));
    const std::string third = valueOf(manager.normalizeIndication(bare), "IndicationIdentifier");
    EXPECT_EQ(std::stoull(second.substr(12)) + 1, std::stoull(third.substr(12)));
}

TEST(SmisManager, PropertyAccessorsAnswerTheDefaultForWhatIsMissing)
{
    TestManager manager(2, 2);
    WXNSmrPtr<IWexaObject> object = Builder("interop", "CIM_ListenerDestination", "d1")
                                        .set("PersistenceType", uint16(3))
                                        .set("isSessionBased", boolean(true))
                                        .set("Empty", WXNSmrPtr<IWexaValue>());
    const WXNSmrPtr<IWexaObject> none;
    EXPECT_EQ("d1", str(manager.getPropertyValueByName(object, "name")));
    EXPECT_EQ("", str(manager.getPropertyValueByName(none, "Name")));
    EXPECT_EQ("", str(manager.getPropertyValueByName(object, "Absent")));
    EXPECT_EQ("", str(manager.getPropertyValueByName(object, "Empty")));
    EXPECT_EQ(3, manager.getPropertyAsUint16(object, "persistencetype", 2));
    EXPECT_EQ(2, manager.getPropertyAsUint16(object, "Absent", 2));
    EXPECT_EQ(9, manager.getPropertyAsUint16(object, "Empty", 9));
    EXPECT_EQ(9, manager.getPropertyAsUint16(none, "PersistenceType", 9));
    EXPECT_TRUE(manager.getPropertyAsBoolean(object, "ISSESSIONBASED", false));
    EXPECT_FALSE(manager.getPropertyAsBoolean(object, "Absent", false));
    EXPECT_TRUE(manager.getPropertyAsBoolean(none, "isSessionBased", true));

    WXNSmrPtr<IWexaInstanceName> path = object->getInstanceName();
    ASSERT_FALSE(manager.getPropertyByName(path, "NAME").IsNull());
    EXPECT_EQ("d1", str(manager.getPropertyByName(path, "NAME")->getValue()->getAsString()));
    EXPECT_TRUE(manager.getPropertyByName(path, "PersistenceType").IsNull());  // not a key
    EXPECT_TRUE(manager.getPropertyByName(WXNSmrPtr<IWexaInstanceName>(), "Name").IsNull());
}

TEST(SmisManager, InteropNamespaceIsLookedUpUntilFound)
{
    InstalledRepository repository;  // a provider manager without providers
    TestManager manager(2, 2);
    EXPECT_EQ("", str(manager.getInteropNamespace()));
    repository.registerInterop("root/interop");
    EXPECT_EQ("root/interop", str(manager.getInteropNamespace()));
}

TEST(SmisManager, LogLinesEscapeControlCharactersAndMaskUserInformation)
{
    EXPECT_EQ("a\\nb\\r\\tc\\x01", str(qumo::SMISIndicationManager::escapeForLog("a\nb\r\tc\x01")));
    struct Case {
        const char* url;
        const char* shown;
    } cases[] = {
        {"http://user:secret@listener:5988/ind", "http://***@listener:5988/ind"},
        {"https://listener:5989/a@b", "https://listener:5989/a@b"},
        {"http://listener/", "http://listener/"},
        {"user@host", "***@host"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, str(qumo::SMISIndicationManager::maskUrl(c.url))) << c.url;
}

}  // namespace
