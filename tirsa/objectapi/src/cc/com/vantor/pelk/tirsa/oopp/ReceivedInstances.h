// com::vantor::pelk::tirsa::oopp::ReceivedInstances: the instances a proxy
// session rebuilt from the host's replies, found again by the text they
// were rebuilt from. A reply that repeats an instance the host did not
// change gets the instance made before (and with it whatever the server
// made of it meanwhile) instead of a new one; an instance changed here
// since is never handed out again. Bounded by what it holds: two
// generations of at most GENERATION_BYTES each (by default), an entry
// counting its text and the bytes its instance holds (heldBytes, taken as
// it is kept), the older dropped as a new one fills; an entry found in the
// older moves to the newer. Any thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_RECEIVEDINSTANCES_H
#define COM_VANTOR_PELK_TIRSA_OOPP_RECEIVEDINSTANCES_H

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "com/vantor/pelk/tirsa/api/Instance.h"

namespace com::vantor::pelk::tirsa::oopp {

class ReceivedInstances {
public:
    static const std::size_t GENERATION_BYTES;

    // Where a run of finds over one result is: a host repeats an unchanged
    // result in the order it gave it before, so the entry kept after the
    // last one found is tried before the table. One per run, one thread;
    // good for any ReceivedInstances.
    class Cursor {
        friend class ReceivedInstances;
        uint64_t layout = 0;
        std::size_t next = 0;
    };

    explicit ReceivedInstances(std::size_t generationBytes = GENERATION_BYTES)
        : generation_bytes(generationBytes)
    {
    }
    ReceivedInstances(const ReceivedInstances&) = delete;
    ReceivedInstances& operator=(const ReceivedInstances&) = delete;

    // The instance rebuilt before from exactly this text and unchanged
    // since; null otherwise.
    api::InstanceRef find(std::string_view text, Cursor* cursor = nullptr);
    // Only an instance that tells its changes is kept.
    void keep(std::string_view text, const api::InstanceRef& made);
    // Drops everything (the instances hold their session: a session that
    // ends must let them go).
    void clear();
    std::size_t size() const;

private:
    struct Entry {
        Entry(uint64_t hash, std::string text, const api::InstanceRef& instance, uint64_t version,
              std::size_t held)
            : hash(hash), text(std::move(text)), instance(instance), version(version),
              bytes(this->text.size() + held)
        {
        }
        // Moved, not copied, as the entries grow: counted references do
        // not throw.
        Entry(Entry&& other) noexcept
            : hash(other.hash), text(std::move(other.text)), instance(other.instance), version(other.version),
              bytes(other.bytes)
        {
            other.instance = api::InstanceRef();
        }
        Entry& operator=(Entry&& other) noexcept
        {
            hash = other.hash;
            text = std::move(other.text);
            instance = other.instance;
            other.instance = api::InstanceRef();
            version = other.version;
            bytes = other.bytes;
            return *this;
        }

        uint64_t hash;
        std::string text;
        // Null once the entry is taken out.
        api::InstanceRef instance;
        uint64_t version;
        // The text's and the instance's.
        std::size_t bytes;
    };
    // Entries in the order they came, and an open-addressed table of them
    // by hash (each slot the hash's upper half and the entry's index plus
    // one), so that a lookup touches one slot before the entry it names,
    // and a run of finds in the kept order reads the entries in turn.
    struct Generation {
        // Renewed whenever entries move, so that no cursor outlives them;
        // unique in the process, 0 before the first entry.
        uint64_t layout = 0;
        std::vector<Entry> entries;
        std::vector<uint64_t> slots;
        std::size_t live = 0;
        std::size_t used = 0;
        std::size_t bytes = 0;
    };
    static constexpr std::size_t NONE = ~std::size_t(0);

    static uint64_t hashOf(std::string_view text);
    static std::size_t lookUp(const Generation& g, uint64_t hash, std::string_view text);
    // The entry goes out; its text and instance are moved to `out`.
    static void takeOut(Generation& g, std::size_t index, std::vector<Entry>& out);
    void place(Generation& g, std::size_t index);
    // Under lock; a full generation, become the older, hands the one
    // before it to `dropped`, for the caller to let go of outside the lock.
    std::size_t admit(Entry entry, Generation& dropped);

    const std::size_t generation_bytes;
    mutable std::mutex lock;
    Generation recent;
    Generation older;
};

}  // namespace com::vantor::pelk::tirsa::oopp

#endif
