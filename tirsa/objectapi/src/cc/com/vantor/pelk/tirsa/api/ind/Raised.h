// com::vantor::pelk::tirsa::api::ind::Raised: what one request raised, on
// its way on. Whatever carries a part of it holds a share (a batch's
// hand-off, a buffer that sends it later, a group stored for its turn) and
// lets go of the share once that part is delivered, settled, refused for a
// retry or dropped, or once the carrier closes; the request's answer waits
// until no share is left, and so for nothing another request raised.
//
// The provider interfaces carry no request: the one who answers it enters
// its record for the scope of the call (Entered), and what is raised
// within, on that thread, is the request's. Code that hands the request's
// work to another thread enters the same record there. Counted; any
// thread.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_RAISED_H
#define COM_VANTOR_PELK_TIRSA_API_IND_RAISED_H

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"

namespace com::vantor::pelk::tirsa::api::ind {

class Raised : public virtual bexl::mem::RefCntObject {
public:
    // One part's hold on the record, until it goes.
    class Share : public virtual bexl::mem::RefCntObject {
    public:
        explicit Share(Raised& of);
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

    protected:
        ~Share() override;

    private:
        const bexl::mem::RcoRef<Raised> of;
    };
    typedef bexl::mem::RcoRef<Share> ShareRef;

    // The record entered on this thread for its scope (a null one: none
    // is), the one entered before it again at its end.
    class Entered {
    public:
        explicit Entered(const bexl::mem::RcoRef<Raised>& raised);
        Entered(const Entered&) = delete;
        Entered& operator=(const Entered&) = delete;
        ~Entered();

    private:
        const bexl::mem::RcoRef<Raised> raised;
        Raised* const before;
    };

    Raised() = default;
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

    ShareRef share();
    // Whether every share has gone.
    bool settled() const;
    // Waits at most `most` until every share has gone; whether they have.
    bool awaitSettled(std::chrono::milliseconds most) const;

    // The record entered on the calling thread, else null.
    static bexl::mem::RcoRef<Raised> current();
    // A share of it, else null.
    static ShareRef shareOfCurrent();

protected:
    ~Raised() override = default;

private:
    void let();

    mutable std::mutex lock;
    mutable std::condition_variable gone;
    std::size_t shares = 0;
};

typedef bexl::mem::RcoRef<Raised> RaisedRef;

}  // namespace com::vantor::pelk::tirsa::api::ind

#endif
