// The counted, case-blind property-name filter, the interface's default
// bodies and the debug texts of filters and indication types.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "CWexaDebugTools.h"
#include "CWexaSubscriptionFilter.h"
#include "WexaBaseException.h"
#include "WxnFilterTestSupport.h"

namespace {

std::string namesOf(const Filter& f)
{
    std::string out;
    WXNSmrPtr<WXNValSlist<WXNString> > names = f->getFilterList();
    for (uint64_t i = 0; i < names->entries(); ++i)
        out += str(names->at(i)) + ";";
    return out;
}

TEST(WxnSubscriptionFilter, NamesAreCountedWithoutRegardToCase)
{
    Filter f(new CWexaSubscriptionFilter);
    EXPECT_TRUE(f->isEmpty());
    EXPECT_EQ("", str(f->toString()));
    EXPECT_EQ(1, f->addFilter("Size"));
    EXPECT_EQ(2, f->addFilter("SIZE"));
    EXPECT_EQ(1, f->addFilter("Name"));
    EXPECT_TRUE(f->contains("size"));
    EXPECT_FALSE(f->contains("Siz"));
    EXPECT_FALSE(f->isEmpty());
    EXPECT_EQ("Size;Name;", namesOf(f));
    EXPECT_EQ("Size (2) Name (1) ", str(f->toString()));
    EXPECT_EQ("Size (2) Name (1) ", str(CWexaDebugTools::indicationFilterToString(f)));

    EXPECT_EQ(1, f->removeFilter("size"));
    EXPECT_TRUE(f->contains("Size"));
    EXPECT_EQ(0, f->removeFilter("SIZE"));
    EXPECT_FALSE(f->contains("Size"));
    EXPECT_EQ(-1, f->removeFilter("Size"));
    EXPECT_EQ("Name;", namesOf(f));
    EXPECT_EQ(0, f->removeFilter("Name"));
    EXPECT_TRUE(f->isEmpty());
    // The list handed out is a copy, never null.
    ASSERT_FALSE(f->getFilterList().IsNull());
    EXPECT_EQ(0u, f->getFilterList()->entries());
}

TEST(WxnSubscriptionFilter, AnyMatchNeedsOneSharedName)
{
    Filter f = filterOf({"Size", "Name"});
    EXPECT_TRUE(f->anyMatch(listOf({"other", "NAME"})));
    EXPECT_FALSE(f->anyMatch(listOf({"other"})));
    EXPECT_FALSE(f->anyMatch(listOf({})));
    EXPECT_FALSE(filterOf({})->anyMatch(listOf({"Size"})));
    EXPECT_TRUE(f->anyMatch(filterOf({"size"})));
    EXPECT_FALSE(f->anyMatch(filterOf({"Other"})));
    EXPECT_THROW(f->anyMatch(Filter()), WexaBaseException);
}

TEST(WxnSubscriptionFilter, AnyMismatchComparesNameSets)
{
    Filter threeA = filterOf({"A", "A", "A"});
    struct Case {
        const char* what;
        Filter lhs;
        Filter rhs;
        bool mismatch;
    } cases[] = {
        {"counts and case do not count", threeA, filterOf({"a"}), false},
        {"order does not count", filterOf({"A", "B"}), filterOf({"b", "a"}), false},
        {"one more name", filterOf({"A"}), filterOf({"A", "B"}), true},
        {"one name less", filterOf({"A", "B"}), filterOf({"A"}), true},
        {"same size, other name", filterOf({"A", "B"}), filterOf({"A", "C"}), true},
        {"null", filterOf({"A"}), Filter(), true},
        {"both empty", filterOf({}), filterOf({}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mismatch, c.lhs->anyMismatch(c.rhs)) << c.what;
}

TEST(WxnSubscriptionFilter, DifferenceHoldsTheArgumentsNamesThatAreMissingHere)
{
    Filter a = filterOf({"A"});
    Filter arg = filterOf({"a", "B"});
    Filter d = a->difference(arg);
    ASSERT_FALSE(d.IsNull());
    EXPECT_NE(d.Get(), arg.Get());
    EXPECT_EQ("B;", namesOf(d));
    EXPECT_EQ("", namesOf(arg->difference(a)));
    EXPECT_TRUE(a->difference(Filter()).IsNull());
    EXPECT_EQ("A;", namesOf(a));
}

TEST(WxnSubscriptionFilter, AddAllAndRemoveAllReportChangedPresence)
{
    Filter f = filterOf({"A"});
    Filter added(new CWexaSubscriptionFilter);
    f->addAll(filterOf({"a", "B"}), added);
    EXPECT_EQ("B;", namesOf(added));
    EXPECT_EQ("A (2) B (1) ", str(f->toString()));
    // A name counted twice in the source adds one reference only.
    f->addAll(filterOf({"C", "C"}), Filter());
    EXPECT_EQ("A (2) B (1) C (1) ", str(f->toString()));

    Filter removed(new CWexaSubscriptionFilter);
    f->removeAll(filterOf({"A"}), removed);
    EXPECT_TRUE(removed->isEmpty());
    EXPECT_EQ("A (1) B (1) C (1) ", str(f->toString()));
    f->removeAll(filterOf({"A", "Absent"}), removed);
    EXPECT_EQ("A;", namesOf(removed));
    EXPECT_EQ("B (1) C (1) ", str(f->toString()));
    f->removeAll(filterOf({"b"}), Filter());
    EXPECT_EQ("C (1) ", str(f->toString()));

    EXPECT_THROW(f->addAll(Filter(), added), WexaBaseException);
    EXPECT_THROW(f->removeAll(Filter(), removed), WexaBaseException);
}

// A filter with nothing but the interface's bodies.
class BareFilter : public IWexaSubscriptionFilter {
};

TEST(WxnSubscriptionFilter, InterfaceDefaultsHoldNothing)
{
    BareFilter bare;
    Filter other = filterOf({"A"});
    EXPECT_EQ(-1, bare.addFilter("A"));
    EXPECT_EQ(-1, bare.removeFilter("A"));
    EXPECT_FALSE(bare.contains("A"));
    EXPECT_TRUE(bare.isEmpty());
    EXPECT_FALSE(bare.anyMatch(other));
    EXPECT_FALSE(bare.anyMatch(listOf({"A"})));
    EXPECT_FALSE(bare.anyMismatch(other));
    EXPECT_EQ(other.Get(), bare.difference(other).Get());
    bare.addAll(other, other);
    bare.removeAll(other, other);
    EXPECT_EQ("A (1) ", str(other->toString()));
    EXPECT_TRUE(bare.getFilterList().IsNull());
    EXPECT_EQ("", str(bare.toString()));
}

TEST(WxnDebugTools, TypeWordsAndNullTexts)
{
    struct Case {
        IWexaIndication::IndicationType type;
        const char* word;
    } cases[] = {
        {IWexaIndication::IndicationChange, "Change"},
        {IWexaIndication::IndicationAddition, "Addition"},
        {IWexaIndication::IndicationRemoval, "Removal"},
        {IWexaIndication::IndicationCreation, "Invalid"},
        {IWexaIndication::IndicationInvalid, "Invalid"},
        {IWexaIndication::IndicationLeaveAssociation, "Invalid"},
        {static_cast<IWexaIndication::IndicationType>(3), "Invalid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.word, str(CWexaDebugTools::indicationTypeToString(c.type))) << c.type;
    EXPECT_EQ("Indication is NULL",
              str(CWexaDebugTools::indicationToString(WXNSmrPtr<IWexaIndication>())));
    EXPECT_EQ("Filter is NULL", str(CWexaDebugTools::indicationFilterToString(Filter())));
}

}  // namespace
