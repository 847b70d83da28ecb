// com::vantor::pelk::tirsa::xmlreader::Outbox: the session's announcements
// on their way on, as a transactional outbox sends what its transactions
// stored. What a change announces is stored with it as a group
// (AnyClassDefSession::flushCachedInstances); handOn hands the group's
// indications on once (IndicationQueue::sendAll), the session's locks
// free, on the outbox's own thread in the order stored, so that the change
// need not wait for its listeners; and it marks the group handed on once
// every destination has: in
// process once the server's intake holds them, out of process once the
// provider host's request that carries them is answered. A group that a
// destination refused (indications disabled, a send that failed) stays in
// the files, and handOnKept hands it on again with what a stop left
// pending, each indication with the identifier it was first raised with:
// a listener tells a repeat by it. After close no group is marked (the
// session goes). Any thread.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_OUTBOX_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_OUTBOX_H

#include <cstdint>
#include <memory>

#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api::base {
class AnyClassDefSession;
}

namespace com::vantor::pelk::tirsa::xmlreader {

class Outbox {
public:
    explicit Outbox(api::base::AnyClassDefSession& store);
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;
    ~Outbox();

    // The indications of one change, stored as the groups numbered from
    // group (0: not stored; AnyClassDefSession::flushCachedInstances),
    // handed on group by group. Stored, they outlive the caller, and go on
    // the outbox's thread: the caller waits only while the changes before,
    // beside the one being handed on, hold more than QUEUED_MOST
    // indications not handed on. Not stored,
    // they go in the calling thread once everything before them has.
    void handOn(api::Value::InstanceVector indications, uint64_t group);
    // What the files hold not handed on, and not on its way now, handed on
    // on the outbox's thread, group by group in the order stored.
    void handOnKept();
    // Returns once everything given before is handed on (a stop).
    void drain();
    // From now on no group is marked handed on and none is begun: what
    // waits stays in the files for the next start. For a session whose
    // instances go, after which what is handed on would reach no one. The
    // thread goes at close.
    void leave();
    // leave, and the thread goes.
    void close();

    static constexpr std::size_t QUEUED_MOST = 8 * 128;

private:
    struct State;
    std::shared_ptr<State> state;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
