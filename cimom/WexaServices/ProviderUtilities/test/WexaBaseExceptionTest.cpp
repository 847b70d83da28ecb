#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "IWexaObject.h"
#include "WXNValSlist.h"
#include "WexaBaseException.h"
#include "dv_si_error.h"

namespace {

struct TestObject : IWexaObject {
    static int alive;
    TestObject() { ++alive; }
    ~TestObject() override { --alive; }
};
int TestObject::alive = 0;

typedef WXNValSlist<WXNSmrPtr<IWexaObject> > ObjectList;

std::string s(const WXNString& w)
{
    return std::string(w.data(), w.length());
}

WexaBaseException::InstanceListPtr makeList()
{
    WexaBaseException::InstanceListPtr list(new ObjectList);
    list->append(WXNSmrPtr<IWexaObject>(new TestObject));
    return list;
}

}  // namespace

TEST(WxnBaseException, GettersFallBackOnDefaults)
{
    struct Case {
        const char* name;
        WexaBaseException e;
        const char *type, *where, *who, *message;
        int code;
    } cases[] = {
        {"default", WexaBaseException(), "UnKnown", "CIMOM", "CIMOM", "", 0},
        {"empty who", WexaBaseException("Kind", "here", "", "went wrong", 7), "Kind", "here",
         "CIMOM", "went wrong", 7},
        {"all empty", WexaBaseException("", "", "", "", -3), "UnKnown", "CIMOM", "CIMOM", "", -3},
        {"all set", WexaBaseException("T", "W", "Who", "M", 1), "T", "W", "Who", "M", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s(c.e.getType()), c.type) << c.name;
        EXPECT_EQ(s(c.e.getWhere()), c.where) << c.name;
        EXPECT_EQ(s(c.e.getWho()), c.who) << c.name;
        EXPECT_EQ(s(c.e.getMessage()), c.message) << c.name;
        EXPECT_EQ(c.e.getCode(), c.code) << c.name;
        EXPECT_TRUE(c.e.getInstances().IsNull()) << c.name;
    }
}

TEST(WxnBaseException, InstanceListIsSharedByCopies)
{
    TestObject::alive = 0;
    {
        WexaBaseException::InstanceListPtr list = makeList();
        WexaBaseException original("Provider", "op", "", "failed", 6, list);
        WexaBaseException copy(original);
        EXPECT_EQ(copy.getInstances().Get(), list.Get());
        EXPECT_EQ(original.getInstances().Get(), list.Get());

        WexaBaseException assigned;
        assigned = original;
        EXPECT_EQ(assigned.getInstances().Get(), list.Get());
        EXPECT_EQ(s(assigned.getType()), "Provider");
        EXPECT_EQ(assigned.getCode(), 6);

        // No list on the source leaves none on the target.
        assigned = WexaBaseException("A", "B", "C", "D", 1);
        EXPECT_TRUE(assigned.getInstances().IsNull());
        EXPECT_EQ(s(assigned.getWho()), "C");

        WexaBaseException& self = original;
        original = self;
        EXPECT_EQ(original.getInstances().Get(), list.Get());
        EXPECT_EQ(s(original.getMessage()), "failed");

        list = WexaBaseException::InstanceListPtr();
        EXPECT_EQ(TestObject::alive, 1);  // exceptions still hold the list
    }
    EXPECT_EQ(TestObject::alive, 0);

    WexaBaseException nullList("T", "W", "", "M", 0, WexaBaseException::InstanceListPtr());
    EXPECT_TRUE(nullList.getInstances().IsNull());
    WexaBaseException nullCopy(nullList);
    EXPECT_TRUE(nullCopy.getInstances().IsNull());
}

TEST(WxnBaseException, NotAStandardException)
{
    bool caughtByStd = false;
    bool caughtByBase = false;
    try {
        try {
            throw WexaBaseException("", "raiser", "", "boom", 0);
        } catch (std::exception&) {
            caughtByStd = true;
        }
    } catch (WexaBaseException& e) {
        caughtByBase = true;
        EXPECT_EQ(s(e.getWhere()), "raiser");
    }
    EXPECT_FALSE(caughtByStd);
    EXPECT_TRUE(caughtByBase);
}

TEST(WxnBaseException, ErrorTextComesFromThePlatform)
{
    for (int code : {ENOENT, EACCES, 0}) {
        EXPECT_EQ(s(WexaBaseException::getErrorText(code)), std::string(dv_si_strerror(code)))
            << code;
    }
    EXPECT_FALSE(WexaBaseException::getErrorText(ENOENT).isNull());
}
