// The classic operation bases: each names its operation, sets its
// parameter defaults, and hands itself, sharing the caller's count, to
// exactly one operation of the handler.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CWexaValue.h"
#include "OperationTestSupport.h"
#include "WexaAssociatorNamesOperationBase.h"
#include "WexaAssociatorsOperationBase.h"
#include "WexaCreateInstanceOperationBase.h"
#include "WexaDeleteInstanceOperationBase.h"
#include "WexaEnumerateClassNamesOperationBase.h"
#include "WexaEnumerateClassesOperationBase.h"
#include "WexaEnumerateInstanceNamesOperationBase.h"
#include "WexaEnumerateInstancesOperationBase.h"
#include "WexaEnumerateQualifiersOperationBase.h"
#include "WexaGetClassOperationBase.h"
#include "WexaGetInstanceOperationBase.h"
#include "WexaGetPropertyOperationBase.h"
#include "WexaGetQualifierOperationBase.h"
#include "WexaInvokeMethodOperationBase.h"
#include "WexaModifyInstanceOperationBase.h"
#include "WexaReferenceNamesOperationBase.h"
#include "WexaReferencesOperationBase.h"
#include "WexaSetPropertyOperationBase.h"

namespace {

// What an adapter adds: always valid, writes nothing; reports its end.
template <class Base> class Concrete : public Base {
public:
    template <class... Args> explicit Concrete(Args... args) : Base(args...) {}
    ~Concrete() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }
    bool isValid() const override { return true; }
    void writeResponse(WXNGenericHTTPOStream&) override {}

    bool* destroyed = nullptr;
};

template <class Base> WXNSmrPtr<WexaOperationBase> build(IWexaOperationHandlerContext* context)
{
    return WXNSmrPtr<WexaOperationBase>(new Concrete<Base>(context));
}

template <class Base>
WXNSmrPtr<WexaOperationBase> buildBounded(IWexaOperationHandlerContext* context)
{
    return WXNSmrPtr<WexaOperationBase>(new Concrete<Base>(context, 0u));
}

template <class T> WXNSmrPtr<T> as(const WXNSmrPtr<WexaOperationBase>& op)
{
    WXNSmrPtr<T> typed;
    ForceCopySmrPtr(typed, op);
    return typed;
}

struct Member {
    const char* base;
    std::function<WXNSmrPtr<WexaOperationBase>(IWexaOperationHandlerContext*)> make;
    const char* operationName;
    const char* handlerCall;
    // Checks the defaults the base sets; empty when it sets none.
    std::function<void(const WXNSmrPtr<WexaOperationBase>&)> defaults;
};

void expectFlags(const WXNSmrPtr<WexaOperationBase>& op, int deep, int local, int qualifiers,
                 int origin)
{
    // -1: the operation has no such parameter.
    if (deep >= 0) {
        EXPECT_EQ(deep != 0, as<IWexaDeeplyInheritedOperation>(op)->getDeepInheritance());
    }
    if (local >= 0) {
        EXPECT_EQ(local != 0, as<IWexaLocalOnlyOperation>(op)->getLocalOnly());
    }
    if (qualifiers >= 0) {
        EXPECT_EQ(qualifiers != 0, as<IWexaIncludeQualifiersOperation>(op)->getIncludeQualifiers());
    }
    if (origin >= 0) {
        EXPECT_EQ(origin != 0, as<IWexaClassOriginatedOperation>(op)->getClassOrigin());
    }
    WXNSmrPtr<IWexaPropertyListOperation> list = as<IWexaPropertyListOperation>(op);
    if (!list.IsNull()) {
        EXPECT_TRUE(list->getPropertyList().IsNull());
    }
}

void expectEmptyAssociators(const WXNSmrPtr<WexaOperationBase>& op)
{
    WXNSmrPtr<IWexaAssociators> filters = as<IWexaAssociators>(op);
    EXPECT_TRUE(filters->getSourceInstance().IsNull());
    EXPECT_TRUE(filters->getResultClass().isNull());
    EXPECT_TRUE(filters->getAssociationClass().isNull());
    EXPECT_TRUE(filters->getRole().isNull());
    EXPECT_TRUE(filters->getResultRole().isNull());
}

void expectEmptyReferences(const WXNSmrPtr<WexaOperationBase>& op)
{
    WXNSmrPtr<IWexaReferences> filters = as<IWexaReferences>(op);
    EXPECT_TRUE(filters->getSourceInstance().IsNull());
    EXPECT_TRUE(filters->getResultClass().isNull());
    EXPECT_TRUE(filters->getRole().isNull());
}

const std::vector<Member>& members()
{
    static const std::vector<Member> all = {
        {"EnumerateInstances", buildBounded<WexaEnumerateInstancesOperationBase>,
         "EnumerateInstances", "handleEnumerateInstances",
         [](const WXNSmrPtr<WexaOperationBase>& op) { expectFlags(op, 1, -1, -1, 0); }},
        {"EnumerateInstanceNames", buildBounded<WexaEnumerateInstanceNamesOperationBase>,
         "EnumerateInstanceNames", "handleEnumerateInstanceNames", nullptr},
        {"Associators", buildBounded<WexaAssociatorsOperationBase>, "Associators",
         "handleAssociators",
         [](const WXNSmrPtr<WexaOperationBase>& op) {
             expectFlags(op, -1, -1, -1, 0);
             expectEmptyAssociators(op);
         }},
        {"AssociatorNames", buildBounded<WexaAssociatorNamesOperationBase>, "AssociatorNames",
         "handleAssociatorNames", expectEmptyAssociators},
        {"References", buildBounded<WexaReferencesOperationBase>, "References", "handleReferences",
         [](const WXNSmrPtr<WexaOperationBase>& op) {
             expectFlags(op, -1, -1, -1, 0);
             expectEmptyReferences(op);
         }},
        {"ReferenceNames", buildBounded<WexaReferenceNamesOperationBase>, "ReferenceNames",
         "handleReferenceNames", expectEmptyReferences},
        {"EnumerateClasses", build<WexaEnumerateClassesOperationBase>, "EnumerateClasses",
         "handleEnumerateClasses",
         [](const WXNSmrPtr<WexaOperationBase>& op) { expectFlags(op, 0, 1, 1, 0); }},
        {"EnumerateClassNames", build<WexaEnumerateClassNamesOperationBase>, "EnumerateClassNames",
         "handleEnumerateClassNames",
         [](const WXNSmrPtr<WexaOperationBase>& op) { expectFlags(op, 0, -1, -1, -1); }},
        {"EnumerateQualifiers", build<WexaEnumerateQualifiersOperationBase>, "EnumerateQualifiers",
         "handleEnumerateQualifiers",
         [](const WXNSmrPtr<WexaOperationBase>& op) {
             EXPECT_TRUE(as<WexaEnumerateQualifiersOperationBase>(op)->getQualifierList().IsNull());
         }},
        {"GetInstance", build<WexaGetInstanceOperationBase>, "GetInstance", "handleGetInstance",
         [](const WXNSmrPtr<WexaOperationBase>& op) {
             expectFlags(op, -1, -1, -1, 0);
             WXNSmrPtr<WexaGetInstanceOperationBase> get = as<WexaGetInstanceOperationBase>(op);
             EXPECT_TRUE(get->getName().IsNull());
             EXPECT_TRUE(get->getInstance().IsNull());
         }},
        {"CreateInstance", build<WexaCreateInstanceOperationBase>, "CreateInstance",
         "handleCreateInstance",
         [](const WXNSmrPtr<WexaOperationBase>& op) {
             WXNSmrPtr<WexaCreateInstanceOperationBase> create =
                 as<WexaCreateInstanceOperationBase>(op);
             EXPECT_TRUE(create->getInstance().IsNull());
             EXPECT_TRUE(create->getInstanceName().IsNull());
         }},
        {"ModifyInstance", build<WexaModifyInstanceOperationBase>, "ModifyInstance",
         "handleModifyInstance",
         [](const WXNSmrPtr<WexaOperationBase>& op) {
             expectFlags(op, -1, -1, -1, -1);
             WXNSmrPtr<WexaModifyInstanceOperationBase> modify =
                 as<WexaModifyInstanceOperationBase>(op);
             EXPECT_TRUE(modify->getInstance().IsNull());
             EXPECT_TRUE(modify->getInstanceName().IsNull());
         }},
        {"DeleteInstance", build<WexaDeleteInstanceOperationBase>, "DeleteInstance",
         "handleDeleteInstance",
         [](const WXNSmrPtr<WexaOperationBase>& op) {
             EXPECT_TRUE(as<WexaDeleteInstanceOperationBase>(op)->getInstanceName().IsNull());
         }},
        {"GetProperty", build<WexaGetPropertyOperationBase>, "GetProperty", "handleGetProperty",
         [](const WXNSmrPtr<WexaOperationBase>& op) {
             WXNSmrPtr<WexaGetPropertyOperationBase> get = as<WexaGetPropertyOperationBase>(op);
             EXPECT_TRUE(get->getInstanceName().IsNull());
             EXPECT_TRUE(get->getPropertyName().isNull());
             EXPECT_TRUE(get->getPropertyValue().IsNull());
         }},
        {"SetProperty", build<WexaSetPropertyOperationBase>, "SetProperty", "handleSetProperty",
         [](const WXNSmrPtr<WexaOperationBase>& op) {
             WXNSmrPtr<WexaSetPropertyOperationBase> set = as<WexaSetPropertyOperationBase>(op);
             EXPECT_TRUE(set->getInstanceName().IsNull());
             EXPECT_TRUE(set->getPropertyName().isNull());
             EXPECT_TRUE(set->getPropertyValue().IsNull());
         }},
        {"InvokeMethod", build<WexaInvokeMethodOperationBase>, "", "handleInvokeMethod",
         [](const WXNSmrPtr<WexaOperationBase>& op) {
             WXNSmrPtr<WexaInvokeMethodOperationBase> call = as<WexaInvokeMethodOperationBase>(op);
             EXPECT_TRUE(call->getMethodName().isNull());
             EXPECT_TRUE(call->getInstanceName().IsNull());
             EXPECT_TRUE(call->getInputParameters().IsNull());
             EXPECT_TRUE(call->getOutputParameters().IsNull());
             EXPECT_TRUE(call->getReturn().IsNull());
         }},
        {"GetClass", build<WexaGetClassOperationBase>, "GetClass", "handleGetClass",
         [](const WXNSmrPtr<WexaOperationBase>& op) {
             expectFlags(op, -1, 1, 1, 0);
             EXPECT_TRUE(as<WexaGetClassOperationBase>(op)->getClass().IsNull());
         }},
        {"GetQualifier", build<WexaGetQualifierOperationBase>, "GetQualifier", "handleGetQualifier",
         [](const WXNSmrPtr<WexaOperationBase>& op) {
             WXNSmrPtr<WexaGetQualifierOperationBase> get = as<WexaGetQualifierOperationBase>(op);
             EXPECT_TRUE(get->getQualifierName().isNull());
             EXPECT_EQ(nullptr, get->getQualifierDef());
         }},
    };
    return all;
}

TEST(ClassicOperationBasesTest, NewOperationsCarryTheirNameAndDefaults)
{
    for (const Member& m : members()) {
        SCOPED_TRACE(m.base);
        optest::FakeContext context;
        WXNSmrPtr<WexaOperationBase> op = m.make(&context);
        EXPECT_STREQ(m.operationName,
                     op->getOperationName().data() ? op->getOperationName().data() : "");
        EXPECT_EQ(0, op->getErrorCode());
        if (m.defaults)
            m.defaults(op);
    }
}

TEST(ClassicOperationBasesTest, ProcessCallsTheMatchingHandlerOperationOnce)
{
    optest::recordServerLog();
    for (const Member& m : members()) {
        SCOPED_TRACE(m.base);
        optest::FakeContext context;
        WXNSmrPtr<WexaOperationBase> op = m.make(&context);
        WXNSmrPtr<IWexaOperation> plain = as<IWexaOperation>(op);
        optest::MemoryOStream out;
        op->process(out, op);
        EXPECT_EQ(std::vector<std::string>{m.handlerCall}, context.handler.calls);
        EXPECT_TRUE(context.handler.lastOperation.Get() == plain.Get());
    }
}

TEST(ClassicOperationBasesTest, HandlerKeepsTheOperationAliveAfterTheAdapterLetsGo)
{
    optest::recordServerLog();
    optest::FakeContext context;
    bool destroyed = false;
    Concrete<WexaGetInstanceOperationBase>* get =
        new Concrete<WexaGetInstanceOperationBase>(&context);
    get->destroyed = &destroyed;
    WXNSmrPtr<WexaOperationBase> adapter(get);
    optest::MemoryOStream out;
    adapter->process(out, adapter);

    // The handler's copy shares the adapter's count.
    adapter = WXNSmrPtr<WexaOperationBase>();
    EXPECT_FALSE(destroyed);
    context.handler.lastOperation = WXNSmrPtr<IWexaOperation>();
    EXPECT_TRUE(destroyed);
}

TEST(ClassicOperationBasesTest, SettersKeepWhatTheyAreGiven)
{
    optest::FakeContext context;
    WXNSmrPtr<IWexaInstanceName> path(new CWexaInstanceName("CIM_Disk", nullptr, nullptr));
    WXNSmrPtr<IWexaObject> instance(new CWexaBaseObject("root/cimv2", "CIM_Disk", "", nullptr));
    WXNSmrPtr<IWexaValue> value(new CWexaValue(WXNString("v")));
    WXNSmrPtr<WXNValSlist<WXNString> > emptyList(new WXNValSlist<WXNString>());

    Concrete<WexaAssociatorsOperationBase> assoc(&context, 0u);
    assoc.setSourceInstance(path);
    assoc.setResultClass(" Mixed Case ");
    assoc.setAssociationClass("CIM_Assoc");
    assoc.setRole("Antecedent");
    assoc.setResultRole("Dependent");
    assoc.setPropertyList(emptyList);
    EXPECT_TRUE(assoc.getSourceInstance() == path);
    EXPECT_STREQ(" Mixed Case ", assoc.getResultClass().data());
    EXPECT_STREQ("CIM_Assoc", assoc.getAssociationClass().data());
    EXPECT_STREQ("Antecedent", assoc.getRole().data());
    EXPECT_STREQ("Dependent", assoc.getResultRole().data());
    ASSERT_FALSE(assoc.getPropertyList().IsNull());
    EXPECT_EQ(0u, assoc.getPropertyList()->entries());

    Concrete<WexaReferencesOperationBase> refs(&context, 0u);
    refs.setSourceInstance(path);
    refs.setResultClass("CIM_Assoc");
    refs.setRole("Antecedent");
    EXPECT_TRUE(refs.getSourceInstance() == path);
    EXPECT_STREQ("CIM_Assoc", refs.getResultClass().data());
    EXPECT_STREQ("Antecedent", refs.getRole().data());

    Concrete<WexaGetInstanceOperationBase> get(&context);
    get.setName(path);
    get.setInstance(instance);
    EXPECT_TRUE(get.getName() == path);
    EXPECT_TRUE(get.getInstance() == instance);
    get.setInstance(nullptr);
    EXPECT_TRUE(get.getInstance().IsNull());

    Concrete<WexaSetPropertyOperationBase> set(&context);
    set.setInstanceName(path);
    set.setPropertyName("Size");
    set.setPropertyValue(value);
    EXPECT_TRUE(set.getInstanceName() == path);
    EXPECT_STREQ("Size", set.getPropertyName().data());
    EXPECT_TRUE(set.getPropertyValue() == value);

    Concrete<WexaInvokeMethodOperationBase> call(&context);
    call.setOperationName("Reset");
    call.setReturn(value);
    EXPECT_STREQ("Reset", call.getMethodName().data());
    EXPECT_TRUE(call.getReturn() == value);

    Concrete<WexaEnumerateQualifiersOperationBase> qualifiers(&context);
    IWexaEnumerateQualifiersOperation::QualifierList list(
        new std::list<const qumo::IQualifierDef*>());
    qualifiers.setQualifierList(list);
    EXPECT_TRUE(qualifiers.getQualifierList().Get() == list.Get());

    // A subclass may override the defaults in its own constructor.
    Concrete<WexaEnumerateInstancesOperationBase> shallow(&context, 0u);
    shallow.setDeepInheritance(false);
    EXPECT_FALSE(shallow.getDeepInheritance());
}

}  // namespace
