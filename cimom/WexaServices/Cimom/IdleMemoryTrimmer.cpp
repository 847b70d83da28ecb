#include "IdleMemoryTrimmer.h"

#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "WXNHTTPServerListener.h"

namespace {

// Long enough that a client's next request on a new connection usually
// comes first, short enough that an idle server soon looks idle.
const std::chrono::milliseconds SERVER_QUIET(3000);

std::unique_ptr<IdleMemoryTrimmer>& serverTrimmer()
{
    static std::unique_ptr<IdleMemoryTrimmer> trimmer;
    return trimmer;
}

}  // namespace

void IdleMemoryTrimmer::serverIdle()
{
    IdleMemoryTrimmer* trimmer = serverTrimmer().get();
    if (trimmer != nullptr)
        trimmer->idle();
}

IdleMemoryTrimmer::IdleMemoryTrimmer(std::chrono::milliseconds quiet, std::function<bool()> busy,
                                     std::function<void()> trim)
    : _quiet(quiet), _busy(std::move(busy)), _trim(std::move(trim)), _thread([this] { run(); })
{
}

IdleMemoryTrimmer::~IdleMemoryTrimmer()
{
    stop();
}

void IdleMemoryTrimmer::idle()
{
    {
        std::lock_guard<std::mutex> guard(_lock);
        _idle = true;
    }
    _wake.notify_one();
}

void IdleMemoryTrimmer::stop()
{
    {
        std::lock_guard<std::mutex> guard(_lock);
        _stop = true;
    }
    _wake.notify_one();
    if (_thread.joinable() && _thread.get_id() != std::this_thread::get_id())
        _thread.join();
}

unsigned IdleMemoryTrimmer::trims() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _trims;
}

void IdleMemoryTrimmer::run()
{
    std::unique_lock<std::mutex> guard(_lock);
    while (!_stop) {
        _wake.wait(guard, [this] { return _stop || _idle; });
        if (_stop)
            break;
        // A further idle() during the quiet period starts it again.
        _idle = false;
        if (_wake.wait_for(guard, _quiet, [this] { return _stop || _idle; }))
            continue;
        guard.unlock();
        const bool busy = _busy();
        if (!busy)
            _trim();
        guard.lock();
        if (!busy)
            ++_trims;
    }
}

void IdleMemoryTrimmer::boundArenas()
{
    const char* given = getenv("MALLOC_ARENA_MAX");
    if (given != nullptr && *given != '\0')
        return;
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    mallopt(M_ARENA_MAX, static_cast<int>(std::max(2L, 2 * std::min(processors, 64L))));
}

void IdleMemoryTrimmer::startForServer()
{
    serverTrimmer().reset(new IdleMemoryTrimmer(
        SERVER_QUIET, [] { return WXNHTTPServerListener::getConnectionCount() > 0; },
        [] { malloc_trim(0); }));
    WXNHTTPServerListener::setIdleHandler(&IdleMemoryTrimmer::serverIdle);
}

void IdleMemoryTrimmer::stopForServer()
{
    WXNHTTPServerListener::setIdleHandler(nullptr);
    // Kept to the process's end: a worker may be in idle() right now.
    if (serverTrimmer())
        serverTrimmer()->stop();
}
