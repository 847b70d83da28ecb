// WXNThread: runs a subclass's execute() on a class-library thread and keeps
// every exception it raises on that thread, in the server log.
#include "WXNThread.h"

#include <cxxabi.h>

#include <exception>

#include "CI_Closure.h"
#include "CI_Exception.h"
#include "CI_Thread.h"
#include "CI_Time.h"
#include "WXNLog.h"
#include "WexaBaseException.h"

WXNThread::Handler WXNThread::_terminate_handler = nullptr;
WXNThread::Handler WXNThread::_unexpected_handler = nullptr;

namespace {

// Logging must never take a thread down with it.
void logQuietly(const char* source, const WXNString& text, WexaTraceLog::Severity severity)
{
    try {
        WXNLog::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

} // namespace

WXNThread::WXNThread(const WXNString& threadClass, bool detached)
    : _isDetached(detached), _threadClass(threadClass), _closure(nullptr)
{
}

WXNThread::~WXNThread()
{
    if (_closure != nullptr) {
        try {
            _closure->detach();
        } catch (...) {
        }
        _closure = nullptr;
    }
}

void WXNThread::launch(CI_Closure* closure)
{
    CI_Thread* thread;
    try {
        thread = new CI_Thread(closure);
    } catch (...) {
        closure->detach();
        throw;
    }
    try {
        thread->start();
    } catch (...) {
        thread->detach();
        throw;
    }
    // The running thread holds itself and its closure until apply returns.
    thread->detach();
}

void WXNThread::execute() {}

void WXNThread::close() {}

void WXNThread::setTerminateHandler(Handler handler)
{
    _terminate_handler = handler;
}

void WXNThread::setUnexpectedHandler(Handler handler)
{
    _unexpected_handler = handler;
}

void WXNThread::installHandlers()
{
    if (_terminate_handler != nullptr)
        std::set_terminate(_terminate_handler);
    // The language has no unexpected handler any more; the stored one is
    // kept for callers but has nothing to be installed into.
}

int WXNThread::start()
{
    try {
        if (_isDetached) {
            launch(new CI_ClosureM0<WXNThread>(this, &WXNThread::execute_detached));
        } else {
            CI_ClosureM0S<WXNThread>* closure =
                new CI_ClosureM0S<WXNThread>(this, &WXNThread::execute_joinable);
            // One reference for this object; the creator's goes to the thread.
            closure->attach();
            if (_closure != nullptr)
                _closure->detach();
            _closure = closure;
            launch(closure);
        }
        return 0;
    } catch (...) {
        logQuietly("WXNThread::start", "Exception while starting the thread " + _threadClass,
                   WexaTraceLog::WEXA_ERROR);
    }
    // Nothing runs, so there is nothing to wait for.
    if (_closure != nullptr) {
        try {
            _closure->detach();
        } catch (...) {
        }
        _closure = nullptr;
    }
    return -1;
}

bool WXNThread::wait(int32_t timeoutMs)
{
    if (_isDetached) {
        logQuietly("WXNThread::wait", "Client called wait() on detached othread.",
                   WexaTraceLog::WEXA_WARNING);
        return true;
    }
    if (_closure == nullptr)
        return true;
    try {
        if (timeoutMs == -1)
            _closure->waitForCompletion();
        else
            _closure->waitForCompletion(CI_RelTime(timeoutMs / 1000, (timeoutMs % 1000) * 1000000));
    } catch (CI_ExWarning&) {
        // Timed out: keep the closure so that the caller may wait again.
        return false;
    } catch (...) {
        logQuietly("WXNThread::wait", "Exception while waiting on the thread " + _threadClass,
                   WexaTraceLog::WEXA_ERROR);
    }
    try {
        _closure->detach();
    } catch (...) {
    }
    _closure = nullptr;
    return true;
}

void WXNThread::execute_detached()
{
    // execute() may delete this object: keep what the log line needs.
    WXNString name(_threadClass);
    installHandlers();
    try {
        execute();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        logQuietly("WXNThread::execute_detached",
                   "Exception while executing the thread function of " + name,
                   WexaTraceLog::WEXA_ERROR);
    }
}

void WXNThread::execute_joinable()
{
    installHandlers();
    try {
        execute();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (WexaBaseException& e) {
        logQuietly("WXNThread::execute_joinable",
                   "WexaBaseException while executing the thread function of " + _threadClass +
                       " " + e.getWho() + ": " + e.getMessage(),
                   WexaTraceLog::WEXA_ERROR);
    } catch (CI_Exception& e) {
        logQuietly("WXNThread::execute_joinable",
                   "CI_Exception while executing the thread function of " + _threadClass +
                       e.asString(78).data(),
                   WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        logQuietly("WXNThread::execute_joinable",
                   "Unknown Exception while executing the thread function of " + _threadClass,
                   WexaTraceLog::WEXA_ERROR);
    }
}
