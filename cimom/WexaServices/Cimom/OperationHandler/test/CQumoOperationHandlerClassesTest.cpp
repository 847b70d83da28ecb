// EnumerateClasses and EnumerateClassNames through the handler: the
// classes the class name and DeepInheritance select, the caller's access to
// each class and to the named class, and the checks with their statuses.
#include <gtest/gtest.h>

#include "IWexaClass.h"
#include "OhTestSupport.h"
#include "WexaEnumerateClassNamesOperationBase.h"
#include "WexaEnumerateClassesOperationBase.h"

namespace {

using namespace ohtest;

template <class Base>
class ClassRequest : public Base {
public:
    ClassRequest(const char* nameSpace, const char* className, bool deep) : Base(nullptr)
    {
        this->setNameSpace(nameSpace);
        this->setClassName(className);
        this->setDeepInheritance(deep);
        this->setAuthorization(token());
    }
    bool isValid() const override { return true; }
    void writeResponse(WXNGenericHTTPOStream&) override {}
};

typedef ClassRequest<WexaEnumerateClassNamesOperationBase> NamesRequest;
typedef ClassRequest<WexaEnumerateClassesOperationBase> ClassesRequest;

class ClassesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(w.failure.empty()) << w.failure;
        w.reset();
    }

    std::string names(const char* className, bool deep, int& code, std::string& message,
                      const char* nameSpace = NS)
    {
        WXNSmrPtr<NamesRequest> op(new NamesRequest(nameSpace, className, deep));
        WXNSmrPtr<IWexaEnumerateClassNamesOperation> typed;
        ForceCopySmrPtr(typed, op);
        w.handler->handleEnumerateClassNames(typed);
        WXNSmrPtr<IWexaMultiResponseOperation<WXNString> > stream;
        ForceCopySmrPtr(stream, op);
        std::string joined;
        for (const WXNString& name : drain(stream).items)
            joined += (joined.empty() ? "" : ",") + text(name);
        code = op->getErrorCode();
        message = op->getErrorContext().IsNull() ? "" : text(op->getErrorContext()->getMessage());
        return sorted(joined);
    }

    World& w = world();
    ServerLog log;
};

TEST_F(ClassesTest, TheClassNameAndDeepInheritanceSelectTheClasses)
{
    struct Case {
        const char* className;
        bool deep;
        const char* denied;
        const char* answer;
    } cases[] = {
        {"", false, "", "Oh_Base,Oh_Bridged,Oh_Link,Oh_Other,Oh_Pair,Oh_SelfLink,Oh_Unloaded"},
        {"", true, "",
         "Oh_Base,Oh_Bridged,Oh_Child,Oh_Link,Oh_Other,Oh_Pair,Oh_Secret,Oh_SelfLink,Oh_Thing,"
         "Oh_Unloaded"},
        {"Oh_Base", false, "", "Oh_Secret,Oh_Thing"},
        {"Oh_Base", true, "", "Oh_Child,Oh_Secret,Oh_Thing"},
        {"oh_base", true, "", "Oh_Child,Oh_Secret,Oh_Thing"},
        {"Oh_Thing", false, "", "Oh_Child"},
        {"Oh_Child", true, "", ""},
        // A class the caller may not access is left out without a word.
        {"Oh_Base", true, "Oh_Secret", "Oh_Child,Oh_Thing"},
        {"", false, "Oh_Other", "Oh_Base,Oh_Bridged,Oh_Link,Oh_Pair,Oh_SelfLink,Oh_Unloaded"},
    };
    for (const Case& c : cases) {
        w.reset();
        if (*c.denied)
            w.authenticator.deny(c.denied);
        int code = -1;
        std::string message;
        EXPECT_EQ(c.answer, names(c.className, c.deep, code, message))
            << c.className << " deep=" << c.deep << " denied=" << c.denied;
        EXPECT_EQ(0, code) << message;
    }
    EXPECT_FALSE(log.has("Denied user access")) << log.all();
    EXPECT_TRUE(log.has("handleEnumerateClassNames : OperationHandler execution completed"));
}

TEST_F(ClassesTest, TheNamedClassNeedsTheMethodRight)
{
    w.authenticator.deny("Oh_Base.EnumerateClassNames");
    int code = -1;
    std::string message;
    EXPECT_EQ("", names("Oh_Base", true, code, message));
    EXPECT_EQ(2, code);
    EXPECT_EQ("Access denied", message);
    std::vector<std::string> asked = w.authenticator.asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ("root/oh|Oh_Base.EnumerateClassNames|method", asked[0]);

    // Without a class name no such check is made.
    w.reset();
    w.authenticator.deny("Oh_Base.EnumerateClassNames");
    names("", false, code, message);
    EXPECT_EQ(0, code) << message;
}

TEST_F(ClassesTest, ChecksFailWithTheirStatuses)
{
    struct Case {
        const char* nameSpace;
        const char* className;
        int code;
        const char* message;
    } cases[] = {
        {"root/nowhere", "", 3, "Invalid namespace root/nowhere"},
        {NS, "Oh_Missing", 5, "Oh_Missing is not a valid className for namespace root/oh"},
    };
    for (const Case& c : cases) {
        int code = -1;
        std::string message;
        EXPECT_EQ("", names(c.className, true, code, message, c.nameSpace)) << c.message;
        EXPECT_EQ(c.code, code) << c.message;
        EXPECT_EQ(c.message, message);
    }
}

TEST_F(ClassesTest, EnumerateClassesWritesTheRepositoryDefinitions)
{
    WXNSmrPtr<ClassesRequest> op(new ClassesRequest(NS, "Oh_Thing", true));
    WXNSmrPtr<IWexaEnumerateClassesOperation> typed;
    ForceCopySmrPtr(typed, op);
    w.handler->handleEnumerateClasses(typed);
    WXNSmrPtr<IWexaMultiResponseOperation<WXNSmrPtr<IWexaClass> > > stream;
    ForceCopySmrPtr(stream, op);
    std::vector<WXNSmrPtr<IWexaClass> > classes = drain(stream).items;
    ASSERT_EQ(1u, classes.size());
    EXPECT_EQ("Oh_Child", text(classes[0]->getName()));
    ASSERT_FALSE(classes[0]->getBaseClass().IsNull());
    EXPECT_EQ("Oh_Thing", text(classes[0]->getBaseClass()->getName()));
    EXPECT_EQ(0, op->getErrorCode());
    EXPECT_TRUE(log.has("handleEnumerateClasses : OperationHandler execution completed"));
}

}  // namespace
