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
#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "FeedVisitorBase.h"
#include "WXNdatetime.h"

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
// again in order. A source's entries after the first ones are read in
// chunks by the threads that write them. Each reads as the entries visited
// one by one, from a list and from a source.
inline void manyEntriesReadAsWrittenOnOne(const Render& render)
{
    const avtest::TaggedInstances tagged = avtest::taggedInstances(1301);
    const struct {
        const char* name;
        std::vector<WXNSmrPtr<IWexaObject> > objects;
    } cases[] = {
        {"long", tagged.objects},
        {"short", std::vector<WXNSmrPtr<IWexaObject> >(tagged.objects.begin(), tagged.objects.begin() + 300)},
        // A source that ends where a chunk of 256 would begin.
        {"ending with a chunk", std::vector<WXNSmrPtr<IWexaObject> >(tagged.objects.begin(), tagged.objects.begin() + 768)},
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

// An entry's tag reads every value of its instance (strings with a NUL or
// non-ASCII text, numbers, datetimes, arrays, references), in the order its
// copy holds them (keys first), whether the property list writes the value
// or not, visited as a copy or as it is: each is InstanceTagDigest::tagOf
// the instance, the tag a GET compares. Equal instances have one tag, a
// changed value another.
inline void entryTagsReadEveryValueWrittenOrNot(const Render& render)
{
    using avtest::prop;
    using avtest::str;
    const WXNSmrPtr<IWexaValue> when(new CWexaValue(WXNdatetime("20240102030405.000000+060")));
    const WXNSmrPtr<IWexaValue> count(new CWexaValue(static_cast<WXNuint32>(7), CWexaType::uint32));
    const auto keyLast = [&](const char* note) {
        return avtest::instance("Tav_Other", {prop("Note", str(note)), prop("When", when), prop("N", count),
                                              prop("List", avtest::array({str("p"), str("q")}, CWexaType::string)),
                                              prop("Peer", avtest::refValue(avtest::other("o1"))),
                                              prop("Id", str("k"), true)});
    };
    std::vector<WXNSmrPtr<IWexaObject> > objects = avtest::taggedInstances(600).objects;
    const size_t first = objects.size();
    objects.push_back(keyLast("n"));
    objects.push_back(keyLast("n"));
    objects.push_back(keyLast("m"));
    tavra::InstanceTagDigest digest;
    std::vector<std::string> tags;
    for (const WXNSmrPtr<IWexaObject>& object : objects) {
        const WXNString tag = digest.tagOf(*object);
        tags.push_back(std::string(tag.data(), tag.length()));
    }
    EXPECT_EQ(tags[first], tags[first + 1]);
    EXPECT_NE(tags[first], tags[first + 2]);

    const struct {
        const char* name;
        std::vector<const char*> fields;
    } cases[] = {
        {"every property", {}},
        {"only the key", {"Id"}},
        {"nothing written", {"Absent"}},
        {"values but not the key", {"Note", "When", "List"}},
    };
    for (const auto& c : cases) {
        for (const bool asCopies : {true, false}) {
            const Answer answer = render(Feed, [&](TavraVisitor& v) {
                if (!c.fields.empty()) {
                    WXNSmrPtr<WXNValSlist<WXNString> > fields(new WXNValSlist<WXNString>());
                    for (const char* field : c.fields)
                        fields->append(WXNString(field));
                    dynamic_cast<FeedVisitorBase&>(v).setPropertyList(fields);
                }
                if (asCopies) {
                    FeedVisitorBase::visitAllAsCopies(objects, v);
                } else {
                    for (const WXNSmrPtr<IWexaObject>& object : objects)
                        v.visit(*object);
                }
            });
            EXPECT_TRUE(tags == avtest::entryTags(answer.body)) << c.name << (asCopies ? " as copies" : " as they are");
        }
    }
}

// The instances read before a source fails are written (shared out or not)
// before the failure reaches the caller, as when each is written as it
// comes.
inline void aFailingSourceHasTheEntriesBeforeItWrittenFirst(const Render& render)
{
    const avtest::TaggedInstances tagged = avtest::taggedInstances(1000);
    // (512: where a chunk would begin.)
    for (size_t failAt : {size_t(100), size_t(300), size_t(512), size_t(999)}) {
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

// An instance whose properties cannot be read: writing it fails with its
// message.
class UnreadableObject : public CWexaObject {
public:
    explicit UnreadableObject(const std::string& message)
        : CWexaObject(WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", avtest::NS)), "Tav_Other", "",
                      WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(
                          new WXNValSlist<WXNSmrPtr<IWexaProperty> >())),
          message(message)
    {
    }
    size_t getNumberOfProperties(bool) const override { throw std::runtime_error(message); }

private:
    const std::string message;
};

// A feed with instances that cannot be written fails with the failure of
// the first of them, as when each is written as it comes, wherever they
// lie and whichever thread writes them, from a list and from a source.
inline void theFirstUnwritableInstanceFailsTheFeed(const Render& render)
{
    const avtest::TaggedInstances tagged = avtest::taggedInstances(1500);
    const struct {
        std::vector<size_t> unreadable;
        const char* failure;
    } cases[] = {
        {{10}, "at 10"},
        {{700}, "at 700"},
        {{1499}, "at 1499"},
        {{600, 1400}, "at 600"},
        {{300, 301}, "at 300"},
    };
    for (const auto& c : cases) {
        std::vector<WXNSmrPtr<IWexaObject> > objects = tagged.objects;
        for (size_t at : c.unreadable)
            objects[at] = WXNSmrPtr<IWexaObject>(new UnreadableObject("at " + std::to_string(at)));
        for (const bool fromSource : {false, true}) {
            std::string failure;
            render(Feed, [&](TavraVisitor& v) {
                size_t next = 0;
                try {
                    if (fromSource) {
                        FeedVisitorBase::visitAllAsCopies(
                            [&](WXNSmrPtr<IWexaObject>& object) {
                                if (next == objects.size())
                                    return false;
                                object = objects[next++];
                                return true;
                            },
                            v);
                    } else {
                        FeedVisitorBase::visitAllAsCopies(objects, v);
                    }
                } catch (const std::runtime_error& e) {
                    failure = e.what();
                }
            });
            EXPECT_EQ(c.failure, failure) << (fromSource ? "from a source" : "from a list");
        }
    }
}

// Instances and properties of another implementation than the model's own
// classes (read through the interface only): the same data as a model
// instance.
class OtherObject : public CWexaObject {
public:
    using CWexaObject::CWexaObject;
};

class OtherProperty : public CWexaProperty {
public:
    using CWexaProperty::CWexaProperty;
};

// The model's own instances are read where they hold their parts, others
// through the interface: a feed of either reads the same, entry by entry,
// tag by tag, for instances read in place and for those read as a copy
// (a key after another property), with every kind of value, written one
// by one and shared out over threads.
inline void modelAndOtherInstancesReadAlike(const Render& render)
{
    using avtest::str;
    const WXNSmrPtr<IWexaValue> when(new CWexaValue(WXNdatetime("20240102030405.000000+060")));
    const auto make = [&](size_t i, bool model) {
        const auto property = [model](const char* name, const WXNSmrPtr<IWexaValue>& value, bool key) {
            return model ? WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, value, key))
                         : WXNSmrPtr<IWexaProperty>(new OtherProperty(name, value, key));
        };
        std::vector<WXNSmrPtr<IWexaProperty> > properties = {
            property("Note", str("n \"" + std::to_string(i)), false),
            property("When", when, false),
            property("N", WXNSmrPtr<IWexaValue>(new CWexaValue(static_cast<WXNuint64>(i), CWexaType::uint64)),
                     false),
            property("Empty", WXNSmrPtr<IWexaValue>(), false),
            property("Peer", avtest::refValue(avtest::other("o1")), false)};
        WXNSmrPtr<IWexaProperty> key = property("Id", str("k/" + std::to_string(i)), true);
        // Every other instance has its key last: read as a copy.
        if (i % 2 == 0)
            properties.insert(properties.begin(), key);
        else
            properties.push_back(key);
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > list(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
        for (const WXNSmrPtr<IWexaProperty>& p : properties)
            list->append(p);
        const WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath("", avtest::NS));
        return model ? WXNSmrPtr<IWexaObject>(new CWexaObject(path, "Tav_Other", "", list))
                     : WXNSmrPtr<IWexaObject>(new OtherObject(path, "Tav_Other", "", list));
    };
    for (const size_t count : {size_t(3), size_t(700)}) {
        std::vector<WXNSmrPtr<IWexaObject> > model;
        std::vector<WXNSmrPtr<IWexaObject> > others;
        std::vector<std::string> tags;
        tavra::InstanceTagDigest digest;
        for (size_t i = 0; i < count; ++i) {
            model.push_back(make(i, true));
            others.push_back(make(i, false));
            const WXNString tag = digest.tagOf(*others.back());
            tags.push_back(std::string(tag.data(), tag.length()));
        }
        const Answer fromModel =
            render(Feed, [&](TavraVisitor& v) { FeedVisitorBase::visitAllAsCopies(model, v); });
        const Answer fromOthers =
            render(Feed, [&](TavraVisitor& v) { FeedVisitorBase::visitAllAsCopies(others, v); });
        EXPECT_EQ(tags, avtest::entryTags(fromModel.body)) << count;
        // (A short feed's difference is shown; a long one's would flood.)
        const std::string modelText = avtest::withoutIdsAndTimes(fromModel.body);
        const std::string otherText = avtest::withoutIdsAndTimes(fromOthers.body);
        if (count < 10) {
            EXPECT_EQ(otherText, modelText);
        } else {
            EXPECT_TRUE(otherText == modelText) << count;
        }
    }
}

}  // namespace feedchecks

#endif
