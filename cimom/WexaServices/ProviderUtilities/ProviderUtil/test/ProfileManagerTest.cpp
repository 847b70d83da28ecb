#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "LogRecorder.h"
#include "Manager.h"
#include "WXNBoundsException.h"

using namespace qumo::profile;

namespace {

std::string str(const WXNString& s)
{
    return std::string(s.isNull() ? "" : (const char*)s);
}

std::vector<int> numbers(const WXNSmrPtr<UInt16List>& list)
{
    std::vector<int> out;
    for (uint64_t i = 0; i < list->entries(); ++i)
        out.push_back(list->at(i));
    return out;
}

std::vector<std::string> texts(const WXNSmrPtr<StringList>& list)
{
    std::vector<std::string> out;
    for (uint64_t i = 0; i < list->entries(); ++i)
        out.push_back(str(list->at(i)));
    return out;
}

WXNSmrPtr<IWexaInstanceName> instanceName(const char* cls)
{
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(
        cls, WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(),
        WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", "root/test"))));
}

// Runs f, expects the out-of-bounds WexaBaseException with where and message.
template <class F>
void expectOutOfBounds(F f, const char* where, const char* message, const char* what)
{
    try {
        f();
        ADD_FAILURE() << what << ": nothing thrown";
    } catch (const WXNBoundsException&) {
        ADD_FAILURE() << what << ": list bounds exception instead";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(str(e.getWhere()), where) << what;
        EXPECT_EQ(str(e.getMessage()), message) << what;
        EXPECT_EQ(e.getCode(), -1) << what;
        EXPECT_EQ(str(e.getType()), "UnKnown") << what;  // empty type
    }
}

}  // namespace

TEST(ProfileManagerTest, RegistryLookupAndCopies)
{
    Manager manager;
    WXNSmrPtr<IProfile> first = manager.createProfileInstance();
    WXNSmrPtr<IProfile> second = manager.createProfileInstance();
    first->setRegisteredName("Array");
    second->setRegisteredName("Array");
    EXPECT_EQ(manager.getProfileList()->entries(), 0u);  // creating does not register
    manager.addProfile(first);
    WXNSmrPtr<ProfileList> before = manager.getProfileList();
    manager.addProfile(second);
    EXPECT_EQ(manager.getProfile("Array").Get(), first.Get());
    EXPECT_TRUE(manager.getProfile("array").IsNull());
    EXPECT_TRUE(manager.getProfile("Server").IsNull());
    EXPECT_EQ(before->entries(), 1u);
    EXPECT_EQ(manager.getProfileList()->entries(), 2u);
    EXPECT_EQ(manager.getProfileList()->at(1).Get(), second.Get());

    // A null entry fails the walk: logged once, thrown on.
    LogRecorder log;
    manager.addProfile(WXNSmrPtr<IProfile>());
    EXPECT_EQ(manager.getProfile("Array").Get(), first.Get());  // found before the null
    EXPECT_ANY_THROW(manager.getProfile("Server"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].source, "Manager::getProfile()");
    EXPECT_EQ(log.lines[0].text, "Exception during profile retrieval ");
}

TEST(ProfileManagerTest, FieldsAndAppendingSetters)
{
    Manager manager;
    WXNSmrPtr<IProfile> p = manager.createProfileInstance();
    EXPECT_TRUE(p->getCaption().isNull());
    EXPECT_EQ(p->getRegisteredOrganization(), 0);
    p->setCaption("c");
    p->setDescription("d");
    p->setElementName("e");
    p->setInstanceID("i");
    p->setOtherRegisteredOrganization("o");
    p->setRegisteredName("n");
    p->setRegisteredOrganization(11);
    p->setRegisteredVersion("1.5");
    p->setProviderName("prov");
    struct Case {
        const char* field;
        WXNString value;
        const char* expected;
    } cases[] = {
        {"caption", p->getCaption(), "c"},
        {"description", p->getDescription(), "d"},
        {"element name", p->getElementName(), "e"},
        {"instance id", p->getInstanceID(), "i"},
        {"other organization", p->getOtherRegisteredOrganization(), "o"},
        {"registered name", p->getRegisteredName(), "n"},
        {"registered version", p->getRegisteredVersion(), "1.5"},
        {"provider name", p->getProviderName(), "prov"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(c.value), c.expected) << c.field;
    EXPECT_EQ(p->getRegisteredOrganization(), 11);

    p->addReference("r1");
    WXNSmrPtr<StringList> refs = p->getReferenceList();
    p->addReference("r1");
    EXPECT_EQ(texts(refs), (std::vector<std::string>{"r1"}));
    EXPECT_EQ(texts(p->getReferenceList()), (std::vector<std::string>{"r1", "r1"}));

    p->setAdvertiseTypeDescription("x");
    WXNSmrPtr<StringList> replacement(new StringList());
    replacement->append("a");
    replacement->append("b");
    p->setAdvertiseTypeDescription(replacement);
    replacement->append("c");  // the profile keeps its own copy
    p->setAdvertiseTypeDescription("z", 1);
    EXPECT_EQ(texts(p->getAdvertiseTypeDescriptionList()), (std::vector<std::string>{"a", "z", "b"}));
    EXPECT_EQ(str(p->getAdvertiseTypeDescription(2)), "b");

    WXNSmrPtr<IWexaInstanceName> n1 = instanceName("A"), n2 = instanceName("B"), n3 = instanceName("C");
    p->setInstanceName(n1);
    p->setInstanceName(n2);
    p->setInstanceName(n3, 1);
    WXNSmrPtr<InstanceNameList> names = p->getInstanceNameList();
    ASSERT_EQ(names->entries(), 3u);
    EXPECT_EQ(names->at(1).Get(), n3.Get());
    EXPECT_EQ(p->getInstanceName(2).Get(), n2.Get());
    WXNSmrPtr<InstanceNameList> one(new InstanceNameList());
    one->append(n2);
    p->setInstanceName(one);
    EXPECT_EQ(p->getInstanceNameList()->entries(), 1u);

    p->setProfileInstance(n1);
    EXPECT_EQ(p->getProfileInstance().Get(), n1.Get());
}

TEST(ProfileManagerTest, IndexedAccessBounds)
{
    LogRecorder log;
    Manager manager;
    WXNSmrPtr<IProfile> p = manager.createProfileInstance();
    const char* adv = "AdvertiseType array reference out of bounds";
    const char* inst = "InstanceName array reference out of bounds";
    expectOutOfBounds([&]() { p->setAdvertiseType(4, 0); }, "qumo::profile::Profile::setAdvertiseType", adv,
                      "insert into empty list");
    p->setAdvertiseType(2);
    p->setAdvertiseType(3);
    p->setAdvertiseType(9, 1);
    EXPECT_EQ(numbers(p->getAdvertiseTypeList()), (std::vector<int>{2, 9, 3}));
    EXPECT_EQ(p->getAdvertiseType(1), 9);
    WXNSmrPtr<UInt16List> two(new UInt16List());
    two->append(2);
    two->append(3);
    p->setAdvertiseType(two);
    expectOutOfBounds([&]() { p->setAdvertiseType(9, 2); }, "qumo::profile::Profile::setAdvertiseType", adv,
                      "insert at end");
    EXPECT_EQ(numbers(p->getAdvertiseTypeList()), (std::vector<int>{2, 3}));
    expectOutOfBounds([&]() { p->getAdvertiseType(5); }, "qumo::profile::Profile::getAdvertiseType", adv,
                      "read past end");
    expectOutOfBounds([&]() { p->setAdvertiseTypeDescription("t", 0); },
                      "qumo::profile::Profile::setAdvertiseTypeDescription", adv, "description into empty list");
    expectOutOfBounds([&]() { p->getInstanceName(0); }, "qumo::profile::Profile::getInstanceName", inst,
                      "instance name from empty list");
    expectOutOfBounds([&]() { p->setInstanceName(instanceName("A"), 0); },
                      "qumo::profile::Profile::setInstanceName", inst, "instance name into empty list");
    EXPECT_TRUE(log.lines.empty()) << log.lines[0].source;

    // The description read has no check of its own: the list's exception
    // is logged and thrown on.
    p->setAdvertiseTypeDescription("a");
    p->setAdvertiseTypeDescription("b");
    EXPECT_THROW(p->getAdvertiseTypeDescription(5), WXNBoundsException);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].source, "Profile::getAdvertiseTypeDescription()");
}

TEST(ProfileManagerTest, FailuresInsideTheLockAreLoggedAndThrownOn)
{
    LogRecorder log;
    Manager manager;
    WXNSmrPtr<IProfile> profile = manager.createProfileInstance();
    WXNSmrPtr<ISubProfile> sub = profile->createSubProfileInstance();
    WXNSmrPtr<IProfile> subAsProfile;
    CopySmrPtr(subAsProfile, sub);
    struct Case {
        const char* what;
        WXNSmrPtr<IProfile> target;
        void (*call)(IProfile&);
        const char* source;
        const char* text;
    } cases[] = {
        {"profile types list", profile, [](IProfile& p) { p.setAdvertiseType(WXNSmrPtr<UInt16List>()); },
         "Profile::setAdvertiseType()", "Exception during set of profile array of advertise types."},
        {"sub profile types list", subAsProfile, [](IProfile& p) { p.setAdvertiseType(WXNSmrPtr<UInt16List>()); },
         "SubProfile::setAdvertiseType()", "Exception during set of sub profile array of advertise types."},
        {"profile descriptions list", profile,
         [](IProfile& p) { p.setAdvertiseTypeDescription(WXNSmrPtr<StringList>()); },
         "Profile::setAdvertiseTypeDescriptionList()",
         "Exception during set of profile array of advertise types descriptions."},
        {"sub profile description read", subAsProfile, [](IProfile& p) { p.getAdvertiseTypeDescription(0); },
         "SubProfile::getAdvertiseTypeDescription()",
         "Exception during get of sub profile single index advertise type description."},
        {"profile instance names list", profile,
         [](IProfile& p) { p.setInstanceName(WXNSmrPtr<InstanceNameList>()); }, "Profile::setInstanceName()",
         "Exception during set of profile array of instance names."},
    };
    for (const Case& c : cases) {
        log.lines.clear();
        EXPECT_ANY_THROW(c.call(*c.target)) << c.what;
        ASSERT_EQ(log.lines.size(), 1u) << c.what;
        EXPECT_EQ(log.lines[0].source, c.source) << c.what;
        EXPECT_EQ(log.lines[0].text, c.text) << c.what;
    }
    // The lock was released: the objects still work.
    profile->setAdvertiseType(1);
    subAsProfile->setAdvertiseType(1);
    EXPECT_EQ(profile->getAdvertiseTypeList()->entries(), 1u);
    EXPECT_EQ(subAsProfile->getAdvertiseTypeList()->entries(), 1u);

    // A null subprofile breaks the walk of getSubProfile.
    log.lines.clear();
    profile->addSubProfile(WXNSmrPtr<ISubProfile>());
    EXPECT_ANY_THROW(profile->getSubProfile("x"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].source, "Profile::getSubProfile()");
    EXPECT_EQ(log.lines[0].text, "Exception during subProfile retrieval ");
}

TEST(ProfileManagerTest, SubProfiles)
{
    Manager manager;
    WXNSmrPtr<IProfile> profile = manager.createProfileInstance();
    WXNSmrPtr<ISubProfile> a = profile->createSubProfileInstance();
    WXNSmrPtr<ISubProfile> b = profile->createSubProfileInstance();
    EXPECT_EQ(profile->getSubProfileList()->entries(), 0u);
    a->setRegisteredName("Masking");
    b->setRegisteredName("Masking");
    profile->addSubProfile(a);
    profile->addSubProfile(b);
    EXPECT_EQ(profile->getSubProfile("Masking").Get(), a.Get());
    EXPECT_TRUE(profile->getSubProfile("masking").IsNull());
    EXPECT_EQ(profile->getSubProfileList()->entries(), 2u);

    // Through IProfile the subprofile's inapplicable operations are inert.
    IProfile& asProfile = *a;
    asProfile.setInstanceName(instanceName("A"));
    EXPECT_TRUE(asProfile.getInstanceNameList().IsNull());
    EXPECT_TRUE(asProfile.getInstanceName(0).IsNull());
    EXPECT_TRUE(asProfile.getSubProfileList().IsNull());
    EXPECT_TRUE(asProfile.createSubProfileInstance().IsNull());
    EXPECT_TRUE(asProfile.getSubProfile("Masking").IsNull());
    asProfile.setProfileInstance(instanceName("A"));
    EXPECT_TRUE(asProfile.getProfileInstance().IsNull());
    asProfile.addSoftwareIdentity(WXNSmrPtr<IWexaObject>());
    EXPECT_TRUE(asProfile.getSoftwareIdentity().IsNull());
    asProfile.setAdvertiseType(7);
    asProfile.setAdvertiseType(8, 0);
    EXPECT_EQ(numbers(asProfile.getAdvertiseTypeList()), (std::vector<int>{8, 7}));
}

TEST(ProfileManagerTest, SoftwareIdentity)
{
    Manager manager;
    WXNSmrPtr<IProfile> p = manager.createProfileInstance();
    EXPECT_TRUE(p->getSoftwareIdentity().IsNull());

    auto build = [](bool full) {
        WXNSmrPtr<CWexaBaseObject::PropertyList> props(new CWexaBaseObject::PropertyList());
        auto text = [&](const char* n, const char* v) {
            props->append(WXNSmrPtr<IWexaProperty>(
                new CWexaProperty(n, WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(v))), false)));
        };
        auto number = [&](const char* n, WXNuint16 v) {
            props->append(WXNSmrPtr<IWexaProperty>(
                new CWexaProperty(n, WXNSmrPtr<IWexaValue>(new CWexaValue(v, CWexaType::uint16)), false)));
        };
        text("VersionString", "2.1.0");
        if (full) {
            text("ElementName", "el");
            text("Caption", "cap");
            text("Name", "nm");
            text("Description", "desc");
            text("Manufacturer", "ignored");
            number("MajorVersion", 2);
            number("MinorVersion", 1);
            number("RevisionNumber", 3);
            number("BuildNumber", 44);
            number("Classifications", 10);
            text("ClassificationDescriptions", "Driver");
        }
        return CWexaObject::iPtr(
            WXNSmrPtr<CWexaObject>(new CWexaObject("root/test", "CIM_SoftwareIdentity", "", props)));
    };

    p->addSoftwareIdentity(build(false));
    WXNSmrPtr<ProfileSoftwareIdentity> id = p->getSoftwareIdentity();
    ASSERT_FALSE(id.IsNull());
    EXPECT_EQ(str(id->getVersionString()), "2.1.0");
    EXPECT_EQ(id->getMajorVersion() + id->getMinorVersion() + id->getRevisionNumber() + id->getBuildNumber(), 0);
    EXPECT_EQ(id->getClassifications(), 5);
    EXPECT_EQ(str(id->getClassificationDescs()), "Instrumentation");
    EXPECT_TRUE(id->getName().isNull());

    p->addSoftwareIdentity(build(true));
    id = p->getSoftwareIdentity();
    struct Case {
        const char* field;
        WXNString value;
        const char* expected;
    } cases[] = {
        {"element name", id->getElementName(), "el"},   {"caption", id->getCaption(), "cap"},
        {"name", id->getName(), "nm"},                  {"description", id->getDescription(), "desc"},
        {"manufacturer", id->getManufacturer(), ""},    {"descs", id->getClassificationDescs(), "Driver"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(c.value), c.expected) << c.field;
    EXPECT_EQ(id->getMajorVersion(), 2);
    EXPECT_EQ(id->getMinorVersion(), 1);
    EXPECT_EQ(id->getRevisionNumber(), 3);
    EXPECT_EQ(id->getBuildNumber(), 44);
    EXPECT_EQ(id->getClassifications(), 10);

    p->addSoftwareIdentity(WXNSmrPtr<IWexaObject>());
    EXPECT_TRUE(p->getSoftwareIdentity().IsNull());
}
