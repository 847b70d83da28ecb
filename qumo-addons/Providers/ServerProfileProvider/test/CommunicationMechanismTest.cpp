// The refresh every communication mechanism shares: values taken from the
// adapter, the provider context and constants, and the changes announced.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BindingTestSupport.h"
#include "CIM_ObjectManagerCommunicationMechanism.h"
#include "WxnObjectTestSupport.h"

using namespace qumo::srvprof;
using sptest::text;

namespace {

typedef std::vector<std::string> Names;

IWexaProtocolAdapter::NumberList numbers(std::initializer_list<uint16_t> items)
{
    IWexaProtocolAdapter::NumberList list(new WXNValSlist<uint16_t>());
    for (uint16_t n : items)
        list->append(n);
    return list;
}

std::vector<std::string> arrayTexts(qumo::pf::Instance& mechanism, const char* name)
{
    std::vector<std::string> out;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > list =
        mechanism.getPropertyByName(name, true)->getValue()->getArray();
    if (list.IsNull())
        return {"<null>"};
    WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*list);
    while (it())
        out.push_back(pftest::str(it.key()->getAsString()));
    return out;
}

class CommunicationMechanism : public ::testing::Test {
protected:
    WXNSmrPtr<qumo::pf::Instance> make()
    {
        return CIM_ObjectManagerCommunicationMechanism::create(&bench.context, bench.mgr());
    }
    ServerLogCapture log;
    sptest::Bench bench;
};

TEST_F(CommunicationMechanism, DescribesTheCurrentAdapter)
{
    bench.adapter->profiles = numbers({2, 3});
    WXNSmrPtr<qumo::pf::Instance> m = make();
    const std::pair<const char*, const char*> values[] = {
        {"SystemName", "sphost"},
        {"SystemCreationClassName", "QUMO_System"},
        {"ElementName", "cim-xml Adapter"},
        {"OtherCommunicationMechanismDescription", "CIM-XML"},
        {"Name", "cim-xml"},
        {"MultipleOperationsSupported", "true"},
        {"CommunicationMechanism", "2"},
        {"Version", "1.0"},
        {"CreationClassName", ""},
    };
    for (const auto& v : values)
        EXPECT_EQ(text(m->getPropertyByName(v.first, true)), v.second) << v.first;
    EXPECT_EQ(arrayTexts(*m, "FunctionalProfilesSupported"), (Names{"2", "3"}));
    EXPECT_EQ(arrayTexts(*m, "FunctionalProfileDescriptions"), Names{});  // a null list reads empty
    EXPECT_EQ(arrayTexts(*m, "OperationalStatus"), Names{"2"});
    EXPECT_EQ(arrayTexts(*m, "StatusDescriptions"), Names{"OK"});
    EXPECT_EQ(arrayTexts(*m, "AdvertiseTypeDescriptions"), Names{"<null>"});
    EXPECT_EQ(m->getUpdateStamp(), static_cast<time_t>(bench.context.getCurrentTimeStamp()));
}

TEST_F(CommunicationMechanism, AdvertiseTypeFollowsTheListeningUrlScheme)
{
    const std::pair<const char*, const char*> cases[] = {
        {"slp:https://h:5989", "3"}, {"SLP:http://h:5988", "3"}, {"", "2"}, {"http://h:5988", "2"}, {"xslp:", "2"}};
    for (const auto& c : cases) {
        bench.hostContext->url = c.first;
        WXNSmrPtr<qumo::pf::Instance> m = make();
        EXPECT_EQ(arrayTexts(*m, "AdvertiseTypes"), Names{c.second}) << c.first;
    }
}

TEST_F(CommunicationMechanism, ACurrentProtocolNameWinsOverTheAdapterProtocol)
{
    bench.context.setCurrentProtocolName("http://h:5988");
    EXPECT_EQ(text(make()->getPropertyByName("Name", true)), "http://h:5988");
    bench.context.setCurrentProtocolName("");
    EXPECT_EQ(text(make()->getPropertyByName("Name", true)), "cim-xml");
}

TEST_F(CommunicationMechanism, RefreshAnnouncesOnlyRealChangesInTableOrder)
{
    bench.adapter->profiles = numbers({2, 3});
    WXNSmrPtr<qumo::pf::Instance> m = make();
    sptest::ChangeRecorder* recorder = sptest::watch(bench.provider, *m);
    const struct {
        const char* label;
        std::function<void()> change;
        Names announced;
    } steps[] = {
        {"same values", [] {}, {}},
        {"profiles reordered", [&] { bench.adapter->profiles = numbers({3, 2}); }, {"FunctionalProfilesSupported"}},
        {"same numbers, new list", [&] { bench.adapter->profiles = numbers({3, 2}); }, {}},
        {"name and version",
         [&] {
             bench.adapter->name = "other";
             bench.adapter->version = "1.1";
         },
         {"ElementName", "Version"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.label);
        recorder->lists.clear();
        s.change();
        bench.context.setCurrentTimeStamp();
        m->update(&bench.context);
        EXPECT_EQ(m->getUpdateStamp(), static_cast<time_t>(bench.context.getCurrentTimeStamp()));
        if (s.announced.empty()) {
            EXPECT_TRUE(recorder->lists.empty());
        } else {
            ASSERT_EQ(recorder->lists.size(), 1u);
            EXPECT_EQ(recorder->lists[0], s.announced);
        }
    }
}

TEST_F(CommunicationMechanism, FailuresLeaveThePropertiesAlone)
{
    WXNSmrPtr<qumo::pf::Instance> m = make();
    m->setUpdateStamp(5);
    m->update(NULL);
    EXPECT_EQ(m->getUpdateStamp(), 5);
    ASSERT_EQ(log.count("ServerProfileProvider", 1), 1u);
    EXPECT_EQ(log.lines.back().text, "CIM_ObjectManagerCommunicationMechanism::update() called with NULL context argument");

    bench.context.setCurrentProtocol(WXNSmrPtr<IWexaProtocolAdapter>());
    bench.hostContext->host = "changed";
    EXPECT_ANY_THROW(m->update(&bench.context));
    EXPECT_EQ(text(m->getPropertyByName("SystemName", true)), "sphost");
    // Any other kind of context describes no adapter either.
    qumo::pf::Context plain;
    EXPECT_ANY_THROW(m->update(&plain));
}

}  // namespace
