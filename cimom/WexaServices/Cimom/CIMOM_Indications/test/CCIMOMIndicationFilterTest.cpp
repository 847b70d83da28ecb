// The legacy indication filters: their texts, when two are the same
// subscription, and which indications each accepts.
#include <gtest/gtest.h>

#include <functional>

#include "CCIMOMAdditionIndicationFilter.h"
#include "CCIMOMCreationIndicationFilter.h"
#include "CCIMOMDestructionIndicationFilter.h"
#include "CCIMOMEnterAssociationIndicationFilter.h"
#include "CCIMOMEnterRelationshipIndicationFilter.h"
#include "CCIMOMLeaveAssociationIndicationFilter.h"
#include "CCIMOMLeaveRelationshipIndicationFilter.h"
#include "CCIMOMProviderSubscriber.h"
#include "CCIMOMRemoveIndicationFilter.h"
#include "LegacyTestSupport.h"

using namespace legacytest;

namespace {

typedef WXNSmrPtr<CCIMOMIndicationFilter> Filter;
typedef CCIMOMIndicationFilter F;

// A filter of one of the six association kinds, by its type.
Filter assoc(F::FilterType type, const char* one, const WXNString& keysOne, const char* two,
             const WXNString& keysTwo)
{
    WXNSmrPtr<CCIMOMClass> a = node(one);
    WXNSmrPtr<CCIMOMClass> b = node(two);
    switch (type) {
    case F::FilterAddAssociation:
        return Filter(new CCIMOMAdditionIndicationFilter(a, keysOne, b, keysTwo));
    case F::FilterRemoveAssociation:
        return Filter(new CCIMOMRemoveIndicationFilter(a, keysOne, b, keysTwo));
    case F::FilterEnterRelationship:
        return Filter(new CCIMOMEnterRelationshipIndicationFilter(a, keysOne, b, keysTwo));
    case F::FilterLeaveRelationship:
        return Filter(new CCIMOMLeaveRelationshipIndicationFilter(a, keysOne, b, keysTwo));
    case F::FilterEnterAssociation:
        return Filter(new CCIMOMEnterAssociationIndicationFilter(a, keysOne, b, keysTwo));
    default:
        return Filter(new CCIMOMLeaveAssociationIndicationFilter(a, keysOne, b, keysTwo));
    }
}

Filter creation()
{
    return Filter(new CCIMOMCreationIndicationFilter());
}
Filter destruction()
{
    return Filter(new CCIMOMDestructionIndicationFilter());
}

WXNString keyOf(const char* className, const char* name)
{
    return path(className, name)->toKeyString();
}

WXNSmrPtr<IWexaIndication> link(IWexaIndication::IndicationType type, const char* classOne,
                                const char* nameOne, const char* classTwo, const char* nameTwo)
{
    return indication(type,
                      association("Vx_Link", path(classOne, nameOne), path(classTwo, nameTwo)));
}

const F::FilterType ASSOCIATION_KINDS[] = {F::FilterAddAssociation,    F::FilterRemoveAssociation,
                                           F::FilterEnterRelationship, F::FilterLeaveRelationship,
                                           F::FilterEnterAssociation,  F::FilterLeaveAssociation};

}  // namespace

TEST(LegacyFilter, TypesAndTheirTexts)
{
    const struct {
        F::FilterType type;
        const char* text;
    } cases[] = {{F::FilterInvalid, "Invalid"},
                 {F::FilterChange, ""},
                 {F::FilterAddAssociation, "Add Assoc"},
                 {F::FilterRemoveAssociation, "Remove Assoc"},
                 {F::FilterCreate, "Create"},
                 {F::FilterDestroy, "Destroy"},
                 {F::FilterEnterRelationship, "Enter Rel"},
                 {F::FilterLeaveRelationship, "Leave Rel"},
                 {F::FilterEnterAssociation, "Enter Assoc"},
                 {F::FilterLeaveAssociation, "Leave Assoc"},
                 {static_cast<F::FilterType>(3), ""},
                 {static_cast<F::FilterType>(512), ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(c.text, F::convertFilterTypeToString(c.type).isNull()
                                 ? ""
                                 : F::convertFilterTypeToString(c.type).data())
            << c.type;

    EXPECT_EQ(F::FilterCreate, creation()->getFilterType());
    EXPECT_EQ(F::FilterDestroy, destruction()->getFilterType());
    for (F::FilterType kind : ASSOCIATION_KINDS)
        EXPECT_EQ(kind, assoc(kind, "Vx_Element", "", "Vx_Port", "")->getFilterType());
}

TEST(LegacyFilter, AnEmptyKeyIsNoKeyAndTheEndsAreKept)
{
    const WXNString key = keyOf("Vx_Port", "p1");
    Filter made = assoc(F::FilterAddAssociation, "Vx_Element", WXNString(), "Vx_Port", key);
    const CCIMOMAssociationIndicationFilter& f =
        dynamic_cast<const CCIMOMAssociationIndicationFilter&>(*made);
    EXPECT_EQ(node("Vx_Element").Get(), f.getClassOne().Get());
    EXPECT_EQ(node("Vx_Port").Get(), f.getClassTwo().Get());
    EXPECT_TRUE(f.getKeyPropertiesOne().isNull());
    EXPECT_STREQ(key.data(), f.getKeyPropertiesTwo().data());
}

TEST(LegacyFilter, EqualSubscriptions)
{
    const WXNString p1 = keyOf("Vx_Port", "p1");
    const WXNString p2 = keyOf("Vx_Port", "p2");
    const F::FilterType enter = F::FilterEnterAssociation;
    const struct {
        const char* what;
        Filter stored;
        Filter given;
        bool equal;
    } cases[] = {
        {"two creations", creation(), creation(), true},
        {"creation and destruction", creation(), destruction(), false},
        {"destruction and creation", destruction(), creation(), false},
        {"creation and an association", creation(),
         assoc(F::FilterAddAssociation, "Vx_Element", "", "Vx_Port", ""), false},
        {"association and creation",
         assoc(F::FilterAddAssociation, "Vx_Element", "", "Vx_Port", ""), creation(), false},
        {"same ends", assoc(enter, "Vx_Element", "", "Vx_Port", ""),
         assoc(enter, "Vx_Element", "", "Vx_Port", ""), true},
        {"ends swapped", assoc(enter, "Vx_Element", "", "Vx_Port", ""),
         assoc(enter, "Vx_Port", "", "Vx_Element", ""), true},
        {"other kind", assoc(enter, "Vx_Element", "", "Vx_Port", ""),
         assoc(F::FilterLeaveAssociation, "Vx_Element", "", "Vx_Port", ""), false},
        {"key on both, swapped", assoc(enter, "Vx_Element", "", "Vx_Port", p1),
         assoc(enter, "Vx_Port", p1, "Vx_Element", ""), true},
        {"other key", assoc(enter, "Vx_Element", "", "Vx_Port", p1),
         assoc(enter, "Vx_Element", "", "Vx_Port", p2), false},
        {"key and no key", assoc(enter, "Vx_Element", "", "Vx_Port", p1),
         assoc(enter, "Vx_Element", "", "Vx_Port", ""), false},
        {"no key and key", assoc(enter, "Vx_Element", "", "Vx_Port", ""),
         assoc(enter, "Vx_Element", "", "Vx_Port", p1), false},
        {"subclass is another node", assoc(enter, "Vx_Element", "", "Vx_Port", ""),
         assoc(enter, "Vx_Disk", "", "Vx_Port", ""), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.equal, *c.stored == c.given) << c.what;
}

TEST(LegacyFilter, CreationAndDestructionFiltersAcceptEveryIndication)
{
    const IWexaIndication::IndicationType types[] = {
        IWexaIndication::IndicationChange, IWexaIndication::IndicationCreation,
        IWexaIndication::IndicationDestruction, IWexaIndication::IndicationEnterAssociation};
    for (IWexaIndication::IndicationType type : types) {
        EXPECT_TRUE(creation()->match(indication(type, instance("Vx_Disk", "d1")))) << type;
        EXPECT_TRUE(destruction()->match(indication(type, instance("Vx_Disk", "d1")))) << type;
    }
}

TEST(LegacyFilter, AssociationKindsSeeOnlyCreationsOrOnlyDestructions)
{
    // The bits 2, 8, 32, 128 take creations (170), 4, 16, 64, 256
    // destructions (340); no kind takes any other type.
    const IWexaIndication::IndicationType types[] = {
        IWexaIndication::IndicationCreation, IWexaIndication::IndicationDestruction,
        IWexaIndication::IndicationChange, IWexaIndication::IndicationEnterAssociation,
        IWexaIndication::IndicationAddition};
    for (F::FilterType kind : ASSOCIATION_KINDS) {
        Filter filter = assoc(kind, "Vx_Element", "", "Vx_Port", "");
        for (IWexaIndication::IndicationType type : types) {
            bool expected = (type == IWexaIndication::IndicationCreation && (kind & 170) != 0) ||
                            (type == IWexaIndication::IndicationDestruction && (kind & 340) != 0);
            EXPECT_EQ(expected, filter->match(link(type, "Vx_Disk", "d1", "Vx_Port", "p1")))
                << "kind " << kind << " type " << type;
        }
    }
}

TEST(LegacyFilter, AnAssociationMatchesBothEndsInEitherOrder)
{
    // Any element (or subclass) on one end, the port p1 on the other.
    Filter filter =
        assoc(F::FilterEnterAssociation, "Vx_Element", "", "Vx_Port", keyOf("Vx_Port", "p1"));
    const IWexaIndication::IndicationType create = IWexaIndication::IndicationCreation;
    const struct {
        const char* what;
        WXNSmrPtr<IWexaIndication> indication;
        bool matches;
    } cases[] = {
        {"element, port", link(create, "Vx_Element", "e1", "Vx_Port", "p1"), true},
        {"port, disk", link(create, "Vx_Port", "p1", "Vx_Disk", "d1"), true},
        {"grandchild class", link(create, "Vx_SsdDisk", "s1", "Vx_Port", "p1"), true},
        {"other port", link(create, "Vx_Disk", "d1", "Vx_Port", "p2"), false},
        {"not an element", link(create, "Vx_Port", "p9", "Vx_Port", "p1"), false},
        {"class outside the tree", link(create, "Vx_Other", "o1", "Vx_Port", "p1"), false},
        {"class name in other case", link(create, "vx_disk", "d1", "Vx_Port", "p1"), false},
        {"destruction",
         link(IWexaIndication::IndicationDestruction, "Vx_Disk", "d1", "Vx_Port", "p1"), false},
        {"not an association", indication(create, instance("Vx_Port", "p1")), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.matches, filter->match(c.indication)) << c.what;
}

TEST(LegacyFilter, TheProviderSubscriberTakesAnything)
{
    CCIMOMProviderSubscriber sink((WXNSmrPtr<IWexaSubscriber>()));
    EXPECT_TRUE(
        sink.notify(indication(IWexaIndication::IndicationChange, instance("Vx_Disk", "d1"))));
    EXPECT_TRUE(sink.notify(WXNSmrPtr<IWexaIndication>()));
}
