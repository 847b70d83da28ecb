// Checks the Atom and the JSON feed tests share: a feed whose tags are
// digested many entries at a time, and whose entries may be shared out over
// threads, reads as the entries written one by one.
#ifndef TAVRA_TEST_FEED_ENTRY_CHECKS_H
#define TAVRA_TEST_FEED_ENTRY_CHECKS_H

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AtomVisitorTestSupport.h"
#include "FeedVisitorBase.h"

namespace feedchecks {

using avtest::Answer;
using tavra::visitors::FeedVisitorBase;
using tavra::visitors::TavraVisitor;

// The document of target, its results visited by fill.
typedef std::function<Answer(const char* target, const std::function<void(TavraVisitor&)>& fill)> Render;

const char* const Feed = "/qumo/tavra/root/tav/types/Tav_Other/instances";

// Feeds shorter than one batch of tags, of exactly one and of several,
// ending in a partial batch, each carry every instance's own tag in order.
inline void entryTagsAreEachInstancesOwnDigest(const Render& render)
{
    for (size_t count : {size_t(1), size_t(5), size_t(16), size_t(37)}) {
        const avtest::TaggedInstances made = avtest::taggedInstances(count);
        const Answer answer = render(Feed, [&](TavraVisitor& v) {
            for (const WXNSmrPtr<IWexaObject>& object : made.objects)
                v.visit(*object);
        });
        EXPECT_EQ(made.tags, avtest::entryTags(answer.body)) << count;
        EXPECT_EQ(std::string::npos, answer.body.find(tavra::InstanceTagDigest::PLACEHOLDER)) << count;
    }
}

// A long feed shares its entries with other threads; a short one does not;
// one whose entries number internal prefixes (references) has them written
// again in order. Each reads as the entries visited one by one, from a list
// and from a source.
inline void manyEntriesReadAsWrittenOnOne(const Render& render)
{
    const avtest::TaggedInstances tagged = avtest::taggedInstances(1301);
    const struct {
        const char* name;
        std::vector<WXNSmrPtr<IWexaObject> > objects;
    } cases[] = {
        {"long", tagged.objects},
        {"short", std::vector<WXNSmrPtr<IWexaObject> >(tagged.objects.begin(), tagged.objects.begin() + 300)},
        {"numbering prefixes", avtest::referringInstances(700)},
    };
    for (const auto& c : cases) {
        const Answer one = render(Feed, [&](TavraVisitor& v) {
            for (const WXNSmrPtr<IWexaObject>& object : c.objects)
                v.visit(*object);
        });
        const Answer two = render(Feed, [&](TavraVisitor& v) { FeedVisitorBase::visitAllAsCopies(c.objects, v); });
        EXPECT_EQ(c.objects.size(), avtest::entryTags(two.body).size()) << c.name;
        EXPECT_TRUE(avtest::withoutIdsAndTimes(one.body) == avtest::withoutIdsAndTimes(two.body)) << c.name;
        // Read from a source: the first entries as they come, then shared.
        const Answer three = render(Feed, [&](TavraVisitor& v) {
            size_t next = 0;
            FeedVisitorBase::visitAllAsCopies(
                [&](WXNSmrPtr<IWexaObject>& object) {
                    if (next == c.objects.size())
                        return false;
                    object = c.objects[next++];
                    return true;
                },
                v);
        });
        EXPECT_TRUE(avtest::withoutIdsAndTimes(one.body) == avtest::withoutIdsAndTimes(three.body)) << c.name;
    }
    // Every tag is its own instance's, wherever it was written.
    const Answer answer = render(Feed, [&](TavraVisitor& v) { FeedVisitorBase::visitAllAsCopies(tagged.objects, v); });
    EXPECT_EQ(tagged.tags, avtest::entryTags(answer.body));
}

// The instances read before a source fails are written (shared out or not)
// before the failure reaches the caller, as when each is written as it
// comes.
inline void aFailingSourceHasTheEntriesBeforeItWrittenFirst(const Render& render)
{
    const avtest::TaggedInstances tagged = avtest::taggedInstances(1000);
    for (size_t failAt : {size_t(100), size_t(300), size_t(999)}) {
        bool failed = false;
        const Answer answer = render(Feed, [&](TavraVisitor& v) {
            size_t next = 0;
            try {
                FeedVisitorBase::visitAllAsCopies(
                    [&](WXNSmrPtr<IWexaObject>& object) {
                        if (next == failAt)
                            throw std::runtime_error("source failed");
                        object = tagged.objects[next++];
                        return true;
                    },
                    v);
            } catch (const std::runtime_error&) {
                failed = true;
            }
        });
        EXPECT_TRUE(failed) << failAt;
        EXPECT_EQ(std::vector<std::string>(tagged.tags.begin(), tagged.tags.begin() + failAt),
                  avtest::entryTags(answer.body))
            << failAt;
    }
}

}  // namespace feedchecks

#endif
