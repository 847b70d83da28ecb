// The Open operation bases before an adapter fills them, and the first
// batch travelling from the handler to the adapter's response writer.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CollectionTestSupport.h"
#include "ExecQueryOperationBase.h"
#include "IWexaAssociators.h"
#include "IWexaClassOriginatedOperation.h"
#include "IWexaDeeplyInheritedOperation.h"
#include "IWexaPropertyListOperation.h"
#include "IWexaReferences.h"
#include "OpenAssociatorInstancePathsOperationBase.h"
#include "OpenAssociatorInstancesOperationBase.h"
#include "OpenEnumerateInstancePathsOperationBase.h"
#include "OpenEnumerateInstancesOperationBase.h"
#include "OpenQueryInstancesOperationBase.h"
#include "OpenReferenceInstancePathsOperationBase.h"
#include "OpenReferenceInstancesOperationBase.h"
#include "PullInstancesOperationBase.h"
#include "PullInstancesWithPathOperationBase.h"
#include "PulledOperationTestSupport.h"

namespace {

using namespace pulltest;

template <class I>
I* as(const WXNSmrPtr<WexaOperationBase>& op)
{
    return dynamic_cast<I*>(op.Get());
}

// What the classic half of each Open holds after construction.
void noClassicParameters(const WXNSmrPtr<WexaOperationBase>&, const char*) {}

void enumerateInstances(const WXNSmrPtr<WexaOperationBase>& op, const char* name)
{
    EXPECT_TRUE(as<IWexaDeeplyInheritedOperation>(op)->getDeepInheritance()) << name;
    EXPECT_FALSE(as<IWexaClassOriginatedOperation>(op)->getClassOrigin()) << name;
    EXPECT_TRUE(as<IWexaPropertyListOperation>(op)->getPropertyList().IsNull()) << name;
}

void references(const WXNSmrPtr<WexaOperationBase>& op, const char* name)
{
    const IWexaReferences* filters = as<IWexaReferences>(op);
    EXPECT_TRUE(filters->getSourceInstance().IsNull()) << name;
    EXPECT_TRUE(filters->getResultClass() == "") << name;
    EXPECT_TRUE(filters->getRole() == "") << name;
}

void referenceInstances(const WXNSmrPtr<WexaOperationBase>& op, const char* name)
{
    references(op, name);
    EXPECT_FALSE(as<IWexaClassOriginatedOperation>(op)->getClassOrigin()) << name;
    EXPECT_TRUE(as<IWexaPropertyListOperation>(op)->getPropertyList().IsNull()) << name;
}

void associators(const WXNSmrPtr<WexaOperationBase>& op, const char* name)
{
    const IWexaAssociators* filters = as<IWexaAssociators>(op);
    EXPECT_TRUE(filters->getSourceInstance().IsNull()) << name;
    EXPECT_TRUE(filters->getAssociationClass() == "") << name;
    EXPECT_TRUE(filters->getResultClass() == "") << name;
    EXPECT_TRUE(filters->getRole() == "") << name;
    EXPECT_TRUE(filters->getResultRole() == "") << name;
}

void associatorInstances(const WXNSmrPtr<WexaOperationBase>& op, const char* name)
{
    associators(op, name);
    EXPECT_FALSE(as<IWexaClassOriginatedOperation>(op)->getClassOrigin()) << name;
    EXPECT_TRUE(as<IWexaPropertyListOperation>(op)->getPropertyList().IsNull()) << name;
}

void queryInstances(const WXNSmrPtr<WexaOperationBase>& op, const char* name)
{
    const IOpenQueryInstancesOperation* query = as<IOpenQueryInstancesOperation>(op);
    EXPECT_TRUE(query->getQueryResultClass().IsNull()) << name;
    EXPECT_FALSE(query->getReturnQueryResultClass()) << name;
}

const struct {
    const char* name;
    Factory make;
    void (*classic)(const WXNSmrPtr<WexaOperationBase>&, const char*);
} opens[] = {
    {"OpenEnumerateInstances", make<OpenEnumerateInstancesOperationBase>, enumerateInstances},
    {"OpenEnumerateInstancePaths", make<OpenEnumerateInstancePathsOperationBase>,
     noClassicParameters},
    {"OpenReferenceInstances", make<OpenReferenceInstancesOperationBase>, referenceInstances},
    {"OpenReferenceInstancePaths", make<OpenReferenceInstancePathsOperationBase>, references},
    {"OpenAssociatorInstances", make<OpenAssociatorInstancesOperationBase>, associatorInstances},
    {"OpenAssociatorInstancePaths", make<OpenAssociatorInstancePathsOperationBase>, associators},
    {"OpenQueryInstances", make<OpenQueryInstancesOperationBase>, queryInstances},
};

TEST(OpenOperationStateTest, NewOpenOperationsHoldTheirStateTable)
{
    for (const auto& kind : opens) {
        PulledContext context;
        WXNSmrPtr<WexaOperationBase> op = kind.make(&context);
        EXPECT_TRUE(op->getOperationName() == kind.name) << kind.name;
        EXPECT_TRUE(op->getNameSpace() == "") << kind.name;
        EXPECT_TRUE(op->getClassName() == "") << kind.name;
        EXPECT_EQ(op->getErrorCode(), 0) << kind.name;

        const IPulledEnumOpenOperation* pulled = as<IPulledEnumOpenOperation>(op);
        ASSERT_TRUE(pulled != nullptr) << kind.name;
        EXPECT_TRUE(pulled->getEnumerationContext() == "") << kind.name;
        EXPECT_FALSE(pulled->getEndOfSequence()) << kind.name;
        EXPECT_EQ(pulled->getMaxObjectCount(), 0u) << kind.name;
        EXPECT_TRUE(pulled->getFilterQueryLanguage() == "") << kind.name;
        EXPECT_TRUE(pulled->getFilterQuery() == "") << kind.name;
        EXPECT_TRUE(pulled->getFilterMap().IsNull()) << kind.name;
        // OpenOperationBase is handed a time-out of 0; it must not arrive.
        EXPECT_FALSE(pulled->isOperationTimeoutPresent()) << kind.name;
        EXPECT_EQ(pulled->getOperationTimeout(), 4294967295u) << kind.name;
        EXPECT_FALSE(pulled->getContinueOnError()) << kind.name;
        kind.classic(op, kind.name);
    }
}

// The handler's part of an Open or Pull on the request thread: a writer,
// allowComplete, a whole batch without a reader, then the replies.
void writeBatch(IWexaOperation& op, int count)
{
    auto& stream = dynamic_cast<IWexaMultiResponseOperation<WXNSmrPtr<IWexaObject> >&>(op);
    WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > > writer = stream.getResponse();
    stream.allowComplete();
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(writer->add(makeObject(i), true));
    if (IPullOperation* pull = dynamic_cast<IPullOperation*>(&op)) {
        pull->setEndOfSequence(true);
        pull->setEnumerationContext("ctx-7");
    }
}

TEST(OpenOperationStateTest, TheHandlersBatchReachesTheResponseWriterWhole)
{
    const int batch = 2000;
    const struct {
        const char* name;
        Factory make;
        bool pulled;
    } kinds[] = {
        {"OpenEnumerateInstances", make<OpenEnumerateInstancesOperationBase>, true},
        {"OpenQueryInstances", make<OpenQueryInstancesOperationBase>, true},
        {"PullInstancesWithPath", make<PullInstancesWithPathOperationBase>, true},
        {"PullInstances", make<PullInstancesOperationBase>, true},
        {"ExecQuery",
         [](IWexaOperationHandlerContext* c) {
             return makeOperation<ExecQueryOperationBase>(c, 0u);
         },
         false},
    };
    optest::recordServerLog();
    actest::Watchdog watchdog("batch without a reader");
    for (const auto& kind : kinds) {
        PulledContext context;
        context.pulled.action = [](IWexaOperation& op) { writeBatch(op, batch); };
        WXNSmrPtr<WexaOperationBase> op = kind.make(&context);
        std::vector<int> read;
        hooks(op).onWrite = [&read, &op] {
            auto* stream = as<IWexaMultiResponseOperation<WXNSmrPtr<IWexaObject> > >(op);
            while (stream->hasNext())
                read.push_back(idOf(stream->next()));
        };
        optest::MemoryOStream out;
        op->process(out, op);

        ASSERT_EQ(read.size(), static_cast<size_t>(batch)) << kind.name;
        for (int i = 0; i < batch; ++i)
            ASSERT_EQ(read[i], i) << kind.name << ": results keep their order";
        EXPECT_EQ(op->getErrorCode(), 0) << kind.name;
        if (kind.pulled) {
            const IPullOperation* pull = as<IPullOperation>(op);
            EXPECT_TRUE(pull->getEndOfSequence()) << kind.name;
            EXPECT_TRUE(pull->getEnumerationContext() == "ctx-7") << kind.name;
        }
    }
}

TEST(OpenOperationStateTest, AskingForTheQueryResultClassSetsNone)
{
    optest::recordServerLog();
    PulledContext context;
    context.pulled.action = [](IWexaOperation& op) { writeBatch(op, 0); };
    WXNSmrPtr<WexaOperationBase> op = makeOperation<OpenQueryInstancesOperationBase>(&context);
    as<OpenQueryInstancesOperationBase>(op)->setReturnQueryResultClass(true);
    optest::MemoryOStream out;
    op->process(out, op);
    EXPECT_TRUE(as<IOpenQueryInstancesOperation>(op)->getReturnQueryResultClass());
    EXPECT_TRUE(as<IOpenQueryInstancesOperation>(op)->getQueryResultClass().IsNull());
}

}  // namespace
