#include "SPPollHandler.h"

#include <chrono>
#include <limits>

#include "CIMApi.h"
#include "CIMApiGlue.h"
#include "InstanceManager.h"
#include "QUMO_HostedService.h"
#include "QUMO_ObjectManager.h"
#include "QUMO_ReferencedProfile.h"
#include "QUMO_SoftwareIdentity.h"
#include "QumoConfigManager.h"
#include "Reference.h"
#include "SPContext.h"
#include "ServerProfileStrings.h"
#include "WXNCIMStatus.h"
#include "WXNLog.h"
#include "WexaBaseException.h"

namespace qumo {
namespace srvprof {

namespace {

const uint32_t DEFAULT_INTERVAL_SECONDS = 60;

void logLine(const char* text, WexaTraceLog::Severity severity)
{
    try {
        WXNLog::log(ServerProfileStrings::ServerProfileProvider, WXNString(text), severity,
                    WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (const WXNLog::LogNotInitializedException&) {
    }
}

// A reference to the last instance the server returns for the class in
// "interop"; empty when there is none, also while no provider serves the
// class there yet (the indication service comes later).
WXNSmrPtr<IWexaValue> lastInstanceOf(const char* className)
{
    WXNSmrPtr<IWexaValue> reference;
    CIMApi::ObjectList objects;
    try {
        objects = getCimApiInstance()->enumerateInstances(
            WXNString("interop"), WXNString(className), CIMApi::StringList(), CIMApi::DefaultTimeout,
            nullptr, nullptr, "", WXNSmrPtr<WexaTransactionInfo>());
    } catch (const WexaBaseException& e) {
        if (e.getCode() != CIM_ERR_INVALID_CLASS)
            throw;
    }
    if (objects.IsNull())
        return reference;
    WXNValSlistIterator<WXNSmrPtr<IWexaObject> > it(*objects);
    while (it()) {
        if (!it.key().IsNull())
            reference = new qumo::pf::Reference(it.key()->getInstanceName());
    }
    return reference;
}

}  // namespace

WXNSmrPtr<WXNSemaphore> SPPollHandler::_sem(new WXNSemaphore(0));

SPPollHandler::SPPollHandler(WXNString threadName, qumo::pf::InstanceManager& instanceManager)
    : WXNThread(threadName, false), _instanceManager(instanceManager), _stopPolling(false)
{
}

SPPollHandler::~SPPollHandler()
{
}

int32_t SPPollHandler::intervalMilliseconds(uint32_t seconds)
{
    const uint64_t ms = static_cast<uint64_t>(seconds) * 1000;
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(ms > limit ? limit : ms);
}

uint32_t SPPollHandler::_pollingInterval() const
{
    uint32_t seconds = DEFAULT_INTERVAL_SECONDS;
    QumoConfigManager::getInstance()->getUint32("ServerProfile", "ServerProfilePollingInterval",
                                                seconds);
    return seconds;
}

void SPPollHandler::execute()
{
    bool referencedProfilesDone = false;
    bool hostedServiceDone = false;
    try {
        SPContext* context = SPContext::GetInstance();
        _stopPolling = false;
        do {
            {
                std::lock_guard<std::mutex> hold(_firstPassLock);
                ++_passesBegun;
            }
            try {
                context->StartPoll();
                _update();
                if (!referencedProfilesDone) {
                    QUMO_ReferencedProfile::createAllInstances();
                    referencedProfilesDone = true;
                }
                if (!hostedServiceDone)
                    hostedServiceDone = _makeHostedService(*context);
            } catch (...) {
                logLine("Poll/update failed with exception", WexaTraceLog::WEXA_ERROR);
            }
            context->EndPoll();
            {
                std::lock_guard<std::mutex> hold(_firstPassLock);
                ++_passesEnded;
            }
            _firstPassEnded();
            _firstPassCond.notify_all();

            uint32_t seconds = _pollingInterval();
            if (seconds == 0) {
                _stopPolling = true;
                break;
            }
            _sem->wait(intervalMilliseconds(seconds));
        } while (!_stopPolling);
    } catch (...) {
        logLine("Unknown exception.", WexaTraceLog::WEXA_ERROR);
    }
    {
        std::lock_guard<std::mutex> hold(_firstPassLock);
        _threadEnded = true;
    }
    _firstPassEnded();
    _firstPassCond.notify_all();
}

bool SPPollHandler::RunPass(int timeoutMs)
{
    std::unique_lock<std::mutex> hold(_firstPassLock);
    const unsigned wanted = _passesBegun + 1;
    _sem->release(1);
    return _firstPassCond.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                   [&] { return _passesEnded >= wanted || _threadEnded; });
}

void SPPollHandler::_firstPassEnded()
{
    {
        std::lock_guard<std::mutex> hold(_firstPassLock);
        if (_firstPassDone)
            return;
        _firstPassDone = true;
    }
    _firstPassCond.notify_all();
}

bool SPPollHandler::WaitForFirstPass(int timeoutMs)
{
    std::unique_lock<std::mutex> hold(_firstPassLock);
    return _firstPassCond.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return _firstPassDone; });
}

void SPPollHandler::_update()
{
    SPContext::GetInstance()->setInstanceManager(_instanceManager);
    try {
        QUMO_ObjectManager::createAllInstances();
        QUMO_SoftwareIdentity::createAllInstances();
    } catch (...) {
        logLine("update failed", WexaTraceLog::WEXA_ERROR);
    }
}

bool SPPollHandler::_makeHostedService(SPContext& context)
{
    WXNSmrPtr<IWexaValue> dependent = lastInstanceOf("CIM_IndicationService");
    WXNSmrPtr<IWexaValue> antecedent = lastInstanceOf("CIM_System");
    if (dependent.IsNull() || antecedent.IsNull())
        return false;
    QUMO_HostedService::create(antecedent, dependent, _instanceManager, false, false, &context);
    return true;
}

void SPPollHandler::StopPolling(int timeoutMs)
{
    try {
        _stopPolling = true;
        _sem->release(1);
        wait(timeoutMs);
    } catch (...) {
        logLine("StopPolling: Exception in StopPolling method", WexaTraceLog::WEXA_WARNING);
    }
}

}  // namespace srvprof
}  // namespace qumo
