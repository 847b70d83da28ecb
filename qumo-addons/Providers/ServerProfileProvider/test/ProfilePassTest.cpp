#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "FrameworkTestSupport.h"
#include "Manager.h"
#include "QUMO_ObjectManager.h"
#include "QumoConfigManager.h"
#include "QUMO_ReferencedProfile.h"
#include "QUMO_RegisteredSubProfile.h"
#include "QUMO_SoftwareIdentity.h"
#include "SPContext.h"
#include "ServerProfileProvider.h"
#include "ServerProfileProviderClassRegistration.h"
#include "BindingTestSupport.h"
#include "SerialTestSupport.h"
#include "wxn_test_util.h"
#include "WexaProviderPluginManager.h"

using namespace qumo::srvprof;
using namespace pftest;
using serialtest::LoggedLine;
using serialtest::ServerLogRecorder;


namespace {

class ProfileContext : public RecordingContext {
public:
    ProfileContext() : manager(new qumo::profile::Manager()) {}
    WXNSmrPtr<qumo::profile::IManager> getProfileManager() override { return manager; }
    WXNSmrPtr<qumo::profile::IManager> manager;
};

WXNSmrPtr<WexaProviderInfo> providerNamed(const char* name, const char* nameSpace)
{
    WXNSmrPtr<WexaProviderInfo> info(new WexaProviderInfo());
    info->setName(name);
    info->setNameSpace(nameSpace);
    return info;
}

std::string prop(const WXNObject& object, const char* name)
{
    WXNSmrPtr<IWexaProperty> property = object->getPropertyByName(name, true);
    if (property.IsNull() || property->getValue().IsNull())
        return "<null>";
    return str(property->getValue()->getAsString());
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string refText(const WXNObject& association, const char* role)
{
    return str(association->getPropertyByName(role, true)->getValue()->getReference()->toString());
}

// A provider with a profile manager, its classes registered, the server
// profile provider itself registered with the provider manager.
class Fixture {
public:
    Fixture() : providers(WXNSmrPtr<IWexaRepository>()), profileContext(new ProfileContext())
    {
        context = profileContext;
        provider.setProviderContext(context);
        providers.addProvider(providerNamed("ServerProfileProvider", "interop"));
        ServerProfileProviderClassRegistration::initialize(provider.getInstanceManager());
        SPContext::GetInstance()->setInstanceManager(provider.getInstanceManager());
    }
    ~Fixture()
    {
        for (const char* root : {"CIM_ManagedElement", "CIM_Component", "CIM_Dependency",
                                 "CIM_ElementConformsToProfile", "CIM_ElementCapabilities"}) {
            WXNSmrPtr<qumo::pf::Class> cls = provider.getInstanceManager().lookupClass(root);
            if (cls.IsNull())
                continue;
            qumo::pf::Class::ClassList all = cls->getDeepChildClasses(true);
            WXNValSlistIterator<WXNSmrPtr<qumo::pf::Class> > it(*all);
            while (it())
                it.key()->setBaseClass(WXNSmrPtr<qumo::pf::Class>());
        }
    }
    qumo::profile::IManager& profiles() { return *profileContext->manager; }
    WXNObjectList all(const char* cls) { return provider.getInstanceManager().enumerateInstances(cls); }
    // The objects of the class whose property holds the value.
    std::vector<WXNObject> where(const char* cls, const char* property, const std::string& value)
    {
        std::vector<WXNObject> out;
        WXNObjectList list = all(cls);
        for (uint64_t i = 0; i < list->entries(); ++i)
            if (prop(list->at(i), property) == value)
                out.push_back(list->at(i));
        return out;
    }
    void pass()
    {
        QUMO_ObjectManager::createAllInstances();
        QUMO_SoftwareIdentity::createAllInstances();
    }

    WexaProviderPluginManager providers;
    TestProvider provider;
    ProfileContext* profileContext;
    WXNSmrPtr<qumo::IProviderContext> context;
};

std::vector<std::string> profileIds(qumo::profile::IManager& manager)
{
    std::vector<std::string> ids;
    WXNSmrPtr<qumo::profile::ProfileList> list = manager.getProfileList();
    WXNValSlistIterator<WXNSmrPtr<qumo::profile::IProfile> > it(*list);
    while (it())
        ids.push_back(str(it.key()->getInstanceID()));
    return ids;
}

TEST(ProfilePassTest, StartUpRegistersSevenProfilesInOrder)
{
    qumo::profile::Manager manager;
    ServerProfileProvider::registerProfiles(manager);
    EXPECT_EQ((std::vector<std::string>{
                  "Vantor Corporation:SMI-S:1.2.0", "Vantor Corporation:SMI-S:1.3.0",
                  "Vantor Corporation:SMI-S:1.4.0", "Vantor Corporation:SMI-S:1.5.0",
                  "Vantor Corporation:SMI-S:1.6.0", "Vantor Corporation:Server Profile:1.1.0",
                  "Vantor Corporation:Profile Registration:1.0.0"}),
              profileIds(manager));
    WXNSmrPtr<qumo::profile::ProfileList> list = manager.getProfileList();
    struct Row {
        size_t index;
        const char* caption;
        const char* elementName;
        const char* registeredName;
        unsigned advertise;
        const char* advertiseText;
    } rows[] = {
        {0, "SMI-S", "SMI-S", "SMI-S", 2, "Not Advertised"},
        {5, "ServerProfileProvider", "CIM", "Server", 3, "SLP"},
        {6, "Profile Registration", "CIM", "Profile Registration", 2, "Not Advertised"},
    };
    for (const Row& r : rows) {
        WXNSmrPtr<qumo::profile::IProfile> p = list->at(r.index);
        EXPECT_EQ(r.caption, str(p->getCaption())) << r.index;
        EXPECT_EQ(r.caption, str(p->getDescription())) << r.index;
        EXPECT_EQ(r.elementName, str(p->getElementName())) << r.index;
        EXPECT_EQ(r.registeredName, str(p->getRegisteredName())) << r.index;
        EXPECT_EQ(r.advertise, p->getAdvertiseType(0)) << r.index;
        EXPECT_EQ(r.advertiseText, str(p->getAdvertiseTypeDescription(0))) << r.index;
        EXPECT_EQ(11u, p->getRegisteredOrganization()) << r.index;
        EXPECT_EQ("ServerProfileProvider", str(p->getProviderName())) << r.index;
    }
    WXNSmrPtr<qumo::profile::StringList> refs = list->at(6)->getReferenceList();
    ASSERT_EQ(1u, refs->entries());
    EXPECT_EQ("Vantor Corporation:Server Profile:1.1.0", str(refs->at(0)));
}

TEST(ProfilePassTest, PassBuildsProfilesIdentityAndAssociations)
{
    Fixture f;
    ServerProfileProvider::registerProfiles(f.profiles());
    f.pass();

    EXPECT_EQ(7u, f.all("QUMO_RegisteredProfile")->entries());
    ASSERT_EQ(1u, f.all("QUMO_SoftwareIdentity")->entries());
    WXNObject identity = f.all("QUMO_SoftwareIdentity")->at(0);
    EXPECT_EQ("Vantor Corporation:ServerProfileProvider", prop(identity, "InstanceID"));
    EXPECT_EQ("ServerProfileProvider", prop(identity, "Name"));
    EXPECT_EQ("2.7.3.1.0.5D", prop(identity, "VersionString"));
    EXPECT_EQ("Vantor Corp", prop(identity, "Manufacturer"));
    EXPECT_EQ(7u, f.all("QUMO_ElementSoftwareIdentity")->entries());

    // The Server profile conforms with the object manager as its element;
    // with the default version 1.1.0 neither it nor Profile Registration
    // conforms to an SMI-S profile.
    std::vector<WXNObject> server = f.where("QUMO_RegisteredProfile", "RegisteredName", "Server");
    ASSERT_EQ(1u, server.size());
    WXNObjectList conforms = f.all("QUMO_ElementConformsToProfile");
    ASSERT_EQ(1u, conforms->entries());
    EXPECT_EQ(str(server[0]->getInstanceName()->toString()), refText(conforms->at(0), "ConformantStandard"));
    EXPECT_EQ(str(f.all("QUMO_ObjectManager")->at(0)->getInstanceName()->toString()),
              refText(conforms->at(0), "ManagedElement"));
    for (const char* version : {"1.2.0", "1.3.0", "1.4.0", "1.5.0", "1.6.0"})
        EXPECT_FALSE(SPContext::GetInstance()->findSMIS(version).IsNull()) << version;

    // Profile Registration references the Server profile once the
    // referenced-profile pass has run.
    QUMO_ReferencedProfile::createAllInstances();
    WXNObjectList referenced = f.all("QUMO_ReferencedProfile");
    ASSERT_EQ(1u, referenced->entries());
    EXPECT_EQ(str(server[0]->getInstanceName()->toString()), refText(referenced->at(0), "Dependent"));

    // A second pass makes nothing new.
    f.pass();
    EXPECT_EQ(7u, f.all("QUMO_RegisteredProfile")->entries());
    EXPECT_EQ(7u, f.all("QUMO_ElementSoftwareIdentity")->entries());
    EXPECT_EQ(1u, f.all("QUMO_ElementConformsToProfile")->entries());
}

TEST(ProfilePassTest, ProvidersMatchByExactNameAndVersionsPickSMIS)
{
    Fixture f;
    ServerProfileProvider::registerProfiles(f.profiles());
    f.providers.addProvider(providerNamed("ArrayProvider", "root/array"));
    struct Row {
        const char* provider;
        const char* name;
        const char* version;
    } rows[] = {
        {"ArrayProvider", "Array", "1.5.0"},
        {"ArrayProvider", "Block Services", "1.4.0"},
        {"serverprofileprovider", "Lost", "1.5.0"},  // no provider of that exact name
    };
    for (const Row& r : rows) {
        WXNSmrPtr<qumo::profile::IProfile> p = f.profiles().createProfileInstance();
        p->setInstanceID(WXNString("Acme:") + r.name);
        p->setRegisteredName(r.name);
        p->setRegisteredVersion(r.version);
        p->setProviderName(r.provider);
        f.profiles().addProfile(p);
    }
    f.pass();
    EXPECT_EQ(9u, f.all("QUMO_RegisteredProfile")->entries());
    EXPECT_TRUE(f.where("QUMO_RegisteredProfile", "RegisteredName", "Lost").empty());
    // One identity per provider, one identity link per profile.
    EXPECT_EQ(2u, f.all("QUMO_SoftwareIdentity")->entries());
    EXPECT_EQ(9u, f.all("QUMO_ElementSoftwareIdentity")->entries());
    // Array 1.5.0 and Block Services 1.4.0 conform to the SMI-S profile of
    // their own version.
    for (const char* name : {"Array", "Block Services"}) {
        WXNObject profile = f.where("QUMO_RegisteredProfile", "RegisteredName", name).at(0);
        std::string path = str(profile->getInstanceName()->toString());
        std::string version = prop(profile, "RegisteredVersion");
        std::string smis = str(SPContext::GetInstance()->findSMIS(version.c_str())->toString());
        bool found = false;
        WXNObjectList conforms = f.all("QUMO_ElementConformsToProfile");
        for (uint64_t i = 0; i < conforms->entries(); ++i)
            found = found || (refText(conforms->at(i), "ManagedElement") == path &&
                              refText(conforms->at(i), "ConformantStandard") == smis);
        EXPECT_TRUE(found) << name;
    }
}

TEST(ProfilePassTest, RequirementOfTheIndicationSubprofileByNameAndVersion)
{
    Fixture f;
    f.providers.addProvider(providerNamed("ArrayProvider", "root/array"));
    QumoConfigManager::getInstance()->setString("Indication", "SubprofileRequiresProfile", "Array,Server");
    qumo::pf::WXNPropertyList keys(new WXNValSlist<WXNProperty>());
    WXNSmrPtr<IWexaValue> id(new CWexaValue(WXNString("Vantor:Ind")));
    keys->append(WXNProperty(new CWexaProperty("InstanceID", id, true)));
    WXNSmrPtr<IWexaInstanceName> indication(
        new qumo::pf::InstanceName("QUMO_RegisteredSubProfile", keys, WXNSmrPtr<IWexaNameSpacePath>()));
    SPContext::GetInstance()->setIndicationInstance(indication, "1.5.0");
    struct Row {
        const char* id;
        const char* name;
        const char* version;
    } rows[] = {{"Acme:Array15", "array", "1.5.0"}, {"Acme:Array14", "Array", "1.4.0"}, {"Acme:Disk", "Disk", "1.5.0"}};
    for (const Row& r : rows) {
        WXNSmrPtr<qumo::profile::IProfile> p = f.profiles().createProfileInstance();
        p->setInstanceID(r.id);
        p->setRegisteredName(r.name);
        p->setRegisteredVersion(r.version);
        p->setProviderName("ArrayProvider");
        f.profiles().addProfile(p);
    }
    f.pass();
    QumoConfigManager::getInstance()->setString("Indication", "SubprofileRequiresProfile", "");
    SPContext::GetInstance()->setIndicationInstance(WXNSmrPtr<IWexaInstanceName>(), "0.0.0");
    WXNObjectList requires = f.all("QUMO_SubProfileRequiresProfile");
    ASSERT_EQ(1u, requires->entries());
    WXNObject array15 = f.where("QUMO_RegisteredProfile", "InstanceID", "Acme:Array15").at(0);
    EXPECT_EQ(str(array15->getInstanceName()->toString()), refText(requires->at(0), "Antecedent"));
    EXPECT_EQ(str(indication->toString()), refText(requires->at(0), "Dependent"));
}

TEST(ProfilePassTest, WithoutIdentityRecordTheDefaultsHold)
{
    Fixture f;
    f.providers.addProvider(providerNamed("DriverProvider", "root/d"));
    WXNSmrPtr<qumo::profile::IProfile> first = f.profiles().createProfileInstance();
    first->setInstanceID("Acme:One");
    first->setRegisteredName("One");
    first->setRegisteredVersion("1.0.0");
    first->setProviderName("DriverProvider");
    f.profiles().addProfile(first);
    f.pass();
    WXNObject identity = f.all("QUMO_SoftwareIdentity")->at(0);
    EXPECT_EQ("DriverProvider", prop(identity, "Name"));
    WXNValue classes = identity->getPropertyByName("Classifications", true)->getValue();
    WXNValue texts = identity->getPropertyByName("ClassificationDescriptions", true)->getValue();
    ASSERT_EQ(1u, classes->getArray()->entries());
    EXPECT_EQ("5", str(classes->getArray()->at(0)->getAsString()));
    ASSERT_EQ(1u, texts->getArray()->entries());
    EXPECT_EQ("Instrumentation", str(texts->getArray()->at(0)->getAsString()));
}

TEST(ProfilePassTest, ProviderLifeCycle)
{
    ServerProfileProvider* provider = ServerProfileProvider::getInstance();
    EXPECT_EQ(provider, ServerProfileProvider::getInstance());
    EXPECT_EQ("ServerProfileProvider", str(provider->getProviderName()));
    EXPECT_TRUE(provider->startTransaction(WXNSmrPtr<WexaTransactionInfo>()).IsNull());
    WXNString version;
    EXPECT_TRUE(provider->getVersion(version));
    EXPECT_EQ("2.7.3.1.0.5D", str(version));
    // Without a context start-up registers nothing; shutdown without a
    // poller still completes.
    provider->startup();
    EXPECT_NO_THROW(provider->shutdown());
    EXPECT_FALSE(provider->getInstanceManager().lookupClass("QUMO_ObjectManager").IsNull());

    // With a profile manager: seven profiles and the initial pass; the
    // poller runs one pass (interval 0) and shutdown waits for it.
    WexaProviderPluginManager providers{WXNSmrPtr<IWexaRepository>()};
    providers.addProvider(providerNamed("ServerProfileProvider", "interop"));
    ProfileContext* profileContext = new ProfileContext();
    provider->setProviderContext(WXNSmrPtr<qumo::IProviderContext>(profileContext));
    provider->startup();
    EXPECT_EQ(7u, profileContext->manager->getProfileList()->entries());
    qumo::pf::InstanceManager& manager = provider->getInstanceManager();
    EXPECT_EQ(1u, manager.enumerateInstances("QUMO_ObjectManager")->entries());
    EXPECT_EQ(7u, manager.enumerateInstances("QUMO_RegisteredProfile")->entries());
    EXPECT_EQ(1u, manager.enumerateInstances("QUMO_SoftwareIdentity")->entries());
    QumoConfigManager::getInstance()->setUint32("ServerProfile", "ServerProfilePollingInterval", 0);
    provider->postStartup();
    EXPECT_NO_THROW(provider->shutdown());
    EXPECT_EQ(1u, manager.enumerateInstances("QUMO_ReferencedProfile")->entries());
}

WXNSmrPtr<qumo::profile::IProfile> addProfile(qumo::profile::IManager& manager, const char* id, const char* name,
                                              const char* version, const char* provider,
                                              std::vector<const char*> references = {})
{
    WXNSmrPtr<qumo::profile::IProfile> p = manager.createProfileInstance();
    p->setInstanceID(id);
    p->setRegisteredName(name);
    p->setRegisteredVersion(version);
    p->setProviderName(provider);
    for (const char* r : references)
        p->addReference(r);
    manager.addProfile(p);
    return p;
}

// The InstanceIDs the referencing profile links to.
std::vector<std::string> referencedBy(Fixture& f, const std::string& antecedentId)
{
    std::vector<std::string> out;
    WXNObjectList all = f.all("QUMO_ReferencedProfile");
    for (uint64_t i = 0; i < all->entries(); ++i) {
        if (!contains(refText(all->at(i), "Antecedent"), "\"" + antecedentId + "\""))
            continue;
        WXNSmrPtr<IWexaInstanceName> dependent =
            all->at(i)->getPropertyByName("Dependent", true)->getValue()->getReference();
        out.push_back(str(dependent->getClassname()) + " " +
                      str(dependent->getKeyPropertyAt(0)->getValue()->getAsString()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ProfilePassTest, ServerAliasesNameTheServerProfileOfTheReferencingVersion)
{
    ServerLogRecorder log;
    Fixture f;
    ServerProfileProvider::registerProfiles(f.profiles());  // Server profile 1.1.0
    f.providers.addProvider(providerNamed("ArrayProvider", "root/array"));
    WXNSmrPtr<qumo::profile::IProfile> array =
        addProfile(f.profiles(), "Acme:Array", "Array", "1.1.0", "ArrayProvider", {"SERVER+1.4.0"});
    WXNSmrPtr<qumo::profile::ISubProfile> sub = array->createSubProfileInstance();
    sub->setInstanceID("Acme:Array Sub");
    sub->setRegisteredName("Array Sub");
    sub->setRegisteredVersion("1.1.0");
    array->addSubProfile(sub);
    // Server+1.2.0 names Server Profile:1.5.0, which does not exist; 1.6.0
    // has no alias and is looked for as written; the subprofile is found
    // as a subprofile.
    addProfile(f.profiles(), "Acme:Disk", "Disk", "1.5.0", "ArrayProvider",
               {"Server+1.2.0", "server+1.6.0", "Acme:Array", "Acme:Array Sub", "Acme:Nowhere"});
    addProfile(f.profiles(), "Acme:Tape", "Tape", "1.1.0", "ArrayProvider", {"server+1.5.0", "SERVER+1.6.0"});
    f.pass();
    QUMO_ReferencedProfile::createAllInstances();

    EXPECT_EQ((std::vector<std::string>{"QUMO_RegisteredProfile Vantor Corporation:Server Profile:1.1.0"}),
              referencedBy(f, "Acme:Array"));
    EXPECT_EQ((std::vector<std::string>{"QUMO_RegisteredProfile Acme:Array",
                                        "QUMO_RegisteredSubProfile Acme:Array Sub"}),
              referencedBy(f, "Acme:Disk"));
    EXPECT_EQ((std::vector<std::string>{"QUMO_RegisteredProfile Vantor Corporation:Server Profile:1.1.0"}),
              referencedBy(f, "Acme:Tape"));
    // With Profile Registration's own reference to the Server profile.
    EXPECT_EQ(5u, f.all("QUMO_ReferencedProfile")->entries());
    // What was not found is named as written.
    std::vector<std::string> missing;
    for (const LoggedLine& line : log.lines)
        if (contains(line.text, "Could not find matching reference: "))
            missing.push_back(line.text);
    EXPECT_EQ((std::vector<std::string>{"Could not find matching reference: Server+1.2.0 for profile: Disk",
                                        "Could not find matching reference: server+1.6.0 for profile: Disk",
                                        "Could not find matching reference: Acme:Nowhere for profile: Disk",
                                        "Could not find matching reference: SERVER+1.6.0 for profile: Tape"}),
              missing);
}

TEST(ProfilePassTest, SubProfileNamesByInstanceId)
{
    Fixture f;
    WXNSmrPtr<IWexaInstanceName> name = QUMO_RegisteredSubProfile::createInstanceName(WXNString("Acme:Sub \"1\""));
    EXPECT_EQ("QUMO_RegisteredSubProfile", str(name->getClassname()));
    ASSERT_EQ(1u, name->getNumberOfKeyProperties());
    EXPECT_EQ("InstanceID", str(name->getKeyPropertyAt(0)->getName()));
    EXPECT_EQ("Acme:Sub \"1\"", str(name->getKeyPropertyAt(0)->getValue()->getAsString()));
    EXPECT_EQ("interop", str(name->getNameSpacePath()->getLocalNameSpacePath()));
    EXPECT_EQ("host", str(name->getNameSpacePath()->getHost()));
}

// An identity record as a provider hands it over: a CIM_SoftwareIdentity.
WXNSmrPtr<IWexaObject> identityRecord(unsigned short major, unsigned short build)
{
    WXNSmrPtr<CWexaBaseObject::PropertyList> props(new CWexaBaseObject::PropertyList());
    auto text = [&](const char* name, const char* value) {
        props->append(WXNProperty(new CWexaProperty(name, WXNValue(new CWexaValue(WXNString(value))), false)));
    };
    auto number = [&](const char* name, unsigned short value) {
        props->append(WXNProperty(new CWexaProperty(name, WXNValue(new CWexaValue(value, CWexaType::uint16)), false)));
    };
    text("VersionString", "4.2.0");
    text("ElementName", "Driver pack");
    text("Caption", "Drivers");
    text("Name", "DriverPack");
    text("Description", "Driver instrumentation");
    text("ClassificationDescriptions", "Driver");
    number("MajorVersion", major);
    number("MinorVersion", 2);
    number("RevisionNumber", 0);
    number("BuildNumber", build);
    number("Classifications", 2);
    return WXNSmrPtr<IWexaObject>(new CWexaObject("root/d", "CIM_SoftwareIdentity", "", props));
}

TEST(ProfilePassTest, IdentityRecordKeepsItsClassificationAcrossRefreshes)
{
    ServerLogRecorder log;  // the change indications are logged
    Fixture f;
    f.providers.addProvider(providerNamed("DriverProvider", "root/d"));
    WXNSmrPtr<qumo::profile::IProfile> one = addProfile(f.profiles(), "Acme:One", "One", "1.0.0", "DriverProvider");
    WXNSmrPtr<qumo::profile::IProfile> two = addProfile(f.profiles(), "Acme:Two", "Two", "1.0.0", "DriverProvider");
    one->addSoftwareIdentity(identityRecord(4, 7));
    two->addSoftwareIdentity(identityRecord(4, 7));
    f.pass();
    ASSERT_EQ(1u, f.all("QUMO_SoftwareIdentity")->entries());
    WXNObject identity = f.all("QUMO_SoftwareIdentity")->at(0);
    const struct {
        const char* property;
        const char* value;
    } rows[] = {
        {"InstanceID", "Vantor Corporation:DriverProvider"}, {"Name", "DriverPack"}, {"VersionString", "4.2.0"},
        {"ElementName", "Driver pack"}, {"Caption", "Drivers"}, {"Description", "Driver instrumentation"},
        {"Manufacturer", "Vantor Corp"}, {"MajorVersion", "4"}, {"MinorVersion", "2"}, {"RevisionNumber", "0"},
        {"BuildNumber", "7"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.value, prop(identity, r.property)) << r.property;
    auto arrays = [&]() {
        WXNValue classes = identity->getPropertyByName("Classifications", true)->getValue();
        WXNValue texts = identity->getPropertyByName("ClassificationDescriptions", true)->getValue();
        std::string out;
        for (uint64_t i = 0; i < classes->getArray()->entries(); ++i)
            out += str(classes->getArray()->at(i)->getAsString()) + ";";
        for (uint64_t i = 0; i < texts->getArray()->entries(); ++i)
            out += str(texts->getArray()->at(i)->getAsString()) + ";";
        return out;
    };
    // The second profile refreshed the identity in the same pass: the
    // arrays still run in step.
    EXPECT_EQ("2;Driver;", arrays());

    // A later pass with a new build number reports that one change only.
    WXNSmrPtr<qumo::pf::Instance> instance;
    ForceCopySmrPtr(instance, identity);
    sptest::ChangeRecorder* recorder = sptest::watch(f.provider, *instance);
    one->addSoftwareIdentity(identityRecord(4, 8));
    two->addSoftwareIdentity(identityRecord(4, 8));
    f.pass();
    EXPECT_EQ("8", prop(identity, "BuildNumber"));
    EXPECT_EQ("2;Driver;", arrays());
    ASSERT_FALSE(recorder->lists.empty());
    EXPECT_EQ((std::vector<std::string>{"BuildNumber"}), recorder->lists.front());
    for (size_t i = 1; i < recorder->lists.size(); ++i)
        EXPECT_TRUE(recorder->lists[i].empty()) << i;
}

// The shipped registration of the provider, read line by line: each class
// with its base and its own properties (name to key flag).
struct RegisteredClass {
    std::string base;
    std::map<std::string, bool> properties;
};

std::string shippedFile(const char* name)
{
    const char* build = getenv("QUMO_BUILD_DIR");
    return wxntest::readFile(std::string(build != nullptr ? build : ".") +
                              "/source/qumo-addons/Providers/ServerProfileProvider/registration/" + name);
}

std::map<std::string, RegisteredClass> shippedClasses()
{
    std::map<std::string, RegisteredClass> classes;
    std::istringstream in(shippedFile("ServerProfileProvider_prg.xml"));
    const std::regex classLine("<Class Name=\"(\\w+)\"(?: BaseClass=\"(\\w+)\")?");
    const std::regex propertyLine("<Property Name=\"(\\w+)\" Type=\"[^\"]+\"");
    std::string line;
    std::string current;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, classLine)) {
            current = m[1];
            classes[current].base = m[2];
        } else if (std::regex_search(line, m, propertyLine)) {
            classes[current].properties[m[1]] = contains(line, "<Qualifier Name=\"Key\">");
        }
    }
    return classes;
}

// Where the class chain declares the property: its key flag; absent when
// no class of the chain declares it.
const bool* declared(const std::map<std::string, RegisteredClass>& classes, std::string cls, const std::string& name)
{
    while (!cls.empty() && classes.count(cls) != 0) {
        const RegisteredClass& c = classes.at(cls);
        auto p = c.properties.find(name);
        if (p != c.properties.end())
            return &p->second;
        cls = c.base;
    }
    return nullptr;
}

TEST(RegistrationFile, NamesEveryServedClassWithItsBase)
{
    Fixture f;
    std::map<std::string, RegisteredClass> classes = shippedClasses();
    std::set<std::string> served;
    for (const char* root : {"CIM_ManagedElement", "CIM_Component", "CIM_Dependency", "CIM_ElementConformsToProfile",
                             "CIM_ElementCapabilities"}) {
        qumo::pf::Class::ClassList all = f.provider.getInstanceManager().lookupClass(root)->getDeepChildClasses(true);
        WXNValSlistIterator<WXNSmrPtr<qumo::pf::Class> > it(*all);
        while (it()) {
            const std::string name = str(it.key()->getClassName());
            served.insert(name);
            ASSERT_EQ(1u, classes.count(name)) << name;
            WXNSmrPtr<qumo::pf::Class> base = it.key()->getBaseClass();
            EXPECT_EQ(base.IsNull() ? std::string() : str(base->getClassName()), classes[name].base) << name;
        }
    }
    EXPECT_EQ(classes.size(), served.size());

    // Only administrators, for every class.
    std::set<std::string> guarded;
    std::istringstream roles(shippedFile("ServerProfileProvider_Roles.xml"));
    std::string line;
    std::smatch m;
    const std::regex object("<Object Name=\"(\\w+)\"><Role Name=\"administrator\"/></Object>");
    while (std::getline(roles, line)) {
        if (std::regex_search(line, m, object))
            guarded.insert(m[1]);
        EXPECT_FALSE(contains(line, "<Role Name=\"") && !std::regex_search(line, object)) << line;
    }
    EXPECT_EQ(served, guarded);
}

TEST(RegistrationFile, DeclaresEveryPropertyThePassesBuild)
{
    Fixture f;
    ServerProfileProvider::registerProfiles(f.profiles());
    f.providers.addProvider(providerNamed("ArrayProvider", "root/array"));
    WXNSmrPtr<qumo::profile::IProfile> array = addProfile(f.profiles(), "Acme:Array", "Array", "1.1.0", "ArrayProvider");
    WXNSmrPtr<qumo::profile::ISubProfile> sub = array->createSubProfileInstance();
    sub->setInstanceID("Acme:Array Sub");
    array->addSubProfile(sub);
    array->addSoftwareIdentity(identityRecord(1, 1));
    f.pass();
    QUMO_ReferencedProfile::createAllInstances();

    std::map<std::string, RegisteredClass> classes = shippedClasses();
    std::set<std::string> seen;
    for (const auto& c : classes) {
        WXNObjectList all = f.all(c.first.c_str());
        for (uint64_t i = 0; i < all->entries(); ++i) {
            WXNObject object = all->at(i);
            const std::string cls = str(object->getClassName());
            seen.insert(cls);
            for (size_t p = 0; p < object->getNumberOfProperties(true); ++p) {
                WXNSmrPtr<IWexaProperty> property = object->getPropertyAt(p, true);
                const std::string name = str(property->getName());
                const bool* key = declared(classes, cls, name);
                ASSERT_NE(nullptr, key) << cls << "." << name;
                EXPECT_EQ(property->isKey(), *key) << cls << "." << name;
            }
        }
    }
    // Every kind of instance a pass makes without adapters was looked at.
    for (const char* cls : {"QUMO_ObjectManager", "QUMO_System", "QUMO_Namespace", "QUMO_RegisteredProfile",
                            "QUMO_RegisteredSubProfile", "QUMO_SoftwareIdentity", "QUMO_QueryCapabilities",
                            "QUMO_ElementCapabilities", "QUMO_HostedService", "QUMO_NamespaceInManager",
                            "QUMO_ElementConformsToProfile", "QUMO_ElementSoftwareIdentity", "QUMO_ReferencedProfile",
                            "QUMO_SubProfileRequiresProfile"})
        EXPECT_EQ(1u, seen.count(cls)) << cls;
}

// The properties an instance flags as keys are the keys its name gives, so
// that a client that names it by its keys (WS-Management's selectors, the
// REST address its keys make) finds it under the name the server wrote.
TEST(RegistrationFile, EveryInstanceFlagsAsKeysTheKeysOfItsName)
{
    Fixture f;
    ServerProfileProvider::registerProfiles(f.profiles());
    f.providers.addProvider(providerNamed("ArrayProvider", "root/array"));
    WXNSmrPtr<qumo::profile::IProfile> array = addProfile(f.profiles(), "Acme:Array", "Array", "1.1.0", "ArrayProvider");
    array->addSoftwareIdentity(identityRecord(1, 1));
    f.pass();
    QUMO_ReferencedProfile::createAllInstances();

    std::set<std::string> seen;
    for (const auto& c : shippedClasses()) {
        WXNObjectList all = f.all(c.first.c_str());
        for (uint64_t i = 0; i < all->entries(); ++i) {
            WXNObject object = all->at(i);
            const std::string cls = str(object->getClassName());
            seen.insert(cls);
            std::set<std::string> flagged;
            for (size_t p = 0; p < object->getNumberOfProperties(true); ++p) {
                WXNSmrPtr<IWexaProperty> property = object->getPropertyAt(p, true);
                if (property->isKey())
                    flagged.insert(str(property->getName()));
            }
            std::set<std::string> named;
            WXNSmrPtr<IWexaInstanceName> name = object->getInstanceName();
            ASSERT_FALSE(name.IsNull()) << cls;
            for (size_t k = 0; k < name->getNumberOfKeyProperties(); ++k)
                named.insert(str(name->getKeyPropertyAt(k)->getName()));
            EXPECT_EQ(named, flagged) << cls;
        }
    }
    for (const char* cls : {"QUMO_ObjectManager", "QUMO_System", "QUMO_SoftwareIdentity", "QUMO_ElementSoftwareIdentity"})
        EXPECT_EQ(1u, seen.count(cls)) << cls;
}

}  // namespace
