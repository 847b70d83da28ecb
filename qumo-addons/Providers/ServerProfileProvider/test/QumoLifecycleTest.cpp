// The served classes with a generated lifecycle: their builders, creation,
// object paths and refresh.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BindingTestSupport.h"
#include "Profile.h"
#include "QUMO_CIMXMLCommunicationMechanism.h"
#include "QUMO_ElementCapabilities.h"
#include "QUMO_HostedAccessPoint.h"
#include "QUMO_ProductSoftwareComponent.h"
#include "QUMO_QueryCapabilities.h"
#include "QUMO_RegisteredSubProfile.h"
#include "QUMO_SubProfileRequiresProfile.h"
#include "QUMO_System.h"
#include "Reference.h"
#include "SubProfile.h"
#include "WxnObjectTestSupport.h"

using namespace qumo::srvprof;
using sptest::text;

namespace {

class QumoLifecycle : public ::testing::Test {
protected:
    QumoLifecycle() : context(SPContext::GetInstance())
    {
        context->setInstanceManager(bench.mgr());
        context->setCurrentTimeStamp();
    }
    size_t count(const char* className) { return bench.mgr().enumerateInstances(className)->entries(); }
    WXNSmrPtr<IWexaValue> ref(const char* className, const char* name)
    {
        return WXNSmrPtr<IWexaValue>(new qumo::pf::Reference(pftest::path(className, name)));
    }

    ServerLogCapture log;
    sptest::Bench bench;
    SPContext* context;
};

TEST_F(QumoLifecycle, QueryCapabilitiesAreBuiltOnceAndThenRefreshed)
{
    WXNSmrPtr<IWexaValue> objectManager = ref("QUMO_ObjectManager", "om");
    EXPECT_TRUE(QUMO_QueryCapabilities::createAllInstances(objectManager).IsNull());
    WXNSmrPtr<IWexaInstanceName> name = QUMO_QueryCapabilities::createInstanceName(context);
    ASSERT_EQ(name->getNumberOfKeyProperties(), 1u);
    EXPECT_EQ(text(name->getKeyPropertyAt(0)), "CIM:Query Capabilities");
    EXPECT_EQ(pftest::str(name->getNameSpacePath()->getHost()), "sphost");
    EXPECT_EQ(pftest::str(name->getNameSpacePath()->getLocalNameSpacePath()), "interop");
    WXNSmrPtr<IWexaObject> query = bench.mgr().getInstance(name);
    ASSERT_FALSE(query.IsNull());
    const std::pair<const char*, const char*> values[] = {
        {"ElementName", "Query Capabilities"},
        {"Caption", "Query Capabilities"},
        {"Description",
         "Defines the capabilities of a CIM_ObjectManager and-or CIM_Provider as associated via ElementCapabilities."},
    };
    for (const auto& v : values)
        EXPECT_EQ(text(query->getPropertyByName(v.first, true)), v.second) << v.first;
    EXPECT_EQ(count("QUMO_ElementCapabilities"), 1u);

    WXNSmrPtr<qumo::pf::Instance> instance;
    ForceCopySmrPtr(instance, query);
    sptest::ChangeRecorder* recorder = sptest::watch(bench.provider, *instance);
    context->setCurrentTimeStamp();
    QUMO_QueryCapabilities::createAllInstances(objectManager);
    EXPECT_EQ(instance->getUpdateStamp(), static_cast<time_t>(context->getCurrentTimeStamp()));
    EXPECT_TRUE(recorder->lists.empty());
    EXPECT_EQ(count("QUMO_QueryCapabilities"), 1u);
    EXPECT_EQ(count("QUMO_ElementCapabilities"), 1u);
}

TEST_F(QumoLifecycle, HostedAccessPointsAreMadeOncePerMechanism)
{
    WXNSmrPtr<qumo::pf::Instance> system(new QUMO_System(bench.mgr()));
    system->setInstanceName(pftest::path("QUMO_System", "sys"));
    qumo::pf::InstanceList mechanisms(new WXNValSlist<WXNSmrPtr<qumo::pf::Instance> >());
    for (const char* n : {"m1", "m2", "m3"}) {
        WXNSmrPtr<qumo::pf::Instance> m(new QUMO_CIMXMLCommunicationMechanism(bench.mgr()));
        m->setInstanceName(pftest::path("QUMO_CIMXMLCommunicationMechanism", n));
        mechanisms->append(m);
    }
    ASSERT_FALSE(QUMO_HostedAccessPoint::createInstance(system, mechanisms->at(1)).IsNull());
    qumo::pf::InstanceList made = QUMO_HostedAccessPoint::createAllInstances(system, mechanisms);
    ASSERT_FALSE(made.IsNull());
    EXPECT_EQ(made->entries(), 2u);
    EXPECT_EQ(count("QUMO_HostedAccessPoint"), 3u);
    WXNSmrPtr<IWexaInstanceName> name = made->at(0)->getInstanceName();
    EXPECT_EQ(pftest::str(name->getKeyPropertyAt(0)->getName()), "Antecedent");
    EXPECT_EQ(pftest::str(name->getKeyPropertyAt(1)->getName()), "Dependent");
    EXPECT_EQ(pftest::str(name->getNameSpacePath()->getLocalNameSpacePath()), "interop");
    // Its updateInstance refreshes the stamp.
    context->setCurrentTimeStamp();
    made->at(0)->updateInstance(context);
    EXPECT_EQ(made->at(0)->getUpdateStamp(), static_cast<time_t>(context->getCurrentTimeStamp()));
}

WXNSmrPtr<qumo::profile::ISubProfile> subProfile(const char* id, const char* name, const char* version)
{
    WXNSmrPtr<qumo::profile::ISubProfile> sub(new qumo::profile::SubProfile());
    sub->setInstanceID(id);
    sub->setRegisteredName(name);
    sub->setRegisteredVersion(version);
    sub->setCaption(WXNString(name) + " caption");
    return sub;
}

TEST_F(QumoLifecycle, SubProfilesAreBuiltWithTheirAssociations)
{
    WXNSmrPtr<IWexaValue> profileRef = ref("QUMO_RegisteredProfile", "p");
    WXNSmrPtr<IWexaValue> softwareRef = ref("QUMO_SoftwareIdentity", "s");
    const struct {
        const char* profile;
        const char* subName;
        const char* subId;
        bool indication;
    } cases[] = {
        {"Array", "Indication", "VANTOR:Indication:a", false},
        {"server", "Other", "VANTOR:Other", false},
        {"server", "INDICATION", "vantor:indication", true},
        {"Server", "Indication", "ACME:Indication", false},
    };
    size_t made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subId);
        WXNSmrPtr<qumo::profile::IProfile> profile(new qumo::profile::Profile());
        profile->setRegisteredName(c.profile);
        profile->addSubProfile(subProfile(c.subId, c.subName, "1.1.0"));
        context->setCurrentProfile(profile);
        WXNSmrPtr<IWexaInstanceName> before = context->getIndicationInstanceName();
        EXPECT_TRUE(QUMO_RegisteredSubProfile::createAllInstances(profileRef, softwareRef).IsNull());
        ++made;
        EXPECT_EQ(count("QUMO_RegisteredSubProfile"), made);
        EXPECT_EQ(count("QUMO_SubProfileRequiresProfile"), made);
        EXPECT_EQ(count("QUMO_ElementSoftwareIdentity"), made);
        EXPECT_EQ(count("QUMO_ElementConformsToProfile"), 0u);  // no SMI-S profile of 1.1.0
        WXNSmrPtr<IWexaInstanceName> after = context->getIndicationInstanceName();
        if (c.indication) {
            ASSERT_FALSE(after.IsNull());
            EXPECT_EQ(text(after->getKeyPropertyAt(0)), c.subId);
            EXPECT_EQ(pftest::str(context->getIndicationVersion()), "1.1.0");
        } else {
            EXPECT_TRUE((void*)before == (void*)after);
        }
    }

    // A second pass refreshes what exists and links nothing again.
    WXNSmrPtr<qumo::profile::ISubProfile> sub = subProfile("VANTOR:Other", "Other", "1.2.0");
    WXNSmrPtr<qumo::profile::IProfile> profile(new qumo::profile::Profile());
    profile->setRegisteredName("server");
    profile->addSubProfile(sub);
    context->setCurrentProfile(profile);
    context->setCurrentSubProfile(sub);
    WXNSmrPtr<IWexaObject> existing = bench.mgr().getInstance(QUMO_RegisteredSubProfile::createInstanceName(context));
    ASSERT_FALSE(existing.IsNull());
    WXNSmrPtr<qumo::pf::Instance> instance;
    ForceCopySmrPtr(instance, existing);
    sptest::ChangeRecorder* recorder = sptest::watch(bench.provider, *instance);
    QUMO_RegisteredSubProfile::createAllInstances(profileRef, softwareRef);
    EXPECT_EQ(count("QUMO_RegisteredSubProfile"), made);
    EXPECT_EQ(count("QUMO_SubProfileRequiresProfile"), made);
    ASSERT_EQ(recorder->lists.size(), 1u);
    EXPECT_EQ(recorder->lists[0], std::vector<std::string>{"RegisteredVersion"});
    EXPECT_EQ(text(existing->getPropertyByName("Caption", true)), "Other caption");
}

TEST_F(QumoLifecycle, SubProfileRefreshReadsTheCurrentSubProfile)
{
    WXNSmrPtr<qumo::profile::ISubProfile> sub = subProfile("ID:1", "Masking", "1.0.0");
    sub->setAdvertiseType(3);
    sub->setAdvertiseTypeDescription("SLP");
    context->setCurrentSubProfile(sub);
    WXNSmrPtr<qumo::pf::Instance> instance = QUMO_RegisteredSubProfile::create(bench.mgr(), context);
    const std::pair<const char*, const char*> values[] = {
        {"InstanceID", "ID:1"}, {"RegisteredName", "Masking"}, {"RegisteredVersion", "1.0.0"},
        {"Caption", "Masking caption"}, {"RegisteredOrganization", "0"}};
    for (const auto& v : values)
        EXPECT_EQ(text(instance->getPropertyByName(v.first, true)), v.second) << v.first;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > types =
        instance->getPropertyByName("AdvertiseTypes", true)->getValue()->getArray();
    ASSERT_FALSE(types.IsNull());
    ASSERT_EQ(types->entries(), 1u);
    EXPECT_EQ(pftest::str(types->at(0)->getAsString()), "3");
    EXPECT_EQ(instance->getPropertyByName("AdvertiseTypeDescriptions", true)->getValue()->getArray()->entries(), 1u);
    EXPECT_EQ(text(instance->getInstanceName()->getKeyPropertyAt(0)), "ID:1");

    instance->setUpdateStamp(3);
    instance->update(NULL);
    EXPECT_EQ(instance->getUpdateStamp(), 3);
    EXPECT_EQ(log.count("ServerProfileProvider", 1), 1u);
}

TEST_F(QumoLifecycle, ServedAssociationsNameTheirReferencesInInterop)
{
    const char* keys[][2] = {{"Antecedent", "Dependent"}, {"ManagedElement", "Capabilities"}};
    for (int i = 0; i < 2; ++i) {
        WXNSmrPtr<IWexaValue> a = ref("QUMO_RegisteredProfile", "a");
        WXNSmrPtr<IWexaValue> b = ref("QUMO_RegisteredSubProfile", "b");
        WXNSmrPtr<qumo::pf::Instance> association =
            i == 0 ? QUMO_SubProfileRequiresProfile::create(a, b, bench.mgr(), false, false, context)
                   : QUMO_ElementCapabilities::create(a, b, bench.mgr(), false, false, context);
        WXNSmrPtr<IWexaInstanceName> name = association->getInstanceName();
        EXPECT_EQ(pftest::str(name->getKeyPropertyAt(0)->getName()), keys[i][0]);
        EXPECT_EQ(pftest::str(name->getKeyPropertyAt(1)->getName()), keys[i][1]);
        EXPECT_EQ((void*)name->getKeyPropertyAt(0)->getValue(), (void*)a);
        EXPECT_EQ((void*)association->getPropertyByName(keys[i][1], true)->getValue(), (void*)b);
        EXPECT_EQ(pftest::str(name->getNameSpacePath()->getHost()), "sphost");
        // The framework's updateInstance does nothing on these.
        association->setUpdateStamp(9);
        association->updateInstance(context);
        EXPECT_EQ(association->getUpdateStamp(), 9);
    }
    // The product component answers its two own names with the base's references.
    QUMO_ProductSoftwareComponent component(bench.mgr());
    EXPECT_TRUE(component.getPropertyByName("Antecedent", false)->getValue().IsNull());
    EXPECT_TRUE(component.getPropertyByName("Antecedent", false)->isKey());
}

TEST_F(QumoLifecycle, CIMXMLMechanismRefreshRunsTheChainAndSetsItsClass)
{
    WXNSmrPtr<qumo::pf::Instance> m = QUMO_CIMXMLCommunicationMechanism::create(bench.mgr(), &bench.context);
    EXPECT_EQ(text(m->getPropertyByName("CreationClassName", true)), "QUMO_CIMXMLCommunicationMechanism");
    EXPECT_EQ(text(m->getPropertyByName("CIMXMLProtocolVersion", true)), "1");
    WXNSmrPtr<IWexaInstanceName> name = m->getInstanceName();
    const char* keys[] = {"SystemCreationClassName", "SystemName", "CreationClassName", "Name"};
    const char* values[] = {"QUMO_System", "sphost", "QUMO_CIMXMLCommunicationMechanism", "cim-xml"};
    ASSERT_EQ(name->getNumberOfKeyProperties(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pftest::str(name->getKeyPropertyAt(i)->getName()), keys[i]);
        EXPECT_EQ(text(name->getKeyPropertyAt(i)), values[i]);
    }
    EXPECT_EQ(pftest::str(name->getNameSpacePath()->getLocalNameSpacePath()), "interop");

    sptest::ChangeRecorder* recorder = sptest::watch(bench.provider, *m);
    m->updateInstance(&bench.context);
    EXPECT_TRUE(recorder->lists.empty());
    // The shared refresh announces the version, the CIM-XML one its protocol version.
    bench.adapter->version = "1.1";
    m->update(&bench.context);
    EXPECT_EQ(recorder->lists, (std::vector<std::vector<std::string> >{{"Version"}, {"CIMXMLProtocolVersion"}}));
}

}  // namespace
