// The deduplication under an associators answer: the open set that keys
// members by identity, and the answer that hands each name on once; and
// the identifier map's entries of a class, which the rules ask for.
#include <cstdint>
#include <string>
#include <vector>

#include "AssocTestSupport.h"
#include "OpenSet.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"

namespace {

using namespace assoctest;
using xr::api::OpenSet;

struct Pair {
    std::uint32_t a;
    std::uint32_t b;
    bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
};
// Every key in one slot: members are told apart by equality alone.
struct SameHash {
    std::size_t operator()(const Pair&) const { return 7; }
};
struct SpreadHash {
    std::size_t operator()(const Pair& p) const { return xr::api::mixBits(std::uint64_t(p.a) << 32 | p.b); }
};

template <class Hash>
std::vector<bool> inserted(OpenSet<Pair, Hash>& set, const std::vector<Pair>& keys)
{
    std::vector<bool> out;
    for (const Pair& key : keys)
        out.push_back(set.insert(key));
    return out;
}

TEST(AssocAnswer, AnOpenSetTakesEachKeyOnceAndNeverTheEmptyOne)
{
    const Pair empty{0, 0};
    OpenSet<Pair, SameHash> colliding(empty);
    EXPECT_FALSE(colliding.contains(Pair{1, 2})) << "nothing before the first insertion";
    EXPECT_EQ((std::vector<bool>{true, true, false, true, false, false}),
              inserted(colliding, {{1, 2}, {2, 1}, {1, 2}, {1, 3}, {2, 1}, {0, 0}}));
    EXPECT_TRUE(colliding.contains(Pair{1, 3}));
    EXPECT_FALSE(colliding.contains(Pair{3, 1}));
    EXPECT_FALSE(colliding.contains(empty));

    // Past many growths, and after a reservation: every member found, no
    // other key.
    for (const std::size_t reserved : {std::size_t(0), std::size_t(50000)}) {
        OpenSet<Pair, SpreadHash> many(empty);
        many.reserve(reserved);
        std::size_t taken = 0;
        for (std::uint32_t i = 1; i <= 40000; ++i)
            taken += many.insert(Pair{i, i % 7}) ? 1 : 0;
        std::size_t again = 0, found = 0, strangers = 0;
        for (std::uint32_t i = 1; i <= 40000; ++i) {
            again += many.insert(Pair{i, i % 7}) ? 1 : 0;
            found += many.contains(Pair{i, i % 7}) ? 1 : 0;
            strangers += many.contains(Pair{i, i % 7 + 1}) ? 1 : 0;
        }
        EXPECT_EQ(40000u, taken) << reserved;
        EXPECT_EQ(0u, again) << reserved;
        EXPECT_EQ(40000u, found) << reserved;
        EXPECT_EQ(0u, strangers) << reserved;
    }
}

// Many instances, each given twice as itself and once as a twin of equal
// keys, beside the source's twin and an instance of another class: the
// answer hands on each first object once, in order, and nothing else.
TEST(AssocAnswer, EachNameGoesOnOnceInOrderWithoutTheSourceOrOtherClasses)
{
    AssocSession s;
    const auto volume = [&](int i) {
        return s.make("Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"},
                                             {"DeviceID", "D" + std::to_string(i)},
                                             {"SystemCreationClassName", "Corv_StorageSystem"},
                                             {"SystemName", "CORV000100"}});
    };
    const tapi::InstanceRef source = volume(0);
    const tapi::InstanceRef pool =
        s.make("Corv_VirtualProvisioningPool", {{"InstanceID", "CORV000100+TP+TP00001"}});
    for (const bool narrowed : {false, true}) {
        tapi::meta::InstanceVectorCollector out;
        xr::api::XMLDataApi::Answer answer(out, source.get(),
                                           narrowed ? &s.cls("CIM_StorageVolume") : nullptr);
        answer.expect(100);
        Refs firsts;
        answer.add(volume(0));
        answer.add(pool);
        for (int i = 1; i <= 3000; ++i) {
            firsts.push_back(volume(i));
            answer.add(firsts.back());
            answer.addFresh(firsts.back(), s.sessionRef());
            answer.add(volume(i));
        }
        answer.add(tapi::InstanceRef());
        Refs want = firsts;
        if (!narrowed)
            want.insert(want.begin(), pool);
        const Refs& got = out.getVector();
        ASSERT_EQ(want.size(), got.size()) << narrowed;
        std::size_t same = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            same += got[i].get() == want[i].get() ? 1 : 0;
        EXPECT_EQ(want.size(), same) << narrowed;
    }
}

// Entries of a class, asked for again after each change of the identifier
// map (an addition, a replacement by an instance of another class, a
// removal), are those a walk of the whole map finds, in key order.
TEST(AssocAnswer, TheEntriesOfAClassFollowEachChangeOfTheIdentifierMap)
{
    AssocSession s;
    xr::Session& session = s.session();
    const char* const classes[] = {"Corv_StorageVolume", "Corv_VirtualProvisioningPool"};
    typedef std::vector<std::pair<std::string, const tapi::Instance*>> Entries;
    // Without the instance left out (when given).
    const auto walked = [&](const std::string& cls, const tapi::Instance* left) {
        Entries out;
        for (const auto& entry : session.getInstIDMapCopy())
            if (entry.second && entry.second->getClass().getName() == cls && entry.second.get() != left)
                out.emplace_back(entry.first, entry.second.get());
        return out;
    };
    const auto asked = [&](const std::string& cls, const tapi::Instance* left) {
        Entries out;
        std::function<bool(const tapi::Instance&)> skip;
        if (left != nullptr)
            skip = [left](const tapi::Instance& x) { return &x == left; };
        for (const auto& entry : session.getInstIDMapEntriesOf(cls, skip))
            out.emplace_back(entry.first, entry.second.get());
        return out;
    };
    const tapi::InstanceRef volume = s.make("Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"},
                                                                   {"DeviceID", "E1"},
                                                                   {"SystemCreationClassName", "Corv_StorageSystem"},
                                                                   {"SystemName", "CORV000100"}});
    const tapi::InstanceRef pool =
        s.make("Corv_VirtualProvisioningPool", {{"InstanceID", "CORV000100+TP+TP00009"}});
    xr::Load load;
    const std::function<void()> steps[] = {
        [] {},
        [&] { session.AddInstanceRefToInstIDMap(load, "entry-a", volume); },
        [&] { session.AddInstanceRefToInstIDMap(load, "entry-b", volume); },
        [&] { session.AddInstanceRefToInstIDMap(load, "entry-a", pool); },
        [&] { session.RemoveInstanceRefToInstIDMap(load, "entry-b"); },
        [&] { session.RemoveInstanceRefToInstIDMap(load, "entry-a"); },
    };
    std::size_t step = 0;
    for (const auto& change : steps) {
        change();
        // Where the steps put the made instances.
        const std::vector<std::pair<const char*, const tapi::Instance*>> placed[] = {
            {}, {{"entry-a", volume.get()}}, {{"entry-a", volume.get()}, {"entry-b", volume.get()}},
            {{"entry-a", pool.get()}, {"entry-b", volume.get()}}, {{"entry-a", pool.get()}}, {}};
        std::vector<std::pair<const char*, const tapi::Instance*>> found;
        for (const char* id : {"entry-a", "entry-b"})
            if (const tapi::InstanceRef x = session.GetInstanceRefFromInstIDMap(id))
                found.emplace_back(id, x.get());
        EXPECT_EQ(placed[step], found) << "step " << step;
        for (const char* cls : classes)
            for (const tapi::Instance* left : {static_cast<const tapi::Instance*>(nullptr), static_cast<const tapi::Instance*>(volume.get())})
                for (int again = 0; again < 2; ++again) {
                    const Entries want = walked(cls, left);
                    EXPECT_EQ(want, asked(cls, left))
                        << "step " << step << " " << cls << " leaving out " << (left != nullptr) << " again " << again;
                }
        ++step;
    }
}

}  // namespace
