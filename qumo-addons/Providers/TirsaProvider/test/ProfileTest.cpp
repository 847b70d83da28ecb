// The registered profiles of the provider behind the bridge, copied into
// the server's own profile manager, and the plug-in's version taken from
// its software identity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Globals.h"
#include "IWexaInstanceName.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "PluginTestSupport.h"
#include "ProfileSoftwareIdentity.h"
#include "WexaProviderTransaction.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "manager/Profile.h"

namespace {

using namespace pltest;
using qumo::provider::tirsa::manager::Profile;

// A text as the server log holds it: every '%' doubled.
std::string logged(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

std::string str(const WXNString& t) { return t.isNull() ? std::string() : std::string(t.data(), t.length()); }

template <class List, class F>
std::string join(const WXNSmrPtr<List>& list, F each)
{
    std::string out;
    if (list.IsNull())
        return "-";
    for (size_t i = 0; i < list->entries(); ++i)
        out += (i ? "," : "") + each(list->at(i));
    return out;
}

// Every field that the copy sets, one text.
std::string describe(const WXNSmrPtr<qumo::profile::IProfile>& p, bool sub = false)
{
    std::string out = str(p->getRegisteredName()) + " provider=" + str(p->getProviderName()) +
                      " caption=" + str(p->getCaption()) + " description=" + str(p->getDescription()) +
                      " element=" + str(p->getElementName()) + " id=" + str(p->getInstanceID()) +
                      " other=" + str(p->getOtherRegisteredOrganization()) + " version=" +
                      str(p->getRegisteredVersion()) + " organization=" +
                      std::to_string(p->getRegisteredOrganization()) +
                      " types=" + join(p->getAdvertiseTypeList(), [](WXNuint16 v) { return std::to_string(v); }) +
                      " descriptions=" + join(p->getAdvertiseTypeDescriptionList(), str) +
                      " instance=" + (p->getProfileInstance().IsNull() ? "-" : str(p->getProfileInstance()->toFullPathString()));
    if (sub)
        return out;
    out += " elements=" + join(p->getInstanceNameList(), [](const WXNSmrPtr<IWexaInstanceName>& n) {
               return str(n->toFullPathString());
           });
    out += " references=" + join(p->getReferenceList(), str);
    out += " subs=[" + join(p->getSubProfileList(), [](const WXNSmrPtr<qumo::profile::ISubProfile>& s) {
               WXNSmrPtr<qumo::profile::IProfile> asProfile;
               CopySmrPtr(asProfile, s);
               return describe(asProfile, true);
           }) + "]";
    const WXNSmrPtr<qumo::profile::ProfileSoftwareIdentity> software = p->getSoftwareIdentity();
    out += " software=" + (software.IsNull() ? std::string("-") : str(software->getVersionString()));
    return out;
}

std::vector<std::string> registered(Context& context)
{
    std::vector<std::string> out;
    const WXNSmrPtr<qumo::profile::ProfileList> list = context.profiles->getProfileList();
    for (size_t i = 0; i < list->entries(); ++i)
        out.push_back(describe(list->at(i)));
    return out;
}

std::string path(const api::InstanceRef& instance)
{
    // The server's text writes class names in lower case.
    std::string cls = instance->getClass().getName();
    for (char& c : cls)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const api::FoundProperty id = instance->findProperty("InstanceID");
    const std::string key = id != nullptr ? "InstanceID=\"" + id->getValue().getString() + "\""
                                          : "Id=\"" + instance->getProperty("Id").getValue().getString() + "\"";
    return std::string("//advertised.host/") + NS + ":" + cls + "." + key;
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        serverLog().take();
        Session::get().clear();
        qumo::provider::tirsa::n_pluginVersion = WXNString();
    }
    void TearDown() override
    {
        Session::get().clear();
        qumo::provider::tirsa::n_pluginVersion = WXNString();
    }

    Session& session = Session::get();
    Context* context = new Context();
    WXNSmrPtr<qumo::IProviderContext> held{context};
    Bridge bridge{held};
    Profile profile{bridge.container(), "pltest:plugin"};
};

api::InstanceRef fullProfile(Session& s, const std::string& id, const std::string& name,
                             const std::string& className = "CIM_RegisteredProfile")
{
    return s.add(className, {{"InstanceID", text(id)},
                             {"RegisteredName", text(name)},
                             {"Caption", text(name + " caption")},
                             {"Description", text(name + " description")},
                             {"ElementName", text(name + " element")},
                             {"OtherRegisteredOrganization", text("other")},
                             {"RegisteredVersion", text("1.5.0")},
                             {"AdvertiseTypes", u16s({3, 2})},
                             {"AdvertiseTypeDescriptions", texts({"SLP", "Not Advertised"})},
                             {"RegisteredOrganization", u16(2)}});
}

TEST_F(ProfileTest, ProfilesWithTheirElementsSubProfilesAndFirstSoftwareIdentity)
{
    const api::InstanceRef array = fullProfile(session, "prof:array", "Array");
    const api::InstanceRef server = fullProfile(session, "prof:server", "sErVeR");
    const api::InstanceRef block = fullProfile(session, "prof:block", "Block Services", "CIM_RegisteredSubProfile");
    const api::InstanceRef plain = fullProfile(session, "prof:plain", "Plain");
    const api::InstanceRef e1 = session.add("PL_Element", {{"Id", text("e1")}});
    const api::InstanceRef e2 = session.add("PL_Element", {{"Id", text("e2")}});
    const api::InstanceRef s1 = session.add("CIM_SoftwareIdentity", {{"InstanceID", text("sw1")}, {"VersionString", text("7.1")}});
    const api::InstanceRef s2 = session.add("CIM_SoftwareIdentity", {{"InstanceID", text("sw2")}, {"VersionString", text("7.2")}});
    const api::InstanceRef s3 = session.add("CIM_SoftwareIdentity", {{"InstanceID", text("sw3")}, {"VersionString", text("7.3")}});
    for (const api::InstanceRef& e : {e1, e2})
        session.add("CIM_ElementConformsToProfile", {{"ConformantStandard", ref(array)}, {"ManagedElement", ref(e)}});
    session.add("CIM_ElementConformsToProfile", {{"ConformantStandard", ref(block)}, {"ManagedElement", ref(e1)}});
    // The array references the sub-profile and the plain profile; the plain
    // one references the array in turn.
    session.add("CIM_ReferencedProfile", {{"Antecedent", ref(array)}, {"Dependent", ref(block)}});
    session.add("CIM_ReferencedProfile", {{"Antecedent", ref(array)}, {"Dependent", ref(plain)}});
    session.add("CIM_ReferencedProfile", {{"Antecedent", ref(plain)}, {"Dependent", ref(array)}});
    for (const api::InstanceRef& s : {s1, s2, s3})
        session.add("CIM_ElementSoftwareIdentity", {{"Antecedent", ref(s)}, {"Dependent", ref(array)}});
    session.add("CIM_ElementSoftwareIdentity", {{"Antecedent", ref(s2)}, {"Dependent", ref(plain)}});

    profile.getPluginVersion();
    EXPECT_EQ("7.1", str(qumo::provider::tirsa::n_pluginVersion));
    WXNString version;
    EXPECT_TRUE(bridge.provider->getVersion(version));
    EXPECT_EQ("7.1", str(version));

    profile.populateProfiles();
    const std::string tail = " other=other version=1.5.0 organization=2 types=3,2 descriptions=SLP,Not Advertised";
    const auto head = [&](const std::string& name, const std::string& id) {
        return name + " provider=pltest:plugin caption=" + name + " caption description=" + name +
               " description element=" + name + " element id=" + id + tail;
    };
    EXPECT_EQ((std::vector<std::string>{
                  head("Array", "prof:array") + " instance=" + path(array) + " elements=" + path(e1) + "," +
                      path(e2) + " references=prof:block,prof:plain subs=[" + head("Block Services", "prof:block") +
                      " instance=-] software=7.1",
                  // Referenced by the array, it is still a profile of its own.
                  head("Plain", "prof:plain") + " instance=" + path(plain) +
                      " elements= references=prof:array subs=[] software=7.2",
              }),
              registered(*context));
    const std::string source = "pltest:plugin|2|";
    EXPECT_EQ((std::vector<std::string>{
                  source + "2 association instances of type CIM_ElementSoftwareIdentity found starting from class "
                           "CIM_RegisteredProfile instanceID prof:array. Skipping association " +
                      logged(s2->instanceName()),
                  source + "3 association instances of type CIM_ElementSoftwareIdentity found starting from class "
                           "CIM_RegisteredProfile instanceID prof:array. Skipping association " +
                      logged(s3->instanceName()),
                  "pltest:plugin|3|No assocations of type CIM_ElementConformsToProfile from instance " +
                      logged(plain->instanceName()),
              }),
              serverLog().take());
}

TEST_F(ProfileTest, AProviderWithoutRegisteredProfilesRegistersNothingAndKeepsTheModuleVersion)
{
    fullProfile(session, "prof:array", "Array");
    session.add("CIM_SoftwareIdentity", {{"InstanceID", text("sw1")}, {"VersionString", text("7.1")}});
    session.hide("CIM_RegisteredProfile");
    session.hide("CIM_SoftwareIdentity");
    profile.getPluginVersion();
    profile.populateProfiles();
    EXPECT_EQ(std::vector<std::string>(), registered(*context));
    EXPECT_EQ(std::vector<std::string>(), serverLog().take());
    EXPECT_TRUE(qumo::provider::tirsa::n_pluginVersion.isNull());
    WXNString module, version;
    ASSERT_TRUE(WexaProviderGetDllVersion(module));
    EXPECT_TRUE(bridge.provider->getVersion(version));
    EXPECT_EQ(str(module), str(version));

    // A software identity class without instances, or without the version,
    // leaves it too.
    session.clear();
    profile.getPluginVersion();
    session.add("CIM_SoftwareIdentity", {{"InstanceID", text("sw1")}});
    profile.getPluginVersion();
    EXPECT_TRUE(qumo::provider::tirsa::n_pluginVersion.isNull());
}

TEST_F(ProfileTest, MissingAssociationClassesAreNotedAndTheirStepsSkipped)
{
    const api::InstanceRef array = fullProfile(session, "prof:array", "Array");
    const api::InstanceRef block = fullProfile(session, "prof:block", "Block", "CIM_RegisteredSubProfile");
    session.add("CIM_ReferencedProfile", {{"Antecedent", ref(array)}, {"Dependent", ref(block)}});
    session.hide("CIM_ReferencedProfile");
    session.hide("CIM_ElementConformsToProfile");
    session.hide("CIM_ElementSoftwareIdentity");
    profile.populateProfiles();
    // The sub-profile is not a profile of its own.
    const std::string tail = " other=other version=1.5.0 organization=2 types=3,2 descriptions=SLP,Not Advertised";
    EXPECT_EQ((std::vector<std::string>{"Array provider=pltest:plugin caption=Array caption description=Array "
                                        "description element=Array element id=prof:array" + tail +
                                        " instance=" + path(array) + " elements= references= subs=[] software=-"}),
              registered(*context));
    EXPECT_EQ((std::vector<std::string>{"pltest:plugin|3|No association class CIM_ReferencedProfile",
                                        "pltest:plugin|3|No association class CIM_ElementConformsToProfile"}),
              serverLog().take());

}

// An instance that holds no value: each property gets its default in the
// type its class defines, noted at information.
TEST_F(ProfileTest, UnsetPropertiesTakeTheirDefaults)
{
    const api::InstanceRef bare = session.add("CIM_RegisteredProfile", {{"InstanceID", text("bare")}});
    const api::InstanceRef typed = session.add(
        "CIM_RegisteredProfile", {{"InstanceID", text("typed")}, {"AdvertiseTypes", api::Value(api::Type::TYPE_UINT16_ARRAY)}});
    // Properties its class does not define take the types of the server's profile record.
    const api::InstanceRef narrow = session.add("PL_NarrowProfile", {{"InstanceID", text("narrow")}});
    struct Case {
        api::InstanceRef instance;
        const char* property;
        const char* defaultText;
        const char* type;
        const char* value;
        bool logged;
    } cases[] = {
        {bare, "RegisteredName", "SMI-S", "string", "SMI-S", true},
        {bare, "InstanceID", "whatever", "string", "bare", false},
        {bare, "AdvertiseTypes", "2", "uint16[]", "\"2\"", true},
        {typed, "AdvertiseTypes", "2", "uint16[]", "\"2\"", false},  // held, unassigned
        {bare, "AdvertiseTypeDescriptions", "Not Advertised", "string[]", "\"Not Advertised\"", true},
        {bare, "RegisteredOrganization", "11", "uint16", "11", true},
        {bare, "OtherRegisteredOrganization", "", "string", "", true},
        {narrow, "RegisteredName", "SMI-S", "string", "SMI-S", true},
        {narrow, "OtherRegisteredOrganization", "", "string", "", true},
        {narrow, "Description", "SMI-S", "string", "SMI-S", true},
        {narrow, "AdvertiseTypes", "2", "uint16[]", "\"2\"", true},
        {narrow, "AdvertiseTypeDescriptions", "Not Advertised", "string[]", "\"Not Advertised\"", true},
        {narrow, "RegisteredOrganization", "11", "uint16", "11", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        const WXNSmrPtr<IWexaValue> v = profile.getValue(c.instance, c.property, c.defaultText);
        ASSERT_FALSE(v.IsNull());
        ASSERT_FALSE(v->getType().IsNull());
        EXPECT_EQ(c.type, str(v->getType()->getName()) + (v->getType()->isArray() ? "[]" : ""));
        EXPECT_EQ(c.value, str(v->getAsString()));
        EXPECT_EQ(c.logged ? std::vector<std::string>{std::string("pltest:plugin|3|Could not find defined property: ") +
                                                      c.property}
                           : std::vector<std::string>(),
                  serverLog().take());
    }
    // A type that profiles do not use: a value without type or content.
    const WXNSmrPtr<IWexaValue> odd = profile.getValue(bare, "Odd", "5");
    ASSERT_FALSE(odd.IsNull());
    EXPECT_EQ("void", str(odd->getType()->getName()));
    EXPECT_FALSE(odd->isAssigned());
    EXPECT_EQ((std::vector<std::string>{"pltest:plugin|3|Could not find defined property: Odd",
                                        "pltest:plugin|1|Unsupported type for profile registration: uint32"}),
              serverLog().take());

    // The whole profile from defaults.
    session.clear();
    const api::InstanceRef only = session.add("CIM_RegisteredProfile", {{"InstanceID", text("only")}});
    profile.populateProfiles();
    EXPECT_EQ((std::vector<std::string>{"SMI-S provider=pltest:plugin caption=SMI-S description=SMI-S element=SMI-S "
                                        "id=only other= version=1.2.0 organization=11 types=2 descriptions=Not "
                                        "Advertised instance=" + path(only) + " elements= references= subs=[] software=-"}),
              registered(*context));
    std::vector<std::string> lines;
    for (const char* p : {"RegisteredName", "Caption", "Description", "ElementName", "OtherRegisteredOrganization",
                          "RegisteredVersion", "AdvertiseTypes", "AdvertiseTypeDescriptions", "RegisteredOrganization"})
        lines.push_back(std::string("pltest:plugin|3|Could not find defined property: ") + p);
    for (const char* a : {"CIM_ElementConformsToProfile", "CIM_ReferencedProfile", "CIM_ElementSoftwareIdentity"})
        lines.push_back(std::string("pltest:plugin|3|No assocations of type ") + a + " from instance " +
                        logged(only->instanceName()));
    EXPECT_EQ(lines, serverLog().take());
}

TEST_F(ProfileTest, TheDefaultInstanceIdNamesTheOrganisationAndVersion)
{
    // An instance of no key at all; only its values are read.
    const api::InstanceRef keyless = session.add("CIM_RegisteredProfile", {});
    const WXNSmrPtr<qumo::profile::IProfile> target = context->profiles->createProfileInstance();
    EXPECT_EQ("VANTOR Corporation:SMI-S:1.2.0", str(profile.populateProfile(keyless, target)));
    EXPECT_EQ("VANTOR Corporation:SMI-S:1.2.0", str(target->getInstanceID()));
    EXPECT_EQ("pltest:plugin", str(target->getProviderName()));
}

TEST_F(ProfileTest, ServerProfilesAreLeftToTheServerButServerSubProfilesAreKept)
{
    const api::InstanceRef array = fullProfile(session, "prof:array", "Array");
    fullProfile(session, "prof:server", "SERVER");
    fullProfile(session, "prof:server2", "server");
    const api::InstanceRef sub = fullProfile(session, "prof:subserver", "Server", "CIM_RegisteredSubProfile");
    session.add("CIM_ReferencedProfile", {{"Antecedent", ref(array)}, {"Dependent", ref(sub)}});
    profile.populateProfiles();
    const std::vector<std::string> got = registered(*context);
    ASSERT_EQ(1u, got.size());
    EXPECT_NE(std::string::npos, got[0].find(" references=prof:subserver subs=[Server provider=pltest:plugin ")) << got[0];
    const WXNSmrPtr<qumo::profile::ProfileList> list = context->profiles->getProfileList();
    EXPECT_EQ("Array", str(list->at(0)->getRegisteredName()));
}

TEST_F(ProfileTest, AContextWithoutAProfileManagerRegistersNothing)
{
    fullProfile(session, "prof:array", "Array");
    context->profiles = WXNSmrPtr<qumo::profile::IManager>();
    Profile without(bridge.container(), "pltest:plugin");
    without.populateProfiles();
    EXPECT_EQ(std::vector<std::string>(), serverLog().take());
}

TEST_F(ProfileTest, ClassesAreFoundUnderTheFirstNamespaceThatHasThem)
{
    // The session's classes live under its second namespace only.
    const api::ClassDef* found = profile.findClass("CIM_RegisteredProfile", true);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(std::string(NS) + ":CIM_RegisteredProfile", found->getFqName());
    EXPECT_EQ(nullptr, profile.findClass("", true));
    EXPECT_EQ(nullptr, profile.findClass(nullptr, true));
    EXPECT_EQ(nullptr, profile.findClass("CIM_Nothing", false));
    EXPECT_EQ(std::vector<std::string>(), serverLog().take());
    EXPECT_EQ(nullptr, profile.findClass("CIM_Nothing", true));
    EXPECT_EQ(std::vector<std::string>{"pltest:plugin|3|No association class CIM_Nothing"}, serverLog().take());
}

}  // namespace
