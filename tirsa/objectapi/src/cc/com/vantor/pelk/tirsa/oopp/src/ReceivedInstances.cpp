#include "com/vantor/pelk/tirsa/oopp/ReceivedInstances.h"

#include <utility>

#include <xxhash.h>

namespace com::vantor::pelk::tirsa::oopp {

uint64_t ReceivedInstances::hashOf(const std::string& text)
{
    return XXH3_64bits(text.data(), text.size());
}

ReceivedInstances::Map::iterator ReceivedInstances::lookUp(Map& map, uint64_t hash,
                                                           const std::string& text)
{
    const auto range = map.equal_range(hash);
    for (Map::iterator at = range.first; at != range.second; ++at)
        if (at->second.text == text)
            return at;
    return map.end();
}

// The texts of 10,000 large instances fit in one generation.
const std::size_t ReceivedInstances::GENERATION_BYTES = std::size_t(48) << 20;

api::InstanceRef ReceivedInstances::find(const std::string& text)
{
    const uint64_t hash = hashOf(text);
    Map dropped;
    api::InstanceRef found;
    {
        const std::lock_guard<std::mutex> hold(lock);
        Map::iterator at = lookUp(recent, hash, text);
        if (at != recent.end()) {
            if (at->second.instance->contentVersion() == at->second.version)
                return at->second.instance;
            recent_bytes -= at->second.text.size();
            dropped.insert(recent.extract(at));
            return found;
        }
        at = lookUp(older, hash, text);
        if (at == older.end())
            return found;
        Map::node_type node = older.extract(at);
        if (node.mapped().instance->contentVersion() != node.mapped().version) {
            dropped.insert(std::move(node));
            return found;
        }
        found = node.mapped().instance;
        dropped = admit(std::move(node));
    }
    return found;
}

void ReceivedInstances::keep(const std::string& text, const api::InstanceRef& made)
{
    if (!made)
        return;
    const uint64_t version = made->contentVersion();
    if (version == 0)
        return;
    const uint64_t hash = hashOf(text);
    // What goes in; then, with stale and dropped, what is let go of after
    // the lock.
    Map entry;
    entry.emplace(hash, Kept{text, made, version});
    Map stale;
    Map dropped;
    {
        const std::lock_guard<std::mutex> hold(lock);
        const Map::iterator at = lookUp(recent, hash, text);
        if (at != recent.end()) {
            std::swap(at->second.instance, entry.begin()->second.instance);
            at->second.version = version;
            return;
        }
        const Map::iterator old = lookUp(older, hash, text);
        if (old != older.end())
            stale.insert(older.extract(old));
        dropped = admit(entry.extract(entry.begin()));
    }
}

ReceivedInstances::Map ReceivedInstances::admit(Map::node_type node)
{
    recent_bytes += node.mapped().text.size();
    recent.insert(std::move(node));
    Map dropped;
    if (recent_bytes > generation_bytes) {
        dropped.swap(older);
        older.swap(recent);
        recent_bytes = 0;
    }
    return dropped;
}

void ReceivedInstances::clear()
{
    Map a;
    Map b;
    {
        const std::lock_guard<std::mutex> hold(lock);
        a.swap(recent);
        b.swap(older);
        recent_bytes = 0;
    }
}

std::size_t ReceivedInstances::size() const
{
    const std::lock_guard<std::mutex> hold(lock);
    return recent.size() + older.size();
}

}  // namespace com::vantor::pelk::tirsa::oopp
