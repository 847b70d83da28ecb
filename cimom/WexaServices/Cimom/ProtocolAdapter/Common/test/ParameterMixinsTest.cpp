// The parameter mix-ins: flags start false, lists and paths null, and what
// the adapter sets through a base is what the handler reads through the
// interface.
#include <gtest/gtest.h>

#include "CWexaInstanceName.h"
#include "InstanceNameBase.h"
#include "WexaClassOriginatedOperationBase.h"
#include "WexaDeeplyInheritedOperationBase.h"
#include "WexaIncludeQualifiersOperationBase.h"
#include "WexaLocalOnlyOperationBase.h"
#include "WexaPropertyListOperationBase.h"

namespace {

// Every mix-in in one object, as an operation base joins them.
class AllParameters : public WexaClassOriginatedOperationBase,
                      public WexaDeeplyInheritedOperationBase,
                      public WexaIncludeQualifiersOperationBase,
                      public WexaLocalOnlyOperationBase,
                      public WexaPropertyListOperationBase,
                      public InstanceNameBase {};

TEST(ParameterMixinsTest, FlagsStartFalseAndReadBackThroughTheInterface)
{
    struct Case {
        const char* name;
        void (*set)(AllParameters&, bool);
        bool (*get)(const AllParameters&);
    } const cases[] = {
        {"ClassOrigin", [](AllParameters& p, bool v) { p.setClassOrigin(v); },
         [](const AllParameters& p) {
             return static_cast<const IWexaClassOriginatedOperation&>(p).getClassOrigin();
         }},
        {"DeepInheritance", [](AllParameters& p, bool v) { p.setDeepInheritance(v); },
         [](const AllParameters& p) {
             return static_cast<const IWexaDeeplyInheritedOperation&>(p).getDeepInheritance();
         }},
        {"IncludeQualifiers", [](AllParameters& p, bool v) { p.setIncludeQualifiers(v); },
         [](const AllParameters& p) {
             return static_cast<const IWexaIncludeQualifiersOperation&>(p).getIncludeQualifiers();
         }},
        {"LocalOnly", [](AllParameters& p, bool v) { p.setLocalOnly(v); },
         [](const AllParameters& p) {
             return static_cast<const IWexaLocalOnlyOperation&>(p).getLocalOnly();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AllParameters p;
        EXPECT_FALSE(c.get(p));
        c.set(p, true);
        EXPECT_TRUE(c.get(p));
        c.set(p, false);
        EXPECT_FALSE(c.get(p));
    }
}

TEST(ParameterMixinsTest, EmptyAndAbsentPropertyListsDiffer)
{
    AllParameters p;
    const IWexaPropertyListOperation& view = p;
    EXPECT_TRUE(view.getPropertyList().IsNull());

    WXNSmrPtr<WXNValSlist<WXNString> > empty(new WXNValSlist<WXNString>());
    p.setPropertyList(empty);
    ASSERT_FALSE(view.getPropertyList().IsNull());
    EXPECT_EQ(0u, view.getPropertyList()->entries());
    // Shared, not copied: later changes show.
    empty->append("Name");
    EXPECT_EQ(1u, view.getPropertyList()->entries());

    p.setPropertyList(nullptr);
    EXPECT_TRUE(view.getPropertyList().IsNull());
}

TEST(ParameterMixinsTest, InstanceNameIsSetAndReadThroughTheInterface)
{
    AllParameters p;
    IInstanceName& view = p;
    EXPECT_TRUE(view.getInstanceName().IsNull());
    WXNSmrPtr<IWexaInstanceName> path(new CWexaInstanceName("CIM_Disk", nullptr, nullptr));
    view.setInstanceName(path);
    EXPECT_TRUE(p.getInstanceName() == path);
}

}  // namespace
