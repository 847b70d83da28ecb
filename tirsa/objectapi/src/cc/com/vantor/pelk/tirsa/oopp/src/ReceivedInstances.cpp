#include "com/vantor/pelk/tirsa/oopp/ReceivedInstances.h"

#include <atomic>
#include <utility>

#include <xxhash.h>

#include "com/vantor/pelk/tirsa/oopp/HeldBytes.h"

namespace com::vantor::pelk::tirsa::oopp {

namespace {

// A slot: the hash's upper half, and in the lower the entry's index plus
// one; 0 is an empty slot, TAKEN_OUT one whose entry went.
constexpr uint64_t LOWER = 0xffffffffu;
constexpr uint64_t TAKEN_OUT = LOWER;

std::atomic<uint64_t> layouts{0};

uint64_t slotOf(uint64_t hash, std::size_t index)
{
    return (hash & ~LOWER) | (static_cast<uint64_t>(index) + 1);
}

}  // namespace

// 20,000 large instances with their texts (an array after a creation of
// 10,000 volumes) fit in one generation.
const std::size_t ReceivedInstances::GENERATION_BYTES = std::size_t(128) << 20;

uint64_t ReceivedInstances::hashOf(std::string_view text)
{
    return XXH3_64bits(text.data(), text.size());
}

std::size_t ReceivedInstances::lookUp(const Generation& g, uint64_t hash, std::string_view text)
{
    if (g.slots.empty())
        return NONE;
    const std::size_t mask = g.slots.size() - 1;
    // At most half the slots are used: an empty one ends every probe.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint64_t slot = g.slots[i];
        if (slot == 0)
            return NONE;
        if ((slot & LOWER) == TAKEN_OUT || (slot & ~LOWER) != (hash & ~LOWER))
            continue;
        const std::size_t index = static_cast<std::size_t>(slot & LOWER) - 1;
        const Entry& e = g.entries[index];
        if (e.hash == hash && e.text == text)
            return index;
    }
}

void ReceivedInstances::takeOut(Generation& g, std::size_t index, std::vector<Entry>& out)
{
    Entry& e = g.entries[index];
    const std::size_t mask = g.slots.size() - 1;
    const uint64_t slot = slotOf(e.hash, index);
    for (std::size_t i = e.hash & mask;; i = (i + 1) & mask)
        if (g.slots[i] == slot) {
            g.slots[i] = TAKEN_OUT;
            break;
        }
    g.bytes -= e.bytes;
    --g.live;
    out.push_back(std::move(e));
}

void ReceivedInstances::place(Generation& g, std::size_t index)
{
    const uint64_t hash = g.entries[index].hash;
    const std::size_t mask = g.slots.size() - 1;
    std::size_t i = hash & mask;
    while (g.slots[i] != 0)
        i = (i + 1) & mask;
    g.slots[i] = slotOf(hash, index);
    ++g.used;
}

std::size_t ReceivedInstances::admit(Entry entry, Generation& dropped)
{
    Generation& g = recent;
    if ((g.used + 1) * 2 > g.slots.size()) {
        // Entries taken out go; what stays moves, and with it the layout.
        std::vector<Entry> kept;
        kept.reserve(g.live + 1);
        for (Entry& e : g.entries)
            if (!!e.instance)
                kept.push_back(std::move(e));
        std::size_t size = 16;
        while (size < 4 * (g.live + 1))
            size *= 2;
        g.entries.swap(kept);
        g.slots.assign(size, 0);
        g.used = 0;
        for (std::size_t i = 0; i < g.entries.size(); ++i)
            place(g, i);
        g.layout = ++layouts;
    }
    g.bytes += entry.bytes;
    g.entries.push_back(std::move(entry));
    const std::size_t index = g.entries.size() - 1;
    place(g, index);
    ++g.live;
    if (g.bytes <= generation_bytes)
        return index;
    dropped = std::move(older);
    older = std::move(recent);
    recent = Generation();
    return NONE;
}

api::InstanceRef ReceivedInstances::find(std::string_view text, Cursor* cursor)
{
    // What goes, let go of after the lock.
    std::vector<Entry> out;
    Generation dropped;
    api::InstanceRef found;
    const std::lock_guard<std::mutex> hold(lock);
    std::size_t at = NONE;
    // The entry the cursor expects is compared as it stands: the text is
    // what decides, and a repeated result is found without hashing it.
    if (cursor != nullptr && cursor->layout != 0 && cursor->layout == recent.layout &&
        cursor->next < recent.entries.size()) {
        const Entry& e = recent.entries[cursor->next];
        if (!!e.instance && e.text == text)
            at = cursor->next;
    }
    uint64_t hash = 0;
    if (at == NONE) {
        hash = hashOf(text);
        at = lookUp(recent, hash, text);
    }
    if (at != NONE) {
        Entry& e = recent.entries[at];
        if (e.instance->contentVersion() != e.version) {
            takeOut(recent, at, out);
            return found;
        }
        if (cursor != nullptr) {
            cursor->layout = recent.layout;
            cursor->next = at + 1;
            if (at + 1 < recent.entries.size()) {
                const Entry& next = recent.entries[at + 1];
                __builtin_prefetch(next.text.data());
                __builtin_prefetch(next.instance.get());
            }
        }
        found = e.instance;
        return found;
    }
    at = lookUp(older, hash, text);
    if (at == NONE)
        return found;
    const bool unchanged = older.entries[at].instance->contentVersion() == older.entries[at].version;
    takeOut(older, at, out);
    if (!unchanged)
        return found;
    found = out.back().instance;
    const std::size_t index = admit(std::move(out.back()), dropped);
    if (cursor != nullptr && index != NONE) {
        cursor->layout = recent.layout;
        cursor->next = index + 1;
    }
    return found;
}

void ReceivedInstances::keep(std::string_view text, const api::InstanceRef& made)
{
    if (!made)
        return;
    const uint64_t version = made->contentVersion();
    if (version == 0)
        return;
    // What goes in; then, with out and dropped, what is let go of after
    // the lock.
    Entry entry(hashOf(text), std::string(text), made, version, heldBytes(*made));
    std::vector<Entry> out;
    Generation dropped;
    const std::lock_guard<std::mutex> hold(lock);
    std::size_t at = lookUp(recent, entry.hash, text);
    if (at != NONE) {
        Entry& e = recent.entries[at];
        std::swap(e.instance, entry.instance);
        e.version = version;
        return;
    }
    at = lookUp(older, entry.hash, text);
    if (at != NONE)
        takeOut(older, at, out);
    admit(std::move(entry), dropped);
}

void ReceivedInstances::clear()
{
    Generation a;
    Generation b;
    const std::lock_guard<std::mutex> hold(lock);
    std::swap(a, recent);
    std::swap(b, older);
}

std::size_t ReceivedInstances::size() const
{
    const std::lock_guard<std::mutex> hold(lock);
    return recent.live + older.live;
}

}  // namespace com::vantor::pelk::tirsa::oopp
