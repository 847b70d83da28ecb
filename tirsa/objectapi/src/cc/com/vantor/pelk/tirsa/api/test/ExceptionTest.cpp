#include "com/vantor/pelk/tirsa/api/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "com/vantor/pelk/bexl/sys/StackTrack.h"

using namespace com::vantor::pelk::tirsa::api;
using com::vantor::pelk::bexl::sys::StackTrack;

namespace {

struct TextCase {
    uint32_t reason;
    int cls;
    int family;
    unsigned int flags;
    uint32_t location;
    const char* detail;
    const char* what;
};

const TextCase TEXT_CASES[] = {
    {0, 0, 0, 0, 0, "x", "x"},
    {0, 0, 0, 0, 0, "", ""},
    {7, 4, 6, 3, 9, "d",
     "C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_NOT_FOUND R:7 X:ERROR_FLAG_TRANSIENT,ERROR_FLAG_FATAL "
     "L:9 d"},
    {0, 0, 0, 4, 0, "", "X:ERROR_FLAG_UNDEFINED"},
    {0, 0, 1, 0, 0, "", "F:ERROR_FAMILY_FAILED"},
    {0, 11, 0, 0, 0, "", "C:ERROR_CLASS_UNDEFINED"},
    {0, 0, 21, 0, 0, "", "F:ERROR_FAMILY_UNDEFINED"},
    {0, 10, 20, 0, 0, "", "C:ERROR_CLASS_UNSUPPORTED_OPERATION F:ERROR_FAMILY_NAMESPACE_NOT_EMPTY"},
    {4294967295u, 0, 0, 0, 4294967295u, "", "R:4294967295 L:4294967295"},
    {0, 0, 0, 0x8005, 0, "t",
     "X:ERROR_FLAG_TRANSIENT,ERROR_FLAG_UNDEFINED,ERROR_FLAG_LOGICAL t"},
    {0, 4, 13, 32768, 0, "Attempt to convert a value to an incompatible type: BOOLEAN ==> UINT32.",
     "C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_TYPE_MISMATCH X:ERROR_FLAG_LOGICAL Attempt to convert a "
     "value to an incompatible type: BOOLEAN ==> UINT32."},
};

Exception make(const TextCase& c)
{
    return Exception(c.reason, static_cast<ErrorClass>(c.cls), static_cast<ErrorFamily>(c.family),
                     static_cast<ErrorFlags>(c.flags), c.location, c.detail);
}

}  // namespace

TEST(ExceptionTest, WhatAndDetailTexts)
{
    for (const TextCase& c : TEXT_CASES) {
        SCOPED_TRACE(c.what);
        const Exception e = make(c);
        EXPECT_STREQ(c.what, e.what());
        EXPECT_STREQ(c.detail, e.detail());
        EXPECT_EQ(c.reason, e.reason());
        EXPECT_EQ(c.location, e.location());
        EXPECT_EQ(c.flags, e.flags());
        EXPECT_EQ(c.cls, e.classification());
        EXPECT_EQ(c.family, e.family());
        const Exception s(c.reason, static_cast<ErrorClass>(c.cls),
                          static_cast<ErrorFamily>(c.family), static_cast<ErrorFlags>(c.flags),
                          c.location, std::string(c.detail));
        EXPECT_STREQ(c.what, s.what());
    }
}

TEST(ExceptionTest, NameFunctions)
{
    EXPECT_STREQ("ERROR_CLASS_SOFTWARE", getErrorClassName(ERROR_CLASS_SOFTWARE));
    EXPECT_STREQ("ERROR_CLASS_UNDEFINED", getErrorClassName(static_cast<ErrorClass>(200)));
    EXPECT_STREQ("ERROR_FAMILY_FAILED", getErrorFamilyName(ERROR_FAMILY_LOGICAL));
    EXPECT_STREQ("ERROR_FAMILY_UNKNOWN", getErrorFamilyName(ERROR_FAMILY_UNKNOWN));
    EXPECT_STREQ("ERROR_FLAG_TRANSIENT", getErrorFlagName(3));
    EXPECT_STREQ("ERROR_FLAG_FATAL", getErrorFlagName(ERROR_FLAG_FATAL | ERROR_FLAG_LOGICAL));
    EXPECT_STREQ("ERROR_FLAG_LOGICAL", getErrorFlagName(ERROR_FLAG_LOGICAL | 4));
    EXPECT_STREQ("ERROR_FLAG_UNDEFINED", getErrorFlagName(0));
    EXPECT_STREQ("ERROR_FLAG_UNDEFINED", getErrorFlagName(8));
}

TEST(ExceptionTest, TraceAndWhere)
{
    const Exception bare(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0, "x");
    EXPECT_STREQ("", bare.where());
    EXPECT_TRUE(bare.empty());
    {
        StackTrack outer("outer()", "Cls", "ns", 10);
        StackTrack inner("inner()", "Cls", "ns", 20);
        const Exception e(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0, "x");
        EXPECT_STREQ("ns.Cls.inner():20", e.where());
        ASSERT_EQ(2u, e.trace().size());
        EXPECT_EQ("ns.Cls.outer():10", e.trace()[1]);
        // The trace is kept by copies and by the explicit-trace form.
        const Exception copy(e);
        EXPECT_STREQ("ns.Cls.inner():20", copy.where());
        const Exception given(1, ERROR_CLASS_OTHER, ERROR_FAMILY_FAILED, 0, 0, std::string("y"),
                              e);
        EXPECT_EQ(e.trace(), given.trace());
    }
    const Exception given(1, ERROR_CLASS_OTHER, ERROR_FAMILY_FAILED, 0, 0, "y", bare);
    EXPECT_TRUE(given.empty());
}

TEST(ExceptionTest, AssignmentCopiesEveryField)
{
    Exception target(0, ERROR_CLASS_UNKNOWN, ERROR_FAMILY_UNKNOWN, 0, 0, "old");
    Exception source = make(TEXT_CASES[2]);
    {
        StackTrack marker("op()", 5);
        source = Exception(7, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 3, 9, "d");
    }
    target = source;
    EXPECT_STREQ(TEXT_CASES[2].what, target.what());
    EXPECT_STREQ("d", target.detail());
    EXPECT_STREQ("op():5", target.where());
    Exception& alias = target;
    target = alias;
    EXPECT_STREQ(TEXT_CASES[2].what, target.what());
}

TEST(ExceptionTest, LogicExceptionAddsTheLogicalFlag)
{
    const LogicException e(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0, 0, "gone");
    EXPECT_EQ(32768, e.flags());
    EXPECT_STREQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_NOT_FOUND X:ERROR_FLAG_LOGICAL gone", e.what());
    const LogicException s(0, ERROR_CLASS_UNKNOWN, ERROR_FAMILY_UNKNOWN, ERROR_FLAG_FATAL, 0,
                           std::string("s"));
    EXPECT_STREQ("X:ERROR_FLAG_FATAL,ERROR_FLAG_LOGICAL s", s.what());

    StackTrack marker("raiser()", 3);
    const Exception plain(2, ERROR_CLASS_COMM, ERROR_FAMILY_ACCESS_DENIED, ERROR_FLAG_TRANSIENT, 8,
                          "p");
    const LogicException from(plain);
    EXPECT_STREQ("C:ERROR_CLASS_COMM F:ERROR_FAMILY_ACCESS_DENIED R:2 "
                 "X:ERROR_FLAG_TRANSIENT,ERROR_FLAG_LOGICAL L:8 p",
                 from.what());
    EXPECT_STREQ("p", from.detail());
    EXPECT_STREQ("raiser():3", from.where());

    LogicException assigned(0, ERROR_CLASS_UNKNOWN, ERROR_FAMILY_UNKNOWN, 0, 0, "");
    assigned = plain;
    EXPECT_STREQ(from.what(), assigned.what());
    assigned = static_cast<const Exception&>(e);
    EXPECT_STREQ(e.what(), assigned.what());
}

TEST(ExceptionTest, CloneAndRaiseKeepTheClass)
{
    const LogicException logic(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0, "l");
    std::unique_ptr<com::vantor::pelk::bexl::type::Cloneable> copy(logic.clone(false));
    auto* cloned = dynamic_cast<LogicException*>(copy.get());
    ASSERT_NE(nullptr, cloned);
    EXPECT_STREQ(logic.what(), cloned->what());
    try {
        static_cast<const Exception&>(logic).raise();
        FAIL() << "raise returned";
    } catch (const LogicException& caught) {
        EXPECT_STREQ(logic.what(), caught.what());
    }
    const Exception plain(1, ERROR_CLASS_OTHER, ERROR_FAMILY_FAILED, 0, 0, "p");
    std::unique_ptr<com::vantor::pelk::bexl::type::Cloneable> pcopy(plain.clone(true));
    auto* pcloned = dynamic_cast<Exception*>(pcopy.get());
    ASSERT_NE(nullptr, pcloned);
    EXPECT_EQ(nullptr, dynamic_cast<LogicException*>(pcopy.get()));
    EXPECT_STREQ(plain.what(), pcloned->what());
    EXPECT_THROW(plain.raise(), Exception);
}

