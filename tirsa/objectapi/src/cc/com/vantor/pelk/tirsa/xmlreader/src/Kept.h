// The one kind of container that holds what a simulated array keeps: its
// maps, lists and record lists, each with the indexes kept beside it. The
// raw contents are private to it and change only through its writer, so
// that no change can go unnoted: while a change of the owning session is
// open on the thread (CallStores), each change of an entry first notes in
// it what takes the entry back, and the indexes follow the change and its
// take-back in the same hold of the container's lock. Reads hold the lock
// around the access alone. What is read back from the store (a mirror, an
// earlier run's records) comes in by load, which is no change and is kept
// whatever becomes of the change open.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_KEPT_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_KEPT_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "com/vantor/pelk/bexl/mt/SysMutex.h"

namespace com::vantor::pelk::tirsa::xmlreader {

class Session;

namespace kept {

// What the containers ask of the change open on the thread (CallStores.cpp).
// Notes what takes back a change just about to be made; nothing outside a
// change of the session, or while one is taken back.
void note(const Session& owner, std::function<void()> undo);
// Whether a change of the session is open on the thread and not being
// taken back: only then is anything noted.
bool noting(const Session& owner);
// Whether the entry named was noted already in the part of the change open
// now (an inner change's part is its own); noted so from now on.
bool noted(const Session& owner, const void* container, const std::string& entry);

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

// The text an entry is known by when it is noted once per change: a text
// key, a number, or an address.
template <class Key>
std::string entryText(const Key& key)
{
    if constexpr (std::is_integral_v<Key>)
        return std::to_string(key);
    else if constexpr (std::is_convertible_v<const Key&, std::string>)
        return std::string(key);
    else
        return std::to_string(reinterpret_cast<std::uintptr_t>(key));
}

}  // namespace kept

// A map. The index is told of every entry that goes (drop, with the value
// it had) and of every entry that comes or changes (put, with the value it
// has now), always under the lock. With once, an entry's first change in
// a change's part notes the entry as it was, later ones of that part none
// (for entries costly to copy whole: a list, a record group); else every
// change notes its own take-back.
template <class Key, class Value, class Lockable, class Index = kept::NoIndex<Key, Value>,
          class Compare = std::less<Key>>
class KeptMap : private kept::Counted {
public:
    typedef std::map<Key, Value, Compare> Map;

    KeptMap(const Session& owner, Lockable& lock, std::atomic<uint64_t>* changes = nullptr, bool once = false)
        : Counted(changes), owner(owner), lock(lock), once(once)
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
    // Under the lock: every change noted, the index kept with it.
    class Writer : public Reader {
    public:
        // The entry under key holds value from now on.
        void set(const Key& key, Value value)
        {
            before(key);
            auto at = self().entries.find(key);
            if (at != self().entries.end()) {
                self().index.drop(key, at->second);
                at->second = std::move(value);
            } else {
                at = self().entries.emplace(key, std::move(value)).first;
            }
            self().index.put(key, at->second);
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
            before(at->first);
            self().index.drop(at->first, at->second);
            const auto next = self().entries.erase(at);
            self().changed();
            return next;
        }
        // The entry under key, made from a default value when there is
        // none, as change leaves it (change takes a Value&).
        template <class Change>
        void modify(const Key& key, Change&& change)
        {
            before(key);
            auto at = self().entries.find(key);
            if (at != self().entries.end())
                self().index.drop(key, at->second);
            else
                at = self().entries.emplace(key, Value()).first;
            change(at->second);
            self().index.put(key, at->second);
            self().changed();
        }
        // What the store held already: no change, never taken back. An
        // entry that is there stays; false then.
        bool load(const Key& key, Value value)
        {
            const auto made = self().entries.emplace(key, std::move(value));
            if (!made.second)
                return false;
            self().index.put(key, made.first->second);
            self().changed();
            return true;
        }

    private:
        friend class KeptMap;
        explicit Writer(KeptMap& kept) : Reader(kept) {}
        KeptMap& self() const { return const_cast<KeptMap&>(this->kept); }
        void before(const Key& key) { self().noteEntry(key); }
    };

    template <class Read>
    auto read(Read&& read) const
    {
        const std::lock_guard<Lockable> hold(lock);
        return read(Reader(*this));
    }
    template <class Write>
    auto write(Write&& write)
    {
        const std::lock_guard<Lockable> hold(lock);
        Writer writer(*this);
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
    void set(const Key& key, Value value)
    {
        write([&](Writer& w) { w.set(key, std::move(value)); });
    }
    bool erase(const Key& key)
    {
        return write([&](Writer& w) { return w.erase(key); });
    }

    // Everything out at once, unnoted, for the caller to let go of once no
    // lock is held: the session's release of what it holds.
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
    // Under the lock, before the change of the entry under key.
    void noteEntry(const Key& key)
    {
        if (!kept::noting(owner))
            return;
        if constexpr (std::is_integral_v<Key> || std::is_pointer_v<Key> ||
                      std::is_convertible_v<const Key&, std::string>) {
            if (once && kept::noted(owner, this, kept::entryText(key)))
                return;
        }
        const auto at = entries.find(key);
        const bool had = at != entries.end();
        Value was = had ? at->second : Value();
        kept::note(owner, [this, key, had, was] { restore(key, had, was); });
    }
    void restore(const Key& key, bool had, const Value& was)
    {
        {
            const std::lock_guard<Lockable> hold(lock);
            auto at = entries.find(key);
            if (at != entries.end()) {
                index.drop(key, at->second);
                if (had)
                    at->second = was;
                else
                    entries.erase(at);
            } else if (had) {
                at = entries.emplace(key, was).first;
            }
            if (had)
                index.put(key, entries.find(key)->second);
            changed();
        }
        if (takenBack)
            takenBack(key);
    }

    const Session& owner;
    Lockable& lock;
    const bool once;
    Map entries;
    Index index;
    std::function<void(const Key&)> takenBack;
};

// One value (a list kept whole): its first change in a change's part notes
// it as it was.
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
    // The value as change (taking a Value&) leaves it; for a value of no
    // session's own, noted in the change of in.
    template <class Change>
    auto modify(Change&& change)
    {
        return modifyIn(*owner, std::forward<Change>(change));
    }
    template <class Change>
    auto modifyIn(const Session& in, Change&& change)
    {
        const std::lock_guard<Lockable> hold(lock);
        if (kept::noting(in) && !kept::noted(in, this, std::string()))
            kept::note(in, [this, was = value] { restore(was); });
        const Counting counting{*this};
        return change(value);
    }
    // What the store held: no change.
    template <class Change>
    auto load(Change&& change)
    {
        const std::lock_guard<Lockable> hold(lock);
        const Counting counting{*this};
        return change(value);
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
    void restore(const Value& was)
    {
        const std::lock_guard<Lockable> hold(lock);
        value = was;
        changed();
    }

    const Session* owner;
    Lockable& lock;
    Value value;
};

// A list of groups (the instance data's class records): a group's first
// change in a change's part notes the group as it was.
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

    // Under the lock.
    class Writer {
    public:
        const Groups& groups() const { return kept.groups; }
        // The group at as change (taking a Group&) leaves it.
        template <class Change>
        void modify(std::size_t at, Change&& change)
        {
            if (kept::noting(kept.owner) && !kept::noted(kept.owner, &kept, kept::entryText(at)))
                kept::note(kept.owner, [k = &kept, at, was = kept.groups[at]] { k->restore(at, was); });
            change(kept.groups[at]);
            kept.changed();
        }
        // A group after the others.
        void append(Group group)
        {
            if (kept::noting(kept.owner))
                kept::note(kept.owner, [k = &kept, size = kept.groups.size()] { k->truncate(size); });
            kept.groups.push_back(std::move(group));
            kept.changed();
        }

    private:
        friend class KeptGroups;
        explicit Writer(KeptGroups& kept) : kept(kept) {}
        KeptGroups& kept;
    };

    template <class Read>
    auto read(Read&& read) const
    {
        const std::lock_guard<Lockable> hold(lock);
        return read(static_cast<const Groups&>(groups));
    }
    template <class Write>
    auto write(Write&& write)
    {
        const std::lock_guard<Lockable> hold(lock);
        Writer writer(*this);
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
    void restore(std::size_t at, const Group& was)
    {
        const std::lock_guard<Lockable> hold(lock);
        if (at < groups.size())
            groups[at] = was;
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
