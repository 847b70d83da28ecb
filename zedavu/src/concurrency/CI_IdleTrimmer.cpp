#include "CI_IdleTrimmer.h"

CI_IdleTrimmer::CI_IdleTrimmer(std::chrono::milliseconds quiet, std::function<bool()> busy, std::function<void()> trim)
    : _quiet(quiet), _busy(std::move(busy)), _trim(std::move(trim)), _thread([this] { run(); })
{
}

CI_IdleTrimmer::~CI_IdleTrimmer()
{
    stop();
}

void CI_IdleTrimmer::idle()
{
    {
        std::lock_guard<std::mutex> guard(_lock);
        _idle = true;
    }
    _wake.notify_one();
}

void CI_IdleTrimmer::stop()
{
    {
        std::lock_guard<std::mutex> guard(_lock);
        _stop = true;
    }
    _wake.notify_one();
    if (_thread.joinable() && !_thread.isCurrent())
        _thread.join();
}

unsigned CI_IdleTrimmer::trims() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _trims;
}

void CI_IdleTrimmer::run()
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
