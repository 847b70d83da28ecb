#include "WXNEMLog.h"

#include "IQumoContextManager.h"
#include "IQumoContextUtilities.h"
#include "QumoPluginLoader.h"

WXNSmrPtr<IWexaInstanceName> WXNEMLog::_emsa;
WXNValSlist<WXNEMLog::LogData> WXNEMLog::_logQueue;
WXNCriticalSection WXNEMLog::_critSec;

WXNEMLog::LogData::LogData(uint32_t code, uint32_t severity, const WXNString& text,
                           uint32_t category, uint32_t timeStamp)
    : Code(code), Severity(severity), Text(text), Category(category), TimeStamp(timeStamp)
{
}

WXNEMLog::LogData::LogData(const LogData& other)
    : Code(other.Code), Severity(other.Severity), Text(other.Text), Category(other.Category),
      TimeStamp(other.TimeStamp)
{
}

WXNEMLog::WXNEMLog()
{
}

WXNEMLog::~WXNEMLog()
{
}

void WXNEMLog::log(uint32_t code, uint32_t severity, const WXNString& text, uint32_t category,
                   uint32_t timeStamp)
{
    // Without a context handler the loader ends the server and this call
    // does not return. Once the server's shutdown has ended the handler
    // (a request it abandoned logs late) no event log takes the record.
    WXNSmrPtr<qumo::IQumoContextManager> manager =
        qumo::QumoPluginLoader::getQumoPluginLoader()->getContextManager();
    if (manager.IsNull())
        return;
    qumo::IQumoContextUtilities* utilities = manager->getContextUtilities();
    // A handler that offers no utilities has no event log to take the record.
    if (utilities == 0)
        return;
    utilities->LogAuditMessage(code, severity, text, category, timeStamp);
}
