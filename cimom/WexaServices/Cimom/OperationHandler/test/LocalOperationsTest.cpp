// The local operations: what their constructors set, that they are valid
// and write nothing, and that the handler treats them as a client's request.
#include <gtest/gtest.h>

#include "LocalAssociatorNamesOperation.h"
#include "LocalAssociatorsOperation.h"
#include "LocalEnumerateInstanceNamesOperation.h"
#include "LocalEnumerateInstancesOperation.h"
#include "LocalExecQueryOperation.h"
#include "LocalGetInstanceOperation.h"
#include "LocalReferenceNamesOperation.h"
#include "LocalReferencesOperation.h"
#include "OhTestSupport.h"
#include "WXNCIMStatus.h"

using ohtest::text;

TEST(LocalOperations, ConstructorsSetTheirParameters)
{
    const WXNSmrPtr<qumo::security::ISecurityToken> token = ohtest::token("ann");
    const WXNSmrPtr<IWexaInstanceName> path = ohtest::path("Oh_Thing", "t1");
    WXNSmrPtr<WXNValSlist<WXNString> > properties(new WXNValSlist<WXNString>());
    properties->append("Id");
    const struct {
        const char* name;
        WXNSmrPtr<WexaOperationBase> op;
        const char* className;
    } cases[] = {
        {"GetInstance", new qumo::LocalGetInstanceOperation("root/oh", path, token, true, properties),
         "Oh_Thing"},
        {"EnumerateInstances",
         new qumo::LocalEnumerateInstancesOperation("root/oh", "Oh_Other", token, 3, false, true,
                                                    properties),
         "Oh_Other"},
        {"EnumerateInstanceNames",
         new qumo::LocalEnumerateInstanceNamesOperation("root/oh", "Oh_Other", token, 0), "Oh_Other"},
        {"Associators",
         new qumo::LocalAssociatorsOperation("root/oh", path, token, 0, "Oh_Link", "Oh_Other", "Left",
                                             "Right", true, properties),
         "Oh_Thing"},
        {"AssociatorNames",
         new qumo::LocalAssociatorNamesOperation("root/oh", path, token, 0, "Oh_Link", "Oh_Other",
                                                 "Left", "Right"),
         "Oh_Thing"},
        {"References",
         new qumo::LocalReferencesOperation("root/oh", path, token, 0, "Oh_Link", "Left", true,
                                            properties),
         "Oh_Thing"},
        {"ReferenceNames",
         new qumo::LocalReferenceNamesOperation("root/oh", path, token, 0, "Oh_Link", "Left"),
         "Oh_Thing"},
        {"ExecQuery", new qumo::LocalExecQueryOperation("root/oh", "CQL", "SELECT * FROM Oh_Thing", token, 0),
         ""},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.op->isValid()) << c.name;
        EXPECT_EQ(c.name, text(c.op->getOperationName()));
        EXPECT_EQ("root/oh", text(c.op->getNameSpace())) << c.name;
        EXPECT_EQ(c.className, text(c.op->getClassName())) << c.name;
        EXPECT_TRUE(c.op->getAuthorization() == token) << c.name;
        EXPECT_EQ(0, c.op->getErrorCode()) << c.name;
    }
    // Values the constructors override in their bases.
    WXNSmrPtr<IWexaEnumerateInstancesOperation> enumerate;
    ForceCopySmrPtr(enumerate, cases[1].op);
    EXPECT_FALSE(enumerate->getDeepInheritance());
    EXPECT_TRUE(enumerate->getClassOrigin());
    EXPECT_TRUE(enumerate->getPropertyList() == properties);
    WXNSmrPtr<IWexaAssociatorsOperation> associators;
    ForceCopySmrPtr(associators, cases[3].op);
    EXPECT_TRUE(associators->getSourceInstance() == path);
    EXPECT_EQ("Oh_Link|Oh_Other|Left|Right",
              text(associators->getAssociationClass()) + "|" + text(associators->getResultClass()) +
                  "|" + text(associators->getRole()) + "|" + text(associators->getResultRole()));
    WXNSmrPtr<IWexaReferencesOperation> references;
    ForceCopySmrPtr(references, cases[5].op);
    EXPECT_EQ("Oh_Link|Left", text(references->getResultClass()) + "|" + text(references->getRole()));
    WXNSmrPtr<IExecQueryOperation> query;
    ForceCopySmrPtr(query, cases[7].op);
    EXPECT_EQ("CQL|SELECT * FROM Oh_Thing",
              text(query->getFilterQueryLanguage()) + "|" + text(query->getFilterQuery()));
    WXNSmrPtr<IWexaGetInstanceOperation> get;
    ForceCopySmrPtr(get, cases[0].op);
    EXPECT_TRUE(get->getName() == path);
}

TEST(LocalOperations, TheHandlerRunsThemAsAClientRequest)
{
    ohtest::World& w = ohtest::world();
    ASSERT_EQ("", w.failure);
    ohtest::ServerLog log;
    w.reset();
    w.alpha.instances = {ohtest::instance("Oh_Thing", "a1"), ohtest::instance("Oh_Thing", "a2")};
    const struct {
        const char* what;
        bool deny;
        const char* ids;
        int status;
    } cases[] = {{"granted", false, "a1,a2", 0}, {"denied", true, "", CIM_ERR_ACCESS_DENIED}};
    for (const auto& c : cases) {
        w.reset();
        w.alpha.instances = {ohtest::instance("Oh_Thing", "a1"), ohtest::instance("Oh_Thing", "a2")};
        if (c.deny)
            w.authenticator.deny("Oh_Thing");
        WXNSmrPtr<qumo::LocalEnumerateInstancesOperation> op(new qumo::LocalEnumerateInstancesOperation(
            ohtest::NS, "Oh_Thing", ohtest::token("ann"), 3, true, false,
            WXNSmrPtr<WXNValSlist<WXNString> >()));
        op->setProviderTimeout(-1);
        WXNSmrPtr<IWexaEnumerateInstancesOperation> typed;
        CopySmrPtr(typed, op);
        w.handler->handleEnumerateInstances(typed);
        WXNSmrPtr<IWexaMultiResponseOperation<WXNSmrPtr<IWexaObject> > > stream;
        CopySmrPtr(stream, op);
        EXPECT_EQ(c.ids, ohtest::sorted(ohtest::idsOf(ohtest::drain(stream).items))) << c.what;
        WXNSmrPtr<WexaBaseException> error = op->getErrorContext();
        EXPECT_EQ(c.status, error.IsNull() ? 0 : error->getCode()) << c.what;
    }
}
