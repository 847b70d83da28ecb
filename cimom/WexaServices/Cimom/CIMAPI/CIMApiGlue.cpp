#include "CIMApiGlue.h"

#include "CIMApi.h"
#include "IQumoContextUtilities.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "QumoPluginLoader.h"
#include "WXNLog.h"
#include "WXNReaderWriterLock.h"
#include "WXNReaderWriterLockGuard.h"
#include "WXNSleep.h"

namespace {

WXNString nsSystemDigest;
WXNReaderWriterLock SystemDigestLock;
const WXNString DEFAULT_NAMESPACE("root/vantor/qumo");

const char SUBSYSTEM_CLASS[] = "VQ_SPSubsystem";
const char SUBSYSTEM_SOURCE[] = "FarlightProvider - BackendbusUtil::GetSubsystemInstanceName";
const char SERIAL_SOURCE[] = "WXNArrayAdminUtilities::GetSubsystemInstanceName";
const int PASSES = 7;
const int32_t EMPTY_PAUSE_MS = 10000;
const int32_t NO_MATCH_PAUSE_MS = 5000;

typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > ObjectList;

void log(const char* source, const char* text, WexaTraceLog::Severity severity)
{
    WXNLog::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

// The storage system's serial number as the environment's context handler
// knows it; empty when no handler is configured or it does not know.
WXNString systemSerialNumber()
{
    qumo::IQumoContextUtilities* utilities = qumo::QumoPluginLoader::configuredContextUtilities();
    return utilities == nullptr ? WXNString() : utilities->GetSystemSerialNumber(false);
}

// The instance whose key text carries the serial number, or null.
WXNSmrPtr<IWexaObject> findBySerial(ObjectList& subsystems, const WXNString& serial)
{
    WXNValSlistIterator<WXNSmrPtr<IWexaObject> > next(*subsystems);
    while (next()) {
        WXNSmrPtr<IWexaProperty> key = next.key()->getPropertyByName("UniqueKeyFromObject", true);
        if (key.IsNull() || key->getValue().IsNull()) {
            continue;
        }
        if (key->getValue()->toString().contains(serial, 0)) {
            return next.key();
        }
    }
    return WXNSmrPtr<IWexaObject>();
}

// The subsystems, asking again after a pause while none are there; null
// after the last empty answer.
ObjectList enumerateSubsystems(int& pass)
{
    CIMApi* client = getCimApiInstance();
    for (; pass < PASSES; ++pass) {
        ObjectList subsystems = client->enumerateInstances(
            DEFAULT_NAMESPACE, SUBSYSTEM_CLASS, CIMApi::StringList(), client->getDefaultTimeout(),
            nullptr, nullptr, nullptr, WXNSmrPtr<WexaTransactionInfo>());
        if (!subsystems.IsNull() && subsystems->entries() > 0) {
            return subsystems;
        }
        if (pass + 1 < PASSES) {
            WXNSleep(EMPTY_PAUSE_MS);
        }
    }
    return ObjectList();
}

}  // namespace

CIMApi* getCimApiInstance()
{
    return CIMApi::getInstance();
}

void setSystemDigest(WXNString digest)
{
    WXNReaderWriterLockGuard guard(SystemDigestLock, WXNLOCKTYPE_WRITER);
    nsSystemDigest = digest;
}

WXNString getSystemDigest()
{
    WXNReaderWriterLockGuard guard(SystemDigestLock, WXNLOCKTYPE_READER);
    return WXNString(nsSystemDigest.isNull() ? "" : nsSystemDigest.data(), nsSystemDigest.length());
}

void CIMUtilities::GetSubsystemInstanceName(WXNSmrPtr<IWexaInstanceName>& subsystemInstanceName,
                                            WXNSmrPtr<IWexaObject>& subsystemObj)
{
    int emptyPasses = 0;
    for (int pass = 0; pass < PASSES; ++pass) {
        ObjectList subsystems = enumerateSubsystems(emptyPasses);
        if (subsystems.IsNull()) {
            log(SUBSYSTEM_SOURCE, "Unable to retrieve subsystems", WexaTraceLog::WEXA_WARNING);
            return;
        }
        const WXNString serial = systemSerialNumber();
        if (serial.isNull()) {
            log(SERIAL_SOURCE, "Unable to retrieve the system serial number",
                WexaTraceLog::WEXA_ERROR);
            return;
        }
        WXNSmrPtr<IWexaObject> match = findBySerial(subsystems, serial);
        if (!match.IsNull()) {
            subsystemInstanceName = match->getInstanceName();
            subsystemObj = match;
            return;
        }
        if (pass + 1 < PASSES) {
            WXNSleep(NO_MATCH_PAUSE_MS);
        }
    }
    log(SUBSYSTEM_SOURCE, "Unable to retrieve the local subsystem", WexaTraceLog::WEXA_WARNING);
}
