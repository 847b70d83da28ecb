// The local pulled-enumeration and class operations: what their constructors
// set, and a real handler serving them: open, pull, close and the end of
// sequence, an associators open continued by a pull, and class enumerations.
#include <gtest/gtest.h>

#include "IWexaClass.h"
#include "LocalCloseEnumerationOperation.h"
#include "LocalEnumerateClassesOperation.h"
#include "LocalOpenAssociatorsOperation.h"
#include "LocalOpenEnumerateInstancesOperation.h"
#include "LocalPullInstancesWithPathOperation.h"
#include "PulledTestSupport.h"
#include "WXNCIMStatus.h"

using namespace pulledtest;
using ohtest::text;

namespace {

typedef WXNSmrPtr<qumo::security::ISecurityToken> Token;
typedef WXNSmrPtr<WXNValSlist<WXNString> > PropertyList;

class LocalPulledOperationsTest : public PulledTest {
protected:
    Batch open(const char* className, int max, bool continueOnError = false)
    {
        WXNSmrPtr<qumo::LocalOpenEnumerateInstancesOperation> op(new qumo::LocalOpenEnumerateInstancesOperation(
            ohtest::NS, className, ann, true, false, PropertyList(), max, -1, continueOnError, "", ""));
        WXNSmrPtr<IOpenEnumerateInstancesOperation> typed;
        ForceCopySmrPtr(typed, op);
        w.handler->handleOpenEnumerateInstances(typed);
        return batchOf<qumo::LocalOpenEnumerateInstancesOperation, WXNSmrPtr<IWexaObject> >(op);
    }
    // The handler serves a pull only to the enumeration's opener.
    Batch pull(const std::string& context, int max, const Token& token)
    {
        WXNSmrPtr<qumo::LocalPullInstancesWithPathOperation> op(
            new qumo::LocalPullInstancesWithPathOperation(context.c_str(), max));
        op->setAuthorization(token);
        WXNSmrPtr<IPullInstancesWithPathOperation> typed;
        ForceCopySmrPtr(typed, op);
        w.handler->handlePullInstancesWithPath(typed);
        return batchOf<qumo::LocalPullInstancesWithPathOperation, WXNSmrPtr<IWexaObject> >(op);
    }
    int close(const std::string& context, const Token& token, std::string& message)
    {
        WXNSmrPtr<qumo::LocalCloseEnumerationOperation> op(
            new qumo::LocalCloseEnumerationOperation(context.c_str(), token));
        WXNSmrPtr<ICloseEnumerationOperation> typed;
        ForceCopySmrPtr(typed, op);
        w.handler->handleCloseEnumeration(typed);
        message = messageOf(*op);
        return statusOf(*op);
    }

    Token ann = user("ann");
};

TEST_F(LocalPulledOperationsTest, ConstructorsSetWhatTheHandlerReads)
{
    PropertyList properties(new WXNValSlist<WXNString>());
    properties->append("Id");
    WXNString nameSpace(ohtest::NS);
    WXNString className("Oh_Thing");
    WXNSmrPtr<IWexaInstanceName> source = ohtest::path("Oh_Thing", "t1");

    // OpenEnumerateInstances: -1 leaves the time-out absent.
    const struct {
        int timeout;
        bool present;
        WXNuint32 value;
    } timeouts[] = {{-1, false, IOperationTimeout::TIMEOUT_ABSENT}, {0, true, 0}, {30, true, 30}};
    for (const auto& t : timeouts) {
        WXNSmrPtr<qumo::LocalOpenEnumerateInstancesOperation> op(new qumo::LocalOpenEnumerateInstancesOperation(
            nameSpace, className, ann, false, true, properties, 7, t.timeout, true, "x", "y"));
        WXNSmrPtr<IOpenEnumerateInstancesOperation> o;
        ForceCopySmrPtr(o, op);
        EXPECT_TRUE(op->isValid());
        EXPECT_EQ("OpenEnumerateInstances", text(o->getOperationName()));
        EXPECT_EQ("root/oh|Oh_Thing", text(o->getNameSpace()) + "|" + text(o->getClassName()));
        EXPECT_TRUE(o->getAuthorization() == ann);
        EXPECT_FALSE(o->getDeepInheritance());
        EXPECT_TRUE(o->getClassOrigin());
        EXPECT_TRUE(o->getPropertyList() == properties);
        EXPECT_EQ(t.present, o->isOperationTimeoutPresent()) << t.timeout;
        EXPECT_EQ(t.value, o->getOperationTimeout()) << t.timeout;
        EXPECT_TRUE(o->getContinueOnError());
        EXPECT_EQ(7u, o->getMaxObjectCount());
        EXPECT_EQ("||", text(o->getFilterQueryLanguage()) + "|" + text(o->getFilterQuery()) + "|" +
                            text(o->getEnumerationContext()));
        EXPECT_EQ(0, op->getErrorCode());
    }

    // OpenAssociatorInstances: empty filters and a null list stay so.
    const struct {
        const char* resultClass;
        const char* assocClass;
        const char* role;
        const char* resultRole;
        PropertyList list;
    } associators[] = {{"Oh_Other", "Oh_Link", "Left", "Right", properties},
                       {"", "", "", "", PropertyList()}};
    for (const auto& a : associators) {
        WXNSmrPtr<qumo::LocalOpenAssociatorsOperation> op(new qumo::LocalOpenAssociatorsOperation(
            nameSpace, className, source, ann, a.resultClass, a.assocClass, a.role, a.resultRole, true,
            a.list, -1, false, 3));
        WXNSmrPtr<IOpenAssociatorInstancesOperation> o;
        ForceCopySmrPtr(o, op);
        EXPECT_TRUE(op->isValid());
        EXPECT_EQ("OpenAssociatorInstances", text(o->getOperationName()));
        EXPECT_EQ("root/oh|Oh_Thing", text(o->getNameSpace()) + "|" + text(o->getClassName()));
        EXPECT_TRUE(o->getSourceInstance() == source);
        EXPECT_TRUE(o->getAuthorization() == ann);
        EXPECT_EQ(std::string(a.resultClass) + "|" + a.assocClass + "|" + a.role + "|" + a.resultRole,
                  text(o->getResultClass()) + "|" + text(o->getAssociationClass()) + "|" +
                      text(o->getRole()) + "|" + text(o->getResultRole()));
        EXPECT_TRUE(o->getClassOrigin());
        EXPECT_TRUE(o->getPropertyList() == a.list) << a.resultClass;
        EXPECT_FALSE(o->isOperationTimeoutPresent());
        EXPECT_FALSE(o->getContinueOnError());
        EXPECT_EQ(3u, o->getMaxObjectCount());
        EXPECT_EQ("|", text(o->getFilterQueryLanguage()) + "|" + text(o->getFilterQuery()));
    }

    WXNSmrPtr<qumo::LocalPullInstancesWithPathOperation> pullOp(
        new qumo::LocalPullInstancesWithPathOperation("", 4));
    EXPECT_TRUE(pullOp->isValid()) << "also with an empty context";
    WXNSmrPtr<IPullInstancesWithPathOperation> p;
    ForceCopySmrPtr(p, pullOp);
    EXPECT_EQ("PullInstancesWithPath", text(p->getOperationName()));
    EXPECT_EQ("", text(p->getEnumerationContext()));
    EXPECT_EQ(4u, p->getMaxObjectCount());

    WXNSmrPtr<qumo::LocalCloseEnumerationOperation> closeOp(
        new qumo::LocalCloseEnumerationOperation("ctx", ann));
    EXPECT_TRUE(closeOp->isValid());
    EXPECT_EQ("CloseEnumeration", text(closeOp->getOperationName()));
    EXPECT_EQ("ctx", text(closeOp->getEnumerationContext()));
    EXPECT_TRUE(closeOp->getAuthorization() == ann);

    WXNSmrPtr<qumo::LocalEnumerateClassesOperation> classesOp(
        new qumo::LocalEnumerateClassesOperation(nameSpace, ann, className, true, true));
    WXNSmrPtr<IWexaEnumerateClassesOperation> c;
    ForceCopySmrPtr(c, classesOp);
    EXPECT_TRUE(classesOp->isValid());
    EXPECT_EQ("EnumerateClasses", text(c->getOperationName()));
    EXPECT_EQ("root/oh|Oh_Thing", text(c->getNameSpace()) + "|" + text(c->getClassName()));
    EXPECT_TRUE(c->getAuthorization() == ann);
    EXPECT_TRUE(c->getDeepInheritance());
    EXPECT_TRUE(c->getClassOrigin());
    EXPECT_FALSE(c->getLocalOnly());
    EXPECT_FALSE(c->getIncludeQualifiers());
}

TEST_F(LocalPulledOperationsTest, OpenPullAndCloseRoundTrip)
{
    for (int i = 1; i <= 5; ++i)
        w.alpha.instances.push_back(ohtest::instance("Oh_Thing", "a" + std::to_string(i)));
    // As the paged feeds do: the open fetches nothing, the pulls page.
    Batch opened = open("Oh_Thing", 0);
    ASSERT_EQ(0, opened.status) << opened.message;
    EXPECT_EQ("", opened.ids);
    EXPECT_FALSE(opened.endOfSequence);
    EXPECT_EQ(36u, opened.context.size());

    const struct {
        const char* what;
        Token token;
        int max;
        int status;
        const char* ids;
        bool end;
    } pulls[] = {{"a stranger gets nothing", user("bob"), 2, CIM_ERR_INVALID_ENUMERATION_CONTEXT, "", false},
                 {"first page", ann, 2, 0, "a1,a2", false},
                 {"second page", user("ann"), 2, 0, "a3,a4", false}};
    for (const auto& p : pulls) {
        Batch b = pull(opened.context, p.max, p.token);
        EXPECT_EQ(p.status, b.status) << p.what << ": " << b.message;
        EXPECT_EQ(p.ids, b.ids) << p.what;
        EXPECT_EQ(p.end, b.endOfSequence) << p.what;
    }

    std::string message;
    EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, close(opened.context, user("bob"), message));
    EXPECT_EQ(0, close(opened.context, ann, message)) << message;
    // Closed: neither a pull nor a second close finds it.
    Batch after = pull(opened.context, 2, ann);
    EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, after.status);
    EXPECT_EQ("Context Not Found : " + opened.context, after.message);
    EXPECT_EQ("", after.ids);
    EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, close(opened.context, ann, message));
    EXPECT_EQ("Context Not Found : " + opened.context, message);

    // Pulled to its end, the enumeration is gone without a close.
    Batch second = open("Oh_Thing", 1);
    ASSERT_EQ(0, second.status) << second.message;
    EXPECT_EQ("a1", second.ids);
    Batch rest = pull(second.context, 10, ann);
    EXPECT_EQ("a2,a3,a4,a5", rest.ids);
    EXPECT_TRUE(rest.endOfSequence);
    EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, close(second.context, ann, message));
}

TEST_F(LocalPulledOperationsTest, RefusedOpensKeepAnEmptyContext)
{
    const struct {
        const char* what;
        const char* className;
        bool continueOnError;
        int status;
    } cases[] = {{"continue on error", "Oh_Thing", true, CIM_ERR_CONTINUATION_ON_ERROR_NOT_SUPPORTED},
                 {"unknown class", "Oh_Missing", false, CIM_ERR_INVALID_CLASS}};
    for (const auto& c : cases) {
        Batch b = open(c.className, 0, c.continueOnError);
        EXPECT_EQ(c.status, b.status) << c.what << ": " << b.message;
        EXPECT_EQ("", b.context) << c.what;
        EXPECT_EQ("", pull(b.context, 1, ann).ids) << c.what;
    }
}

TEST_F(LocalPulledOperationsTest, AnAssociatorsOpenIsContinuedByPulls)
{
    // Without an association class the source class's providers answer.
    w.alpha.values = {WXNSmrPtr<IWexaValue>(new CWexaValue(ohtest::instance("Oh_Other", "e1"))),
                      WXNSmrPtr<IWexaValue>(new CWexaValue(ohtest::instance("Oh_Other", "e2"))),
                      WXNSmrPtr<IWexaValue>(new CWexaValue(ohtest::instance("Oh_Other", "e3")))};
    WXNString nameSpace(ohtest::NS);
    WXNString className("Oh_Thing");
    WXNSmrPtr<IWexaInstanceName> source = ohtest::path("Oh_Thing", "t1");
    // The source, held by another provider of its class.
    w.gamma.named = {ohtest::instance("Oh_Thing", "t1")};
    WXNSmrPtr<qumo::LocalOpenAssociatorsOperation> op(new qumo::LocalOpenAssociatorsOperation(
        nameSpace, className, source, ann, "Oh_Other", "", "", "", false, PropertyList(), -1, false, 1));
    WXNSmrPtr<IOpenAssociatorInstancesOperation> typed;
    ForceCopySmrPtr(typed, op);
    w.handler->handleOpenAssociatorInstances(typed);
    Batch opened = batchOf<qumo::LocalOpenAssociatorsOperation, WXNSmrPtr<IWexaValue> >(op);
    ASSERT_EQ(0, opened.status) << opened.message;
    EXPECT_EQ("e1", opened.ids);
    EXPECT_FALSE(opened.endOfSequence);

    Batch rest = pull(opened.context, 5, ann);
    EXPECT_EQ(0, rest.status) << rest.message;
    EXPECT_EQ("e2,e3", rest.ids);
    EXPECT_TRUE(rest.endOfSequence);
    // An answer with results costs no look-up of its source. Read at the
    // end: the open answers with its first results, which need not wait
    // for every provider to have been asked.
    EXPECT_EQ((std::vector<std::string>{"associators t1 |Oh_Other||"}), w.alpha.callLog());
    EXPECT_EQ((std::vector<std::string>{"associators t1 |Oh_Other||"}), w.gamma.callLog());
}

TEST_F(LocalPulledOperationsTest, ClassEnumerationsFollowTheNameAndDepth)
{
    w.authenticator.deny("Oh_Secret");
    const struct {
        const char* what;
        const char* nameSpace;
        const char* className;
        bool deep;
        const char* classes;
        int status;
    } cases[] = {
        {"every class", ohtest::NS, "", true,
         "Oh_Base,Oh_Bridged,Oh_Child,Oh_Link,Oh_Other,Oh_Pair,Oh_SelfLink,Oh_Thing,Oh_Unloaded", 0},
        {"root classes", ohtest::NS, "", false,
         "Oh_Base,Oh_Bridged,Oh_Link,Oh_Other,Oh_Pair,Oh_SelfLink,Oh_Unloaded", 0},
        {"direct subclasses", ohtest::NS, "Oh_Base", false, "Oh_Thing", 0},
        {"all descendants", ohtest::NS, "Oh_Base", true, "Oh_Child,Oh_Thing", 0},
        {"unknown namespace", "root/none", "", true, "", CIM_ERR_INVALID_NAMESPACE},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<qumo::LocalEnumerateClassesOperation> op(
            new qumo::LocalEnumerateClassesOperation(c.nameSpace, ann, c.className, c.deep, false));
        WXNSmrPtr<IWexaEnumerateClassesOperation> typed;
        ForceCopySmrPtr(typed, op);
        w.handler->handleEnumerateClasses(typed);
        WXNSmrPtr<IWexaMultiResponseOperation<WXNSmrPtr<IWexaClass> > > stream;
        ForceCopySmrPtr(stream, op);
        std::string names;
        for (const WXNSmrPtr<IWexaClass>& cls : ohtest::drain(stream).items)
            names += (names.empty() ? "" : ",") + text(cls->getName());
        EXPECT_EQ(c.classes, ohtest::sorted(names)) << c.what;
        EXPECT_EQ(c.status, op->getErrorCode()) << c.what;
    }
}

}  // namespace
