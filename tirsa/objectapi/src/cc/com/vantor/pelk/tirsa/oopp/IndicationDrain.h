// com::vantor::pelk::tirsa::oopp::IndicationDrain: carries indications from
// this process to the peer of its protocol session and back. It subscribes
// to sessions of this process, buffers what they raise per provider, and
// sends each provider's buffer in order, by one send task at a time on its
// own pool, in requests of at most DEFAULT_MAX_SESSION_IND + 1: a task
// starts as soon as a provider has something to send, goes on while the
// buffer holds more, and what is raised while a request is on its way goes
// in the next. What is raised together (receiveAll) stays together: one
// request, or consecutive requests of the bound for a larger batch, never
// shared with what came before or after it once it would not fit. A
// provider's thread that raises faster than the peer takes is held back
// while the provider's buffer holds HELD_BACK_AT or more and some of them
// are that thread's; another thread of the provider adds its batch and
// goes on (a request's few indications wait behind no large burst). flush
// waits until every buffer is sent (a stop's last step); flush of what a
// request raised (api::ind::Raised) only until no part of it is left on
// its way (a request's answer): a batch keeps the share of its hand-off,
// else of the record entered where it was raised, until it is settled.
// A sender's hand-off share (api::ind::HandOff) is kept with its
// batch until the peer has answered the request that carried the batch's
// last indication; it is told an indication dropped (larger than a
// message may be, dropped by the peer, whose answer names it), and to
// retry later when the batch could not be buffered or sent or was still
// buffered at close. A batch whose share is behind a refusal on its line
// is sent no more and told to retry, so that the sender's retry keeps the
// order.
// What is buffered past the backlog, which counts the bytes the buffered
// indications hold (each with its source instance, heldBytes), is dropped,
// and each burst of drops is logged once with its count: when the
// provider's next indication is taken again, after a cycle without drops,
// or at close.
// repeat raises a request of the peer here, as one batch, and remembers
// the identifiers, so that their echo through the drain's own
// subscriptions is dropped; it returns once every destination here has
// handed the batch on, with what they dropped of it, and fails when one is
// to retry it.
// Counted; any thread. Order: construct, open, subscribe, then receive and
// repeat at any time, close once.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_INDICATIONDRAIN_H
#define COM_VANTOR_PELK_TIRSA_OOPP_INDICATIONDRAIN_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/ind/HandOff.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationReceiver.h"
#include "com/vantor/pelk/tirsa/api/ind/Raised.h"

class CI_Closure;

namespace com::vantor::pelk::bexl::mt {
class ThreadPool;
}

namespace com::vantor::pelk::tirsa::oopp {

class OOPPSession;
typedef bexl::mem::RcoRef<OOPPSession> OOPPSessionRef;

class IndicationDrain : public api::ind::IndicationReceiver {
public:
    static const char* const CLASS_NAME;  // "IndicationDrain"
    // Filters and the destination of a session of provider P are named P
    // followed by this (sic).
    static const char* const NAME_SUFFIX;  // "::InidicationDrain"

    static constexpr unsigned DEFAULT_SLEEP = 2000;
    static constexpr int64_t DEFAULT_MAX_AGE = 30000;
    static constexpr std::size_t DEFAULT_MAX_SESSION_IND = 1000;
    // The waiting indications of a provider at which its sender is held
    // back: what a crash of the peer can cost of what was raised.
    static constexpr std::size_t HELD_BACK_AT = 2 * (DEFAULT_MAX_SESSION_IND + 1);
    // Bytes a provider's waiting indications may hold: room for the burst
    // of one large creation (two indications of about 4 KB per volume, all
    // sent when the creation is stored) of tens of thousands of volumes.
    static constexpr std::size_t DEFAULT_MAX_BACKLOG_BYTES = std::size_t(256) << 20;
    static constexpr unsigned WORKER_THREADS = 16;
    static constexpr unsigned WORKER_PENDING = 1000;

    explicit IndicationDrain(const OOPPSessionRef& session,
                             std::size_t maxBacklogBytes = DEFAULT_MAX_BACKLOG_BYTES);
    IndicationDrain(const IndicationDrain&) = delete;
    IndicationDrain& operator=(const IndicationDrain&) = delete;

    // Starts the event-loop thread.
    void open();
    // Subscribes to every indication of the session, else to its instance
    // life-cycle indications; object-layer failures are logged only.
    void subscribe(const api::SessionRef& session);
    using api::ind::IndicationReceiver::receive;
    // Buffers one indication of a subscribed session, or drops it (echo,
    // backlog full, unknown provider). Throws when it has no identifier.
    void receive(const api::ConstInstanceRef& indication, const api::InstanceRef& subscription) override;
    // Buffers indications raised together, of one session, as one batch;
    // each is dropped as receive drops it. Throws, buffering none, when one
    // has no identifier.
    void receiveAll(const api::ind::ConstInstanceVector& indications, const api::InstanceRef& subscription) override;
    // The same, the sender's share kept with the batch.
    void receiveAll(const api::ind::ConstInstanceVector& indications, const api::InstanceRef& subscription,
                    const bexl::mem::RcoRef<api::ind::HandOff>& handOff) override;
    // Waits until every buffered indication has been sent (or its sending
    // failed), or the drain is closed.
    void flush();
    // Waits until no part of what the request raised is left on its way
    // (buffered here or elsewhere), or the drain is closed or not open; at
    // once when it raised nothing.
    void flush(const api::ind::Raised& raised);
    // Raises a request of the peer in this process as one batch
    // (IndicationQueue::sendAll), in the calling thread, and waits until
    // every destination has handed it on; returns its outcome here (what
    // they dropped of it), and throws when one is to retry it.
    api::ind::HandOff::Settled repeat(const api::SessionRef& session, const api::Value::InstanceVector& indications);
    // Stops the pool and the loop, disables and forgets the subscriptions
    // and drops the buffers and the protocol session.
    void close();

protected:
    ~IndicationDrain() override;

private:
    class Loop;
    class Sender;
    typedef std::vector<bexl::mem::RcoRef<api::ind::HandOff>> HandOffs;
    // A batch as buffered: how many indications it holds, the senders'
    // shares kept until they are sent, the thread that raised it (which a
    // backlog holds back), whether this is its last part (a batch larger
    // than a request goes in parts), and the last part's share of the
    // request that raised it within its call, kept until it is settled.
    struct Pending {
        std::size_t count;
        HandOffs handOffs;
        std::thread::id from;
        bool last;
        api::ind::Raised::ShareRef raised;
    };
    // What one request carries: the indications, and the batches (or the
    // part of one) they are, whose shares it settles.
    struct Outgoing {
        api::Value::InstanceVector indications;
        std::vector<Pending> pieces;
    };
    // A provider's waiting indications, the bytes each holds, its batches
    // (in order, their counts summing to the waiting), how many of them
    // each raising thread has there, their sum of bytes, the drops of the
    // burst not logged yet, and their number at the last cycle (a cycle
    // without new drops ends the burst).
    struct Backlog {
        api::Value::InstanceVector waiting;
        std::vector<std::size_t> sizes;
        std::deque<Pending> batches;
        std::map<std::thread::id, std::size_t> waitingOf;
        std::size_t bytes = 0;
        std::size_t dropped = 0;
        std::size_t dropped_seen = 0;
    };

    void eventLoop();
    // Under locker: starts the provider's send task unless one runs or the
    // drain is not open; false when the pool refuses it.
    bool startSending(const std::string& provider);
    // Under locker: the next request's indications of the provider, taken
    // from its buffer; empty (and the provider's task done) when there are
    // none or the drain is closing.
    Outgoing nextBatch(const std::string& provider, OOPPSessionRef& through);
    // Buffers what one session raised together; the caller holds nothing.
    void admit(const api::ind::ConstInstanceVector& raised, const bexl::mem::RcoRef<api::ind::HandOff>& handOff);
    // Under locker: logs the provider's burst of drops, if any, once.
    void reportDrops(const std::string& provider, Backlog& backlog);
    bool subscribeAll(const api::SessionRef& session);
    bool subscribeRestricted(const api::SessionRef& session);
    // Registers the subscriptions and the provider's buffer, then enables
    // them; when one fails, takes them all back and rethrows.
    void enable(const std::string& provider, const std::vector<api::InstanceRef>& subs);

    std::atomic<bool> closed{false};
    // Sending starts at open, not once the loop's thread first runs: a
    // batch buffered in between would wait a whole cycle, its raiser
    // answered before the peer had it.
    std::atomic<bool> opened{false};
    std::atomic<bool> event_loop_running{false};
    // Wakes the loop's sleep when closed is set, and close's wait when the
    // loop ends.
    std::mutex wake_mu;
    std::condition_variable wake;
    const unsigned sleep_time;
    const int64_t max_age;
    const std::size_t max_session_indications;
    const std::size_t max_backlog_bytes;
    bexl::mt::CriticalSection locker;
    std::vector<api::InstanceRef> subscriptions;
    std::unique_ptr<bexl::mt::ThreadPool> workers;
    CI_Closure* timer = nullptr;
    std::map<std::string, Backlog> indications;
    // Providers whose send task is queued or running.
    std::set<std::string> sending;
    // Told whenever a send task takes a batch or ends: wakes held senders
    // and flush.
    std::mutex sent_mu;
    std::condition_variable sent;
    std::atomic<uint64_t> sent_count{0};
    // Waits until a send task takes a batch or ends past seen, a close, or
    // a short while.
    void awaitSent(uint64_t seen);
    // Waits until done (asked under locker, after each batch sent) holds,
    // or the drain is closed or not open.
    void awaitUntil(const std::function<bool()>& done);
    OOPPSessionRef oopp_session;
    std::map<std::string, int64_t> ignore;
};

typedef bexl::mem::RcoRef<IndicationDrain> IndicationDrainRef;

}  // namespace com::vantor::pelk::tirsa::oopp

#endif
