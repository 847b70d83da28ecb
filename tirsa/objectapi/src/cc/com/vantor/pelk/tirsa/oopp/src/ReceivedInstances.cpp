#include "com/vantor/pelk/tirsa/oopp/ReceivedInstances.h"

#include <cstring>
#include <utility>

namespace com::vantor::pelk::tirsa::oopp {

// The texts of 10,000 large instances fit in one generation.
const std::size_t ReceivedInstances::GENERATION_BYTES = std::size_t(48) << 20;

std::size_t ReceivedInstances::Hash::operator()(const std::string& text) const
{
    // Every byte counts (texts of one class differ anywhere), eight at a
    // time: a text is hashed once per instance of every reply.
    const char* at = text.data();
    std::size_t left = text.size();
    uint64_t h = 0x9E3779B97F4A7C15ull ^ left;
    while (left >= 8) {
        uint64_t word;
        std::memcpy(&word, at, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
        at += 8;
        left -= 8;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, at, left);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

api::InstanceRef ReceivedInstances::find(const std::string& text)
{
    Map dropped;
    api::InstanceRef found;
    {
        const std::lock_guard<std::mutex> hold(lock);
        Map::iterator at = recent.find(text);
        if (at != recent.end()) {
            if (at->second.instance->contentVersion() == at->second.version)
                return at->second.instance;
            recent_bytes -= at->first.size();
            dropped.insert(recent.extract(at));
            return found;
        }
        at = older.find(text);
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
    Map node_holder;
    node_holder.emplace(text, Kept{made, version});
    Map dropped;
    {
        const std::lock_guard<std::mutex> hold(lock);
        Map::iterator at = recent.find(text);
        if (at != recent.end()) {
            std::swap(at->second, node_holder.begin()->second);
            return;
        }
        Map stale;
        const Map::iterator old = older.find(text);
        if (old != older.end())
            stale.insert(older.extract(old));
        dropped = admit(node_holder.extract(node_holder.begin()));
        // stale and dropped go after the lock
        stale.swap(node_holder);
    }
}

ReceivedInstances::Map ReceivedInstances::admit(Map::node_type node)
{
    recent_bytes += node.key().size();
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
