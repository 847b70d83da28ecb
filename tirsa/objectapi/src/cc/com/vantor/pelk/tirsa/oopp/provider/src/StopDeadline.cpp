#include "com/vantor/pelk/tirsa/oopp/provider/StopDeadline.h"

#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <utility>

namespace com::vantor::pelk::tirsa::oopp::provider {

StopDeadline::StopDeadline(std::int64_t bound, int exitStatus, std::function<void()> onExpiry)
    : boundMs(bound), status(exitStatus), expiry(std::move(onExpiry)), armed(false), disarmed(false)
{
}

StopDeadline::~StopDeadline()
{
    disarm();
}

void StopDeadline::arm()
{
    std::lock_guard<std::mutex> hold(lock);
    if (armed || disarmed)
        return;
    armed = true;
    counter = CI_JoinableThread([this] { count(); });
}

void StopDeadline::disarm()
{
    CI_JoinableThread ending;
    {
        std::lock_guard<std::mutex> hold(lock);
        disarmed = true;
        ending.swap(counter);
    }
    done.notify_all();
    if (ending.joinable())
        ending.join();
}

void StopDeadline::count()
{
    {
        std::unique_lock<std::mutex> hold(lock);
        if (done.wait_for(hold, std::chrono::milliseconds(boundMs), [this] { return disarmed; }))
            return;
    }
    if (expiry) {
        const auto said = std::make_shared<std::promise<void>>();
        std::future<void> saying = said->get_future();
        CI_JoinableThread([this, said] {
            expiry();
            said->set_value();
        }).detach();
        saying.wait_for(std::chrono::milliseconds(SAY_MS));
    }
    ::_exit(status);
}

}  // namespace com::vantor::pelk::tirsa::oopp::provider
