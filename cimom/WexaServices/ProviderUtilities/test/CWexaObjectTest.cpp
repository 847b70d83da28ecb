#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWexaClientObject.h"
#include "CWexaInstanceName.h"
#include "CWexaObject.h"
#include "CWexaSubscriptionFilter.h"
#include "IWexaProvider.h"
#include "IWexaSubscriber.h"
#include "WxnForwardingProvider.h"
#include "WxnObjectTestSupport.h"
#include "WexaBaseException.h"

namespace {

class RecordingSubscriber : public IWexaSubscriber {
public:
    bool notify(WXNSmrPtr<IWexaIndication> indication) override
    {
        received.push_back(indication);
        return true;
    }
    std::vector<WXNSmrPtr<IWexaIndication> > received;
};

// Keeps the static subscriber it is given, so the tests see what the
// objects announce.
class TestProvider : public ForwardingProvider {
public:
    WXNSmrPtr<IWexaSubscriber> getStaticSubscriber() override { return _static; }
    void setStaticSubscriber(WXNSmrPtr<IWexaSubscriber> subscriber) override
    {
        _static = subscriber;
    }

private:
    WXNSmrPtr<IWexaSubscriber> _static;
};

// Opens the changed list to the tests.
class Tracked : public CWexaObject {
public:
    using CWexaObject::CWexaObject;
    std::string changed() const
    {
        std::string names;
        for (uint64_t i = 0; i < _changedProperties.entries(); ++i)
            names += (i ? "," : "") + str(_changedProperties.at(i));
        return names;
    }
};

std::string names(const WXNSmrPtr<WXNValSlist<WXNString> >& list)
{
    std::string text;
    for (uint64_t i = 0; i < list->entries(); ++i)
        text += (i ? "," : "") + str(list->at(i));
    return text;
}

class WxnObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        IWexaProvider::setIndicationsEnabled(false);
        provider = new TestProvider;
        staticSubscriber = new RecordingSubscriber;
        staticSubscriberPtr = staticSubscriber;
        provider->setStaticSubscriber(staticSubscriberPtr);
        subscriber = new RecordingSubscriber;
        subscriberPtr = subscriber;
        WXNSmrPtr<TestPropertyList> list(new TestPropertyList);
        list->append(textProperty("Id", "1", true));
        list->append(textProperty("Status", "OK", false));
        list->append(textProperty("A", "a", false));
        list->append(textProperty("B", "b", false));
        object = new Tracked(WXNString("root/cimv2"), WXNString("CIM_Disk"), WXNString(), list);
    }
    void TearDown() override
    {
        IWexaProvider::setIndicationsEnabled(false);
        delete provider;
    }

    WXNSmrPtr<IWexaSubscriptionFilter> filterOf(const char* name)
    {
        CWexaSubscriptionFilter* filter = new CWexaSubscriptionFilter;
        filter->addFilter(name);
        return WXNSmrPtr<IWexaSubscriptionFilter>(filter);
    }

    TestProvider* provider;
    RecordingSubscriber* staticSubscriber;
    // Sending logs a trace line, and the facade refuses an unregistered log.
    ServerLogCapture log;
    WXNSmrPtr<IWexaSubscriber> staticSubscriberPtr;
    RecordingSubscriber* subscriber;
    WXNSmrPtr<IWexaSubscriber> subscriberPtr;
    WXNSmrPtr<Tracked> object;
};

}  // namespace

TEST_F(WxnObject, ChangedListRecordsRealChangesOnce)
{
    object->setProperty("status", textValue("OK"), false);
    EXPECT_EQ("", object->changed());
    object->setProperty("status", textValue("Degraded"), false);
    object->setProperty("status", textValue("Failed"), false);
    object->setProperty("A", textValue("x"), false);
    EXPECT_EQ("status,A", object->changed());
    EXPECT_EQ("Failed", str(object->getPropertyByName("Status")->getValue()->getAsString()));

    object->notifyObservers();
    EXPECT_EQ("", object->changed());
    EXPECT_TRUE(staticSubscriber->received.empty());
}

TEST_F(WxnObject, KeyChangeLeavesCachedNameText)
{
    object->setProperty("Id", textValue("2"), false);
    WXNSmrPtr<IWexaInstanceName> name = object->getInstanceName();
    EXPECT_EQ("2", str(name->getKeyPropertyAt(0)->getValue()->getAsString()));
    EXPECT_EQ("cim_disk.Id=\"1\"", str(name->toString()));

    // The key flag flips in place; the property stays where it was stored.
    object->setPropertyKey("status", true);
    EXPECT_TRUE(object->getPropertyByName("Status")->isKey());
    EXPECT_EQ(1u, object->getInstanceName()->getNumberOfKeyProperties());
    EXPECT_EQ("Id", object->changed());
}

TEST_F(WxnObject, SettingUnknownOrNullLogsWarnings)
{
    object->setProperty("Nope", textValue("x"), true);
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("Setting property - could not find property with name Nope", log.lines[0].text);
    EXPECT_EQ("Provider utilities", log.lines[0].source);
    EXPECT_EQ(2, log.lines[0].severity);

    object->setProperty("Nope", WXNSmrPtr<IWexaValue>(), true);
    object->setProperty(WXNString(), WXNSmrPtr<IWexaValue>(), true);
    object->setProperty("A", WXNSmrPtr<IWexaValue>(), true);
    ASSERT_EQ(6u, log.lines.size());
    EXPECT_EQ("Setting property - value is NULL for property with name Nope", log.lines[2].text);
    EXPECT_EQ("Setting property - name is NULL", log.lines[3].text);
    EXPECT_EQ("Setting property - both name and value are NULL", log.lines[4].text);
    EXPECT_EQ("Setting property - value is NULL for property with name A", log.lines[5].text);
    EXPECT_EQ("", object->changed());
    EXPECT_EQ("a", str(object->getPropertyByName("A")->getValue()->getAsString()));

    // A property without a current value cannot be compared.
    object->addProperty(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty(WXNString("Empty"), WXNSmrPtr<IWexaValue>(), false)));
    EXPECT_THROW(object->setProperty("Empty", textValue("x"), false), WexaBaseException);
}

TEST_F(WxnObject, RegistrationsCountAndFold)
{
    WXNSmrPtr<IWexaSubscriptionFilter> none;
    EXPECT_TRUE(object->registerObserver(subscriberPtr, IWexaIndication::IndicationChange, none));
    EXPECT_TRUE(object->registerObserver(subscriberPtr, IWexaIndication::IndicationChange, none));
    EXPECT_EQ(1u, object->getNotificationSubscriptions().entries());
    EXPECT_EQ(2, object->getReferenceCount());

    EXPECT_TRUE(object->deregisterObserver(subscriberPtr, IWexaIndication::IndicationChange, none));
    EXPECT_EQ(1u, object->getNotificationSubscriptions().entries());
    EXPECT_EQ(1, object->getReferenceCount());
    EXPECT_TRUE(object->deregisterObserver(subscriberPtr, IWexaIndication::IndicationChange, none));
    EXPECT_EQ(0u, object->getNotificationSubscriptions().entries());
    EXPECT_EQ(0, object->getReferenceCount());
    EXPECT_FALSE(object->deregisterObserver(subscriberPtr, IWexaIndication::IndicationChange, none));

    IWexaIndication::IndicationType mixed =
        static_cast<IWexaIndication::IndicationType>(IWexaIndication::IndicationChange | IWexaIndication::IndicationCreation);
    const IWexaIndication::IndicationType others[] = {mixed, IWexaIndication::IndicationCreation};
    for (IWexaIndication::IndicationType type : others) {
        EXPECT_TRUE(object->registerObserver(subscriberPtr, type, none)) << type;
        EXPECT_TRUE(object->deregisterObserver(subscriberPtr, type, none)) << type;
        EXPECT_EQ(0u, object->getNotificationSubscriptions().entries()) << type;
        EXPECT_EQ(0, object->getReferenceCount()) << type;
    }

    EXPECT_EQ(0, object->decrementReferenceCount());
    EXPECT_EQ(0, object->getReferenceCount());
    EXPECT_EQ(1, object->incrementReferenceCount());
    EXPECT_EQ(0, object->decrementReferenceCount());
}

TEST_F(WxnObject, FilteredObserverGetsOnlyItsChanges)
{
    ASSERT_TRUE(object->registerObserver(subscriberPtr, IWexaIndication::IndicationChange, filterOf("A")));

    object->setProperty("B", textValue("b2"), true);
    EXPECT_TRUE(subscriber->received.empty());
    ASSERT_EQ(1u, staticSubscriber->received.size());
    WXNSmrPtr<IWexaIndication> fallback = staticSubscriber->received[0];
    EXPECT_EQ(IWexaIndication::IndicationChange, fallback->getIndicationType());
    EXPECT_TRUE(fallback->getChangedProperties().IsNull());
    EXPECT_EQ(IWexaIndication::IndicationInstance, fallback->getIndicationIntent());
    EXPECT_EQ("", object->changed());

    object->setProperty("a", textValue("a2"), true);
    ASSERT_EQ(1u, subscriber->received.size());
    WXNSmrPtr<IWexaIndication> sent = subscriber->received[0];
    EXPECT_EQ(IWexaIndication::IndicationChange, sent->getIndicationType());
    EXPECT_EQ("a", names(sent->getChangedProperties()));
    ASSERT_EQ(1u, log.count("Indication", 4));
    EXPECT_EQ("Send indication: " + str(sent->toString()), log.lines.back().text);
    EXPECT_EQ(0u, log.lines.back().text.find("Send indication: Change "));
    EXPECT_FALSE(sent->isBellwether());
    // The snapshot is a client object copied from the object.
    WXNSmrPtr<IWexaObject> snapshot = sent->getObject();
    EXPECT_NE(nullptr, dynamic_cast<CWexaClientObject*>(snapshot.Get()));
    EXPECT_EQ("a2", str(snapshot->getPropertyByName("A")->getValue()->getAsString()));
    object->setProperty("A", textValue("a3"), false);
    EXPECT_EQ("a2", str(snapshot->getPropertyByName("A")->getValue()->getAsString()));
    EXPECT_EQ(1u, staticSubscriber->received.size());

    // A filterless registration wants every change.
    ASSERT_TRUE(object->registerObserver(subscriberPtr, IWexaIndication::IndicationChange,
                                         WXNSmrPtr<IWexaSubscriptionFilter>()));
    object->setProperty("B", textValue("b3"), true);
    ASSERT_EQ(2u, subscriber->received.size());
    EXPECT_EQ("A,B", names(subscriber->received[1]->getChangedProperties()));
}

TEST_F(WxnObject, CreationAndDestructionNeedEnabledIndications)
{
    object->finalConstruct();
    EXPECT_TRUE(staticSubscriber->received.empty());

    IWexaProvider::setIndicationsEnabled(true);
    object->finalConstruct();
    object->finalDestroy();
    ASSERT_EQ(2u, staticSubscriber->received.size());
    EXPECT_EQ(IWexaIndication::IndicationCreation, staticSubscriber->received[0]->getIndicationType());
    EXPECT_EQ(IWexaIndication::IndicationDestruction, staticSubscriber->received[1]->getIndicationType());
    WXNSmrPtr<IWexaObject> snapshot = staticSubscriber->received[0]->getObject();
    EXPECT_FALSE(CWexaObject::cPtr(snapshot).IsNull());
    EXPECT_FALSE(snapshot.Get() == static_cast<IWexaObject*>(object.Get()));
    EXPECT_TRUE(*snapshot == *object);

    // Without a current provider nothing is sent.
    delete provider;
    provider = nullptr;
    EXPECT_TRUE(IWexaProvider::getProvider().IsNull());
    object->finalConstruct();
    EXPECT_EQ(2u, staticSubscriber->received.size());
}

TEST_F(WxnObject, RelationshipsAnnounceTheirAssociation)
{
    WXNSmrPtr<TestPropertyList> list(new TestPropertyList);
    list->append(textProperty("Id", "7", true));
    WXNSmrPtr<CWexaObject> lonely(new CWexaObject(WXNString(), WXNString("CIM_Lonely"), WXNString(), list));
    WXNSmrPtr<IWexaInstanceName> other = object->getInstanceName();
    int data = 42;

    lonely->enterRelationship("CIM_Assoc", "Antecedent", "Dependent", other, &data);
    EXPECT_EQ(1, lonely->getReferenceCount());
    ASSERT_EQ(1u, staticSubscriber->received.size());
    WXNSmrPtr<IWexaIndication> entered = staticSubscriber->received[0];
    EXPECT_EQ(IWexaIndication::IndicationCreation, entered->getIndicationType());
    EXPECT_EQ(&data, entered->getIndicationData());
    EXPECT_TRUE(entered->getChangedProperties().IsNull());
    WXNSmrPtr<IWexaObject> association = entered->getObject();
    EXPECT_EQ("CIM_Assoc", str(association->getClassName()));
    // The fallback namespace starts with "/", which the path reads as no
    // component at all.
    EXPECT_EQ("",
              str(association->getInstanceName()->getNameSpacePath()->getLocalNameSpacePath()));
    EXPECT_EQ(0u, association->getInstanceName()->getNumberOfKeyProperties());
    ASSERT_EQ(2u, association->getNumberOfProperties());
    EXPECT_TRUE(association->getPropertyByName("antecedent")->getValue()->getReference() ==
                lonely->getInstanceName());
    EXPECT_TRUE(association->getPropertyByName("Dependent")->getValue()->getReference() == other);

    lonely->leaveRelationship("CIM_Assoc", "Antecedent", "Dependent", other, nullptr);
    lonely->leaveRelationship("CIM_Assoc", "Antecedent", "Dependent", other, nullptr);
    EXPECT_EQ(0, lonely->getReferenceCount());
    ASSERT_EQ(3u, staticSubscriber->received.size());
    EXPECT_EQ(IWexaIndication::IndicationDestruction, staticSubscriber->received[1]->getIndicationType());

    // The object's own namespace is used when it has one.
    object->enterRelationship("CIM_Assoc", "A", "B", other, nullptr);
    EXPECT_EQ("root/cimv2", str(IWexaObject::getLocalNameSpace(staticSubscriber->received[3]->getObject())));
}

TEST_F(WxnObject, PointerConversions)
{
    WXNSmrPtr<CWexaObject> typed(new CWexaObject(WXNString("root/x"), WXNString("C"), WXNString(),
                                                 WXNSmrPtr<TestPropertyList>()));
    WXNSmrPtr<IWexaObject> general = CWexaObject::iPtr(typed);
    EXPECT_TRUE(CWexaObject::cPtr(general).Get() == typed.Get());
    WXNSmrPtr<IWexaObject> client(new CWexaClientObject(*typed, true));
    EXPECT_TRUE(CWexaObject::cPtr(client).IsNull());
    typed = WXNSmrPtr<CWexaObject>();
    // The general pointer keeps the object alive.
    EXPECT_EQ("C", str(general->getClassName()));
}
