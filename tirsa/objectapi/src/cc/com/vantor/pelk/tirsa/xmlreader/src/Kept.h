// The one kind of container that holds what a simulated array keeps: its
// maps, lists and record lists, each with the indexes kept beside it. The
// raw contents are private to it and change only through its writer, which
// takes the change the write belongs to (Change.h): a write with none does
// not build. A change's write first notes in it what takes the entry back,
// and the indexes follow the write and its take-back in the same hold of
// the container's lock; a load's is noted by nothing. A note costs what its
// write did: an entry replaced or taken out is noted by the value it had,
// moved into the note, never copied; a list changed in place (edit) is
// noted by the steps that take its own steps back (an entry added, one
// taken out), whatever the list holds besides. Reads take no change: they
// hold the lock around the access alone, and see every write made so far,
// a change's that is still open too; a client's read holds the session's
// read lock as well (ReadLock, CallStores.h), which keeps out a change of
// another thread until it is stored or taken back. What is read back from
// the store (a mirror, an earlier run's records) comes in by load, which
// keeps an entry that is there already. Any thread may read or write; a change handed to
// another thread notes that thread's writes too.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_KEPT_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_KEPT_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Change.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"

namespace com::vantor::pelk::tirsa::xmlreader {

class Session;

namespace kept {

// A foundation mutex as a standard lockable.
class SysLock {
public:
    explicit SysLock(bexl::mt::SysMutex* const& mutex) : mutex(mutex) {}
    void lock() { mutex->acquire(); }
    void unlock() { mutex->release(); }

private:
    // The process-wide lock, made at load.
    bexl::mt::SysMutex* const& mutex;
};

// An index that keeps nothing.
template <class Key, class Value>
struct NoIndex {
    void drop(const Key&, const Value&) {}
    void put(const Key&, const Value&) {}
};

// The counter a container raises after each change of its contents, a
// take-back's too (none without one), so that readers can tell whether
// anything changed since they last read.
class Counted {
protected:
    explicit Counted(std::atomic<uint64_t>* changes) : changes(changes) {}
    void changed() const
    {
        if (changes != nullptr)
            changes->fetch_add(1, std::memory_order_acq_rel);
    }

private:
    std::atomic<uint64_t>* changes;
};

// The steps that take back what one edit of a value did, gathered as the
// edit makes them and run the latest first: each the inverse of one step
// (the entry it added goes, the entry it took out comes back), so that
// what they hold is what the edit changed.
template <class Value>
class Undo {
public:
    explicit Undo(bool noting) : noting(noting) {}
    // What takes back the step just made; nothing where nothing is noted.
    void operator()(std::function<void(Value&)> step)
    {
        if (noting)
            steps.push_back(std::move(step));
    }
    bool empty() const { return steps.empty(); }
    // Run on the value, the latest first.
    void apply(Value& value) const
    {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            (*it)(value);
    }

private:
    bool noting;
    std::vector<std::function<void(Value&)>> steps;
};

// What a change stored in pieces (StagedEnd.h) has put in the containers
// and no reader nor any other change is to meet until it commits: its
// instances, and its entries' keys as the containers hold them (their
// addresses). The readers of the containers pass them by; with none, a
// check is the load of one flag. Any thread.
class Unpublished {
public:
    bool hides(const void* thing) const
    {
        if (!any.load(std::memory_order_acquire))
            return false;
        const std::shared_lock<std::shared_mutex> hold(lock);
        return things.count(thing) != 0;
    }
    void add(const std::vector<const void*>& more)
    {
        const std::lock_guard<std::shared_mutex> hold(lock);
        things.insert(more.begin(), more.end());
        any.store(!things.empty(), std::memory_order_release);
    }
    void remove(const std::vector<const void*>& gone)
    {
        const std::lock_guard<std::shared_mutex> hold(lock);
        for (const void* thing : gone)
            things.erase(thing);
        any.store(!things.empty(), std::memory_order_release);
    }
    // Everything at once, seen by everyone from now on; for the caller to
    // let go of with no lock held, or to give back (restore).
    std::unordered_set<const void*> publish()
    {
        std::unordered_set<const void*> out;
        const std::lock_guard<std::shared_mutex> hold(lock);
        out.swap(things);
        any.store(false, std::memory_order_release);
        return out;
    }
    void restore(std::unordered_set<const void*> again)
    {
        const std::lock_guard<std::shared_mutex> hold(lock);
        things.merge(again);
        any.store(!things.empty(), std::memory_order_release);
    }

private:
    mutable std::shared_mutex lock;
    std::unordered_set<const void*> things;
    std::atomic<bool> any{false};
};

}  // namespace kept

// A map. The index is told of every entry that goes (drop, with the value
// it had) and of every entry that comes or changes (put, with the value it
// has now), always under the lock; put is given the key the map's node
// holds, which stays where it is until the index is told it goes, so that
// an index may keep the key's address in place of a copy. Every write of a
// change notes its own take-back: set and erase the value the entry had,
// moved into the note; modify a copy of it (for small values); edit the
// steps that take its own back (for entries costly to copy whole: a list,
// a record group).
template <class Key, class Value, class Lockable, class Index = kept::NoIndex<Key, Value>,
          class Compare = std::less<Key>>
class KeptMap : private kept::Counted {
public:
    typedef std::map<Key, Value, Compare> Map;

    KeptMap(const Session& owner, Lockable& lock, std::atomic<uint64_t>* changes = nullptr)
        : Counted(changes), owner(owner), lock(lock)
    {
    }
    KeptMap(const KeptMap&) = delete;
    KeptMap& operator=(const KeptMap&) = delete;

    // Run after an entry's take-back, with the lock let go.
    void afterTakeBack(std::function<void(const Key&)> hook) { takenBack = std::move(hook); }

    // Under the lock: what the map and its index hold.
    class Reader {
    public:
        const Map& map() const { return kept.entries; }
        const Index& index() const { return kept.index; }

    protected:
        friend class KeptMap;
        explicit Reader(const KeptMap& kept) : kept(kept) {}
        const KeptMap& kept;
    };
    // Under the lock, for one change: each write noted in it, the index
    // kept with it.
    class Writer : public Reader {
    public:
        // The entry under key holds value from now on.
        void set(const Key& key, Value value)
        {
            auto at = self().entries.find(key);
            if (at != self().entries.end()) {
                self().index.drop(key, at->second);
                std::swap(at->second, value);
                self().noteWas(change, at, std::move(value));
            } else {
                at = self().entries.emplace(key, std::move(value)).first;
                self().noteMade(change, at);
            }
            self().index.put(at->first, at->second);
            self().changed();
        }
        // The entry under key goes; false when there is none.
        bool erase(const Key& key)
        {
            const auto at = self().entries.find(key);
            if (at == self().entries.end())
                return false;
            erase(at);
            return true;
        }
        typename Map::const_iterator erase(typename Map::const_iterator at)
        {
            self().index.drop(at->first, at->second);
            auto node = self().entries.extract(at++);
            self().noteGone(change, std::move(node));
            self().changed();
            return at;
        }
        // The entry under key, made from a default value when there is
        // none, as edit leaves it (edit takes a Value&); noted by a copy of
        // what it was.
        template <class Edit>
        void modify(const Key& key, Edit&& edit)
        {
            auto at = self().entries.find(key);
            const bool had = at != self().entries.end();
            if (had) {
                if (change.noting())
                    self().noteWas(change, at, Value(at->second));
                self().index.drop(key, at->second);
            } else {
                at = self().entries.emplace(key, Value()).first;
                self().noteMade(change, at);
            }
            edit(at->second);
            self().index.put(at->first, at->second);
            self().changed();
        }
        // The same, edit taking (Value&, kept::Undo<Value>&) and telling
        // the undo what takes back each step it makes, so that the note
        // holds what changed and not the whole value; what it answers is
        // answered.
        template <class Edit>
        auto edit(const Key& key, Edit&& edit)
        {
            KeptMap& kept = self();
            auto at = kept.entries.find(key);
            const bool had = at != kept.entries.end();
            if (had) {
                kept.index.drop(key, at->second);
            } else {
                at = kept.entries.emplace(key, Value()).first;
                kept.noteMade(change, at);
            }
            auto undo = std::make_shared<kept::Undo<Value>>(had && change.noting());
            // However the edit ends, the index follows it and its steps so
            // far are noted.
            struct After {
                KeptMap& kept;
                Change& change;
                const Key& key;
                Value& value;
                std::shared_ptr<kept::Undo<Value>>& undo;
                ~After()
                {
                    kept.index.put(key, value);
                    kept.changed();
                    if (!undo->empty())
                        change.note([k = &kept, key = &key,
                                    steps = std::move(undo)] { k->undoSteps(*key, *steps); });
                }
            } after{kept, change, at->first, at->second, undo};
            return edit(at->second, *undo);
        }
        // An entry of a change stored in pieces (StagedEnd.h), under a key
        // the map does not hold: noted by nothing, since that change takes
        // its entries out itself, and told to the index only when indexed
        // (else by index, at the change's commit). The key as the map
        // holds it; null when the map holds the key already.
        const Key* stage(const Key& key, Value value, bool indexed)
        {
            const auto made = self().entries.emplace(key, std::move(value));
            if (!made.second)
                return nullptr;
            if (indexed)
                self().index.put(made.first->first, made.first->second);
            self().changed();
            return &made.first->first;
        }
        // A staged entry's index, told at last of the entry stage gave the
        // key of, with the value it was staged with; put back out with
        // false.
        void index(const Key* key, const Value& value, bool put)
        {
            if (put)
                self().index.put(*key, value);
            else
                self().index.drop(*key, value);
            self().changed();
        }
        // A staged entry goes, its index told when it was.
        void unstage(const Key& key, bool indexed)
        {
            const auto at = self().entries.find(key);
            if (at == self().entries.end())
                return;
            if (indexed)
                self().index.drop(at->first, at->second);
            self().entries.erase(at);
            self().changed();
        }
        // What the store held already: no change, never taken back. An
        // entry that is there stays; false then.
        bool load(const Key& key, Value value)
        {
            const auto made = self().entries.emplace(key, std::move(value));
            if (!made.second)
                return false;
            self().index.put(made.first->first, made.first->second);
            self().changed();
            return true;
        }

    private:
        friend class KeptMap;
        Writer(KeptMap& kept, Change& change) : Reader(kept), change(change) {}
        KeptMap& self() const { return const_cast<KeptMap&>(this->kept); }
        Change& change;
    };

    template <class Read>
    auto read(Read&& read) const
    {
        const std::lock_guard<Lockable> hold(lock);
        return read(Reader(*this));
    }
    // The writes of write (taking a Writer&) belong to the change.
    template <class Write>
    auto write(Change& change, Write&& write)
    {
        change.enter(owner);
        const std::lock_guard<Lockable> hold(lock);
        Writer writer(*this, change);
        return write(writer);
    }

    // Reads and writes of one entry.
    bool find(const Key& key, Value& out) const
    {
        const std::lock_guard<Lockable> hold(lock);
        const auto at = entries.find(key);
        if (at == entries.end())
            return false;
        out = at->second;
        return true;
    }
    Value get(const Key& key) const
    {
        Value found{};
        find(key, found);
        return found;
    }
    bool contains(const Key& key) const
    {
        const std::lock_guard<Lockable> hold(lock);
        return entries.find(key) != entries.end();
    }
    Map copy() const
    {
        const std::lock_guard<Lockable> hold(lock);
        return entries;
    }
    void set(Change& change, const Key& key, Value value)
    {
        write(change, [&](Writer& w) { w.set(key, std::move(value)); });
    }
    bool erase(Change& change, const Key& key)
    {
        return write(change, [&](Writer& w) { return w.erase(key); });
    }

    // Everything out at once, unnoted, for the caller to let go of once no
    // lock is held: the session's release of what it holds, with no change
    // open (its notes name the entries).
    Map release()
    {
        Map out;
        {
            const std::lock_guard<Lockable> hold(lock);
            out.swap(entries);
            index = Index();
        }
        changed();
        return out;
    }

private:
    // Under the lock, as an entry changes, what takes it back. A note names
    // its entry by the key the map's node holds, never a copy: an entry a
    // change takes out goes into its note whole, node and all, and comes
    // back as that node, so that whatever a note names is in the map again
    // when its turn comes (the latest first).
    // The entry at was made: it goes.
    void noteMade(Change& change, typename Map::iterator at)
    {
        if (!change.noting())
            return;
        try {
            change.note([this, key = &at->first] { restore(*key, false, Value()); });
        } catch (...) {
            index.drop(at->first, at->second);
            entries.erase(at);
            throw;
        }
    }
    // The entry at held was, moved in: it holds it again.
    void noteWas(Change& change, typename Map::iterator at, Value was)
    {
        if (!change.noting())
            return;
        change.note([this, key = &at->first, was = std::move(was)]() mutable {
            restore(*key, true, std::move(was));
        });
    }
    // The entry was taken out whole: it comes back.
    void noteGone(Change& change, typename Map::node_type node)
    {
        if (!change.noting())
            return;
        auto gone = std::make_shared<typename Map::node_type>(std::move(node));
        change.note([this, gone] { putBack(std::move(*gone)); });
    }
    void restore(const Key& key, bool had, Value was)
    {
        std::optional<Key> told;
        {
            const std::lock_guard<Lockable> hold(lock);
            auto at = entries.find(key);
            if (takenBack)
                told.emplace(key);
            if (at != entries.end()) {
                index.drop(at->first, at->second);
                if (had) {
                    at->second = std::move(was);
                    index.put(at->first, at->second);
                } else {
                    entries.erase(at);
                }
            }
            changed();
        }
        if (told)
            takenBack(*told);
    }
    void putBack(typename Map::node_type node)
    {
        std::optional<Key> told;
        {
            const std::lock_guard<Lockable> hold(lock);
            // What the store put there meanwhile (a load) gives way to it.
            const auto there = entries.find(node.key());
            if (there != entries.end()) {
                index.drop(there->first, there->second);
                entries.erase(there);
            }
            const auto at = entries.insert(std::move(node)).position;
            index.put(at->first, at->second);
            if (takenBack)
                told.emplace(at->first);
            changed();
        }
        if (told)
            takenBack(*told);
    }
    // The steps of an edit taken back, the latest first.
    void undoSteps(const Key& key, const kept::Undo<Value>& steps)
    {
        std::optional<Key> told;
        {
            const std::lock_guard<Lockable> hold(lock);
            const auto at = entries.find(key);
            if (at != entries.end()) {
                index.drop(at->first, at->second);
                steps.apply(at->second);
                index.put(at->first, at->second);
            }
            if (takenBack)
                told.emplace(key);
            changed();
        }
        if (told)
            takenBack(*told);
    }

    const Session& owner;
    Lockable& lock;
    Map entries;
    Index index;
    std::function<void(const Key&)> takenBack;
};

// One value (a list kept whole): an edit of a change notes the steps that
// take its own back.
template <class Value, class Lockable>
class KeptValue : private kept::Counted {
public:
    KeptValue(const Session* owner, Lockable& lock, std::atomic<uint64_t>* changes = nullptr,
              Value first = Value())
        : Counted(changes), owner(owner), lock(lock), value(std::move(first))
    {
    }
    KeptValue(const KeptValue&) = delete;
    KeptValue& operator=(const KeptValue&) = delete;

    template <class Read>
    auto read(Read&& read) const
    {
        const std::lock_guard<Lockable> hold(lock);
        return read(static_cast<const Value&>(value));
    }
    Value copy() const
    {
        const std::lock_guard<Lockable> hold(lock);
        return value;
    }
    // The value as edit (taking Value& and kept::Undo<Value>&, told what
    // takes back each step it makes) leaves it, a write of the change;
    // what it answers is answered.
    template <class Edit>
    auto edit(Change& change, Edit&& edit)
    {
        change.enter(*owner);
        const std::lock_guard<Lockable> hold(lock);
        auto undo = std::make_shared<kept::Undo<Value>>(change.noting());
        struct After {
            const KeptValue& kept;
            Change& change;
            std::shared_ptr<kept::Undo<Value>>& undo;
            ~After()
            {
                kept.changed();
                if (!undo->empty())
                    change.note([k = &kept, steps = std::move(undo)] { k->undoSteps(*steps); });
            }
        } after{*this, change, undo};
        return edit(value, *undo);
    }
    // What the store held: no change.
    template <class Load>
    auto load(Load&& load)
    {
        const std::lock_guard<Lockable> hold(lock);
        const Counting counting{*this};
        return load(value);
    }
    Value release()
    {
        Value out;
        {
            const std::lock_guard<Lockable> hold(lock);
            std::swap(out, value);
        }
        changed();
        return out;
    }

private:
    // Raises the count once the change ends, however it ends.
    struct Counting {
        const KeptValue& kept;
        ~Counting() { kept.changed(); }
    };
    void undoSteps(const kept::Undo<Value>& steps) const
    {
        const std::lock_guard<Lockable> hold(lock);
        steps.apply(const_cast<Value&>(value));
        changed();
    }

    const Session* owner;
    Lockable& lock;
    Value value;
};

// A list of groups (the instance data's class records): a change's edit of
// a group, or a group appended, notes what takes it back.
template <class Group, class Lockable>
class KeptGroups : private kept::Counted {
public:
    typedef std::vector<Group> Groups;

    KeptGroups(const Session& owner, Lockable& lock, std::atomic<uint64_t>* changes = nullptr)
        : Counted(changes), owner(owner), lock(lock)
    {
    }
    KeptGroups(const KeptGroups&) = delete;
    KeptGroups& operator=(const KeptGroups&) = delete;

    // Under the lock, for one change.
    class Writer {
    public:
        const Groups& groups() const { return kept.groups; }
        // The group at as edit (taking Group& and kept::Undo<Group>&, told
        // what takes back each step it makes) leaves it.
        template <class Edit>
        void edit(std::size_t at, Edit&& edit)
        {
            auto undo = std::make_shared<kept::Undo<Group>>(change.noting());
            struct After {
                KeptGroups& kept;
                Change& change;
                std::size_t at;
                std::shared_ptr<kept::Undo<Group>>& undo;
                ~After()
                {
                    kept.changed();
                    if (!undo->empty())
                        change.note([k = &kept, at = at,
                                    steps = std::move(undo)] { k->undoSteps(at, *steps); });
                }
            } after{kept, change, at, undo};
            edit(kept.groups[at], *undo);
        }
        // A group after the others.
        void append(Group group)
        {
            if (change.noting())
                change.note([k = &kept, size = kept.groups.size()] { k->truncate(size); });
            kept.groups.push_back(std::move(group));
            kept.changed();
        }

    private:
        friend class KeptGroups;
        Writer(KeptGroups& kept, Change& change) : kept(kept), change(change) {}
        KeptGroups& kept;
        Change& change;
    };

    template <class Read>
    auto read(Read&& read) const
    {
        const std::lock_guard<Lockable> hold(lock);
        return read(static_cast<const Groups&>(groups));
    }
    // The writes of write (taking a Writer&) belong to the change.
    template <class Write>
    auto write(Change& change, Write&& write)
    {
        change.enter(owner);
        const std::lock_guard<Lockable> hold(lock);
        Writer writer(*this, change);
        return write(writer);
    }
    Groups copy() const
    {
        const std::lock_guard<Lockable> hold(lock);
        return groups;
    }
    // What the store held: the groups as loaded, no change.
    template <class Load>
    void load(Load&& load)
    {
        const std::lock_guard<Lockable> hold(lock);
        load(groups);
        changed();
    }

private:
    void undoSteps(std::size_t at, const kept::Undo<Group>& steps)
    {
        const std::lock_guard<Lockable> hold(lock);
        if (at < groups.size())
            steps.apply(groups[at]);
        changed();
    }
    void truncate(std::size_t size)
    {
        const std::lock_guard<Lockable> hold(lock);
        if (groups.size() > size)
            groups.resize(size);
        changed();
    }

    const Session& owner;
    Lockable& lock;
    Groups groups;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
