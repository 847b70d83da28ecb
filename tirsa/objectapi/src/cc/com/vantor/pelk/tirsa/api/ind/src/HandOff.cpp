#include "com/vantor/pelk/tirsa/api/ind/HandOff.h"

#include <exception>
#include <utility>

#include "IndLog.h"

namespace com::vantor::pelk::tirsa::api::ind {

HandOff::HandOff(Done done, std::shared_ptr<Line> line, Raised::ShareRef raised)
    : done(std::move(done)), line(std::move(line)), raised(std::move(raised))
{
}

void HandOff::retryLater(const std::string& why)
{
    Raised::ShareRef going;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (retryWhy.empty())
            retryWhy = why;
        going = raised;
        raised.clear();
    }
    retry.store(true, std::memory_order_release);
    if (line)
        line->refused.store(true, std::memory_order_release);
}

void HandOff::dropped(const std::string& identifier, const std::string& why)
{
    std::lock_guard<std::mutex> hold(lock);
    droppedIds.push_back(identifier);
    if (dropWhy.empty())
        dropWhy = why;
}

bool HandOff::behindARefusal() const
{
    return retry.load(std::memory_order_acquire) || (line && line->broken());
}

const char* HandOff::nameOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Delivered:
        return "delivered";
    case Outcome::NoListener:
        return "no listener";
    case Outcome::RetryLater:
        return "retry later";
    case Outcome::Dropped:
        return "dropped";
    }
    return "unknown";
}

HandOff::~HandOff()
{
    if (!done)
        return;
    Settled settled;
    {
        std::lock_guard<std::mutex> hold(lock);
        settled.dropped.swap(droppedIds);
        if (retry.load(std::memory_order_acquire)) {
            settled.outcome = Outcome::RetryLater;
            settled.why = retryWhy;
        } else if (!settled.dropped.empty()) {
            settled.outcome = Outcome::Dropped;
            settled.why = dropWhy;
        } else {
            settled.outcome = handed.load(std::memory_order_relaxed) ? Outcome::Delivered : Outcome::NoListener;
        }
    }
    try {
        done(settled);
    } catch (const std::exception& e) {
        indLog(bexl::log::Severity_ERROR, __FILE__, __LINE__,
               [&](std::ostream& os) { os << "after a batch of indications was handed on: " << e.what(); });
    } catch (...) {
        indLog(bexl::log::Severity_ERROR, __FILE__, __LINE__,
               [&](std::ostream& os) { os << "after a batch of indications was handed on: unknown exception"; });
    }
}

}  // namespace com::vantor::pelk::tirsa::api::ind
