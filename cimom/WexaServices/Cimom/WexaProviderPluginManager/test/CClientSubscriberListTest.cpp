#include <gtest/gtest.h>

#include "CClientSubscriberList.h"
#include "ClientSubscriberTestSupport.h"

using namespace cstest;

namespace {

const int kChange = IWexaIndication::IndicationChange;
const int kAddition = IWexaIndication::IndicationAddition;
const int kRemoval = IWexaIndication::IndicationRemoval;
const int kCreation = IWexaIndication::IndicationCreation;

// One step of a scenario on one key: add or remove an entry built from
// (type, subscriber number, filters), and what the list answers: the
// result, the diff's type name and its change, addition and removal
// filters ("-" when the call leaves the diff unset), and the log line.
struct Step {
    bool add;
    int type;
    int subscriber;
    std::vector<FilterSpec> filters;
    bool result;
    const char* diffType;
    const char* change;
    const char* addition;
    const char* removal;
    const char* logLine;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

const char* kNotFound = "CClientSubscriberList::removeSubscriber|3|Subscriber not found.";

void run(const Scenario& scenario)
{
    WXNSmrPtr<IWexaSubscriber> subscribers[] = {
        WXNSmrPtr<IWexaSubscriber>(new RecordingSubscriber()),
        WXNSmrPtr<IWexaSubscriber>(new RecordingSubscriber())};
    CClientSubscriberList list;
    serverLog().take();
    int number = 0;
    for (const Step& step : scenario.steps) {
        ++number;
        std::string where = std::string(scenario.name) + ", step " + std::to_string(number);
        Entry entry = makeEntry(step.type, subscribers[step.subscriber], step.filters);
        Entry diff;
        bool result =
            step.add ? list.addSubscriber(entry, diff) : list.removeSubscriber(entry, diff);
        EXPECT_EQ(step.result, result) << where;
        if (std::string(step.change) == "-") {
            EXPECT_TRUE(diff.IsNull()) << where;
        } else if (!diff.IsNull()) {
            EXPECT_STREQ(step.diffType, diff->getIndicationTypeAsString().data()) << where;
            EXPECT_EQ(step.change, describe(diff->getChangeFilter())) << where;
            EXPECT_EQ(step.addition, describe(diff->getAdditionFilter())) << where;
            EXPECT_EQ(step.removal, describe(diff->getRemovalFilter())) << where;
        } else {
            ADD_FAILURE() << where << ": no diff";
        }
        std::vector<std::string> expected;
        if (step.logLine)
            expected.push_back(step.logLine);
        EXPECT_EQ(expected, serverLog().take()) << where;
    }
}

TEST(CClientSubscriberList, RegistrationDecisions)
{
    const Scenario scenarios[] = {
        {"unfiltered change twice",
         {
             {true, kChange, 0, {}, true, "change", "null", "null", "null", nullptr},
             {true, kChange, 1, {}, false, "change", "null", "null", "null", nullptr},
             {false, kChange, 0, {}, false, "change", "null", "null", "null", nullptr},
             {false, kChange, 1, {}, true, "change", "null", "null", "null", nullptr},
             {false, kChange, 1, {}, false, "", "-", "", "", kNotFound},
             // The counter did not go below 0: the next one registers again.
             {true, kChange, 1, {}, true, "change", "null", "null", "null", nullptr},
         }},
        {"filtered change names",
         {
             {true, kChange, 0, {names({"A"})}, true, "change", "{A }", "null", "null", nullptr},
             {true, kChange, 0, {names({"A", "B"})}, true, "change", "{B }", "null", "null",
              nullptr},
             {true, kChange, 1, {names({"a"})}, false, "change", "{}", "null", "null", nullptr},
             {false, kChange, 1, {names({"A"})}, false, "change", "{}", "null", "null", nullptr},
             {false, kChange, 0, {names({"A", "B"})}, true, "change", "{B }", "null", "null",
              nullptr},
             {false, kChange, 0, {names({"A"})}, true, "change", "{A }", "null", "null", nullptr},
         }},
        {"names are registered beside an unfiltered subscription",
         {
             {true, kChange, 0, {}, true, "change", "null", "null", "null", nullptr},
             {true, kChange, 1, {names({"A"})}, true, "change", "{A }", "null", "null", nullptr},
             {true, kChange, 1, {}, false, "change", "null", "null", "null", nullptr},
         }},
        {"an unfiltered subscription after a filtered one",
         {
             {true, kChange, 0, {names({"A"})}, true, "change", "{A }", "null", "null", nullptr},
             {true, kChange, 0, {}, true, "change", "null", "null", "null", nullptr},
             {false, kChange, 0, {}, true, "change", "null", "null", "null", nullptr},
         }},
        {"kinds are counted apart",
         {
             {true, kChange | kAddition, 0, {}, true, "change", "null", "null", "null", nullptr},
             {true, kChange, 1, {}, false, "change", "null", "null", "null", nullptr},
             {true, kAddition, 1, {}, false, "addition", "null", "null", "null", nullptr},
             {true, kRemoval, 1, {}, true, "removal", "null", "null", "null", nullptr},
             // Change and addition are still wanted by subscriber 1.
             {false, kChange | kAddition, 0, {}, false, "change", "null", "null", "null", nullptr},
             {false, kAddition, 1, {}, true, "addition", "null", "null", "null", nullptr},
         }},
        {"association names per kind",
         {
             {true, kAddition | kRemoval, 0,
              {absent(), names({"Vendor_Disk"}), names({"Vendor_Disk"})}, true, "addition", "null",
              "{Vendor_Disk }", "{Vendor_Disk }", nullptr},
             {true, kRemoval, 1, {absent(), absent(), names({"vendor_disk", "Vendor_Port"})}, true,
              "removal", "null", "null", "{Vendor_Port }", nullptr},
             {true, kAddition, 1, {absent(), names({"VENDOR_DISK"})}, false, "addition", "null",
              "{}", "null", nullptr},
         }},
        {"removal needs an equal entry",
         {
             {true, kChange, 0, {names({"A"})}, true, "change", "{A }", "null", "null", nullptr},
             {false, kChange, 1, {names({"A"})}, false, "", "-", "", "", kNotFound},
             {false, kChange, 0, {names({"A", "B"})}, false, "", "-", "", "", kNotFound},
             {false, kChange, 0, {}, false, "", "-", "", "", kNotFound},
             {false, kChange | kAddition, 0, {names({"A"})}, false, "", "-", "", "", kNotFound},
             {false, kChange, 0, {names({"a"})}, true, "change", "{a }", "null", "null", nullptr},
         }},
    };
    for (const Scenario& scenario : scenarios)
        run(scenario);
}

TEST(CClientSubscriberList, NullEntryIsRefused)
{
    CClientSubscriberList list;
    serverLog().take();
    Entry diff;
    EXPECT_FALSE(list.addSubscriber(Entry(), diff));
    EXPECT_TRUE(diff.IsNull());
    EXPECT_EQ(0u, list.getList().entries());
    EXPECT_FALSE(list.removeSubscriber(Entry(), diff));
    EXPECT_EQ((std::vector<std::string>{
                  "CClientSubscriberList::addSubscriber|3|NULL subscriber passed.",
                  "CClientSubscriberList::removeSubscriber|3|NULL subscriber passed."}),
              serverLog().take());
}

TEST(CClientSubscriberList, RemovesTheLatestEqualEntry)
{
    WXNSmrPtr<IWexaSubscriber> s(new RecordingSubscriber());
    CClientSubscriberList list;
    // Equal entries (paths are not compared) and one other between them.
    Entry first = makeEntry(kChange, s, {names({"A"})}, "Vendor_First");
    Entry other = makeEntry(kChange, s, {names({"B"})}, "Vendor_Other");
    Entry second = makeEntry(kChange, s, {names({"A"})}, "Vendor_Second");
    Entry diff;
    list.addSubscriber(first, diff);
    list.addSubscriber(other, diff);
    list.addSubscriber(second, diff);

    EXPECT_FALSE(list.removeSubscriber(makeEntry(kChange, s, {names({"a"})}), diff));
    ASSERT_EQ(2u, list.getList().entries());
    EXPECT_EQ(first.Get(), list.getList()[0].Get());
    EXPECT_EQ(other.Get(), list.getList()[1].Get());

    EXPECT_TRUE(list.removeSubscriber(makeEntry(kChange, s, {names({"A"})}), diff));
    ASSERT_EQ(1u, list.getList().entries());
    EXPECT_EQ(other.Get(), list.getList()[0].Get());
}

TEST(CClientSubscriberList, SubscribersToNotify)
{
    WXNSmrPtr<IWexaSubscriber> s(new RecordingSubscriber());
    CClientSubscriberList list;
    Entry status = makeEntry(kChange, s, {names({"Status"})});
    Entry size = makeEntry(kChange, s, {names({"Size"})});
    Entry removal = makeEntry(kRemoval, s, {});
    Entry all = makeEntry(kChange, s, {});
    Entry diff;
    for (Entry e : {status, size, removal, all})
        list.addSubscriber(e, diff);

    struct Case {
        const char* name;
        WXNSmrPtr<CWexaIndication> indication;
        std::vector<CClientSubscriberTableEntry*> wanted;
    } cases[] = {
        {"status changed", changeOf({"status"}), {status.Get(), all.Get()}},
        {"both changed", changeOf({"Size", "Status"}), {status.Get(), size.Get(), all.Get()}},
        {"removal", associationOf(kRemoval, "Vendor_Disk"), {removal.Get()}},
        {"creation", associationOf(kCreation, "Vendor_Disk"), {}},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<CClientSubscriberList::EntryList> got = list.getSubscribersToNotify(c.indication);
        ASSERT_FALSE(got.IsNull()) << c.name;
        std::vector<CClientSubscriberTableEntry*> entries;
        for (uint64_t i = 0; i < got->entries(); ++i)
            entries.push_back(got->at(i).Get());
        EXPECT_EQ(c.wanted, entries) << c.name;
    }

    CClientSubscriberList empty;
    WXNSmrPtr<CClientSubscriberList::EntryList> none =
        empty.getSubscribersToNotify(changeOf({"Status"}));
    ASSERT_FALSE(none.IsNull());
    EXPECT_EQ(0u, none->entries());
}

TEST(CClientSubscriberList, ObjectModelErrorsReachTheCaller)
{
    WXNSmrPtr<IWexaSubscriber> s(new RecordingSubscriber());
    CClientSubscriberList list;
    Entry diff;
    list.addSubscriber(makeEntry(kRemoval, s, {absent(), absent(), names({"Vendor_Disk"})}), diff);
    EXPECT_THROW(list.getSubscribersToNotify(associationOf(kRemoval, nullptr)), WexaBaseException);
}

}  // namespace
