// What the lazily completed definitions share: the once-only completion of
// a piece under the metadata lock, the filling of a name map from a linked
// list or an owned iterator, and the not-found error of a lookup.
#ifndef COM_VANTOR_PELK_TIRSA_API_META_SRC_METASUPPORT_H
#define COM_VANTOR_PELK_TIRSA_API_META_SRC_METASUPPORT_H

#include <atomic>
#include <cstdint>
#include <string>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/meta/InitLock.h"

namespace com::vantor::pelk::tirsa::api::meta::internal {

// Runs build once, under the metadata lock, then publishes bit. A build
// that throws leaves the bit clear, so the next caller tries again.
template <class Build>
void completeOnce(std::atomic<uint32_t>& status, uint32_t bit, Build build)
{
    InitLock lock;
    if ((status.load(std::memory_order_acquire) & bit) != 0)
        return;
    build();
    status.fetch_or(bit, std::memory_order_release);
}

// Stores every member under its name; of two names equal ignoring case the
// later member stays. An owned iterator is consumed and deleted.
template <class Linked, class Iface, class Map>
void fillMap(Map& map, const void*& ptr, bool linked)
{
    if (linked) {
        for (const Linked* cur = static_cast<const Linked*>(ptr); cur != nullptr;
             cur = cur->getNext())
            map[cur->getName()] = cur;
        return;
    }
    CI_AutoPtr_U<Iface> owned(static_cast<Iface*>(const_cast<void*>(ptr)));
    ptr = nullptr;
    if (owned.get() == nullptr)
        return;
    while (owned->hasNext()) {
        const auto& member = owned->next();
        map[member.getName()] = &member;
    }
}

// Deletes an iterator that was never consumed.
template <class Iface>
void deleteOwned(const void* ptr)
{
    delete static_cast<Iface*>(const_cast<void*>(ptr));
}

template <class Map>
typename Map::mapped_type findIn(const Map& map, const std::string& name)
{
    auto found = map.find(name);
    return found != map.end() ? found->second : nullptr;
}

// Exception (software, not found): kind, the name in double quotes,
// " not found.".
[[noreturn]] void throwNotFound(const char* kind, const std::string& name);

}  // namespace com::vantor::pelk::tirsa::api::meta::internal

#endif
