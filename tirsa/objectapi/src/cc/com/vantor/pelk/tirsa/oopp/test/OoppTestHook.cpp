// The tests' definitions of the out-of-process library's seam.
#include "com/vantor/pelk/tirsa/oopp/test/OoppTestHook.h"

#include <atomic>
#include <mutex>

#include "com/vantor/pelk/tirsa/oopp/OoppSeam.h"

namespace com::vantor::pelk::tirsa::oopp {

namespace {

std::atomic<unsigned> divisor{1};
std::atomic<unsigned> readTimeout{0};
std::mutex programLock;
std::string& program()
{
    static std::string path;
    return path;
}
std::mutex giveBackLock;
std::function<void()>& giveBack()
{
    static std::function<void()> call;
    return call;
}

}  // namespace

void testhook::setTimeDivisor(unsigned d)
{
    divisor.store(d == 0 ? 1 : d);
}

unsigned testhook::timeDivisor()
{
    return divisor.load();
}

void testhook::setReadTimeout(unsigned milliseconds)
{
    readTimeout.store(milliseconds);
}

void testhook::setHostProgram(const std::string& path)
{
    std::lock_guard<std::mutex> hold(programLock);
    program() = path;
}

void testhook::onGiveBackMemory(std::function<void()> call)
{
    std::lock_guard<std::mutex> hold(giveBackLock);
    giveBack() = std::move(call);
}

std::int64_t seam::waitMs(std::int64_t ms)
{
    if (ms <= 0)
        return 0;
    const std::int64_t scaled = ms / divisor.load();
    return scaled > 0 ? scaled : 1;
}

std::int64_t seam::readTimeoutMs(std::int64_t ms)
{
    const unsigned set = readTimeout.load();
    return set != 0 ? set : ms;
}

std::string seam::hostProgram()
{
    std::lock_guard<std::mutex> hold(programLock);
    return program();
}

void seam::giveBackMemory()
{
    std::function<void()> call;
    {
        std::lock_guard<std::mutex> hold(giveBackLock);
        call = giveBack();
    }
    if (call)
        call();
}

}  // namespace com::vantor::pelk::tirsa::oopp
