#include "Class.h"

#include <gtest/gtest.h>

#include "Context.h"
#include "CWexaInstanceName.h"
#include "Instance.h"

using qumo::pf::Class;
using qumo::pf::Context;
using qumo::pf::Instance;
using qumo::pf::InstanceList;

namespace {

int g_enumerations = 0;

InstanceList enumerateTwo()
{
    ++g_enumerations;
    return InstanceList(new WXNValSlist<WXNSmrPtr<Instance> >());
}

WXNSmrPtr<Instance> createNone()
{
    return WXNSmrPtr<Instance>();
}

struct AssociatorsCall {
    const IWexaInstanceName* path = nullptr;
    WXNString nameSpace;
    Context* context = nullptr;
    WXNString resultClass;
};
AssociatorsCall g_call;

WXNObjectList answerAssociators(const WXNInstanceName& path, const WXNString& nameSpace,
                                Context* context, bool& handled, const WXNString& resultClass)
{
    g_call.path = path.Get();
    g_call.nameSpace = nameSpace;
    g_call.context = context;
    g_call.resultClass = resultClass;
    handled = true;
    return WXNObjectList(new WXNValSlist<WXNObject>());
}

WXNSmrPtr<Class> makeClass(const char* name)
{
    return WXNSmrPtr<Class>(new Class(name, nullptr, nullptr, false, nullptr));
}

WXNString namesOf(const Class::ClassList& list)
{
    WXNString text;
    WXNValSlistIterator<WXNSmrPtr<Class> > it(*list);
    while (it()) {
        if (!text.isNull())
            text += ",";
        text += it.key()->getClassName();
    }
    return text;
}

}  // namespace

TEST(ClassTest, CallbacksAndTheirAbsence)
{
    Class bare("QUMO_Bare", nullptr, nullptr, true, nullptr);
    EXPECT_TRUE(bare.isAssociation());
    EXPECT_TRUE(bare.createAllInstances().IsNull()) << "no callback gives null, not an empty list";
    EXPECT_TRUE(bare.createInstance().IsNull());
    bool handled = false;
    EXPECT_TRUE(bare.associators(WXNInstanceName(), "root", nullptr, handled, "X").IsNull());
    EXPECT_FALSE(handled);
    handled = true;
    bare.associators(WXNInstanceName(), "root", nullptr, handled, "X");
    EXPECT_TRUE(handled) << "the flag is left as it was";
    EXPECT_TRUE(bare.getBaseClass().IsNull());
    ASSERT_FALSE(bare.getChildClasses().IsNull());
    EXPECT_EQ(0u, bare.getChildClasses()->entries());

    Class full("QUMO_Full", enumerateTwo, createNone, false, answerAssociators);
    EXPECT_FALSE(full.isAssociation());
    EXPECT_EQ(WXNString("QUMO_Full"), full.getClassName());
    g_enumerations = 0;
    InstanceList all = full.createAllInstances();
    EXPECT_FALSE(all.IsNull());
    EXPECT_EQ(1, g_enumerations);
    EXPECT_TRUE(full.getInstance(WXNInstanceName()).IsNull());

    WXNInstanceName path(new CWexaInstanceName("QUMO_Full", WXNSmrPtr<WXNValSlist<WXNProperty> >(
                                                                 new WXNValSlist<WXNProperty>()),
                                               WXNSmrPtr<IWexaNameSpacePath>()));
    Context context;
    handled = false;
    WXNObjectList result = full.associators(path, "root/x", &context, handled, "QUMO_Result");
    EXPECT_FALSE(result.IsNull());
    EXPECT_TRUE(handled);
    EXPECT_EQ(path.Get(), g_call.path);
    EXPECT_EQ(WXNString("root/x"), g_call.nameSpace);
    EXPECT_EQ(&context, g_call.context);
    EXPECT_EQ(WXNString("QUMO_Result"), g_call.resultClass);
}

TEST(ClassTest, DeepChildClassesWalkDepthFirstAndCopySelf)
{
    WXNSmrPtr<Class> a = makeClass("A");
    WXNSmrPtr<Class> b = makeClass("B");
    WXNSmrPtr<Class> c = makeClass("C");
    WXNSmrPtr<Class> d = makeClass("D");
    a->setChildClass(b);
    a->setChildClass(d);
    b->setChildClass(c);
    c->setBaseClass(b);
    EXPECT_EQ(b.Get(), c->getBaseClass().Get());

    EXPECT_EQ(WXNString("C,B,D"), namesOf(a->getDeepChildClasses(false)));
    Class::ClassList withSelf = a->getDeepChildClasses(true);
    EXPECT_EQ(WXNString("A,C,B,D"), namesOf(withSelf));
    EXPECT_NE(a.Get(), withSelf->first().Get()) << "self is a copy, not the record";
    EXPECT_EQ(a->getChildClasses().Get(), withSelf->first()->getChildClasses().Get())
        << "the copy shares the subclass list";

    Class::ClassList leaf = c->getDeepChildClasses(true);
    ASSERT_EQ(1u, leaf->entries());
    EXPECT_NE(c.Get(), leaf->first().Get());
    EXPECT_EQ(WXNString("C"), leaf->first()->getClassName());

    // A class linked twice appears twice; the shared list shows changes.
    a->getChildClasses()->append(c);
    EXPECT_EQ(WXNString("C,B,D,C"), namesOf(a->getDeepChildClasses(false)));
    // Break the cycles so the records are freed.
    c->setBaseClass(WXNSmrPtr<Class>());
}
