// Class metadata of registered classes: definitions own and inherited,
// overriding, classes of origin, hierarchy and hasFullMetadata.
#include <gtest/gtest.h>

#include "CI_Exception.h"
#include "CWexaClass.h"
#include "ClassTreeTestSupport.h"
#include "ProvListMethodDef.h"
#include "ProvListParameterDef.h"
#include "ProvListPropertyDef.h"
#include "WexaBaseException.h"

using namespace classtree;

namespace {

class CWexaClassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qumo::ProvListQualifierDef::insertDef("CcKey", "boolean", false, 0x8, 0, WXNSmrPtr<IWexaValue>());
        qumo::ProvListQualifierDef::insertDef("CcDescription", "string", false, 0x7FFFFFFF, 0,
                                              WXNSmrPtr<IWexaValue>());
        qumo::ProvListQualifierDef::insertDef("CcIn", "string", false, 0x40, 0, WXNSmrPtr<IWexaValue>());
    }

    WXNSmrPtr<IWexaClass> classOf(const char* name, const char* nameSpace = "root/cc")
    {
        WXNSmrPtr<WexaProviderClassList> list = trees.findClassList(nameSpace);
        return list->findProviderList(name)->getClassDef();
    }

    WexaProviderNameSpaceList trees;
};

WXNSmrPtr<WexaProviderPluginManagerSaxProviderMethod> method(
    const char* name, std::initializer_list<const char*> parameters, const char* parameterQualifier = nullptr)
{
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderMethod> record(
        new WexaProviderPluginManagerSaxProviderMethod(name, "uint32"));
    for (const char* p : parameters) {
        WXNSmrPtr<WexaProviderPluginManagerSaxProviderParameter> parameter(
            new WexaProviderPluginManagerSaxProviderParameter(p, "string"));
        if (parameterQualifier != nullptr)
            parameter->_qualifiers.append(qualifier(parameterQualifier, {p}));
        record->_parameters.append(parameter);
    }
    return record;
}

// CIM_Base: Caption, NAME (CcKey), method Reset(Size with CcIn), qualifier
// CcDescription. CIM_Sub: Name, Extra, method Reset(Size, size). CIM_Leaf:
// nothing of its own.
TEST_F(CWexaClassTest, DefinitionsOwnFirstThenInheritedNotOverridden)
{
    WXNSmrPtr<WexaProviderInfo> info = provider("CcProvider", "root/cc");
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderClass> base = classRecord("CIM_Base", "", {"Caption", "NAME"});
    base->_properties.at(1)->_qualifiers.append(qualifier("CcKey"));
    base->_methods.append(method("Reset", {"Size"}, "CcIn"));
    base->_qualifiers.append(qualifier("CcDescription", {"base"}));
    registerClass(trees, *base, info);
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderClass> sub = classRecord("CIM_Sub", "CIM_Base", {"Name", "Extra"});
    sub->_methods.append(method("Reset", {"Size", "size"}));
    registerClass(trees, *sub, info);
    registerClass(trees, *classRecord("CIM_Leaf", "CIM_Sub"), info);

    WXNSmrPtr<IWexaClass> baseClass = classOf("CIM_Base");
    WXNSmrPtr<IWexaClass> subClass = classOf("cim_sub");
    WXNSmrPtr<IWexaClass> leaf = classOf("CIM_LEAF");

    EXPECT_EQ((std::vector<std::string>{"Name", "Extra", "Caption"}), drain(*subClass->getPropertyDefNames(true)));
    EXPECT_EQ((std::vector<std::string>{"Name", "Extra"}), drain(*subClass->getPropertyDefNames(false)));
    IPropertyDefIteratorRef defs = subClass->getPropertyDefs(true);
    std::vector<std::string> defNames;
    while (defs->hasNext())
        defNames.push_back(str(defs->next().getName()));
    EXPECT_EQ((std::vector<std::string>{"Name", "Extra", "Caption"}), defNames);
    EXPECT_THROW(defs->next(), WexaBaseException);

    // Exact names; the overriding Name inherits NAME's qualifiers.
    const qumo::IPropertyDef* name = subClass->findPropertyDef("Name", true);
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(nullptr, subClass->findPropertyDef("NAME", true));
    EXPECT_EQ(nullptr, subClass->findPropertyDef("Caption", false));
    EXPECT_EQ(nullptr, name->findQualifier("CcKey", false));
    EXPECT_NE(nullptr, name->findQualifier("cckey", true));
    EXPECT_EQ("CIM_Sub", str(name->getClassOrigin().getName()));
    const qumo::IPropertyDef* caption = leaf->findPropertyDef("Caption", true);
    ASSERT_NE(nullptr, caption);
    EXPECT_EQ("CIM_Base", str(caption->getClassOrigin().getName()));
    EXPECT_EQ("string", str(caption->getType().getName()));

    // The overriding method's parameter Size inherits; size does not.
    const qumo::IMethodDef* reset = leaf->findMethodDef("Reset", true);
    ASSERT_NE(nullptr, reset);
    EXPECT_EQ(nullptr, leaf->findMethodDef("Reset", false));
    EXPECT_EQ("CIM_Sub", str(reset->getClassOrigin().getName()));
    EXPECT_EQ("uint32", str(reset->getType().getName()));
    EXPECT_EQ((std::vector<std::string>{"Size", "size"}), drain(*reset->getParameterDefNames()));
    const qumo::IParameterDef* size = reset->findParameterDef("Size");
    ASSERT_NE(nullptr, size);
    EXPECT_EQ("CIM_Sub", str(size->getClassOrigin().getName()));
    const qumo::IQualifier* in = size->findQualifier("CcIn", true);
    ASSERT_NE(nullptr, in);
    EXPECT_EQ("Size", str(in->getValue().toString()));
    EXPECT_EQ("CIM_Base", str(in->getClassOrigin().getName()));
    EXPECT_EQ(nullptr, reset->findParameterDef("size")->findQualifier("CcIn", true));
    EXPECT_EQ(nullptr, reset->findParameterDef("SIZE"));
    EXPECT_EQ((std::vector<std::string>{"Reset"}), drain(*subClass->getMethodDefNames(true)));
    EXPECT_TRUE(drain(*leaf->getMethodDefNames(false)).empty());

    // Class qualifiers come from the base node.
    EXPECT_EQ((std::vector<std::string>{"CcDescription"}), drain(*leaf->getQualifierNames(true)));
    EXPECT_EQ(nullptr, leaf->findQualifier("CcDescription", false));
    EXPECT_EQ("CIM_Base", str(leaf->findQualifier("ccdescription", true)->getClassOrigin().getName()));
}

TEST_F(CWexaClassTest, HierarchyChildrenAndIsA)
{
    WXNSmrPtr<WexaProviderInfo> info = provider("CcTree", "root/cc");
    WXNSmrPtr<WexaProviderInfo> other = provider("CcOther", "root/other");
    registerClass(trees, *classRecord("CIM_Root"), info);
    registerClass(trees, *classRecord("CIM_A", "CIM_Root"), info);
    registerClass(trees, *classRecord("CIM_B", "CIM_Root"), info);
    registerClass(trees, *classRecord("CIM_C", "CIM_B"), info);
    registerClass(trees, *classRecord("CIM_A"), other);
    registerClass(trees, *classRecord("CIM_Root"), other);

    WXNSmrPtr<IWexaClass> root = classOf("CIM_Root");
    WXNSmrPtr<IWexaClass> c = classOf("CIM_C");
    EXPECT_TRUE(root->getBaseClass().IsNull());
    EXPECT_EQ(0u, root->getClassHierarchy()->entries());
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > hierarchy = c->getClassHierarchy();
    ASSERT_EQ(2u, hierarchy->entries());
    EXPECT_EQ("CIM_B", str(hierarchy->at(0)->getName()));
    EXPECT_EQ("CIM_Root", str(hierarchy->at(1)->getName()));
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > children = root->getChildClasses();
    ASSERT_EQ(2u, children->entries());
    EXPECT_EQ("CIM_A", str(children->at(0)->getName()));
    EXPECT_EQ("CIM_B", str(children->at(1)->getName()));
    EXPECT_TRUE(c->getChildClasses().IsNull());
    EXPECT_EQ("root/cc", str(c->getNamespace()));

    EXPECT_TRUE(c->isA(*c));
    EXPECT_TRUE(c->isA(*root));
    EXPECT_FALSE(root->isA(*c));
    EXPECT_FALSE(classOf("CIM_A")->isA(*classOf("CIM_A", "root/other")));
    EXPECT_FALSE(classOf("CIM_A", "root/other")->isA(*root));
}

TEST_F(CWexaClassTest, FullMetadataNeedsAPropertyMethodOrQualifier)
{
    WXNSmrPtr<WexaProviderInfo> info = provider("CcFull", "root/cc");
    registerClass(trees, *classRecord("CIM_Bare"), info);
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderClass> qualified = classRecord("CIM_Qualified");
    qualified->_qualifiers.append(qualifier("CcDescription", {"x"}));
    registerClass(trees, *qualified, info);
    registerClass(trees, *classRecord("CIM_Inherits", "CIM_Qualified"), info);
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderClass> withMethod = classRecord("CIM_Method");
    withMethod->_methods.append(method("Go", {}));
    registerClass(trees, *withMethod, info);
    registerClass(trees, *classRecord("CIM_Prop", "", {"P"}), info);

    const struct {
        const char* name;
        bool full;
    } cases[] = {{"CIM_Bare", false}, {"CIM_Qualified", true}, {"CIM_Inherits", true},
                 {"CIM_Method", true}, {"CIM_Prop", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.full, classOf(c.name)->hasFullMetadata()) << c.name;
        EXPECT_EQ(c.full, classOf(c.name)->hasFullMetadata()) << c.name << " (kept answer)";
    }
}

TEST_F(CWexaClassTest, ForeignDefinitionsBreakTheNodeInvariant)
{
    WexaProviderList::PropertyDefList withNull(new WXNValSlist<WXNSmrPtr<qumo::IPropertyDef> >());
    withNull->append(WXNSmrPtr<qumo::IPropertyDef>());
    EXPECT_THROW(WexaProviderList("CIM_Bad", "root/cc", withNull, WexaProviderList::MethodDefList(),
                                  WexaProviderPluginManagerSaxQualifierList()),
                 CI_ExFatal);
    qumo::ProvListPropertyDef loose("P", plainType("string"), WexaProviderPluginManagerSaxQualifierList());
    EXPECT_THROW(loose.getClassOrigin(), CI_ExFatal);
}

}  // namespace
