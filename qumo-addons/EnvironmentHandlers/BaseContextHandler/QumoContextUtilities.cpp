#include "QumoContextUtilities.h"

#include "WXNLog.h"

namespace qumo {

namespace {

// A hook must not fail because the server log is not set up (tools and
// tests run the hooks without one).
void serverLog(const char* source, const char* message, WexaTraceLog::Severity severity)
{
    try {
        WXNLog::log(source, message, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (const WXNLog::LogException&) {
    }
}

void traceEntered(const char* hook)
{
    serverLog(hook, "entered", WexaTraceLog::WEXA_TRACE);
}

}  // namespace

QumoContextUtilities::QumoContextUtilities() : _imp(nullptr) {}

QumoContextUtilities::~QumoContextUtilities()
{
    delete _imp;
}

void QumoContextUtilities::InitServer(IQumoServer*) {}

WXNString QumoContextUtilities::GetSystemIPAddress(bool)
{
    return WXNString();
}

WXNString QumoContextUtilities::DisableFeature(const WXNString&, bool, bool)
{
    return WXNString();
}

bool QumoContextUtilities::ShouldLoadProvider(const WXNString&)
{
    return true;
}

void QumoContextUtilities::AuditTransaction(IWexaOperation&, const WXNSmrPtr<IWexaTransaction>&) {}

void QumoContextUtilities::LogAuditMessage(uint32_t, uint32_t, const WXNString&, uint32_t, uint32_t)
{
}

bool QumoContextUtilities::IsSingleSPArray()
{
    return false;
}

unsigned int QumoContextUtilities::GetSPID()
{
    return 0;
}

WXNString QumoContextUtilities::GetSystemSerialNumber(bool)
{
    return WXNString("");
}

void QumoContextUtilities::AddProviderRoleFiles(WXNValSlist<WXNString>&) {}

void QumoContextUtilities::handleFailoverException(const IProvider*, IWexaOperation&,
                                                   const CWexaProviderFailOverException&)
{
}

bool QumoContextUtilities::getPeerIPInformation(WXNString&, WXNString&, bool&)
{
    return true;
}

void QumoContextUtilities::handleTimeout()
{
    serverLog("QUMO", "QUMO TimerThread timed out.  Server may be hung, trying to continue...",
              WexaTraceLog::WEXA_ERROR);
}

void QumoContextUtilities::postStartupComplete(const IQumoServer&)
{
    traceEntered("postStartupComplete");
}

std::vector<PortData> QumoContextUtilities::finalizePortData(
    const std::vector<PortData> portDataList)
{
    traceEntered("finalizePortData");
    return portDataList;
}

bool QumoContextUtilities::getRemoteCIMPort(int&, bool)
{
    return false;
}

void QumoContextUtilities::fileChangeNotification(const WXNString&)
{
    traceEntered("fileChangeNotification");
}

void QumoContextUtilities::PreProcessOperation(const WXNHTTPRequest&,
                                               const WXNGenericHTTPOStream&) const
{
}

void QumoContextUtilities::PostProcessOperation(const WXNHTTPRequest&,
                                                const WXNGenericHTTPOStream&) const
{
}

QumoContextUtilitiesImp* QumoContextUtilities::GetHandleImp()
{
    if (_imp == nullptr)
        _imp = new QumoContextUtilitiesImp();
    return _imp;
}

}  // namespace qumo
