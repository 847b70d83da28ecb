#include "WXNSemaphore.h"

#include <stdexcept>

#include "CI_Condition.h"
#include "CI_Exception.h"
#include "CI_Mutex.h"
#include "CI_Time.h"

#include "WXNPort.h"

WXNSemaphore::WXNSemaphore(uint32_t initialCount)
    : _mux(nullptr), _cond(nullptr), _semCount(initialCount)
{
    try {
        _mux = new CI_Mutex();
    } catch (...) {
        try {
            delete _mux;
        } catch (...) {
        }
        _mux = nullptr;
        throw std::invalid_argument("Semaphore: could not create CI_Mutex");
    }
    try {
        _cond = new CI_Condition(_mux);
    } catch (...) {
        try {
            delete _cond;
        } catch (...) {
        }
        try {
            delete _mux;
        } catch (...) {
        }
        _cond = nullptr;
        _mux = nullptr;
        throw std::invalid_argument("Semaphore: could not create CI_Condition");
    }
}

WXNSemaphore::~WXNSemaphore()
{
    // Destruction failures of the class library must not leave a destructor.
    try {
        delete _cond;
    } catch (...) {
    }
    try {
        delete _mux;
    } catch (...) {
    }
}

bool WXNSemaphore::wait(int32_t timeoutMs)
{
    try {
        WXNPort::MuxHolder holder(_mux);
        if (timeoutMs == -1) {
            while (_semCount == 0)
                _cond->wait();
        } else {
            // One deadline for the whole call, so wake-ups do not extend it.
            CI_AbsTime deadline(CI_RelTime(timeoutMs / 1000, (timeoutMs % 1000) * 1000000));
            while (_semCount == 0) {
                if (!_cond->timedWait(deadline) && _semCount == 0)
                    return false;
            }
        }
        --_semCount;
        return true;
    } catch (CI_Exception&) {
        return false;
    }
}

void WXNSemaphore::release(uint32_t /*count*/)
{
    try {
        WXNPort::MuxHolder holder(_mux);
        ++_semCount;
        _cond->signal();
    } catch (...) {
        throw std::invalid_argument("Semaphore::release failed");
    }
}
