#include "com/vantor/pelk/tirsa/api/NamedValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/OptionalValue.h"

using namespace com::vantor::pelk::tirsa::api;
typedef Type T;

namespace {

// "what()" of the exception op raises, "LOGIC " first for a LogicException.
std::string failure(const std::function<void()>& op)
{
    try {
        op();
    } catch (const LogicException& e) {
        return std::string("LOGIC ") + e.what();
    } catch (const Exception& e) {
        return e.what();
    }
    return "no failure";
}

std::vector<std::string> names(const NamedValueSet& set)
{
    std::vector<std::string> out;
    for (ConstNamedValueIteratorRef it = set.getAll(); it->hasNext();)
        out.push_back(it->next().getName());
    return out;
}

const Value ONE(int32_t(1), T::TYPE_SINT32);
const Value TWO(int32_t(2), T::TYPE_SINT32);

}  // namespace

TEST(NamedValueTest, NamedValues)
{
    const NamedValue a("a", ONE, false);
    EXPECT_EQ("a", a.getName());
    EXPECT_EQ("a", static_cast<const std::string&>(a));
    EXPECT_FALSE(a.isCaseInsensitive());
    EXPECT_EQ(1, a.getSint32());
    const NamedValue upper("A", ONE, false);
    const NamedValue upper_ci("A", ONE, true);
    EXPECT_FALSE(a == upper);
    EXPECT_TRUE(a != upper);
    EXPECT_TRUE(a == upper_ci);
    EXPECT_TRUE(upper_ci == a);
    EXPECT_FALSE(NamedValue("a", Value(int32_t(5), T::TYPE_SINT32), true) ==
                 NamedValue("a", Value(5LL, T::TYPE_SINT64), true));

    NamedValue target("t", TWO, true);
    target = a;
    EXPECT_EQ("a", target.getName());
    EXPECT_TRUE(target.isCaseInsensitive());
    EXPECT_EQ(1, target.getSint32());
    target = TWO;
    EXPECT_EQ("a", target.getName());
    EXPECT_EQ(2, target.getSint32());
    const NamedValue copy(target);
    EXPECT_TRUE(copy == target);
    EXPECT_TRUE(copy.isCaseInsensitive());
    EXPECT_EQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_INVALID_PARAMETER NamedValue name is empty",
              failure([] { NamedValue("", ONE, false); }));
}

TEST(NamedValueTest, CaseInsensitiveSet)
{
    NamedValueSet set(true);
    EXPECT_TRUE(set.isCaseInsensitive());
    EXPECT_TRUE(set.add("Name", ONE, false));
    ASSERT_NE(nullptr, set.find("NAME"));
    EXPECT_EQ("Name", set.find("name")->getName());
    EXPECT_FALSE(set.add("NAME", TWO, false));
    EXPECT_EQ(1, set.get("name").getSint32());
    EXPECT_TRUE(set.add("NAME", TWO, true));
    EXPECT_EQ(2, set.get("Name").getSint32());
    EXPECT_EQ("Name", set.get("nAmE").getName());
    set.get("name") = ONE;
    EXPECT_EQ(1, set.find("NAME")->getSint32());
    EXPECT_EQ(1u, set.size());
    EXPECT_TRUE(set.remove("NAME"));
    EXPECT_FALSE(set.remove("NAME"));
    EXPECT_TRUE(set.empty());
}

TEST(NamedValueTest, CaseSensitiveSetAndIteration)
{
    NamedValueSet set(false);
    EXPECT_TRUE(set.add("name", ONE, false));
    EXPECT_TRUE(set.add("Name", TWO, false));
    EXPECT_EQ(std::vector<std::string>({"Name", "name"}), names(set));
    EXPECT_EQ(nullptr, set.find("NAME"));
    EXPECT_TRUE(set.contains("Name"));
    for (NamedValueIteratorRef it = set.getAll(); it->hasNext();)
        it->next() = Value(int32_t(7), T::TYPE_SINT32);
    EXPECT_EQ(7, set.get("name").getSint32());
    EXPECT_EQ(7, set.get("Name").getSint32());
    const NamedValueSet none(false);
    ConstNamedValueIteratorRef end = none.getAll();
    EXPECT_FALSE(end->hasNext());
    EXPECT_THROW(end->next(), LogicException);

    const NamedValueSet copy(set);
    EXPECT_EQ(names(set), names(copy));
    set.clear();
    EXPECT_EQ(2u, copy.size());
}

TEST(NamedValueTest, SetFailures)
{
    NamedValueSet set(false);
    const NamedValueSet& view = set;
    EXPECT_EQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_NOT_FOUND X", failure([&] { view.get("X"); }));
    EXPECT_EQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_NOT_FOUND X", failure([&] { set.get("X"); }));
    EXPECT_EQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_INVALID_PARAMETER NamedValueSet.add: value "
              "name is empty",
              failure([&] { set.add("", ONE, true); }));
    EXPECT_EQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_INVALID_PARAMETER NamedValueSet.find: value "
              "name is empty",
              failure([&] { view.find(""); }));
    EXPECT_EQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_INVALID_PARAMETER NamedValueSet.find: value "
              "name is empty",
              failure([&] { set.get(""); }));
    EXPECT_EQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_INVALID_PARAMETER NamedValueSet.remove: value "
              "name is empty",
              failure([&] { set.remove(""); }));
    EXPECT_TRUE(set.empty());
}

TEST(NamedValueTest, AddingASetKeepsPresentValues)
{
    NamedValueSet into(true);
    into.add("a", ONE, false);
    NamedValueSet from(false);
    from.add("A", TWO, false);
    from.add("b", TWO, false);
    into.add(from);
    EXPECT_EQ(1, into.get("a").getSint32());
    EXPECT_EQ("a", into.get("A").getName());
    EXPECT_EQ(2, into.get("B").getSint32());
    EXPECT_EQ(2u, into.size());
}

TEST(NamedValueTest, OptionalValues)
{
    OptionalValue<std::string> absent;
    EXPECT_FALSE(absent.hasValue());
    EXPECT_EQ("LOGIC C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_FAILED X:ERROR_FLAG_LOGICAL Attempt to "
              "access non-existent optional value.",
              failure([&] { absent.getValue(); }));
    const OptionalValue<std::string>& view = absent;
    EXPECT_THROW((void)static_cast<const std::string&>(view), LogicException);
    absent = std::string("here");
    EXPECT_TRUE(absent.hasValue());
    EXPECT_EQ("here", view.getValue());
    static_cast<std::string&>(absent) += "!";
    EXPECT_EQ("here!", absent.getValue());
    OptionalValue<int> number(5);
    OptionalValue<int> other;
    other = number;
    EXPECT_EQ(5, other.getValue());
    const OptionalValue<int> copied(other);
    EXPECT_EQ(5, static_cast<const int&>(copied));
}
