// The Pull operation bases before an adapter fills them, and the values of
// the Open that the handler copies into a PullInstancesWithPath.
#include <gtest/gtest.h>

#include "IWexaClassOriginatedOperation.h"
#include "IWexaDeeplyInheritedOperation.h"
#include "IWexaPropertyListOperation.h"
#include "PullInstancePathsOperationBase.h"
#include "PullInstancesOperationBase.h"
#include "PullInstancesWithPathOperationBase.h"
#include "PulledOperationTestSupport.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace {

using namespace pulltest;

template <class I>
WXNSmrPtr<I> as(const WXNSmrPtr<WexaOperationBase>& op)
{
    WXNSmrPtr<I> view;
    ForceCopySmrPtr(view, op);
    return view;
}

TEST(PullOperationStateTest, NewPullOperationsHoldTheirStateTable)
{
    const struct {
        const char* name;
        Factory make;
        bool carriesOpenValues;
    } pulls[] = {
        {"PullInstancesWithPath", make<PullInstancesWithPathOperationBase>, true},
        {"PullInstancePaths", make<PullInstancePathsOperationBase>, false},
        {"PullInstances", make<PullInstancesOperationBase>, false},
    };
    for (const auto& kind : pulls) {
        PulledContext context;
        WXNSmrPtr<WexaOperationBase> op = kind.make(&context);
        EXPECT_TRUE(op->getOperationName() == kind.name) << kind.name;
        EXPECT_EQ(op->getErrorCode(), 0) << kind.name;

        WXNSmrPtr<IPullOperation> pull = as<IPullOperation>(op);
        ASSERT_FALSE(pull.IsNull()) << kind.name;
        EXPECT_TRUE(pull->getEnumerationContext() == "") << kind.name;
        EXPECT_EQ(pull->getMaxObjectCount(), 0u) << kind.name;
        EXPECT_FALSE(pull->getEndOfSequence()) << kind.name;
        EXPECT_TRUE(as<IOpenOperation>(op).IsNull()) << kind.name << ": no Open parameters";

        WXNSmrPtr<IWexaPropertyListOperation> list = as<IWexaPropertyListOperation>(op);
        WXNSmrPtr<IWexaDeeplyInheritedOperation> deep = as<IWexaDeeplyInheritedOperation>(op);
        WXNSmrPtr<IWexaClassOriginatedOperation> origin = as<IWexaClassOriginatedOperation>(op);
        if (!kind.carriesOpenValues) {
            EXPECT_TRUE(list.IsNull() && deep.IsNull() && origin.IsNull()) << kind.name;
            continue;
        }
        ASSERT_FALSE(list.IsNull() || deep.IsNull() || origin.IsNull()) << kind.name;
        EXPECT_TRUE(list->getPropertyList().IsNull()) << kind.name;
        EXPECT_FALSE(deep->getDeepInheritance()) << kind.name;
        EXPECT_FALSE(origin->getClassOrigin()) << kind.name;
    }
}

TEST(PullOperationStateTest, TheHandlerCopiesTheOpenValuesThroughTheBase)
{
    optest::recordServerLog();
    WXNSmrPtr<WXNValSlist<WXNString> > properties(new WXNValSlist<WXNString>());
    properties->append("name");
    PulledContext context;
    context.pulled.action = [&properties](IWexaOperation& op) {
        // As the handler does: the operation is known to derive from the base.
        auto& base = dynamic_cast<PullInstancesWithPathOperationBase&>(op);
        base.setPropertyList(properties);
        base.setClassOrigin(true);
        base.setDeepInheritance(true);
        base.setEndOfSequence(true);
    };
    WXNSmrPtr<WexaOperationBase> op = makeOperation<PullInstancesWithPathOperationBase>(&context);
    auto* pull = dynamic_cast<PullInstancesWithPathOperationBase*>(op.Get());
    pull->setEnumerationContext("ctx-3");
    pull->setMaxObjectCount(10);
    optest::MemoryOStream out;
    op->process(out, op);

    WXNSmrPtr<IPullInstancesWithPathOperation> view = as<IPullInstancesWithPathOperation>(op);
    EXPECT_TRUE(view->getPropertyList().Get() == properties.Get());
    EXPECT_TRUE(view->getClassOrigin());
    EXPECT_TRUE(view->getDeepInheritance());
    EXPECT_TRUE(view->getEndOfSequence());
    EXPECT_TRUE(view->getEnumerationContext() == "ctx-3");
    EXPECT_EQ(view->getMaxObjectCount(), 10u);
}

}  // namespace
