#include "Instance.h"

#include <gtest/gtest.h>

#include "CWexaSubscriptionFilter.h"
#include "Class.h"
#include "Context.h"
#include "PropertyInstance.h"
#include "InstanceManager.h"
#include "LogRecorder.h"
#include "SMISIndicationFactory.h"

using pftest::key;
using pftest::RecordingContext;
using pftest::PropertyInstance;
using pftest::TestProvider;
using qumo::pf::Class;
using qumo::pf::Instance;

namespace {

class RecordingSubscriber : public IWexaSubscriber {
public:
    bool notify(WXNSmrPtr<IWexaIndication> indication) override
    {
        if (fail)
            throw WexaBaseException("Test", "notify", "", "subscriber failed", 1);
        received.push_back(indication);
        return true;
    }
    std::vector<WXNSmrPtr<IWexaIndication> > received;
    bool fail = false;
};

WXNSmrPtr<IWexaSubscriptionFilter> filterOf(const char* name)
{
    WXNSmrPtr<IWexaSubscriptionFilter> filter(new CWexaSubscriptionFilter());
    filter->addFilter(name);
    return filter;
}

WXNValSlist<WXNString> names(std::initializer_list<const char*> items)
{
    WXNValSlist<WXNString> list;
    for (const char* n : items)
        list.append(n);
    return list;
}

class InstanceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The recorded indications hold the instance that holds the subscriber.
        _subscriber->received.clear();
    }

    void SetUp() override
    {
        _context = new RecordingContext();
        _provider.setProviderContext(WXNSmrPtr<qumo::IProviderContext>(_context));
        _provider.getInstanceManager().registerClass(
            WXNSmrPtr<Class>(new Class("QUMO_Disk", nullptr, nullptr, false, nullptr)));
        _disk = new PropertyInstance(_provider.getInstanceManager(), "QUMO_Disk", {key("DeviceID", "d1")});
        _provider.getInstanceManager().registerInstance(_disk);
        _provider.enableIndications();
        _subscriber = new RecordingSubscriber();
        _subscriberPtr = WXNSmrPtr<IWexaSubscriber>(_subscriber);
    }

    LogRecorder _log;
    TestProvider _provider;
    RecordingContext* _context = nullptr;
    WXNSmrPtr<Instance> _disk;
    RecordingSubscriber* _subscriber = nullptr;
    WXNSmrPtr<IWexaSubscriber> _subscriberPtr;
};

}  // namespace

TEST_F(InstanceTest, BaseHooksAndIdentity)
{
    Instance& disk = *_disk;
    EXPECT_EQ(&_provider.getInstanceManager(), &disk.getInstanceManager());
    EXPECT_EQ(_disk.Get(), disk.getSmartThis().Get());
    EXPECT_EQ(0, disk.getUpdateStamp());
    disk.setUpdateStamp(42);
    EXPECT_EQ(42, disk.getUpdateStamp());
    bool handled = false;
    WXNObjectList none = disk.associators("QUMO_Link", "QUMO_Disk", handled, nullptr);
    ASSERT_FALSE(none.IsNull());
    EXPECT_EQ(0u, none->entries());
    EXPECT_FALSE(handled);
    WXNParameterList out;
    EXPECT_TRUE(disk.executeMethod("Reset", WXNParameterList(), out, WXNTransaction()).IsNull());

    PropertyInstance unregistered(_provider.getInstanceManager(), "QUMO_Disk", {key("DeviceID", "d2")});
    EXPECT_TRUE(unregistered.getSmartThis().IsNull());
    PropertyInstance sameKeyOtherCase(_provider.getInstanceManager(), "QUMO_Other", {key("deviceid", "D1")});
    EXPECT_TRUE(disk == sameKeyOtherCase) << "class names are not compared, values without case";
    EXPECT_FALSE(disk == unregistered);
    PropertyInstance keyless(_provider.getInstanceManager(), "QUMO_Disk", {});
    EXPECT_FALSE(keyless == keyless) << "a path without keys equals nothing";
    keyless.setInstanceName(WXNInstanceName());
    EXPECT_THROW((void)(keyless == disk), WexaBaseException);
}

TEST_F(InstanceTest, ObserverRegistration)
{
    Instance& disk = *_disk;
    EXPECT_TRUE(disk.registerObserver(_subscriberPtr, IWexaIndication::IndicationCreation,
                                      WXNSmrPtr<IWexaSubscriptionFilter>()));
    EXPECT_FALSE(disk.deregisterObserver(_subscriberPtr, IWexaIndication::IndicationChange,
                                         WXNSmrPtr<IWexaSubscriptionFilter>()))
        << "the creation registration recorded nothing";
    EXPECT_TRUE(disk.deregisterObserver(_subscriberPtr, IWexaIndication::IndicationCreation,
                                        WXNSmrPtr<IWexaSubscriptionFilter>()));

    EXPECT_TRUE(disk.registerObserver(_subscriberPtr, IWexaIndication::IndicationChange, filterOf("Name")));
    EXPECT_TRUE(disk.registerObserver(_subscriberPtr, IWexaIndication::IndicationChange, filterOf("Status")));
    disk._fireIndications(IWexaIndication::IndicationChange, names({"Status"}), WXNObject());
    EXPECT_EQ(1u, _subscriber->received.size()) << "one subscription for the two filters";
    EXPECT_TRUE(disk.deregisterObserver(_subscriberPtr, IWexaIndication::IndicationChange, filterOf("Name")));
    disk._fireIndications(IWexaIndication::IndicationChange, names({"Status"}), WXNObject());
    EXPECT_EQ(2u, _subscriber->received.size()) << "kept while the Status filter remains";
    EXPECT_TRUE(disk.deregisterObserver(_subscriberPtr, IWexaIndication::IndicationChange, filterOf("Status")));
    EXPECT_FALSE(disk.deregisterObserver(_subscriberPtr, IWexaIndication::IndicationChange, filterOf("Status")))
        << "the emptied subscription was removed";
}

TEST_F(InstanceTest, ChangeIndicationsGoWhereTheyAreWanted)
{
    Instance& disk = *_disk;
    WXNSmrPtr<IWexaSubscriber> statusOnlyPtr(new RecordingSubscriber());
    RecordingSubscriber& filtered = static_cast<RecordingSubscriber&>(*statusOnlyPtr);
    disk.registerObserver(_subscriberPtr, IWexaIndication::IndicationChange, WXNSmrPtr<IWexaSubscriptionFilter>());
    disk.registerObserver(statusOnlyPtr, IWexaIndication::IndicationChange, filterOf("Status"));

    struct Case {
        const char* name;
        std::initializer_list<const char*> changed;
        bool enabled;
        size_t unfiltered;
        size_t filteredCount;
    } cases[] = {
        {"empty change list", {}, true, 0, 0},
        {"indications off", {"Name", "Status"}, false, 0, 0},
        {"Name alone", {"Name"}, true, 1, 0},
        {"Name and Status", {"Name", "Status"}, true, 1, 1},
    };
    for (const Case& c : cases) {
        _subscriber->received.clear();
        filtered.received.clear();
        if (c.enabled)
            _provider.enableIndications();
        else
            _provider.disableIndications();
        WXNValSlist<WXNString> changed = names(c.changed);
        EXPECT_TRUE(disk._fireIndications(IWexaIndication::IndicationChange, changed, WXNObject())) << c.name;
        EXPECT_EQ(c.unfiltered, _subscriber->received.size()) << c.name;
        EXPECT_EQ(c.filteredCount, filtered.received.size()) << c.name;
        EXPECT_TRUE(_context->indications.empty()) << c.name << ": no SMI-S subscription";
    }
    WXNSmrPtr<IWexaIndication> legacy = filtered.received.at(0);
    EXPECT_EQ(IWexaIndication::IndicationChange, legacy->getIndicationType());
    EXPECT_EQ(IWexaIndication::IndicationInstance, legacy->getIndicationIntent());
    EXPECT_EQ(_disk.Get(), dynamic_cast<Instance*>(legacy->getObject().Get()));
    ASSERT_FALSE(legacy->getChangedProperties().IsNull());
    EXPECT_EQ(2u, legacy->getChangedProperties()->entries());
    filtered.received.clear();
    legacy = WXNSmrPtr<IWexaIndication>();
    std::vector<LoggedLine> sent = _log.from("Indication");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(0u, sent.back().text.find("Send indication: Change")) << sent.back().text;

    // An unregistered instance raises nothing.
    PropertyInstance unregistered(_provider.getInstanceManager(), "QUMO_Disk", {key("DeviceID", "d9")});
    unregistered.registerObserver(_subscriberPtr, IWexaIndication::IndicationChange,
                                  WXNSmrPtr<IWexaSubscriptionFilter>());
    _subscriber->received.clear();
    unregistered._fireIndications(IWexaIndication::IndicationChange, names({"Name"}), WXNObject());
    EXPECT_TRUE(_subscriber->received.empty());
}

TEST_F(InstanceTest, ModificationIndicationForActiveSubscription)
{
    _provider.activateSubscription(WXNInstanceName(), qumo::IProvider::ClassList(),
                                   WXNSmrPtr<IQueryStatement>());
    size_t before = _context->indications.size();
    EXPECT_TRUE(_disk->_fireIndications(IWexaIndication::IndicationChange, names({"Name"}), WXNObject()));
    ASSERT_EQ(before + 1, _context->indications.size());
    EXPECT_EQ("smis:" + pftest::str(qumo::SMISIndicationFactory::CIM_INST_MODIFICATION) + "@root/test",
              _context->events.back());
    WXNProperty id = _context->indications.back()->getPropertyByName(
        qumo::SMISIndicationFactory::INDICATION_IDENTIFIER);
    ASSERT_FALSE(id.IsNull());
    EXPECT_EQ("VANTOR:TestProv.1", pftest::str(id->getValue()->getAsString()));

    // Other types raise no SMI-S indication.
    _disk->_fireIndications(IWexaIndication::IndicationAddition, names({"Name"}), WXNObject());
    EXPECT_EQ(before + 1, _context->indications.size());
}

TEST_F(InstanceTest, SubscriberFailureIsRethrown)
{
    _disk->registerObserver(_subscriberPtr, IWexaIndication::IndicationChange,
                            WXNSmrPtr<IWexaSubscriptionFilter>());
    _subscriber->fail = true;
    EXPECT_THROW(_disk->_fireIndications(IWexaIndication::IndicationChange, names({"Name"}), WXNObject()),
                 WexaBaseException);
    EXPECT_EQ(1u, _log.count("Unknown exception in qumo::pf::Instance::_fireIndications"));
}
