// com::vantor::pelk::tirsa::api::ind::HandOff: what the sender of a batch
// of indications learns of its way on. IndicationQueue::sendAll gives each
// destination a share of it (IndicationReceiver::receiveAll); one that
// hands the batch on later, on a thread of its own or to another process,
// keeps its share until it has. A destination tells what it could not do:
// retryLater (it cannot take the batch now: disabled, a failed send) or
// dropped (one indication it will never hand on: it failed to convert,
// it is larger than a message may be). When the last share goes, the
// sender's done runs once, in the thread that let it go, with the one
// outcome of the batch: retry later when any destination said so; else
// dropped n when destinations dropped n of it; else delivered when a
// destination was handed it; else no listener.
//
// Hand-offs made on one line (a sender handing its batches on in order)
// share it: once one of them is to be retried, the line is broken, and a
// destination that keeps order hands none of the later ones on
// (behindARefusal), so that the sender's retry brings them in the order
// sent.
//
// A hand-off may carry a share of what a request raised (Raised.h): it
// goes with the hand-off, when every destination has let go of its share,
// or at once when the batch is to be retried, as a batch waiting for its
// retry holds no answer. Counted; any thread.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_HANDOFF_H
#define COM_VANTOR_PELK_TIRSA_API_IND_HANDOFF_H

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/tirsa/api/ind/Raised.h"

namespace com::vantor::pelk::tirsa::api::ind {

class HandOff : public virtual bexl::mem::RefCntObject {
public:
    enum class Outcome { Delivered, NoListener, RetryLater, Dropped };
    struct Settled {
        Outcome outcome = Outcome::NoListener;
        // The identifiers of the indications dropped, once per destination
        // that dropped one, in the order told.
        std::vector<std::string> dropped;
        // The first reason a destination gave for a retry, else for a drop.
        std::string why;
    };
    typedef std::function<void(const Settled& settled)> Done;
    // Broken once a hand-off made on it is to be retried.
    class Line {
    public:
        bool broken() const { return refused.load(std::memory_order_acquire); }

    private:
        friend class HandOff;
        std::atomic<bool> refused{false};
    };

    explicit HandOff(Done done, std::shared_ptr<Line> line = std::shared_ptr<Line>(),
                     Raised::ShareRef raised = Raised::ShareRef());
    HandOff(const HandOff&) = delete;
    HandOff& operator=(const HandOff&) = delete;

    // A destination is handed the batch (IndicationQueue).
    void reached() { handed.store(true, std::memory_order_relaxed); }
    // A destination cannot take the batch now; the line breaks.
    void retryLater(const std::string& why);
    // A destination drops one indication of the batch for good.
    void dropped(const std::string& identifier, const std::string& why);
    // Whether an earlier hand-off of the line, or this one, is to be
    // retried: a destination that keeps order then hands this one on no
    // more, and tells it retryLater.
    bool behindARefusal() const;

    // The one name of each outcome, for log lines and tests.
    static const char* nameOf(Outcome outcome);

protected:
    // Runs done; what it throws is logged.
    ~HandOff() override;

private:
    const Done done;
    const std::shared_ptr<Line> line;
    std::atomic<bool> handed{false};
    std::atomic<bool> retry{false};
    mutable std::mutex lock;
    std::vector<std::string> droppedIds;
    std::string retryWhy;
    std::string dropWhy;
    Raised::ShareRef raised;
};

typedef bexl::mem::RcoRef<HandOff> HandOffRef;

}  // namespace com::vantor::pelk::tirsa::api::ind

#endif
