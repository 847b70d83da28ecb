#include "CSubscriber.h"

#include "IndicationsLog.h"

namespace {

// Five hours without a heartbeat.
const time_t OutOfDateAge = 17999;

}  // namespace

CSubscriber::CSubscriber(WXNSmrPtr<CSubscriberID> subscriberID, const WXNString& localHostName,
                         const WXNString& localPortNumber,
                         WXNSmrPtr<CSubscriberNetworkConnection> networkConnection)
    : _subscriberID(subscriberID),
      _localHostName(localHostName),
      _localPortNumber(localPortNumber),
      _networkConnection(networkConnection),
      _timeStamp(time(nullptr))
{
}

CSubscriber::~CSubscriber() {}

bool CSubscriber::notify(WXNSmrPtr<IWexaIndication> indication)
{
    try {
        WXNCriticalSectionGuard guard(_indicationQueueCritSect);
        _indicationQueue.append(indication);
        return true;
    } catch (...) {
        // Reported, so that the indication is not taken for sent.
        indications::serverLog("CSubscriber::notify",
                               "Caught an unknown exception while attempting to queue an "
                               "IWexaIndication",
                               WexaTraceLog::WEXA_ERROR);
        return false;
    }
}

WXNSmrPtr<CSubscriber::IndicationList> CSubscriber::getIndications()
{
    WXNSmrPtr<IndicationList> result;
    WXNCriticalSectionGuard guard(_indicationQueueCritSect);
    if (_indicationQueue.isEmpty())
        return result;
    try {
        // The copy is complete before the queue is emptied, so a failure
        // leaves every indication queued.
        result = new IndicationList(_indicationQueue);
        _indicationQueue.clear();
    } catch (...) {
        indications::serverLog(
            "CSubscriber::getIndications",
            "Caught an unknown exception while attempting to create a list of IWexaIndications",
            WexaTraceLog::WEXA_ERROR);
        try {
            result = nullptr;
        } catch (...) {
            indications::serverLog(
                "CSubscriber::getIndications",
                "Caught an unknown exception while attempting to NULL a list of IWexaIndications",
                WexaTraceLog::WEXA_ERROR);
        }
    }
    return result;
}

void CSubscriber::updateTimeStamp()
{
    _timeStamp = _currentTime();
}

bool CSubscriber::isOutOfDate() const
{
    if (_networkConnection.IsNull())
        return false;
    return _currentTime() - _timeStamp.load() > OutOfDateAge;
}

bool CSubscriber::operator==(const CSubscriber& rhs) const
{
    return *_subscriberID == *rhs._subscriberID;
}

time_t CSubscriber::_currentTime() const
{
    return time(nullptr);
}
