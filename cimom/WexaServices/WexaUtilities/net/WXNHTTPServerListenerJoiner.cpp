#include "WXNHTTPServerListenerJoiner.h"

#include "CI_Exception.h"
#include "WXNHTTPServerLog.h"

const size_t WXNHTTPServerListenerJoiner::unset = static_cast<size_t>(-1);
WXNHTTPServerListenerJoiner* WXNHTTPServerListenerJoiner::instance = nullptr;
WXNCriticalSection WXNHTTPServerListenerJoiner::lock;
WXNCriticalSection WXNHTTPServerListenerJoiner::deleteLock;

namespace {

const char* trueFalse(bool value) { return value ? "true" : "false"; }

}  // namespace

WXNHTTPServerListenerJoiner::WXNHTTPServerListenerJoiner()
    : serverReadyEvent(false), total(unset), shutdown(false)
{
}

WXNHTTPServerListenerJoiner::~WXNHTTPServerListenerJoiner() {}

void WXNHTTPServerListenerJoiner::log(const char* where, const char* msg, int error)
{
    WXNString text(msg != nullptr && *msg != '\0' ? msg : "Unknown error");
    if (error != 0) {
        text += ", code=";
        text += WXNString::itoa(error, 10);
    }
    WXNHTTPServerLog::log(where, text,
                          error != 0 ? WexaTraceLog::WEXA_ERROR : WexaTraceLog::WEXA_INFORMATION);
}

bool WXNHTTPServerListenerJoiner::logNoInstance(const char* where)
{
    log(where,
        "No instance of WXNHTTPServerListenerJoiner exists. Possibly already deleted. Attempting "
        "to continue ...",
        0);
    return false;
}

bool WXNHTTPServerListenerJoiner::init()
{
    WXNCriticalSectionGuard guard(lock);
    if (instance == nullptr)
        instance = new WXNHTTPServerListenerJoiner();
    return true;
}

void WXNHTTPServerListenerJoiner::setTotal(size_t threads)
{
    WXNCriticalSectionGuard guard(lock);
    if (instance == nullptr) {
        logNoInstance("setTotal");
        return;
    }
    instance->total = threads;
    if (threads == unset)
        instance->shutdown = true;
    const WXNString text = WXNString("Total WXNHTTPServerListener threads: ") +
                           WXNString::i64toa(static_cast<int64_t>(threads), 10);
    // A start-up that gave up has said why already, at error: this is
    // only the listeners' bookkeeping.
    log("setTotal", text.data(), 0);
}

bool WXNHTTPServerListenerJoiner::setEvent()
{
    WXNCriticalSectionGuard guard(lock);
    if (instance == nullptr)
        return logNoInstance("setEvent");
    instance->serverReadyEventSet();
    return instance->shutdown;
}

void WXNHTTPServerListenerJoiner::release()
{
    WXNCriticalSectionGuard guard(lock);
    if (instance != nullptr)
        instance->serverReadyEventSet();
}

void WXNHTTPServerListenerJoiner::serverReadyEventWait() { event(true, "serverReadyEventWait"); }

void WXNHTTPServerListenerJoiner::serverReadyEventSet() { event(false, "serverReadyEventSet"); }

void WXNHTTPServerListenerJoiner::event(bool wait, const char* name)
{
    const WXNString text = WXNString("current thread count: ") +
                           WXNString::i64toa(static_cast<int64_t>(total.load()), 10) +
                           " ,wait: " + trueFalse(wait) + " , shutdown: " + (shutdown ? "1" : "0");
    log(name, text.data(), 0);
    try {
        if (wait)
            serverReadyEvent.wait();
        else
            serverReadyEvent.set();
    } catch (const CI_ExFatal& e) {
        log(name, e.asString().data(), static_cast<int>(e.getCode()));
        WXNCriticalSectionGuard guard(lock);
        shutdown = true;
    } catch (...) {
        log(name, "Call failed", 1);
        WXNCriticalSectionGuard guard(lock);
        shutdown = true;
    }
}

bool WXNHTTPServerListenerJoiner::process(bool callerShuttingDown)
{
    bool result = false;
    {
        WXNCriticalSectionGuard guard(lock);
        if (instance == nullptr)
            return logNoInstance("process");
        if (callerShuttingDown || instance->shutdown || instance->total == 0) {
            instance->shutdown = true;
            if (!callerShuttingDown)
                result = true;
        }
    }
    const WXNString status = WXNString("Shutdown status:  caller: ") +
                             trueFalse(callerShuttingDown) + " , joiner: " + trueFalse(result);
    log("process", status.data(), 0);
    {
        // Listeners pass one at a time; the first waits for the ready event.
        WXNCriticalSectionGuard guard(deleteLock);
        if (instance == nullptr)
            return logNoInstance("process");
        if (!instance->shutdown) {
            instance->serverReadyEventWait();
            result = instance->shutdown;
        }
    }
    WXNCriticalSectionGuard guard(lock);
    if (instance == nullptr)
        return logNoInstance("process");
    result = instance->shutdown;
    if (!instance->shutdown && instance->total != 0) {
        const size_t left = --instance->total;
        const WXNString text = WXNString("Examining total count for deletion. shutdown: ") +
                               trueFalse(instance->shutdown) + ", current total after decrement: " +
                               WXNString::i64toa(static_cast<int64_t>(left), 10);
        log("process", text.data(), 0);
        if (left == 0) {
            WXNCriticalSectionGuard deleting(deleteLock);
            WXNHTTPServerListenerJoiner* last = instance;
            instance = nullptr;
            log("process", "Deleting WXNHTTPServerListenerJoiner", 0);
            try {
                delete last;
            } catch (...) {
                log("process", "Delete of WXNHTTPServerListenerJoiner failed.", 1);
                result = true;
            }
        }
    }
    return result;
}
