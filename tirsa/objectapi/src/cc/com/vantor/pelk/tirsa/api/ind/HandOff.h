// com::vantor::pelk::tirsa::api::ind::HandOff: what the sender of a batch
// of indications learns of its way on. IndicationQueue::sendAll gives each
// destination a share of it (IndicationReceiver::receiveAll); one that
// hands the batch on later, on a thread of its own or to another process,
// keeps its share until it has, and tells a batch it could not hand on
// (disabled, dropped, a failed send) by refuse. When the last share goes,
// the sender's done runs once, in the thread that let it go, told whether
// the batch was taken: no destination refused it (none at all is taken:
// nobody listens). Counted; refuse from any thread.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_HANDOFF_H
#define COM_VANTOR_PELK_TIRSA_API_IND_HANDOFF_H

#include <atomic>
#include <functional>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"

namespace com::vantor::pelk::tirsa::api::ind {

class HandOff : public virtual bexl::mem::RefCntObject {
public:
    typedef std::function<void(bool taken)> Done;

    explicit HandOff(Done done);
    HandOff(const HandOff&) = delete;
    HandOff& operator=(const HandOff&) = delete;

    void refuse() { refused.store(true, std::memory_order_relaxed); }

protected:
    // Runs done; what it throws is logged.
    ~HandOff() override;

private:
    const Done done;
    std::atomic<bool> refused{false};
};

typedef bexl::mem::RcoRef<HandOff> HandOffRef;

}  // namespace com::vantor::pelk::tirsa::api::ind

#endif
