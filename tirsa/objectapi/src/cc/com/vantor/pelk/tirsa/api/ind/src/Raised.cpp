#include "com/vantor/pelk/tirsa/api/ind/Raised.h"

namespace com::vantor::pelk::tirsa::api::ind {

namespace {

thread_local Raised* entered = nullptr;

}  // namespace

Raised::Share::Share(Raised& raised) : of(&raised)
{
    std::lock_guard<std::mutex> hold(raised.lock);
    ++raised.shares;
}

Raised::Share::~Share()
{
    of->let();
}

Raised::Entered::Entered(const RaisedRef& r) : raised(r), before(entered)
{
    entered = raised.get();
}

Raised::Entered::~Entered()
{
    entered = before;
}

Raised::ShareRef Raised::share()
{
    return ShareRef(new Share(*this));
}

void Raised::let()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        --shares;
        if (shares != 0)
            return;
    }
    gone.notify_all();
}

bool Raised::settled() const
{
    std::lock_guard<std::mutex> hold(lock);
    return shares == 0;
}

bool Raised::awaitSettled(std::chrono::milliseconds most) const
{
    std::unique_lock<std::mutex> hold(lock);
    return gone.wait_for(hold, most, [this] { return shares == 0; });
}

RaisedRef Raised::current()
{
    return RaisedRef(entered);
}

Raised::ShareRef Raised::shareOfCurrent()
{
    return entered != nullptr ? entered->share() : ShareRef();
}

}  // namespace com::vantor::pelk::tirsa::api::ind
