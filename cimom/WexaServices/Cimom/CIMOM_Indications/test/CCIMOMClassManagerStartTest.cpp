// The legacy class tree's one construction, in a process of its own: a
// repository that fails leaves the catch-all class, and the tree is never
// built twice.
#include <gtest/gtest.h>

#include "CIMOMException.h"
#include "LegacyTestSupport.h"

using namespace legacytest;

TEST(LegacyClassTreeStart, ARepositoryFailureLeavesTheCatchAllClass)
{
    struct Failing : TreeRepository {
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > enumerateClasses(WXNString) override
        {
            throw CIMOMException("CIMOM Repository",
                                 "root/vantor/wexaline is not a recognized namespace ", 3);
        }
    };
    indtest::serverLog();
    EXPECT_EQ(nullptr, CCIMOMClassManager::getInstance());
    CCIMOMClassManager::initialize(WXNSmrPtr<IWexaRepository>(new Failing()));
    CCIMOMClassManager* manager = CCIMOMClassManager::getInstance();
    ASSERT_NE(nullptr, manager);
    EXPECT_FALSE(manager->lookup(WXNString("wexacimom_catchall")).IsNull());
    EXPECT_TRUE(manager->lookup(WXNString("Vx_Element")).IsNull());
    int logged = 0;
    for (const auto& line : indtest::serverLog().lines())
        if (line.source == "CIMOM" && line.text.rfind("Error in CIMOMClassManager : ", 0) == 0) {
            ++logged;
            EXPECT_EQ(qumo::log::ILogDestination::LOGSEV_TRACE, line.severity);
            EXPECT_NE(std::string::npos, line.text.find("not a recognized namespace"));
        }
    EXPECT_EQ(1, logged);

    // The tree is built once: a later call keeps it.
    TreeRepository* other = new TreeRepository();
    WXNSmrPtr<IWexaRepository> held(other);
    other->add(WXNSmrPtr<IWexaClass>(new TreeClass("Vx_Late", false)));
    CCIMOMClassManager::initialize(held);
    EXPECT_EQ(manager, CCIMOMClassManager::getInstance());
    EXPECT_TRUE(manager->lookup(WXNString("Vx_Late")).IsNull());
    EXPECT_TRUE(other->asked.empty());
}
