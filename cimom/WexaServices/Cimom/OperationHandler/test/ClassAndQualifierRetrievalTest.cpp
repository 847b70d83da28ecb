// GetClass, GetQualifier and EnumerateQualifiers, answered from the
// repository and the qualifier table that the registrations of the test
// world filled.
#include <gtest/gtest.h>

#include "IQualifierDef.h"
#include "IWexaClass.h"
#include "OhSingleResultSupport.h"
#include "ProvListQualifierDef.h"

using namespace ohtest;

namespace {

class ClassAndQualifierRetrieval : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ("", w.failure);
        w.reset();
    }

    WXNSmrPtr<GetClassOp> getClass(const char* className, const char* nameSpace = NS)
    {
        WXNSmrPtr<GetClassOp> op = makeOp<GetClassOp>(className, "GetClass", nameSpace);
        w.handler->handleGetClass(as<IWexaGetClassOperation>(op));
        return op;
    }
    WXNSmrPtr<GetQualifierOp> getQualifier(const char* name, const char* nameSpace = NS)
    {
        WXNSmrPtr<GetQualifierOp> op = makeOp<GetQualifierOp>("", "GetQualifier", nameSpace);
        op->setAuthorization(WXNSmrPtr<qumo::security::ISecurityToken>());
        op->setQualifierName(name);
        w.handler->handleGetQualifier(as<IWexaGetQualifierOperation>(op));
        return op;
    }
    WXNSmrPtr<EnumerateQualifiersOp> enumerateQualifiers(const char* nameSpace = NS)
    {
        WXNSmrPtr<EnumerateQualifiersOp> op =
            makeOp<EnumerateQualifiersOp>("", "EnumerateQualifiers", nameSpace);
        op->setAuthorization(WXNSmrPtr<qumo::security::ISecurityToken>());
        w.handler->handleEnumerateQualifiers(as<IWexaEnumerateQualifiersOperation>(op));
        return op;
    }

    World& w = world();
    ServerLog log;
};

TEST_F(ClassAndQualifierRetrieval, GetClass)
{
    struct Case {
        const char* name;
        const char* nameSpace;
        const char* className;
        const char* denied;
        std::string error;
    } const cases[] = {
        {"known class", NS, "Oh_Thing", nullptr, "0"},
        {"letter case of the request", NS, "oh_child", nullptr, "0"},
        // Not found, with the class check's own text.
        {"unknown class", NS, "Oh_Nothing", nullptr,
         "6|OperationHandler|Oh_Nothing is not a valid className for namespace root/oh"},
        {"unknown namespace", "root/nowhere", "Oh_Thing", nullptr,
         "3|OperationHandler|Invalid namespace root/nowhere"},
        {"access denied", NS, "Oh_Secret", "Oh_Secret", "2|OperationHandler|Access denied"},
    };
    for (const Case& c : cases) {
        w.reset();
        if (c.denied != nullptr)
            w.authenticator.deny(c.denied);
        WXNSmrPtr<GetClassOp> op = getClass(c.className, c.nameSpace);
        EXPECT_EQ(c.error, errorOf(*op)) << c.name;
        if (c.error == "0") {
            ASSERT_FALSE(op->getClass().IsNull()) << c.name;
            EXPECT_EQ(lower(c.className), lower(text(op->getClass()->getName()))) << c.name;
        } else {
            EXPECT_TRUE(op->getClass().IsNull()) << c.name;
        }
    }
    EXPECT_EQ(5u, log.count("handleGetClass : OperationHandler execution completed"));
}

TEST_F(ClassAndQualifierRetrieval, GetClassIgnoresTheResponseFlags)
{
    WXNSmrPtr<GetClassOp> first = makeOp<GetClassOp>("Oh_Child", "GetClass");
    first->setLocalOnly(false);
    first->setIncludeQualifiers(true);
    WXNSmrPtr<GetClassOp> second = makeOp<GetClassOp>("Oh_Child", "GetClass");
    second->setLocalOnly(true);
    second->setIncludeQualifiers(false);
    WXNSmrPtr<WXNValSlist<WXNString> > none(new WXNValSlist<WXNString>());
    second->setPropertyList(none);
    w.handler->handleGetClass(as<IWexaGetClassOperation>(first));
    w.handler->handleGetClass(as<IWexaGetClassOperation>(second));
    ASSERT_FALSE(first->getClass().IsNull());
    ASSERT_FALSE(second->getClass().IsNull());
    // Both hold the whole definition, inherited key and base class included.
    for (const WXNSmrPtr<GetClassOp>& op : {first, second}) {
        EXPECT_NE(nullptr, op->getClass()->findPropertyDef("Id", true));
        ASSERT_FALSE(op->getClass()->getBaseClass().IsNull());
        EXPECT_EQ("Oh_Thing", text(op->getClass()->getBaseClass()->getName()));
    }
}

// The table is the same for every namespace and asks nobody's rights: the
// caller here has no token at all.
TEST_F(ClassAndQualifierRetrieval, Qualifiers)
{
    struct Case {
        const char* name;
        const char* nameSpace;
        std::string error;
    } const cases[] = {
        {"Association", NS, "0"},
        {"association", NS, "0"},
        {"ASSOCIATION", NS, "0"},
        {"Nonesuch", NS, "6|handleGetQualifier|Qualifier not found"},
        {"Association", "root/nowhere", "3|OperationHandler|Invalid namespace root/nowhere"},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<GetQualifierOp> op = getQualifier(c.name, c.nameSpace);
        EXPECT_EQ(c.error, errorOf(*op)) << c.name;
        if (c.error == "0") {
            ASSERT_NE(nullptr, op->getQualifierDef()) << c.name;
            EXPECT_EQ("Association", text(op->getQualifierDef()->getName()));
            EXPECT_EQ(qumo::ProvListQualifierDef::findQualifierDef("Association"),
                      op->getQualifierDef());
        } else {
            EXPECT_EQ(nullptr, op->getQualifierDef()) << c.name;
        }
    }
    EXPECT_EQ(5u, log.count("handleGetQualifier : OperationHandler execution completed"));
    EXPECT_TRUE(w.authenticator.asked().empty());

    // Every definition of the table, in its order, on every call.
    std::vector<const qumo::IQualifierDef*> table;
    qumo::ProvListQualifierDef::DefList defs = qumo::ProvListQualifierDef::getQualifierDefList();
    WXNValSlistIterator<const qumo::ProvListQualifierDef*> it(*defs);
    while (it())
        table.push_back(it.key());
    ASSERT_FALSE(table.empty());
    for (int round = 0; round < 2; ++round) {
        WXNSmrPtr<EnumerateQualifiersOp> op = enumerateQualifiers();
        EXPECT_EQ("0", errorOf(*op));
        ASSERT_FALSE(op->getQualifierList().IsNull());
        EXPECT_EQ(table, std::vector<const qumo::IQualifierDef*>(op->getQualifierList()->begin(),
                                                                   op->getQualifierList()->end()));
    }
    WXNSmrPtr<EnumerateQualifiersOp> refused = enumerateQualifiers("root/nowhere");
    EXPECT_EQ("3|OperationHandler|Invalid namespace root/nowhere", errorOf(*refused));
    EXPECT_EQ(3u, log.count("handleEnumerateQualifiers : OperationHandler execution completed"));
    EXPECT_TRUE(w.authenticator.asked().empty());
}

}  // namespace
