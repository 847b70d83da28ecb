// com::vantor::pelk::tirsa::xmlreader::Outbox: the session's announcements
// on their way on, as a transactional outbox's relay sends what its
// transactions stored. What a change announces is stored with it as groups
// (AnyClassDefSession::flushCachedInstances) and queued while the change
// still holds the session's change lock, so that no change stored after
// it is announced before it; the outbox's own thread hands the groups on
// (IndicationQueue::sendAll) in that order once the locks are free, a few
// at a time, and settles each in one place, by the one outcome its
// hand-off tells (HandOff.h):
// - delivered, no listener, dropped n: marked handed on in the files (in
//   process once the server's intake holds it, out of process once the
//   host's request that carried it is answered); what was dropped is
//   counted in the group's line of the log;
// - retry later (indications disabled, a refused or failed send): the
//   group stays pending and goes again after a backoff (RETRY_FIRST,
//   doubled up to RETRY_MOST, at once when indications are taken again),
//   and every stored group after it waits behind it, only the files
//   holding them meanwhile.
// A change that stored nothing (persistence off, or no one subscribed) is
// handed on by its caller once what was stored before it has been; it is
// not retried, and passes groups that wait for a retry. handOnKept
// hands on what the files hold from before (a stop, a crash), each
// indication with the identifier it was first raised with: a listener
// tells a repeat by it. After leave no group is marked (the session's
// instances go).
// What a request raised (api::ind::Raised) goes with its groups: each
// stored group holds a share until its first hand-off, whose share it
// becomes; one queued behind a refusal, or let go of to the files to wait
// for a retry, holds none, so that no answer waits for a backoff. Any
// thread.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_OUTBOX_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_OUTBOX_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/ind/Raised.h"

namespace com::vantor::pelk::tirsa::api::base {
class AnyClassDefSession;
}

namespace com::vantor::pelk::tirsa::xmlreader {

class Outbox {
public:
    // A change's place among the announcements, from queue to handOn.
    class Place {
    public:
        Place() = default;
        Place(Place&&) = default;
        Place& operator=(Place&&) = default;
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

    private:
        friend class Outbox;
        // 0: nothing queued.
        uint64_t change = 0;
        // Handed on by the caller itself: nothing stored them, or the
        // outbox has closed; with the request that raised them.
        api::Value::InstanceVector own;
        api::ind::RaisedRef raised;
    };

    explicit Outbox(api::base::AnyClassDefSession& store);
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;
    ~Outbox();

    // The indications of one change, stored as the groups numbered from
    // group (0: not stored), queued behind every change queued before: for
    // the caller that still holds the change's lock, so it waits for
    // nothing. raised: the request whose call made the change, if any.
    Place queue(api::Value::InstanceVector indications, uint64_t group,
                const api::ind::RaisedRef& raised = api::ind::RaisedRef());
    // After the change's lock is free. Stored, the change waits only while
    // the changes before it, beside the one being handed on, hold more
    // than QUEUED_MOST indications in memory; not stored, it is handed on
    // in the calling thread once every group stored before it has been.
    // On the outbox's own thread it waits for nothing.
    void handOn(Place& place);
    // What the files hold not handed on and not queued here goes, in the
    // order stored, before what was stored after it; a group waiting for
    // its retry goes at once.
    void handOnKept();
    // Returns once everything queued is handed on but what waits for a
    // retry, which the files keep (a stop).
    void drain();
    // From now on no group is marked handed on and none is begun: what
    // waits stays in the files for the next start. For a session whose
    // instances go, after which what is handed on would reach no one. The
    // thread goes at close.
    void leave();
    // leave, and the thread goes.
    void close();

    static constexpr std::size_t QUEUED_MOST = 8 * 128;
    // Groups handed on and not yet settled: the first are with a
    // destination that sends on a thread of its own (a host's drain) while
    // the next are matched.
    static constexpr std::size_t IN_FLIGHT_MOST = 16;
    static constexpr std::chrono::milliseconds RETRY_FIRST{500};
    static constexpr std::chrono::milliseconds RETRY_MOST{30000};

private:
    struct State;
    std::shared_ptr<State> state;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
