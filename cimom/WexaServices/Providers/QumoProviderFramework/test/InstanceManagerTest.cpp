#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../WexaUtilities/Security/test/SecurityTestLog.h"
#include "Exception.h"
#include "FrameworkTestSupport.h"

using namespace pftest;
using qumo::pf::Instance;
using qumo::pf::InstanceManager;

namespace {

WXNSmrPtr<Instance> widget(InstanceManager& manager, const char* cls, const char* name,
                           std::vector<std::string>* log = NULL)
{
    return base(WXNSmrPtr<Widget>(new Widget(manager, cls, name, log)));
}

std::string nameOf(const WXNObject& object)
{
    return object.IsNull()
               ? std::string("null")
               : str(object->getPropertyByName("Name", true)->getValue()->getAsString());
}

} // namespace

TEST(InstanceManager, UndeclaredClassIsRefusedAndChangesNothing)
{
    TestProvider provider;
    InstanceManager& manager = provider.getInstanceManager();
    ClassTree tree(manager);
    tree.add("Test_Known");
    WXNSmrPtr<Instance> stray = widget(manager, "Test_Nope", "a");

    struct Case {
        const char* what;
        const char* where;
        std::function<void()> call;
    } cases[] = {
        {"register", "qumo::pf::InstanceManager::registerInstance",
         [&] { manager.registerInstance(stray); }},
        {"deregister", "qumo::pf::InstanceManager::deregisterInstance",
         [&] { manager.deregisterInstance(stray); }},
        {"purge a class", "qumo::pf::InstanceManager::purge",
         [&] { manager.purge(WXNString("Test_Nope"), 1); }},
        {"purge one instance", "qumo::pf::InstanceManager::purge",
         [&] { manager.purge(stray, 1, false, false, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const qumo::pf::Exception& e) {
            EXPECT_EQ(0x4501, e.getCode());
            EXPECT_EQ("Undeclared class Test_Nope", str(e.getMessage()));
            EXPECT_EQ(c.where, str(e.getWhere()));
        }
    }
    EXPECT_TRUE(manager.enumerateInstances("Test_Nope")->isEmpty());
    EXPECT_TRUE(manager.getInstance(path("Test_Nope", "a")).IsNull());
    EXPECT_FALSE(manager.deregisterInstance(WXNSmrPtr<Instance>()));
    EXPECT_TRUE(manager.lookupClass("test_KNOWN") == manager.lookupClass("Test_Known"));
    EXPECT_TRUE(manager.lookupClass("Test_Nope").IsNull());
    EXPECT_TRUE(manager.createInstance(WXNInstanceName()).IsNull());
    EXPECT_TRUE(manager.createInstance(path("Test_Known", "a")).IsNull());
    EXPECT_EQ(&provider, manager.getProvider());
}

TEST(InstanceManager, PathTextKeysTheRegistry)
{
    TestProvider provider;
    InstanceManager& manager = provider.getInstanceManager();
    ClassTree tree(manager);
    tree.add("Test_Widget");
    WXNSmrPtr<Instance> first = widget(manager, "Test_Widget", "a");
    WXNSmrPtr<Instance> second = widget(manager, "Test_Widget", "a");
    manager.registerInstance(first);
    manager.registerInstance(second);
    ASSERT_EQ(1u, manager.enumerateInstances("Test_Widget")->entries());
    EXPECT_TRUE(manager.getPFInstance(path("Test_Widget", "a"), NULL) == second);

    struct Case {
        const char* what;
        WXNInstanceName path;
        bool found;
    } cases[] = {
        {"same path", path("Test_Widget", "a"), true},
        {"namespace ignored", path("Test_Widget", "a", "root/other"), true},
        {"class name case ignored", path("TEST_WIDGET", "a"), true},
        {"key value case kept", path("Test_Widget", "A"), false},
        {"other key", path("Test_Widget", "b"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, !manager.getInstance(c.path).IsNull()) << c.what;

    // Removal in an ordinary class goes by path text.
    EXPECT_FALSE(manager.deregisterInstance(widget(manager, "Test_Widget", "zzz")));
    EXPECT_TRUE(manager.deregisterInstance(widget(manager, "Test_Widget", "a")));
    EXPECT_TRUE(manager.enumerateInstances("Test_Widget")->isEmpty());
}

TEST(InstanceManager, SubclassesAreSearchedOneLevelAndEnumeratedDepthFirst)
{
    TestProvider provider;
    InstanceManager& manager = provider.getInstanceManager();
    ClassTree tree(manager);
    WXNSmrPtr<qumo::pf::Class> root = tree.add("Test_Base");
    WXNSmrPtr<qumo::pf::Class> a = tree.add("Test_A", false, root);
    tree.add("Test_B", false, root);
    tree.add("Test_A1", false, a);
    const char* registrations[][2] = {{"Test_B", "b"},   {"Test_A1", "a1"}, {"Test_Base", "r"},
                                      {"Test_A", "a"},   {"Test_Base", "r2"}};
    for (auto& r : registrations)
        manager.registerInstance(widget(manager, r[0], r[1]));

    std::string order;
    WXNObjectList all = manager.enumerateInstances("Test_Base");
    // Within one ordinary class the order is the table's; r and r2 share it.
    std::string own = names(manager.enumerateInstances("Test_Base")).substr(0, 4);
    EXPECT_EQ(own + ",a,a1,b", names(all));
    EXPECT_TRUE(own == "r,r2" || own == "r2,r") << own;

    EXPECT_EQ("a", nameOf(manager.getInstance(path("Test_Base", "a"))));
    EXPECT_EQ("b", nameOf(manager.getInstance(path("test_base", "b"))));
    EXPECT_EQ("null", nameOf(manager.getInstance(path("Test_Base", "a1"))))
        << "a grandchild is not found through the grandparent";
    EXPECT_EQ("a1", nameOf(manager.getInstance(path("Test_A", "a1"))));
    WXNSmrPtr<Instance> viaChild = manager.getPFInstance(path("Test_Base", "b"), NULL);
    ASSERT_FALSE(viaChild.IsNull());
    EXPECT_EQ("Test_B", str(viaChild->getClassName()));
}

TEST(InstanceManager, RegistrationRaisesIndicationsAsSwitched)
{
    struct Case {
        const char* what;
        bool enabled;
        bool subscribed;
        std::vector<std::string> expected;
    } cases[] = {
        {"switched off", false, true, {}},
        {"on without subscriptions", true, false, {"legacy:8:Test_Widget.w", "legacy:16:Test_Widget.w"}},
        {"on with a subscription", true, true,
         {"smis:CIM_InstCreation@root/test", "legacy:8:Test_Widget.w",
          "smis:CIM_InstDeletion@root/test", "legacy:16:Test_Widget.w"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestProvider provider;
        InstanceManager& manager = provider.getInstanceManager();
        ClassTree tree(manager);
        tree.add("Test_Widget");
        RecordingContext* context = new RecordingContext();
        provider.setProviderContext(WXNSmrPtr<qumo::IProviderContext>(context));
        if (c.enabled)
            provider.enableIndications();
        if (c.subscribed)
            provider.activateSubscription(WXNInstanceName(), qumo::IProvider::ClassList(),
                                          WXNSmrPtr<IQueryStatement>());
        WXNSmrPtr<Widget> w(new Widget(manager, "Test_Widget", "w"));
        w->setInstanceName(path("Test_Widget", "w", "root/test"));
        manager.registerInstance(base(w));
        manager.deregisterInstance(base(w));
        EXPECT_FALSE(manager.deregisterInstance(base(w))) << "a second removal raises nothing";
        EXPECT_EQ(c.expected, context->events);
        if (c.subscribed && c.enabled) {
            ASSERT_EQ(2u, context->indications.size());
            EXPECT_EQ("VANTOR:TestProv.1",
                      str(context->indications[0]->getPropertyByName("IndicationIdentifier", false)
                              ->getValue()->getAsString()));
            EXPECT_EQ("VANTOR:TestProv.2",
                      str(context->indications[1]->getPropertyByName("IndicationIdentifier", false)
                              ->getValue()->getAsString()));
        }
    }
}

TEST(InstanceManager, PurgeRemovesWhatThePassDidNotConfirm)
{
    sectest::RecordingLog* log = new sectest::RecordingLog();
    WXNLog::Initialize(WXNLog::CIMOMLOG, log, "cimomlog.txt");
    std::vector<std::string> hooks;
    TestProvider provider;
    InstanceManager& manager = provider.getInstanceManager();
    ClassTree tree(manager);
    WXNSmrPtr<qumo::pf::Class> root = tree.add("Test_Widget");
    tree.add("Test_Sub", false, root);
    WXNSmrPtr<Instance> kept = widget(manager, "Test_Widget", "kept", &hooks);
    WXNSmrPtr<Instance> stale = widget(manager, "Test_Widget", "stale", &hooks);
    WXNSmrPtr<Instance> sub = widget(manager, "Test_Sub", "sub", &hooks);
    kept->setUpdateStamp(7);
    stale->setUpdateStamp(3);
    sub->setUpdateStamp(3);
    manager.registerInstance(kept);
    manager.registerInstance(stale);
    manager.registerInstance(sub);

    manager.purge(WXNString("Test_Widget"), 7);
    EXPECT_EQ("kept,sub", names(manager.enumerateInstances("Test_Widget")));
    EXPECT_EQ(std::vector<std::string>{"destroy stale"}, hooks);
    EXPECT_TRUE(log->take().empty()) << "the class form neither prunes nor logs";

    hooks.clear();
    manager.purge(kept, 7, true, false, false);
    EXPECT_TRUE(hooks.empty()) << "a confirmed instance is left alone";

    // The list form: null values and unknown paths are skipped; a value
    // whose path cannot be read is logged and skipped.
    InstanceManager::WXNValueList values(new WXNValSlist<WXNValue>());
    values->append(WXNValue());
    values->append(WXNValue(new qumo::pf::Reference(path("Test_Widget", "gone"))));
    values->append(WXNValue(new qumo::pf::Reference(WXNInstanceName())));
    values->append(WXNValue(new qumo::pf::Reference(path("Test_Base_Of_Nothing", "x"))));
    values->append(WXNValue(new qumo::pf::Reference(path("Test_Sub", "sub"))));
    WXNObject keptObject;
    CopySmrPtr(keptObject, kept);
    values->append(WXNValue(new CWexaValue(keptObject)));
    manager.purge(values, 7);
    EXPECT_EQ("kept", names(manager.enumerateInstances("Test_Widget")));
    EXPECT_EQ((std::vector<std::string>{"prune sub", "destroy sub"}), hooks);
    std::vector<std::string> lines = log->take();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("PFInstanceManager::purge|1|Exception caught", lines[0]);
    EXPECT_EQ("PFInstanceManager::purge|1|pruning: test_sub.Name=\"sub\"", lines[1]);
    WXNLog::close(WXNLog::CIMOMLOG);
}
