// com::vantor::pelk::tirsa::oopp::ReceivedInstances: the instances a proxy
// session rebuilt from the host's replies, found again by the text they
// were rebuilt from. A reply that repeats an instance the host did not
// change gets the instance made before (and with it whatever the server
// made of it meanwhile) instead of a new one; an instance changed here
// since is never handed out again. Bounded: the texts of two generations
// of at most GENERATION_BYTES each (by default) are kept, the older dropped
// as a new one fills; an entry found in the older moves to the newer. Any
// thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_RECEIVEDINSTANCES_H
#define COM_VANTOR_PELK_TIRSA_OOPP_RECEIVEDINSTANCES_H

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "com/vantor/pelk/tirsa/api/Instance.h"

namespace com::vantor::pelk::tirsa::oopp {

class ReceivedInstances {
public:
    static const std::size_t GENERATION_BYTES;

    explicit ReceivedInstances(std::size_t generationBytes = GENERATION_BYTES)
        : generation_bytes(generationBytes)
    {
    }
    ReceivedInstances(const ReceivedInstances&) = delete;
    ReceivedInstances& operator=(const ReceivedInstances&) = delete;

    // The instance rebuilt before from exactly this text and unchanged
    // since; null otherwise.
    api::InstanceRef find(const std::string& text);
    // Only an instance that tells its changes is kept.
    void keep(const std::string& text, const api::InstanceRef& made);
    // Drops everything (the instances hold their session: a session that
    // ends must let them go).
    void clear();
    std::size_t size() const;

private:
    struct Kept {
        std::string text;
        api::InstanceRef instance;
        uint64_t version;
    };
    // By the hash of the text: texts are long (kilobytes each), so each is
    // hashed once, by a hash that reads many bytes at a time, and compared
    // whole only where the hashes agree.
    typedef std::unordered_multimap<uint64_t, Kept> Map;

    static uint64_t hashOf(const std::string& text);
    static Map::iterator lookUp(Map& map, uint64_t hash, const std::string& text);
    // Under lock; returns the generation dropped, for the caller to let go
    // of outside the lock.
    Map admit(Map::node_type node);

    const std::size_t generation_bytes;
    mutable std::mutex lock;
    Map recent;
    Map older;
    std::size_t recent_bytes = 0;
};

}  // namespace com::vantor::pelk::tirsa::oopp

#endif
