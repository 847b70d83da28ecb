#include "CIndicationNotifier.h"

#include <stdio.h>
#include <sys/time.h>
#include <time.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "CIMUtil.h"
#include "CSecretSubscriber.h"
#include "IndicationsLog.h"
#include "QumoConfigManager.h"
#include "WXNCIMError.h"
#include "WXNCIMExpMethodResponse.h"
#include "WXNCIMMessage.h"
#include "WXNCIMReturnValue.h"
#include "WXNCIMSimpleExpRsp.h"
#include "WXNGenericHTTPIStream.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPClient.h"
#include "WXNHTTPResponse.h"
#include "WXNNetException.h"
#include "WXNNetUtil.h"
#include "WXNOStream.h"
#include "WXNPort.h"
#include "WXNSocket.h"
#include "WXNXMLError.h"
#include "WexaTraceStrings.h"

namespace {

const char* const EXECUTE = "CIndicationNotifier::execute";
const char* const FIRE = "CIndicationNotifier::_fire";
const int32_t PASS_PERIOD_MS = 1000;
const long EXPORT_TIMEOUT_MS = 30000;
// The header the loop-back listener of the client indications checks.
const char* const SECRET_HEADER = "CIMExportSessionSecret";

void serverLog(const char* source, const WXNString& text, WexaTraceLog::Severity severity)
{
    indications::serverLog(source, text, severity);
}

bool hasLineBreak(const WXNString& text)
{
    for (size_t i = 0; i < text.length(); ++i) {
        if (text[i] == '\r' || text[i] == '\n')
            return true;
    }
    return false;
}

}  // namespace

std::ofstream* CIndicationNotifier::_indicationsLog = nullptr;
std::atomic<bool> CIndicationNotifier::_logIndications(false);
std::recursive_mutex CIndicationNotifier::_logAccessLock;

CIndicationNotifier::CIndicationNotifier(WXNSmrPtr<ISubscriberManager> subscriberManager)
    : WXNThread("CIndicationNotifier", false), _subscriberManager(subscriberManager),
      _shutdownSemaphore(0), _shutdownRequested(false), _threadId(std::thread::id()), _joined(false)
{
    // Not started: nothing to join.
    if (start() != 0)
        _joined = true;
    std::lock_guard<std::recursive_mutex> guard(_logAccessLock);
    if (_indicationsLog == nullptr)
        _indicationsLog = new std::ofstream(getIndicationsLogFileName().data(), std::ios::app);
    if (_indicationsLog->is_open())
        *_indicationsLog << _getCurrentTime().data() << "CIMOM started." << '\n' << std::flush;
}

CIndicationNotifier::~CIndicationNotifier()
{
    shutdown();
    try {
        std::lock_guard<std::recursive_mutex> guard(_logAccessLock);
        if (_indicationsLog != nullptr) {
            if (_indicationsLog->is_open())
                _indicationsLog->close();
            delete _indicationsLog;
            _indicationsLog = nullptr;
        }
    } catch (...) {
    }
}

void CIndicationNotifier::shutdown()
{
    std::lock_guard<std::mutex> guard(_shutdownLock);
    if (!_shutdownRequested.exchange(true))
        _shutdownSemaphore.release(1);
    // The thread itself (a removal that ends up here) must not wait for itself.
    if (_joined || _threadId.load() == std::this_thread::get_id())
        return;
    while (!wait(-1)) {
    }
    _joined = true;
}

void CIndicationNotifier::execute()
{
    _threadId.store(std::this_thread::get_id());
    while (true) {
        try {
            if (_shutdownSemaphore.wait(PASS_PERIOD_MS) || _shutdownRequested.load())
                return;
        } catch (...) {
            serverLog(EXECUTE, "Caught an Unknown exception, thread exiting.",
                      WexaTraceLog::WEXA_ERROR);
            return;
        }
        try {
            _runPass();
        } catch (...) {
            serverLog(EXECUTE, "Caught an Unknown exception, continuing back through while loop.",
                      WexaTraceLog::WEXA_ERROR);
        }
    }
}

void CIndicationNotifier::_runPass()
{
    if (_subscriberManager.IsNull()) {
        serverLog(EXECUTE, "_subscriberManager is NULL", WexaTraceLog::WEXA_ERROR);
        return;
    }
    WXNSmrPtr<ISubscriberManager::SubscriberList> subscribers =
        _subscriberManager->getCurrentSubscribers();
    if (subscribers.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<CSubscriber> > it(*subscribers);
    while (it() && !_shutdownRequested.load()) {
        WXNSmrPtr<CSubscriber> subscriber = it.key();
        if (subscriber.IsNull()) {
            serverLog(EXECUTE, "iter()->key() is NULL", WexaTraceLog::WEXA_ERROR);
            continue;
        }
        WXNSmrPtr<IndicationList> indications = subscriber->getIndications();
        if (!indications.IsNull())
            _fireindications(subscriber, indications);
    }
}

void CIndicationNotifier::_fireindications(WXNSmrPtr<CSubscriber>& subscriber,
                                           WXNSmrPtr<IndicationList>& indications)
{
    uint64_t index = 0;
    WXNValSlistIterator<WXNSmrPtr<IWexaIndication> > it(*indications);
    while (it()) {
        if (_shutdownRequested.load()) {
            _requeue(subscriber, *indications, index);
            return;
        }
        bool removed = false;
        bool sent = false;
        try {
            sent = _fire(subscriber, it.key(), removed);
        } catch (...) {
            // The client could not be made: the subscriber stays and keeps
            // what is left; the others are still served.
            serverLog(EXECUTE, "Caught an Unknown exception, continuing back through while loop.",
                      WexaTraceLog::WEXA_ERROR);
        }
        ++index;
        if (!sent) {
            if (!removed)
                _requeue(subscriber, *indications, index);
            return;
        }
    }
}

void CIndicationNotifier::_requeue(WXNSmrPtr<CSubscriber>& subscriber, IndicationList& indications,
                                   uint64_t from)
{
    if (from >= indications.entries())
        return;
    // Queued meanwhile: after the older ones that go back.
    WXNSmrPtr<IndicationList> newer = subscriber->getIndications();
    uint64_t index = 0;
    WXNValSlistIterator<WXNSmrPtr<IWexaIndication> > unsent(indications);
    while (unsent()) {
        if (index++ >= from)
            subscriber->notify(unsent.key());
    }
    if (newer.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<IWexaIndication> > it(*newer);
    while (it())
        subscriber->notify(it.key());
}

bool CIndicationNotifier::_fire(WXNSmrPtr<CSubscriber>& subscriber,
                                WXNSmrPtr<IWexaIndication>& indication, bool& removed)
{
    WXNSmrPtr<CSubscriberNetworkConnection> connection = subscriber->getNetworkConnection();
    if (connection.IsNull())
        return _fireNonPersistent(subscriber, indication, removed);
    return _firePersistent(subscriber, indication, connection, removed);
}

bool CIndicationNotifier::_fireNonPersistent(WXNSmrPtr<CSubscriber>& subscriber,
                                             WXNSmrPtr<IWexaIndication>& indication, bool& removed)
{
    bool firedIndication = false;
    removed = false;
    WXNSmrPtr<CSubscriberID> id = subscriber->getSubscriberID();
    WXNString hostName = id->getHostName();
    WXNString portNumber = id->getPortNumber();
    WXNString localHostName = subscriber->getLocalHostName();
    WXNString localPortNumber = subscriber->getLocalPortNumber();
    const WXNString url = "http://" + hostName + ":" + portNumber;
    const WXNString secret = CSecretSubscriber::exportSecretOf(*subscriber);

    // Outside the handlers below: a client that cannot be made keeps the
    // subscriber (the caller requeues the rest of its batch).
    const bool loopBack = WXNNetUtil::isLoopBackAddress(hostName, 0);
    std::unique_ptr<WXNHTTPClient> client;
    if (loopBack)
        client.reset(new WXNHTTPClient(url, WXNHTTPClient::defaultTimeout, false));
    else
        client.reset(new WXNHTTPClient(url, true, true, EXPORT_TIMEOUT_MS, true));

    WXNGenericHTTPOStream* out = nullptr;
    WXNGenericHTTPIStream* in = nullptr;
    try {
        if (secret.isNull()) {
            in = client->connect("POST", "/indication", &out);
            if (in == nullptr)
                throw std::runtime_error("no response stream");
            in->getSocket()->setTimeout(EXPORT_TIMEOUT_MS);
            _fireXMLHeader(out, indication, false);
            _fireXML(out, indication, localHostName, localPortNumber, false);
            _fireXMLTrailer(out, indication, false);
        } else {
            // The listener of this process's own client takes only exports
            // that carry its secret, which a header of the request holds.
            if (hasLineBreak(secret))
                throw std::runtime_error("unusable secret");
            std::stringstream body;
            _fireXMLHeader(&body, indication, false);
            _fireXML(&body, indication, localHostName, localPortNumber, false);
            _fireXMLTrailer(&body, indication, false);
            WXNValSlist<WXNString> headerLines;
            headerLines.append(WXNString(SECRET_HEADER) + ": " + secret);
            // One request per connection, as on the other road.
            headerLines.append("Connection: close");
            if (client->getSocket() != nullptr)
                client->getSocket()->setTimeout(EXPORT_TIMEOUT_MS);
            std::istream* answer = client->post("/indication", body, headerLines);
            in = dynamic_cast<WXNGenericHTTPIStream*>(answer);
            if (in == nullptr) {
                delete answer;
                throw std::runtime_error("no response stream");
            }
        }
        const bool accepted = _handleFireResponse(in, hostName, portNumber);
        firedIndication = true;
        if (accepted)
            _logIndication(hostName, portNumber, indication);
        else
            _logNotDelivered(hostName, portNumber, indication);
    } catch (const WXNNetException& e) {
        serverLog(FIRE,
                  "Caught the following exception attemptingto stream an indication to " +
                      hostName + ":" + portNumber + " - " + e.getMessage(),
                  WexaTraceLog::WEXA_TRACE);
        if (!loopBack) {
            _subscriberManager->removeSubscriber(*id, false, false);
            removed = true;
        }
    } catch (...) {
        serverLog(FIRE,
                  "Caught an Unknown exception attemptingto stream an indication to " + hostName +
                      ":" + portNumber,
                  WexaTraceLog::WEXA_TRACE);
        if (!loopBack) {
            _subscriberManager->removeSubscriber(*id, false, false);
            removed = true;
        }
    }
    delete in;
    delete out;
    try {
        client->close();
    } catch (...) {
    }
    return firedIndication;
}

bool CIndicationNotifier::_firePersistent(WXNSmrPtr<CSubscriber>& subscriber,
                                          WXNSmrPtr<IWexaIndication>& indication,
                                          WXNSmrPtr<CSubscriberNetworkConnection>& connection,
                                          bool& removed)
{
    bool firedIndication = false;
    removed = false;
    WXNSmrPtr<CSubscriberID> id = subscriber->getSubscriberID();
    WXNString hostName = id->getHostName();
    WXNString portNumber = id->getPortNumber();
    WXNString localHostName = subscriber->getLocalHostName();
    WXNString localPortNumber = subscriber->getLocalPortNumber();
    WXNSmrPtr<WXNGenericHTTPOStream> ostr = connection->getOutputStream();
    bool failed = false;
    try {
        _firePersistentHTTPHeader(ostr.Get());
        _fireXMLHeader(ostr.Get(), indication, true);
        _fireXML(ostr.Get(), indication, localHostName, localPortNumber, true);
        _fireXMLTrailer(ostr.Get(), indication, true);
        if (ostr->fail())
            throw WXNNetException("The notification channel refused the indication.", 0);
        firedIndication = true;
        _logIndication(hostName, portNumber, indication);
    } catch (const WXNNetException& e) {
        serverLog(FIRE,
                  "Caught the following exception attemptingto stream an indication to " +
                      hostName + ":" + portNumber + " - " + e.getMessage(),
                  WexaTraceLog::WEXA_TRACE);
        failed = true;
    } catch (...) {
        serverLog(FIRE,
                  "Caught an Unknown exception attempting to stream an indication to " + hostName +
                      ":" + portNumber,
                  WexaTraceLog::WEXA_TRACE);
        failed = true;
    }
    if (failed) {
        _subscriberManager->removeSubscriber(*id, true, true);
        removed = true;
    }
    return firedIndication;
}

void CIndicationNotifier::_firePersistentHTTPHeader(
    std::basic_ostream<char, std::char_traits<char> >* ostr)
{
    *ostr << "HTTP/1.1 200 OK\r\n"
          << "CIMOperation: MethodResponse\r\n"
          << "Content-Type: application/xml; charset=\"utf-8\"\r\n";
    WXNGenericHTTPOStream* http = dynamic_cast<WXNGenericHTTPOStream*>(ostr);
    if (http != nullptr)
        http->markStartOfContent();
}

void CIndicationNotifier::_fireXMLHeader(std::basic_ostream<char, std::char_traits<char> >* ostr,
                                         WXNSmrPtr<IWexaIndication>&, bool)
{
    CIMUtil::StreamMessageHeader(*ostr, 0);
}

void CIndicationNotifier::_fireXML(std::basic_ostream<char, std::char_traits<char> >* ostr,
                                   WXNSmrPtr<IWexaIndication>& indication, WXNString& localHostName,
                                   WXNString& localPortNumber, bool persistent)
{
    CIMUtil::StreamIndication(*ostr, *indication, localHostName, localPortNumber, true, persistent);
}

void CIndicationNotifier::_fireXMLTrailer(std::basic_ostream<char, std::char_traits<char> >* ostr,
                                          WXNSmrPtr<IWexaIndication>&, bool)
{
    CIMUtil::StreamMessageTrailer(*ostr);
    WXNOStream* http = dynamic_cast<WXNOStream*>(ostr);
    if (http != nullptr)
        http->reset();
}

bool CIndicationNotifier::_handleFireResponse(
    std::basic_istream<char, std::char_traits<char> >* istr, WXNString& hostName,
    WXNString& portNumber)
{
    WXNGenericHTTPIStream* http = dynamic_cast<WXNGenericHTTPIStream*>(istr);
    if (http == nullptr)
        throw std::runtime_error("no HTTP response stream");
    // Not caught: an answer without a readable head fails the send.
    WXNHTTPResponse response;
    response.readResponseFrom(*http);
    const WXNString& status = response.getStatus();
    if (status.isNull() || status[0] != '2') {
        serverLog(EXECUTE,
                  "The listener at " + hostName + ":" + portNumber +
                      " answered the indication with HTTP status " + status + " " +
                      response.getReasonPhrase(),
                  WexaTraceLog::WEXA_ERROR);
        return false;
    }
    bool foundExpResponse = false;
    try {
        WXNCIMMessage message(*istr, false, true);
        WXNSmrPtr<WXNCIMSimpleExpRsp> simple = message.getSimpleExpRsp();
        WXNSmrPtr<WXNCIMExpMethodResponse> methodResponse;
        if (!simple.IsNull())
            methodResponse = simple->getMethodResponse();
        if (!methodResponse.IsNull()) {
            WXNSmrPtr<WXNCIMReturnValue> returnValue = methodResponse->getReturnValue();
            WXNSmrPtr<WXNCIMError> error = methodResponse->getError();
            if (!returnValue.IsNull()) {
                WXNSmrPtr<IWexaValue> value = returnValue->getValue();
                foundExpResponse = !value.IsNull() && value->getAsInt() == 0;
            } else if (!error.IsNull()) {
                serverLog(EXECUTE,
                          "An error was returned in the indication response from " + hostName +
                              ":" + portNumber + " - " + error->getDescription(),
                          WexaTraceLog::WEXA_ERROR);
            }
        }
        if (!foundExpResponse)
            serverLog(EXECUTE,
                      "An improper method response was received from : " + hostName + ":" +
                          portNumber,
                      WexaTraceLog::WEXA_ERROR);
    } catch (const WXNNetException& e) {
        serverLog(FIRE,
                  "Caught the following exception attemptingto read an indication response from " +
                      hostName + ":" + portNumber + " - " + e.getMessage(),
                  WexaTraceLog::WEXA_TRACE);
    } catch (const WXNXMLError& e) {
        serverLog(EXECUTE,
                  "Caught an XML error while parsing an export method response: " +
                      e.GetErrorMessage(),
                  WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        serverLog(EXECUTE, "Caught an Unknown exception parsing an export method response.",
                  WexaTraceLog::WEXA_ERROR);
    }
    return foundExpResponse;
}

void CIndicationNotifier::_logIndication(WXNString& hostName, WXNString& portNumber,
                                         WXNSmrPtr<IWexaIndication>& indication)
{
    if (!_logIndications.load())
        return;
    _writeLogLine(_getCurrentTime() + "CIMOM Fired indication to '" + hostName + ":" + portNumber +
                      "': " + indication->toString(),
                  "CIndicationNotifier::logIndication");
}

void CIndicationNotifier::_logNotDelivered(WXNString& hostName, WXNString& portNumber,
                                           WXNSmrPtr<IWexaIndication>& indication)
{
    serverLog(EXECUTE, "The indication was not delivered to " + hostName + ":" + portNumber,
              WexaTraceLog::WEXA_ERROR);
    if (!_logIndications.load())
        return;
    _writeLogLine(_getCurrentTime() + "CIMOM Failed to deliver indication to '" + hostName + ":" +
                      portNumber + "': " + indication->toString(),
                  "CIndicationNotifier::logIndication");
}

void CIndicationNotifier::_writeLogLine(const WXNString& line, const char* source)
{
    try {
        std::lock_guard<std::recursive_mutex> guard(_logAccessLock);
        if (_indicationsLog == nullptr || !_indicationsLog->is_open())
            return;
        _indicationsLog->write(line.data(), static_cast<std::streamsize>(line.length()));
        *_indicationsLog << '\n' << std::flush;
    } catch (...) {
        serverLog(source, "Exception while writing to indications log.", WexaTraceLog::WEXA_ERROR);
    }
}

void CIndicationNotifier::logIndications(bool on)
{
    _logIndications.store(on);
}

bool CIndicationNotifier::isLoggingIndications()
{
    return _logIndications.load();
}

void CIndicationNotifier::placeMarker()
{
    _writeLogLine(WXNString("############################################################"),
                  "CIndicationNotifier::placeMarker");
}

void CIndicationNotifier::clearIndicationsLog()
{
    try {
        std::lock_guard<std::recursive_mutex> guard(_logAccessLock);
        if (_indicationsLog == nullptr || !_indicationsLog->is_open())
            return;
        _indicationsLog->close();
        delete _indicationsLog;
        _indicationsLog = nullptr;
        const WXNString name = getIndicationsLogFileName();
        WXNPort::deleteFile(name.data());
        _indicationsLog = new std::ofstream(name.data(), std::ios::app);
    } catch (...) {
        serverLog("CIndicationNotifier::clearIndicationsLog",
                  "Exception while clearing indications log.", WexaTraceLog::WEXA_ERROR);
    }
}

WXNString CIndicationNotifier::getIndicationsLogFileName()
{
    WXNString dir(".");
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings != nullptr)
        settings->getString("Log", "LogDir", dir);
    QumoConfigManager::cvtToAbsolutePath(dir);
    return dir + "/" + "LegacyIndicationsLog.txt";
}

WXNString CIndicationNotifier::_getCurrentTime()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    char text[64];
    snprintf(text, sizeof(text), "%02d-%s-%02d %02d:%02d:%02d.%03d - ", local.tm_mday,
             WexaTraceStrings::month[local.tm_mon].data(), local.tm_year + 1900, local.tm_hour,
             local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 1000));
    return WXNString(text);
}
