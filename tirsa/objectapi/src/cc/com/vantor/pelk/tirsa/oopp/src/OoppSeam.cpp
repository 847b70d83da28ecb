#include "com/vantor/pelk/tirsa/oopp/OoppTestHook.h"

#include <atomic>
#include <mutex>

namespace com::vantor::pelk::tirsa::oopp::testhook {

namespace {

std::atomic<unsigned> divisor{1};
std::mutex programLock;
std::string& program()
{
    static std::string path;
    return path;
}

}  // namespace

void setTimeDivisor(unsigned d)
{
    divisor.store(d == 0 ? 1 : d);
}

unsigned timeDivisor()
{
    return divisor.load();
}

std::int64_t waitMs(std::int64_t ms)
{
    if (ms <= 0)
        return 0;
    const std::int64_t scaled = ms / divisor.load();
    return scaled > 0 ? scaled : 1;
}

void setHostProgram(const std::string& path)
{
    std::lock_guard<std::mutex> hold(programLock);
    program() = path;
}

std::string hostProgram()
{
    std::lock_guard<std::mutex> hold(programLock);
    return program();
}

}  // namespace com::vantor::pelk::tirsa::oopp::testhook
