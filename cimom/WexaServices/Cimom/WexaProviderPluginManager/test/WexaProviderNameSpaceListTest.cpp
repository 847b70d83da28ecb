// Class trees per namespace: registering classes under their bases, the
// providers of a class, leaf classes, derivation and namespace names.
#include <gtest/gtest.h>

#include "CIMOMException.h"
#include "ClassTreeTestSupport.h"
#include "WexaProviderPluginManager.h"

using namespace classtree;

namespace {

std::vector<std::string> providerNames(const WexaProviderNameSpaceList::ProviderList& list)
{
    std::vector<std::string> names;
    WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*list);
    while (it())
        names.push_back(str(it.key()->getName()));
    return names;
}

std::vector<std::string> keys(const WexaProviderClassList& list)
{
    std::vector<std::string> names;
    WXNValMapIterator<WXNString, WXNSmrPtr<WexaProviderList> > it(list.getClassList());
    while (it())
        names.push_back(str(it.key()));
    std::sort(names.begin(), names.end());
    return names;
}

template <class F>
void expectCimError(F call, int status, const char* where, const std::string& message)
{
    try {
        call();
        ADD_FAILURE() << "no exception for " << message;
    } catch (const CIMOMException& e) {
        EXPECT_EQ(status, e.getCode()) << message;
        EXPECT_EQ(where, str(e.getWhere()));
        EXPECT_EQ(message, str(e.getMessage()));
    }
}

// root/a: CIM_Root <- CIM_A, CIM_B <- CIM_C, by provider P1 (CIM_A also
// by P2); root/b: CIM_Other by P3.
class NameSpaceListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        p1 = provider("P1", "root<a");
        p2 = provider("P2", "ROOT/A");
        p3 = provider("P3", "root/b");
        registerClass(trees, *classRecord("CIM_Root", "", {"Id"}), p1);
        registerClass(trees, *classRecord("CIM_A", "CIM_Root"), p1);
        registerClass(trees, *classRecord("CIM_B", "cim_root"), p1);
        registerClass(trees, *classRecord("CIM_C", "CIM_B"), p1);
        registerClass(trees, *classRecord("cim_a", "CIM_ROOT", {"Ignored"}), p2);
        registerClass(trees, *classRecord("CIM_Other"), p3);
        all = new WXNValSlist<WXNSmrPtr<WexaProviderInfo> >();
        all->append(p1);
        all->append(p2);
        all->append(p3);
    }

    WexaProviderNameSpaceList trees;
    WXNSmrPtr<WexaProviderInfo> p1, p2, p3;
    WexaProviderNameSpaceList::ProviderList all;
};

TEST_F(NameSpaceListTest, ProvidersOfAClass)
{
    EXPECT_EQ((std::vector<std::string>{"P1", "P2"}), providerNames(trees.locateProviders("Root/A", "Cim_A", all)));
    EXPECT_EQ((std::vector<std::string>{"P1"}), providerNames(trees.locateProviders("root/a", "CIM_Root", all)));
    // The shared list itself.
    EXPECT_EQ(trees.locateProviders("root/a", "CIM_C", all).Get(),
              trees.locateProviders("ROOT/A", "cim_c", all).Get());
    // The second registration's definitions are not used.
    WXNSmrPtr<WexaProviderList> a = trees.findClassList("root/a")->findProviderList("CIM_A");
    EXPECT_EQ(nullptr, a->getClassDef()->findPropertyDef("Ignored", true));
    EXPECT_NE(nullptr, a->getClassDef()->findPropertyDef("Id", true));
    EXPECT_EQ("CIM_Root", str(a->getBaseClassName()));
    EXPECT_EQ("root/a", str(a->getNamespace()));

    // "*": every provider of the namespace once there are two.
    EXPECT_EQ((std::vector<std::string>{"P1", "P2"}), providerNames(trees.locateProviders("ROOT/a", "*", all)));
    EXPECT_TRUE(trees.locateProviders("root/none", "*", all)->isEmpty());

    expectCimError([&] { trees.locateProviders("root/none", "CIM_A", all); }, 3,
                   "WexaProviderPluginManager", "The NameSpace root/none is not recognized");
    expectCimError([&] { trees.locateProviders("root/b", "CIM_A", all); }, 5,
                   "WexaProviderPluginManager", "The Class CIM_A is not recognized in the namespace root/b");

    WexaProviderNameSpaceList single;
    registerClass(single, *classRecord("CIM_X"), p1);
    EXPECT_EQ(all.Get(), single.locateProviders("root/whatever", "*", all).Get());
}

TEST(WexaProviderClassList, AddingANameAgainReplacesTheEntry)
{
    WexaProviderClassList list("root/x");
    EXPECT_EQ("ROOT/X", str(list.getNamespace()));
    auto node = [](const char* name) {
        WXNSmrPtr<WexaProviderList> n(new WexaProviderList(
            name, "root/x", WexaProviderList::PropertyDefList(), WexaProviderList::MethodDefList(),
            WexaProviderPluginManagerSaxQualifierList()));
        n->setBaseClass(WXNSmrPtr<WexaProviderList>());
        return n;
    };
    WXNSmrPtr<WexaProviderList> first = node("CIM_X");
    WXNSmrPtr<WexaProviderList> second = node("cim_x");
    WXNString name("CIM_X");
    list.addClass(name, first);
    EXPECT_EQ("CIM_X", str(name));
    name = "cim_x";
    list.addClass(name, second);
    EXPECT_EQ("CIM_X", str(name)) << "upper-cased in place";
    EXPECT_EQ(1u, list.getClassList().entries());
    EXPECT_EQ(second.Get(), list.findProviderList("Cim_X").Get());
    EXPECT_EQ(second->getProviderList().Get(), list.findEntry("CIM_x")->providers.Get());
    EXPECT_TRUE(list.findProviderList("CIM_Y").IsNull());
    EXPECT_EQ(nullptr, list.findEntry(""));
}

TEST(WexaProviderClassList, ManyClassesAreFoundInAnyLetterCase)
{
    WexaProviderClassList list("root/many");
    std::vector<WXNSmrPtr<WexaProviderList> > nodes;
    for (int i = 0; i < 300; ++i) {
        std::string name = "Many_Class" + std::to_string(i);
        nodes.push_back(new WexaProviderList(name.c_str(), "root/many",
                                             WexaProviderList::PropertyDefList(),
                                             WexaProviderList::MethodDefList(),
                                             WexaProviderPluginManagerSaxQualifierList()));
        nodes.back()->setBaseClass(WXNSmrPtr<WexaProviderList>());
        WXNString key(name.c_str());
        list.addClass(key, nodes.back());
    }
    EXPECT_EQ(300u, list.getClassList().entries());
    for (int i = 0; i < 300; ++i) {
        std::string lower = "many_class" + std::to_string(i);
        std::string upper = "MANY_CLASS" + std::to_string(i);
        ASSERT_EQ(nodes[i].Get(), list.findProviderList(lower.c_str()).Get()) << lower;
        ASSERT_EQ(nodes[i].Get(), list.findProviderList(upper.c_str()).Get()) << upper;
    }
    EXPECT_TRUE(list.findProviderList("Many_Class300").IsNull());
    EXPECT_TRUE(list.findProviderList("Many_Class").IsNull());
    // DEL differs from "_" in the letter-case bit only, which folds for
    // letters alone.
    EXPECT_TRUE(list.findProviderList("Many\x7f" "Class1").IsNull());
}

TEST_F(NameSpaceListTest, NamespacesAndLeaves)
{
    WXNSmrPtr<WXNValSlist<WXNString> > names = trees.getNamespaceList();
    ASSERT_EQ(2u, names->entries());
    EXPECT_EQ("ROOT/A", str(names->at(0)));
    EXPECT_EQ("ROOT/B", str(names->at(1)));

    const struct {
        const char* className;
        std::vector<std::string> leaves;
    } cases[] = {
        {"CIM_Root", {"CIM_A", "CIM_C"}},
        {"cim_b", {"CIM_C"}},
        {"CIM_C", {"CIM_C"}},
        {"CIM_A", {"CIM_A"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.leaves, keys(*trees.findLeafClassList("Root/A", c.className))) << c.className;

    expectCimError([&] { trees.findLeafClassList("root/none", "CIM_A"); }, 3, "CIMOM Repository",
                   "root/none is not a recognized namespace ");
    expectCimError([&] { trees.findLeafClassList("root/a", "CIM_None"); }, 5,
                   "WexaProviderPluginManager", "The Class CIM_None is not recognized in the namespace root/a");
}

TEST_F(NameSpaceListTest, Derivation)
{
    const struct {
        const char* nameSpace;
        const char* child;
        const char* parent;
        bool expected;
    } cases[] = {
        {"root/a", "CIM_C", "CIM_C", true},
        {"root/a", "CIM_C", "cim_root", true},
        {"root/a", "CIM_C", "CIM_B", true},
        {"root/a", "CIM_C", "CIM_A", false},
        {"root/a", "CIM_Root", "CIM_C", false},
        // Not in root/b: answered from root/a.
        {"root/b", "CIM_C", "CIM_Root", true},
        {"root/b", "CIM_C", "CIM_Other", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, trees.isChildOf(c.nameSpace, c.child, c.parent))
            << c.nameSpace << " " << c.child << " of " << c.parent;

    expectCimError([&] { trees.isChildOf("root/none", "CIM_C", "CIM_Root"); }, 3, "CIMOM Repository",
                   "root/none is not a recognized namespace ");
    expectCimError([&] { trees.isChildOf("root/b", "CIM_None", "CIM_Root"); }, 5,
                   "WexaProviderPluginManager", "The Class CIM_None is not recognized in the namespace root/b");
}

TEST_F(NameSpaceListTest, BaseClassRules)
{
    const struct {
        const char* className;
        const char* base;
        std::string message;
    } cases[] = {
        {"CIM_New", "CIM_Later",
         "the baseclass CIM_Later was specified for class CIM_New but was not previously encountered."},
        {"CIM_C", "CIM_A", "the baseclass CIM_A was different from the supperclass previously specified for CIM_C"},
        {"CIM_C", "", "the baseclass  was different from the supperclass previously specified for CIM_C"},
        {"CIM_Root", "CIM_A", "the baseclass CIM_A was different from the supperclass previously specified for CIM_Root"},
    };
    WXNSmrPtr<WexaProviderInfo> p4 = provider("P4", "root/a");
    for (const auto& c : cases) {
        try {
            registerClass(trees, *classRecord(c.className, c.base), p4);
            ADD_FAILURE() << "no exception for " << c.className;
        } catch (const WexaProviderPluginManagerLoadException& e) {
            EXPECT_EQ(c.message, str(e.getMessage()));
        }
    }
    // Nothing of the failed registrations stays.
    EXPECT_TRUE(trees.findClassList("root/a")->findProviderList("CIM_New").IsNull());
    EXPECT_EQ((std::vector<std::string>{"P1"}), providerNames(trees.locateProviders("root/a", "CIM_C", all)));
}

}  // namespace
