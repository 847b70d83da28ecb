// Class metadata from registered server classes to object-layer
// definitions: super class choice, chain order, the Key rule, qualifiers
// and parameter direction, and the lookup of existing definitions.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CWexaValue.h"
#include "ClassTreeTestSupport.h"
#include "ErrorsTestSupport.h"
#include "ProvListQualifierDef.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"
#include "translator/Class.h"
#include "translator/Exception.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace meta = com::vantor::pelk::tirsa::api::meta;
namespace C = qumo::provider::tirsa::translator::C;
using namespace classtree;

const char* const kNs = "root/x";

WXNSmrPtr<WexaProviderPluginManagerSaxProviderProperty> property(
    const char* name, const char* type,
    std::initializer_list<WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifier> > quals = {})
{
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderProperty> p(
        new WexaProviderPluginManagerSaxProviderProperty(name, type));
    for (const auto& q : quals)
        p->_qualifiers.append(q);
    return p;
}

WXNSmrPtr<WexaProviderPluginManagerSaxProviderParameter> parameter(
    const char* name, std::initializer_list<WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifier> > quals)
{
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderParameter> p(
        new WexaProviderPluginManagerSaxProviderParameter(name, "string"));
    for (const auto& q : quals)
        p->_qualifiers.append(q);
    return p;
}

std::string qualifierText(const api::Qualifier& q)
{
    const api::Value& v = q.getValue();
    std::string value = "null";
    if (v.isAssigned())
        value = v.getType().getType() == api::Type::TYPE_BOOLEAN ? (v.getBoolean() ? "true" : "false")
                                                                  : "'" + v.getString() + "'";
    return q.getName() + "=" + value;
}

template <class Def>
std::vector<std::string> qualifiers(const Def& def)
{
    std::vector<std::string> out;
    for (auto it = def.getQualifiers(); it->hasNext();)
        out.push_back(qualifierText(it->next()));
    return out;
}

// "<name>:<type code>[<qualifiers>]" down a property chain from its head.
std::vector<std::string> propertyChain(const meta::PropertyDef* p)
{
    std::vector<std::string> out;
    for (; p != nullptr; p = p->getNext()) {
        std::string q;
        for (const std::string& t : qualifiers(*p))
            q += (q.empty() ? "" : ",") + t;
        out.push_back(p->getName() + ":" + std::to_string(p->getType().getType()) + "[" + q + "]");
    }
    return out;
}

api::InstanceRef noInstances(const api::SessionRef&, const api::ClassDef&, const api::PropertySet&,
                             const api::PropertySet&)
{
    return api::InstanceRef();
}

class ErrorsClassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"Key", "Abstract", "Association", "Indication", "IN", "OUT"})
            qumo::ProvListQualifierDef::insertDef(name, "boolean", false, 0x7F, 0,
                                                  WXNSmrPtr<IWexaValue>());
        // Scope, flavour and a default that must not reach the object layer.
        qumo::ProvListQualifierDef::insertDef("Description", "string", false, 0x7F, 0x3,
                                              WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("none"))));
        info = provider("TEST_Provider", kNs);

        auto add = [this](WXNSmrPtr<WexaProviderPluginManagerSaxProviderClass> record,
                          std::initializer_list<WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifier> > quals) {
            for (const auto& q : quals)
                record->_qualifiers.append(q);
            registerClass(trees, *record, info);
            return record;
        };
        auto foo = classRecord("CIM_Foo");
        foo->_qualifiers.append(qualifier("Description", {"a foo"}));
        foo->_properties.append(property("A", "uint32", {qualifier("Key", {"true"})}));
        foo->_properties.append(property("B", "string"));
        foo->_properties.append(property("C", "string", {qualifier("Description", {"the c"})}));
        WXNSmrPtr<WexaProviderPluginManagerSaxProviderMethod> reset(
            new WexaProviderPluginManagerSaxProviderMethod("Reset", "uint32"));
        reset->_parameters.append(parameter("Plain", {}));
        reset->_parameters.append(parameter("Both", {qualifier("OUT", {"true"})}));
        reset->_parameters.append(parameter("Neither", {qualifier("IN", {"false"})}));
        reset->_parameters.append(parameter("OutOnly", {qualifier("IN", {"false"}), qualifier("OUT", {"true"})}));
        reset->_qualifiers.append(qualifier("Description", {"resets"}));
        foo->_methods.append(reset);
        registerClass(trees, *foo, info);

        auto sub = classRecord("CIM_Sub", "CIM_Foo");
        sub->_properties.append(property("A", "uint32"));
        sub->_properties.append(property("D", "string"));
        registerClass(trees, *sub, info);

        auto base = classRecord("CIM_AbstractBase");
        base->_qualifiers.append(qualifier("Abstract", {"true"}));
        base->_properties.append(property("K", "string", {qualifier("Key", {"true"})}));
        registerClass(trees, *base, info);
        auto absSub = classRecord("CIM_AbstractSub", "CIM_AbstractBase");
        absSub->_qualifiers.append(qualifier("Abstract", {"true"}));
        absSub->_properties.append(property("K", "string"));
        registerClass(trees, *absSub, info);
        auto concSub = classRecord("CIM_ConcreteSub", "CIM_AbstractBase");
        concSub->_properties.append(property("K", "string"));
        registerClass(trees, *concSub, info);

        add(classRecord("CIM_Assoc"), {qualifier("Association", {"false"})});
        add(classRecord("CIM_Both"), {qualifier("Indication", {"true"}), qualifier("Association", {"true"})});
        add(classRecord("CIM_Alert"), {qualifier("Indication", {"true"})});
    }

    WXNSmrPtr<IWexaClass> classOf(const char* name)
    {
        return trees.findClassList(kNs)->findProviderList(name)->getClassDef();
    }

    C::ClassRef build(const char* name)
    {
        return C::Class::n2f(*classOf(name), noInstances, session);
    }

    WexaProviderNameSpaceList trees;
    WXNSmrPtr<WexaProviderInfo> info;
    api::SessionRef session = tirsatest::FixtureSession::standard();
};

TEST_F(ErrorsClassTest, SuperClassAndName)
{
    struct Case {
        const char* name;
        std::vector<std::string> chain;  // the class, then its super classes
    } cases[] = {
        {"CIM_Foo", {"CIM_Foo", "Instance"}},
        {"CIM_Sub", {"CIM_Sub", "CIM_Foo", "Instance"}},
        {"CIM_Assoc", {"CIM_Assoc", "Association", "Instance"}},
        {"CIM_Both", {"CIM_Both", "Association", "Instance"}},
        {"CIM_Alert", {"CIM_Alert", "Indication", "Instance"}},
    };
    for (const Case& c : cases) {
        const C::ClassRef built = build(c.name);
        std::vector<std::string> chain;
        for (const api::ClassDef* d = built.get(); d != nullptr; d = d->findSuperClass())
            chain.push_back(d->getName());
        EXPECT_EQ(c.chain, chain) << c.name;
        EXPECT_EQ(std::string(kNs) + ":" + c.name, built->getFqName()) << c.name;
        EXPECT_EQ(kNs, built->getNamespace()) << c.name;
        EXPECT_EQ(0u, built->classFlags()) << c.name;
        EXPECT_FALSE(built->isAbstract()) << c.name;
    }
    // Without a namespace the bare name; such a class is abstract and takes
    // no instance factory.
    registerClass(trees, *classRecord("CIM_Bare"), provider("TEST_Bare", ""));
    const C::ClassRef bare = C::Class::n2f(
        *trees.findClassList("")->findProviderList("CIM_Bare")->getClassDef(), nullptr, session);
    EXPECT_EQ("CIM_Bare", bare->getName());
    EXPECT_TRUE(bare->isAbstract());

    const C::ClassRef assoc = build("CIM_Assoc");
    EXPECT_EQ(&api::Association::classDef(), assoc->findSuperClass());
    EXPECT_EQ(&api::Indication::classDef(), build("CIM_Alert")->findSuperClass());
    EXPECT_EQ(&api::Instance::classDef(), build("CIM_Foo")->findSuperClass());
}

TEST_F(ErrorsClassTest, ChainsInReverseOrderWithTheKeyRule)
{
    struct Case {
        const char* name;
        std::vector<std::string> properties;
    } cases[] = {
        {"CIM_Foo", {"C:65[Description='the c']", "B:65[]", "A:14[Key=true]"}},
        // A is a key only through the definition it overrides.
        {"CIM_Sub", {"D:65[]", "A:14[Key=true]"}},
        {"CIM_AbstractSub", {"K:65[]"}},
        {"CIM_ConcreteSub", {"K:65[Key=true]"}},
    };
    for (const Case& c : cases) {
        const C::ClassRef built = build(c.name);
        std::vector<std::string> own;
        for (auto it = built->getProperties(true); it->hasNext();)
            own.push_back(it->next().getName());
        const meta::PropertyDef* head = nullptr;
        if (!c.properties.empty())
            head = dynamic_cast<const meta::PropertyDef*>(&built->getProperty(
                c.properties.front().substr(0, c.properties.front().find(':')), true));
        EXPECT_EQ(c.properties, propertyChain(head)) << c.name;
    }

    const C::ClassRef foo = build("CIM_Foo");
    EXPECT_EQ((std::vector<std::string>{"Description='a foo'"}), qualifiers(*foo));
    const api::MethodDef& reset = foo->getMethod("Reset", true);
    EXPECT_EQ(api::Type::TYPE_UINT32, reset.getType().getType());
    EXPECT_EQ((std::vector<std::string>{"Description='resets'"}), qualifiers(reset));
    std::vector<std::string> params;
    for (const meta::ParameterDef* p =
             dynamic_cast<const meta::ParameterDef*>(&reset.getParameter("OutOnly"));
         p != nullptr; p = p->getNext())
        params.push_back(p->getName());
    EXPECT_EQ((std::vector<std::string>{"OutOnly", "Neither", "Both", "Plain"}), params);
}

TEST_F(ErrorsClassTest, QualifiersCarryNeitherFlavourNorDefault)
{
    const IQualifierIteratorRef server = classOf("CIM_Foo")->getQualifiers(false);
    ASSERT_TRUE(server->hasNext());
    const C::QualifierRef fresh = C::Qualifier::n2f(server->next(), C::QualifierRef(), session);
    EXPECT_EQ("Description='a foo'", qualifierText(*fresh));
    EXPECT_EQ(nullptr, fresh->getNext());
    EXPECT_EQ("Description", fresh->definition().getName());
    EXPECT_EQ(api::Type::TYPE_STRING, fresh->definition().getType().getType());
    EXPECT_EQ(0u, fresh->definition().getFlags());
    EXPECT_FALSE(fresh->definition().getDefault().isAssigned());
}

TEST_F(ErrorsClassTest, QualifierTruth)
{
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderClass> record = classRecord("CIM_Truth");
    record->_properties.append(property("NoValue", "string", {qualifier("Key")}));
    record->_properties.append(property("True", "string", {qualifier("Key", {"true"})}));
    record->_properties.append(property("False", "string", {qualifier("Key", {"false"})}));
    record->_properties.append(property("Text", "string", {qualifier("Description", {"true"})}));
    registerClass(trees, *record, info);
    const WXNSmrPtr<IWexaClass> truth = classOf("CIM_Truth");
    struct Case {
        const char* property;
        const char* qualifier;
        bool dflt;
        bool expected;
    } cases[] = {
        {"NoValue", "Key", false, true},   {"True", "Key", false, true},
        {"False", "Key", true, false},     {"Text", "Description", false, false},
        {"Text", "Description", true, true}, {"Text", "Key", true, true},
        {"Text", "Key", false, false},
    };
    for (const Case& c : cases) {
        const qumo::IQualifier* q = truth->findPropertyDef(c.property, false)->findQualifier(c.qualifier, false);
        EXPECT_EQ(c.expected, C::Qualifier::n2n(q, c.dflt))
            << c.property << " " << c.qualifier << " default " << c.dflt;
    }
}

TEST_F(ErrorsClassTest, ParameterDirection)
{
    const C::ClassRef foo = build("CIM_Foo");
    const api::MethodDef& reset = foo->getMethod("Reset", true);
    struct Case {
        const char* name;
        int mode;
    } cases[] = {{"Plain", 1}, {"Both", 3}, {"Neither", 0}, {"OutOnly", 2}};
    for (const Case& c : cases) {
        const api::Parameter p(reset.getParameter(c.name), api::Value());
        EXPECT_EQ(c.mode, C::ParameterDef::f2f(p)) << c.name;
    }
}

TEST_F(ErrorsClassTest, LookUpAnExistingDefinition)
{
    EXPECT_EQ(&tirsatest::classes::disk(), &C::Class::n2f("ns", "Disk", session));
    try {
        C::Class::n2f(kNs, "CIM_None", session);
        ADD_FAILURE() << "found";
    } catch (const api::Exception& e) {
        EXPECT_EQ(api::ERROR_FAMILY_INVALID_CLASS, e.family());
        EXPECT_EQ(0, e.flags());
        EXPECT_EQ("root/x:CIM_None", std::string(e.detail()));
    }
}

// A class that only another session serves is found through the session
// registry (which loads that session's provider library).
TEST_F(ErrorsClassTest, LookUpThroughTheSessionRegistry)
{
    const std::string prefix = "*/com.vantor.pelk.tirsa.api.Session.provider.p1.";
    com::vantor::pelk::bexl::io::Properties settings;
    settings.setProperty(prefix + "resource", "tirsa_registry_fixture");
    settings.setProperty(prefix + "entry", "tirsatest.fixture.Session");
    {
        const api::SessionRef other = api::Session::getSession("elsewhere:p1", settings);
        const api::SessionRef empty = tirsatest::FixtureSession::empty();
        const api::ClassDef& found = C::Class::n2f("root/none", "Disk", empty);
        EXPECT_EQ("ns:Disk", found.getFqName());
        EXPECT_EQ(other->findClass("ns:Disk"), &found);
    }
    EXPECT_TRUE(api::Session::releaseSessions(false));
}

}  // namespace
