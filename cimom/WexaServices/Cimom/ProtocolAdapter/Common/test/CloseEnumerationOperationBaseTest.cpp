// CloseEnumeration: the context it is built with, and the failure the
// handler stores in it.
#include <gtest/gtest.h>

#include "CloseEnumerationOperationBase.h"
#include "PulledOperationTestSupport.h"
#include "WexaBaseException.h"

namespace {

using namespace pulltest;

// Builds with a reference to its own context, as the adapters do.
class SelfReferencingClose : public CloseEnumerationOperationBase {
public:
    SelfReferencingClose() : CloseEnumerationOperationBase(nullptr, enumerationContext) {}
    bool isValid() const override { return true; }
    void writeResponse(WXNGenericHTTPOStream&) override {}
};

TEST(CloseEnumerationOperationBaseTest, HoldsTheContextItIsBuiltWith)
{
    WXNSmrPtr<WexaOperationBase> op =
        makeOperation<CloseEnumerationOperationBase>(nullptr, WXNString("ctx-9"));
    auto* close = dynamic_cast<ICloseEnumerationOperation*>(op.Get());
    EXPECT_TRUE(close->getOperationName() == "CloseEnumeration");
    EXPECT_TRUE(close->getEnumerationContext() == "ctx-9");

    SelfReferencingClose own;
    EXPECT_TRUE(own.getEnumerationContext() == "");
    own.setEnumerationContext("ctx-10");
    EXPECT_TRUE(own.getEnumerationContext() == "ctx-10");
}

TEST(CloseEnumerationOperationBaseTest, AFailureStoredByTheHandlerIsTheStatus)
{
    optest::recordServerLog();
    const struct {
        int code;
        const char* message;
    } failures[] = {
        {21, "Context Not Found : ctx-1"},
        {24, "Pull operation in progress for enumeration context ctx-1"},
    };
    for (const auto& failure : failures) {
        PulledContext context;
        context.pulled.action = [&failure](IWexaOperation& op) {
            op.setErrorContext(WexaBaseException("CIM", "test", "", failure.message, failure.code));
        };
        WXNSmrPtr<WexaOperationBase> op =
            makeOperation<CloseEnumerationOperationBase>(&context, WXNString("ctx-1"));
        optest::MemoryOStream out;
        op->process(out, op);
        EXPECT_EQ(op->getErrorCode(), failure.code) << failure.message;
        ASSERT_FALSE(op->getErrorContext().IsNull()) << failure.message;
        EXPECT_TRUE(op->getErrorContext()->getMessage() == failure.message);
    }
}

}  // namespace
