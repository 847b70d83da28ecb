// The object-manager callbacks: the repository defaults, the provider
// context, the instance-identity test, the client indication manager and
// the class metadata.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CWexaClientIndicationManager.h"
#include "CWexaIndication.h"
#include "CWexaType.h"
#include "../../Cimom/CIMOM_Indications/test/IndicationManagerStub.h"
#include "IQumoServer.h"
#include "ProviderContext.h"
#include "ProviderRequest.h"
#include "ProviderUtilities.h"
#include "WexaProviderPluginManager.h"
#include "WxnProviderTestSupport.h"

namespace {

class Server : public qumo::IQumoServer {};

// A repository that knows some objects by key value and a fixed list of
// associations.
class MapRepository : public IWexaRepository {
public:
    WXNSmrPtr<IWexaObject> getInstance(WXNSmrPtr<IWexaInstanceName> instanceName) override
    {
        std::string key = keyOf(instanceName);
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key)
                return objects[i];
        return WXNObject();
    }
    WXNObjectList references(WXNSmrPtr<IWexaInstanceName>, WXNString, WXNString) override
    {
        return associations;
    }

    std::vector<std::string> keys;
    std::vector<WXNObject> objects;
    WXNObjectList associations;
};

class PlainRepository : public IWexaRepository {};

class RecordingLegacyManager : public IndicationManagerStub {
public:
    bool notify(WXNSmrPtr<IWexaIndication> indication) override
    {
        received.push_back(indication);
        return true;
    }
    std::vector<WXNSmrPtr<IWexaIndication> > received;
};

// The server's manager lives in the server program; the library sees only
// the interface, so the test does too.
class RecordingSMISManager : public qumo::ISMISIndicationManager {
public:
    bool deliverIndication(const WXNString& nameSpace, const WXNSmrPtr<IWexaObject>& indication) override
    {
        namespaces.push_back(str(nameSpace));
        received.push_back(indication);
        return true;
    }
    bool subscribe(const WXNSmrPtr<IWexaInstanceName>&, const WXNSmrPtr<IWexaObject>&,
                   const SecurityToken&) override
    {
        return false;
    }
    bool unsubscribe(const WXNSmrPtr<IWexaInstanceName>&, const WXNSmrPtr<IWexaObject>&,
                     const SecurityToken&) override
    {
        return false;
    }
    QUERY_VALIDATE validateQuery(const WXNString&, const WXNString&, const WXNString&,
                                 const WXNString&) const override
    {
        return QUERY_UNSUPPORTED_LANGUAGE;
    }
    void storeConnection(const WXNString&, WXNGenericHTTPOStream*) override {}
    uint64_t nextIndicationNumber() override { return ++numbers; }
    uint64_t numbers = 0;
    std::vector<std::string> namespaces;
    std::vector<WXNObject> received;
};

// Another implementation of the context, which the provider manager refuses.
class OtherContext : public qumo::IProviderContext {
public:
    void deliverIndication(const WXNString&, const WXNSmrPtr<IWexaObject>&) override {}
    void deliverLegacyIndication(const WXNSmrPtr<IWexaIndication>&) override {}
    WXNSmrPtr<qumo::profile::IManager> getProfileManager() override
    {
        return WXNSmrPtr<qumo::profile::IManager>();
    }
    WXNSmrPtr<IWexaRepository> getCimomOperationInterface() const override
    {
        return WXNSmrPtr<IWexaRepository>();
    }
    WXNString getAdvertisedHostName() const override { return WXNString(); }
    qumo::IQumoServer& getQumoServer() const override { return server; }
    WXNString getListeningUrl() const override { return WXNString(); }
    void setListeningUrl(const WXNString&) override {}

protected:
    WXNSmrPtr<qumo::ISMISSubscriptionManager> getSMISSubscriptionManager() override
    {
        return WXNSmrPtr<qumo::ISMISSubscriptionManager>();
    }

private:
    mutable Server server;
};

WXNInstanceName pathWithKeys(const char* className,
                             std::vector<std::pair<const char*, const char*> > keys)
{
    WXNSmrPtr<TestPropertyList> list(new TestPropertyList);
    for (const std::pair<const char*, const char*>& key : keys)
        list->append(textProperty(key.first, key.second, true));
    return WXNInstanceName(
        new CWexaInstanceName(WXNString(className), list, WXNSmrPtr<IWexaNameSpacePath>()));
}

std::vector<std::string> keysOf(const WXNObjectList& list)
{
    std::vector<std::string> keys;
    for (uint64_t i = 0; i < list->entries(); ++i)
        keys.push_back(keyOf(list->at(i)->getInstanceName()));
    return keys;
}

TEST(WxnCallbacks, SameInstanceComparesKeyNamesBlindAndValuesExactly)
{
    typedef std::vector<std::pair<const char*, const char*> > Keys;
    struct Case {
        const char* what;
        Keys left;
        Keys right;
        bool same;
    } cases[] = {
        {"no keys", {}, {}, false},
        {"name case ignored", {{"Name", "x"}}, {{"name", "x"}}, true},
        {"value case counts", {{"Name", "x"}}, {{"Name", "X"}}, false},
        {"key order ignored", {{"A", "1"}, {"B", "2"}}, {{"b", "2"}, {"a", "1"}}, true},
        {"different key names", {{"A", "1"}}, {{"B", "1"}}, false},
        {"different key counts", {{"A", "1"}}, {{"A", "1"}, {"B", "2"}}, false},
        {"one value differs", {{"A", "1"}, {"B", "2"}}, {{"A", "1"}, {"B", "3"}}, false},
    };
    for (const Case& c : cases) {
        WXNInstanceName left = pathWithKeys("CIM_A", c.left);
        WXNInstanceName right = pathWithKeys("CIM_B", c.right);
        EXPECT_EQ(c.same, ProviderUtilities::SameInstance(*left, *right)) << c.what;
    }
    WXNInstanceName keyless = pathWithKeys("CIM_A", {});
    EXPECT_FALSE(ProviderUtilities::SameInstance(*keyless, *keyless));
}

TEST(WxnCallbacks, RepositoryDefaultsAnswerNothing)
{
    PlainRepository repository;
    EXPECT_TRUE(repository.startTransaction().IsNull());
    repository.endTransaction(WXNSmrPtr<IWexaTransaction>());
    EXPECT_TRUE(repository.getInstance(pathOf("CIM_A", "Name", "a")).IsNull());
    EXPECT_TRUE(repository.getClass("root/test", "CIM_A").IsNull());
    EXPECT_TRUE(repository.enumerateInstances("root/test", "CIM_A").IsNull());
    EXPECT_TRUE(repository.enumerateClasses("root/test").IsNull());
    EXPECT_TRUE(repository.references(pathOf("CIM_A", "Name", "a"), "", "").IsNull());
    EXPECT_TRUE(repository.createInstance(WXNObject()).IsNull());
    EXPECT_TRUE(repository.executeMethod(pathOf("CIM_A", "Name", "a"), "Reset",
                                         WXNParameterList(), WXNParameterList())
                    .IsNull());
    EXPECT_FALSE(repository.isChildOf("root/test", "CIM_B", "CIM_A"));

    // Without references, associators is an empty list, not null.
    WXNObjectList none = repository.associators(pathOf("CIM_A", "Name", "a"), "", "", "", "");
    ASSERT_FALSE(none.IsNull());
    EXPECT_EQ(0u, none->entries());
}

class WxnRepositoryAssociators : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = pathOf("CIM_Source", "Name", "s");
        repository = new MapRepository;
        repositoryPtr = repository;
        repository->associations = new WXNValSlist<WXNObject>;
        add("s", source, "CIM_Source");
        add("t1", pathOf("CIM_Target", "Name", "t1"), "CIM_Target,CIM_SystemDevice");
        add("t2", pathOf("CIM_Target", "Name", "t2"), "CIM_Target,CIM_System");
    }
    void add(const char* key, const WXNInstanceName& path, const char* baseClasses)
    {
        repository->keys.push_back(key);
        repository->objects.push_back(WXNObject(new FakeObject(path, {}, baseClasses)));
    }
    void associate(const char* role, const char* key)
    {
        repository->associations->append(
            associationOf("Source", source, role, pathOf("CIM_Target", "Name", key)));
    }

    WXNInstanceName source;
    MapRepository* repository;
    WXNSmrPtr<IWexaRepository> repositoryPtr;
};

TEST_F(WxnRepositoryAssociators, ObjectsOnceWithoutSourceLoggingUnreadableTargets)
{
    ServerLogCapture log;
    associate("Target", "t1");
    associate("Target", "t1");
    associate("Target", "gone");
    associate("Other", "t2");
    WXNObjectList list = repositoryPtr->associators(source, "", "", "", "");
    EXPECT_EQ((std::vector<std::string>{"t1", "t2"}), keysOf(list));
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("Provider", log.lines[0].source);
    EXPECT_EQ("Cannot find referenced object in associators request", log.lines[0].text);
    EXPECT_EQ(qumo::log::ILogDestination::LOGSEV_ERROR, log.lines[0].severity);
}

TEST_F(WxnRepositoryAssociators, RoleCountsCaseAndResultClassIsAPartOfTheBaseClassText)
{
    associate("Target", "t1");
    associate("Other", "t2");
    struct Case {
        const char* resultClass;
        const char* resultRole;
        std::vector<std::string> expected;
    } cases[] = {
        {"", "Other", {"t2"}},
        {"", "other", {}},
        {"CIM_System", "", {"t1", "t2"}},   // CIM_SystemDevice contains it
        {"cim_systemdevice", "", {"t1"}},
        {"CIM_Nothing", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, keysOf(repositoryPtr->associators(source, "", c.resultClass, "",
                                                                 c.resultRole)))
            << c.resultClass << "/" << c.resultRole;
}

TEST(WxnCallbacks, ProviderContextDeliversAndHandsOutItsParts)
{
    Server server;
    RecordingLegacyManager* legacy = new RecordingLegacyManager;
    RecordingSMISManager* smis = new RecordingSMISManager;
    qumo::profile::Manager* profiles = new qumo::profile::Manager;
    qumo::ProviderContext context(WXNSmrPtr<IIndicationManager>(legacy),
                                  WXNSmrPtr<qumo::ISMISIndicationManager>(smis),
                                  WXNSmrPtr<qumo::profile::Manager>(profiles), server);

    WXNObject indication(new FakeObject(pathOf("CIM_Alert", "Id", "1"), {}));
    context.deliverIndication("root/interop", indication);
    ASSERT_EQ(1u, smis->received.size());
    EXPECT_EQ("root/interop", smis->namespaces[0]);
    EXPECT_EQ(indication.Get(), smis->received[0].Get());

    WXNSmrPtr<IWexaIndication> legacyIndication(new CWexaIndication(
        indication, IWexaIndication::IndicationChange, WXNSmrPtr<WXNValSlist<WXNString> >(),
        nullptr, IWexaIndication::IndicationInstance, WXNSmrPtr<WXNValSlist<WXNString> >(),
        false));
    context.deliverLegacyIndication(legacyIndication);
    ASSERT_EQ(1u, legacy->received.size());
    EXPECT_EQ(legacyIndication.Get(), legacy->received[0].Get());

    EXPECT_EQ(static_cast<qumo::profile::IManager*>(profiles), context.getProfileManager().Get());
    EXPECT_EQ(legacy, context.getLegacyIndicationManager().Get());
    EXPECT_EQ(smis, context.getSmisIndicationManager().Get());
    EXPECT_EQ(&server, &context.getQumoServer());

    EXPECT_EQ("", str(context.getAdvertisedHostName()));
    EXPECT_EQ("", str(context.getListeningUrl()));
    context.setAdvertisedHostName("array1.example");
    context.setListeningUrl("https://array1.example:5989");
    EXPECT_EQ("array1.example", str(context.getAdvertisedHostName()));
    EXPECT_EQ("https://array1.example:5989", str(context.getListeningUrl()));
}

TEST(WxnCallbacks, ProviderContextWithoutManagers)
{
    Server server;
    qumo::ProviderContext context(WXNSmrPtr<IIndicationManager>(),
                                  WXNSmrPtr<qumo::ISMISIndicationManager>(),
                                  WXNSmrPtr<qumo::profile::Manager>(), server);
    WXNSmrPtr<IWexaIndication> indication(new CWexaIndication(
        WXNObject(), IWexaIndication::IndicationChange, WXNSmrPtr<WXNValSlist<WXNString> >(),
        nullptr, IWexaIndication::IndicationInstance, WXNSmrPtr<WXNValSlist<WXNString> >(),
        false));
    EXPECT_NO_THROW(context.deliverLegacyIndication(indication));
    EXPECT_TRUE(context.getProfileManager().IsNull());
    EXPECT_THROW(context.deliverIndication("root/interop", WXNObject()), WexaBaseException);
}

TEST(WxnCallbacks, OperationInterfaceIsAssertedUntilSet)
{
    Server server;
    qumo::ProviderContext context(WXNSmrPtr<IIndicationManager>(),
                                  WXNSmrPtr<qumo::ISMISIndicationManager>(),
                                  WXNSmrPtr<qumo::profile::Manager>(), server);
    try {
        context.getCimomOperationInterface();
        ADD_FAILURE() << "no assertion";
    } catch (const CI_ExFatal& e) {
        EXPECT_EQ(0xC902u, static_cast<unsigned>(e.getCode()));
        EXPECT_STREQ("! _cimomOperationIfc.IsNull()", e.getArg(1).data());
        EXPECT_NE(0u, e.getLine());
    }
    WXNSmrPtr<IWexaRepository> repository(new PlainRepository);
    context.setOperationIfc(repository);
    EXPECT_EQ(repository.Get(), context.getCimomOperationInterface().Get());
}

TEST(WxnCallbacks, ProviderManagerConnectsTheContext)
{
    EXPECT_EQ(nullptr, WexaProviderPluginManager::getWexaProviderPluginManager());
    EXPECT_FALSE(ProviderRequest::isInitialized());
    Server server;
    WXNSmrPtr<qumo::ProviderContext> context(new qumo::ProviderContext(
        WXNSmrPtr<IIndicationManager>(), WXNSmrPtr<qumo::ISMISIndicationManager>(),
        WXNSmrPtr<qumo::profile::Manager>(), server));
    WXNSmrPtr<qumo::IProviderContext> asInterface;
    CopySmrPtr(asInterface, context);
    WXNSmrPtr<IWexaRepository> repository(new PlainRepository);
    {
        WexaProviderPluginManager manager(repository, asInterface);
        EXPECT_EQ(&manager, WexaProviderPluginManager::getWexaProviderPluginManager());
        EXPECT_EQ(repository.Get(), manager.getRepository().Get());
        EXPECT_EQ(repository.Get(), context->getCimomOperationInterface().Get());
        EXPECT_TRUE(ProviderRequest::isInitialized());
    }
    EXPECT_EQ(nullptr, WexaProviderPluginManager::getWexaProviderPluginManager());
    EXPECT_TRUE(ProviderRequest::isInitialized());  // remembered

    struct Case {
        WXNSmrPtr<qumo::IProviderContext> context;
        const char* assertion;
    } cases[] = {
        {WXNSmrPtr<qumo::IProviderContext>(), "! _providerContext.IsNull()"},
        {WXNSmrPtr<qumo::IProviderContext>(new OtherContext), "! ctx.IsNull()"},
    };
    for (const Case& c : cases) {
        try {
            WexaProviderPluginManager manager(repository, c.context);
            ADD_FAILURE() << c.assertion;
        } catch (const CI_ExFatal& e) {
            EXPECT_EQ(0xC902u, static_cast<unsigned>(e.getCode()));
            EXPECT_STREQ(c.assertion, e.getArg(1).data());
        }
        EXPECT_EQ(nullptr, WexaProviderPluginManager::getWexaProviderPluginManager());
    }
}

// Calls the interface's own bodies explicitly.
class BaseBodies : public IWexaClientIndicationManager {
public:
    bool initialize(qumo::IQumoServer& s) override { return IWexaClientIndicationManager::initialize(s); }
    bool deinitialize() override { return IWexaClientIndicationManager::deinitialize(); }
    bool subscribe(WXNSmrPtr<IWexaInstanceName> n, WXNSmrPtr<IWexaSubscriber> s,
                   IWexaIndication::IndicationType t, WXNSmrPtr<IWexaSubscriptionFilter> f,
                   bool c) override
    {
        return IWexaClientIndicationManager::subscribe(n, s, t, f, c);
    }
    bool unsubscribe(WXNSmrPtr<IWexaInstanceName> n, WXNSmrPtr<IWexaSubscriber> s,
                     IWexaIndication::IndicationType t, WXNSmrPtr<IWexaSubscriptionFilter> f,
                     bool c) override
    {
        return IWexaClientIndicationManager::unsubscribe(n, s, t, f, c);
    }
    WXNuint32 getSessionID() override { return IWexaClientIndicationManager::getSessionID(); }
    void postIndication(WXNSmrPtr<IWexaIndication> i) override
    {
        IWexaClientIndicationManager::postIndication(i);
    }
    void dump(std::ostream& os) override { IWexaClientIndicationManager::dump(os); }
    int getIndicationServerPort() override
    {
        return IWexaClientIndicationManager::getIndicationServerPort();
    }
};

class CountingSubscriber : public IWexaSubscriber {
public:
    bool notify(WXNSmrPtr<IWexaIndication>) override
    {
        ++count;
        return true;
    }
    int count = 0;
};

TEST(WxnCallbacks, ClientIndicationManagerDefaultsReportNothing)
{
    Server server;
    BaseBodies manager;
    WXNSmrPtr<IWexaSubscriber> subscriber(new CountingSubscriber);
    EXPECT_FALSE(manager.initialize(server));
    EXPECT_FALSE(manager.deinitialize());
    EXPECT_FALSE(manager.subscribe(WXNInstanceName(), subscriber, IWexaIndication::IndicationChange,
                                   WXNSmrPtr<IWexaSubscriptionFilter>(), false));
    EXPECT_FALSE(manager.unsubscribe(WXNInstanceName(), subscriber,
                                     IWexaIndication::IndicationChange,
                                     WXNSmrPtr<IWexaSubscriptionFilter>(), false));
    EXPECT_EQ(0u, manager.getSessionID());
    EXPECT_EQ(0, manager.getIndicationServerPort());
    EXPECT_TRUE(manager.getSessionSecret().isNull()) << "no secret: the listener takes nothing";
    std::ostringstream out;
    manager.dump(out);
    EXPECT_EQ("", out.str());
    manager.postIndication(WXNSmrPtr<IWexaIndication>());
}

// Takes the queue on the test's thread, as the manager thread does.
class DrivenManager : public CWexaClientIndicationManager {
public:
    using CClientIndicationManager::_processIndications;
};

TEST(WxnCallbacks, ClientIndicationManagerPostsToMatchingSubscribers)
{
    DrivenManager manager;
    CountingSubscriber* byName = new CountingSubscriber;
    CountingSubscriber* byClass = new CountingSubscriber;
    CountingSubscriber* everything = new CountingSubscriber;
    CountingSubscriber* otherType = new CountingSubscriber;
    WXNSmrPtr<IWexaSubscriber> byNamePtr(byName), byClassPtr(byClass), everythingPtr(everything),
        otherTypePtr(otherType);
    WXNSmrPtr<IWexaSubscriptionFilter> all;
    IWexaIndication::IndicationType changeOrRemoval = static_cast<IWexaIndication::IndicationType>(
        IWexaIndication::IndicationChange | IWexaIndication::IndicationRemoval);
    ASSERT_TRUE(manager.subscribe(pathOf("CIM_Disk", "Id", "1"), byNamePtr, changeOrRemoval, all, false));
    ASSERT_TRUE(manager.subscribe(pathOf("CIM_DISK", "Id", "9"), byClassPtr,
                                  IWexaIndication::IndicationChange, all, true));
    EXPECT_FALSE(manager.subscribe(WXNInstanceName(), everythingPtr,
                                   IWexaIndication::IndicationChange, all, false))
        << "a change subscription without a path has nothing to be keyed by";
    ASSERT_TRUE(manager.subscribe(pathOf("CIM_Disk", "Id", "1"), otherTypePtr,
                                  IWexaIndication::IndicationAddition, all, false));

    // Looked up by its path and by its class list.
    WXNSmrPtr<WXNValSlist<WXNString> > classes(new WXNValSlist<WXNString>());
    classes->append("CIM_DISK");
    WXNSmrPtr<IWexaIndication> change(new CWexaIndication(
        WXNObject(new FakeObject(pathOf("CIM_Disk", "Id", "1"), {})),
        IWexaIndication::IndicationChange, WXNSmrPtr<WXNValSlist<WXNString> >(), nullptr,
        IWexaIndication::IndicationBoth, classes, false));
    manager.postIndication(change);
    EXPECT_EQ(0, byName->count) << "queued until the manager thread takes it";
    manager._processIndications();
    EXPECT_EQ(1, byName->count);
    EXPECT_EQ(1, byClass->count);
    EXPECT_EQ(0, everything->count);
    EXPECT_EQ(0, otherType->count);

    WXNSmrPtr<IWexaIndication> elsewhere(new CWexaIndication(
        WXNObject(new FakeObject(pathOf("CIM_Fan", "Id", "1"), {})),
        IWexaIndication::IndicationChange, WXNSmrPtr<WXNValSlist<WXNString> >(), nullptr,
        IWexaIndication::IndicationInstance, WXNSmrPtr<WXNValSlist<WXNString> >(), false));
    manager.postIndication(elsewhere);
    manager._processIndications();
    EXPECT_EQ(1, byName->count);
    EXPECT_EQ(1, byClass->count);

    std::ostringstream out;
    manager.dump(out);
    EXPECT_NE(std::string::npos, out.str().find("<TD>CIM_DISK</TD><TD>change</TD>")) << out.str();
    EXPECT_TRUE(manager.deinitialize());
    manager.postIndication(change);
    manager._processIndications();
    EXPECT_EQ(2, byName->count) << "delivery goes on without the listener";
}

// Implements only what the base leaves abstract.
class BareClass : public IWexaClass {
public:
    WXNString getNamespace() const override { return "root/test"; }
    qumo::StringIteratorRef getQualifierNames(bool) const override { return nullptr; }
    IQualifierIteratorRef getQualifiers(bool) const override { return nullptr; }
    const qumo::IQualifier* findQualifier(const WXNString&, bool) const override { return nullptr; }
    StringIteratorRef getPropertyDefNames(bool) const override { return nullptr; }
    IPropertyDefIteratorRef getPropertyDefs(bool) const override { return nullptr; }
    const qumo::IPropertyDef* findPropertyDef(const WXNString&, bool) const override
    {
        return nullptr;
    }
    StringIteratorRef getMethodDefNames(bool) const override { return nullptr; }
    IMethodDefIteratorRef getMethodDefs(bool) const override { return nullptr; }
    const qumo::IMethodDef* findMethodDef(const WXNString&, bool) const override { return nullptr; }
    bool isA(const IWexaClass&) const override { return false; }
    bool hasFullMetadata() const override { return false; }
};

TEST(WxnCallbacks, ClassBaseBodies)
{
    BareClass bare;
    EXPECT_EQ("", str(bare.getName()));
    EXPECT_TRUE(bare.getBaseClass().IsNull());
    EXPECT_TRUE(bare.getClassHierarchy().IsNull());
    EXPECT_TRUE(bare.getChildClasses().IsNull());
}

}  // namespace
