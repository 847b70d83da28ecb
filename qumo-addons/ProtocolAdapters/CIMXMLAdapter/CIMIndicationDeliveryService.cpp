#include "CIMIndicationDeliveryService.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "AdapterUtils.h"
#include "CIMXMLUtil.h"
#include "IWexaOperationHandlerContext.h"
#include "CIMApi.h"
#include "QumoConfigManager.h"
#include "WXNHTTPClient.h"
#include "WXNSocket.h"
#include "WXNdatetime.h"
#include "WexaBaseException.h"

namespace cimxmlpa {

typedef CIMIndicationDeliveryService S;

const WXNString S::CONTENT_TYPE("Content-Type: application/xml; charset=\"utf-8\"");
const WXNString S::CIM_EXPORT("CIMExport: MethodRequest");
const WXNString S::CIM_EXPORT_METHOD("CIMExportMethod: ExportIndication");
const WXNString S::INDICATION_SETTINGS("Indication");
const WXNString S::DELIVERY_ATTEMPT_TIMEOUT_PROPERTY("DeliveryAttemptTimeout");
const uint32_t S::DELIVERY_ATTEMPT_TIMEOUT_VALUE;
const WXNString S::INTEROP("interop");
const WXNString S::CIM_INDICATION_SERVICE("CIM_IndicationService");
const WXNString S::DELIVERY_RETRY_ATTEMPTS_PROPERTY("DeliveryRetryAttempts");
const WXNString S::DELIVERY_RETRY_INTERVAL_PROPERTY("DeliveryRetryInterval");
const uint32_t S::MAX_SECONDS;

uint16_t S::deliveryRetryAttempts = 3;
uint32_t S::deliveryRetryInterval = 30;
std::once_flag S::deliveryRetryOptionsFlag;
std::atomic<uint64_t> S::deliveryCount(0);

namespace {

const char* const DELIVER_SOURCE = "CIMIndicationDeliveryService::deliverIndication";
const char* const SERVICE_SOURCE = "CIMIndicationDeliveryService";
const char* const RETRY_SOURCE = "CIMIndicationDeliveryService::setupDeliveryRetryOptions";
// The longest status line a listener may send before the verdict is made.
const uint64_t MAX_STATUS_LINE = 134217728;

void log(const char* source, const WXNString& text, WexaTraceLog::Severity severity)
{
    AdapterUtils::log(source, text, severity);
}

WXNString number(uint64_t value)
{
    return WXNString::sprintf("%llu", static_cast<unsigned long long>(value));
}

// The assigned value of a property, or null.
WXNSmrPtr<IWexaValue> assignedValue(const WXNSmrPtr<IWexaObject>& object, const WXNString& name)
{
    WXNSmrPtr<IWexaProperty> property = object->getPropertyByName(name, true);
    if (property.IsNull())
        return WXNSmrPtr<IWexaValue>();
    WXNSmrPtr<IWexaValue> value = property->getValue();
    if (value.IsNull() || !value->isAssigned())
        return WXNSmrPtr<IWexaValue>();
    return value;
}

WXNString trimmedText(const WXNSmrPtr<IWexaValue>& value)
{
    WXNString text = value->getAsString();
    text.trim();
    return text;
}

// Closes the connection with a reset rather than a held-open close; the
// attempt's outcome is already decided, so errors here are of no interest.
void closeClient(WXNHTTPClient& client)
{
    try {
        WXNSocket* socket = client.getSocket();
        if (socket != nullptr)
            socket->setCloseSocketOption(0);
        client.close();
    } catch (...) {
    }
}

}  // namespace

S::CIMIndicationDeliveryService(IWexaOperationHandlerContext& context)
    : context(context), useOutboundConnectionConfiguration(false)
{
    useOutboundConnectionConfiguration = loadOutboundConnectionConfiguration();
}

S::~CIMIndicationDeliveryService() {}

bool S::deliverIndication(const WXNString& originatingNamespace,
                          const WXNSmrPtr<IWexaObject>& indication,
                          const WXNSmrPtr<IWexaObject>& destination,
                          const PropertyList& propertyList)
{
    if (destination.IsNull()) {
        log(DELIVER_SOURCE, "Indication Delivery failed due to null destination",
            WexaTraceLog::WEXA_ERROR);
        return false;
    }
    if (indication.IsNull()) {
        log(DELIVER_SOURCE, "Indication Delivery failed due to null indication",
            WexaTraceLog::WEXA_ERROR);
        return false;
    }
    std::call_once(deliveryRetryOptionsFlag, setupDeliveryRetryOptions);
    const uint64_t n = ++deliveryCount;

    WXNString name;
    WXNSmrPtr<IWexaValue> nameValue = assignedValue(destination, "Name");
    if (!nameValue.IsNull())
        name = trimmedText(nameValue);

    bool result = false;
    WXNSmrPtr<IWexaValue> target = assignedValue(destination, "Destination");
    if (!target.IsNull()) {
        const WXNString destinationText = trimmedText(target);
        WXNString clientURL;
        WXNString clientURI;
        if (!processURL(destinationText, clientURL, clientURI)) {
            log(DELIVER_SOURCE, "Invalid destination: " + destinationText,
                WexaTraceLog::WEXA_ERROR);
            return false;
        }
        WXNSmrPtr<IWexaClass> indicationClass =
            context.getClass(originatingNamespace, indication->getClassName());
        if (indicationClass.IsNull())
            indicationClass = context.getClass(IWexaObject::getLocalNameSpace(destination),
                                               indication->getClassName());
        const bool trace = getTraceIndications();
        const uint32_t traceSize = trace ? getTraceIndicationsMaxSize() : 0;
        const bool secure = clientURL.beginsWith("https://", 0);
        const uint32_t timeout = getDeliveryAttemptTimeout();
        for (uint32_t retry = 0;; ++retry) {
            result = attempt(clientURL, clientURI, secure, timeout, trace, traceSize, indication,
                             propertyList, indicationClass);
            if (result || retry >= deliveryRetryAttempts)
                break;
            std::this_thread::sleep_for(std::chrono::seconds(deliveryRetryInterval));
        }
    }
    const WXNString line = "Indication #" + number(n) + " delivery to destination '" + name +
                           "' " + (result ? "succeeded" : "failed");
    log(DELIVER_SOURCE, line, result ? WexaTraceLog::WEXA_TRACE : WexaTraceLog::WEXA_ERROR);
    return result;
}

bool S::attempt(const WXNString& clientURL, const WXNString& clientURI, bool secure,
                uint32_t timeoutSeconds, bool trace, uint32_t traceSize,
                const WXNSmrPtr<IWexaObject>& indication, const PropertyList& propertyList,
                const WXNSmrPtr<IWexaClass>& indicationClass)
{
    // The client takes a signed count of milliseconds; the longest time-out
    // allowed would overflow it.
    const uint64_t milliseconds = static_cast<uint64_t>(timeoutSeconds) * 1000;
    const int timeout = milliseconds > INT_MAX ? INT_MAX : static_cast<int>(milliseconds);
    bool result = false;
    std::unique_ptr<WXNHTTPClient> client;
    try {
        client.reset(new WXNHTTPClient(clientURL, timeout, secure));
        std::stringstream body;
        streamIndicationDelivery(body, indication, propertyList, indicationClass);
        WXNSocket* socket = client->getSocket();
        if (socket != nullptr)
            socket->setIndicationTrace(trace, traceSize);
        setLocalPort(*client);
        WXNValSlist<WXNString> headers;
        headers.append(CONTENT_TYPE);
        headers.append(CIM_EXPORT);
        headers.append(CIM_EXPORT_METHOD);
        std::unique_ptr<std::istream> response(client->post(clientURI, body, headers));
        result = parseResponse(response.get());
    } catch (const WexaBaseException& e) {
        log(DELIVER_SOURCE, "Exception: " + e.getMessage(), WexaTraceLog::WEXA_ERROR);
        result = false;
    } catch (...) {
        log(DELIVER_SOURCE, "Exception occurred", WexaTraceLog::WEXA_ERROR);
        result = false;
    }
    if (client)
        closeClient(*client);
    return result;
}

void S::streamIndicationDelivery(std::ostream& out, const WXNSmrPtr<IWexaObject>& indication,
                                 const PropertyList& propertyList,
                                 const WXNSmrPtr<IWexaClass>& indicationClass)
{
    out << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
           "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\""
        << WXNdatetime::getAbsoluteTime().toCimDatetime()
        << "\" PROTOCOLVERSION=\"1.0\">\n"
           "<SIMPLEEXPREQ><EXPMETHODCALL NAME=\"ExportIndication\"> \n"
           "<EXPPARAMVALUE NAME=\"NewIndication\">\n";
    CIMXMLUtil::streamInstance(out, *indication, propertyList, true, indicationClass, false,
                               false);
    out << "</EXPPARAMVALUE>\n"
           "</EXPMETHODCALL></SIMPLEEXPREQ></MESSAGE></CIM>";
}

bool S::parseResponse(std::istream* response)
{
    if (response == nullptr)
        return false;
    // Scans the status line as it arrives instead of holding it: a listener
    // may send a long line, and only whether it holds the text matters.
    static const char wanted[] = "200 ok";
    const size_t wantedLength = sizeof(wanted) - 1;
    char window[sizeof(wanted) - 1] = {};
    size_t seen = 0;
    std::streambuf* in = response->rdbuf();
    if (in == nullptr)
        return false;
    for (uint64_t count = 0; count < MAX_STATUS_LINE; ++count) {
        const int c = in->sbumpc();
        if (c == std::char_traits<char>::eof() || c == '\n')
            break;
        std::memmove(window, window + 1, wantedLength - 1);
        window[wantedLength - 1] = static_cast<char>(std::tolower(c));
        if (++seen >= wantedLength && std::equal(window, window + wantedLength, wanted))
            return true;
    }
    return false;
}

bool S::processURL(const WXNString& url, WXNString& clientURL, WXNString& clientURI)
{
    WXNString scheme = "http";
    WXNString rest;
    if (url.beginsWith("http://", 0)) {
        rest = url.right(6);
    } else if (url.beginsWith("https://", 0)) {
        scheme = "https";
        rest = url.right(7);
    } else if (url.contains(":/")) {
        return false;
    } else {
        rest = url;
    }
    const int slash = rest.find('/');
    WXNString host = rest;
    clientURI = "/";
    if (slash >= 1) {
        host = rest.left(static_cast<size_t>(slash));
        clientURI = "/" + rest.right(static_cast<size_t>(slash));
    }
    clientURL = scheme + "://" + host;
    return true;
}

bool S::loadOutboundConnectionConfiguration()
{
    WXNString ports;
    QumoConfigManager* config = QumoConfigManager::getInstance();
    if (config == nullptr ||
        !config->getString(INDICATION_SETTINGS, "OutboundConnectionPorts", ports))
        return false;
    try {
        outboundConnectionPorts.add(ports.data());
    } catch (const SparseIntegerList::SparseIntegerListException&) {
        return false;
    }
    return true;
}

void S::setLocalPort(WXNHTTPClient& client)
{
    WXNCriticalSectionGuard guard(criticalSection);
    if (!useOutboundConnectionConfiguration)
        return;
    std::vector<uint32_t> ports;
    for (SparseIntegerList::ConstIterator it = outboundConnectionPorts.begin();
         it != outboundConnectionPorts.end(); it++)
        ports.push_back(*it);
    std::sort(ports.begin(), ports.end());
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    for (uint32_t port : ports) {
        const WXNString text = "Local port localhost:" + number(port);
        if (port <= 65535 && client.bindToLocalPort(static_cast<int>(port))) {
            log(SERVICE_SOURCE, text + " successfully set for outbound connections",
                WexaTraceLog::WEXA_INFORMATION);
            return;
        }
        log(SERVICE_SOURCE, text + " unsuccessfully set for outbound connections",
            WexaTraceLog::WEXA_INFORMATION);
    }
    throw WexaBaseException("Indication", "QUMO", SERVICE_SOURCE, "Error binding to local port.",
                            -1);
}

bool S::getTraceIndications()
{
    bool trace = false;
    QumoConfigManager* config = QumoConfigManager::getInstance();
    if (config != nullptr)
        config->getBool("Log", "TraceIndications", trace);
    return trace;
}

uint32_t S::getTraceIndicationsMaxSize()
{
    uint32_t size = 0;
    QumoConfigManager* config = QumoConfigManager::getInstance();
    if (config != nullptr)
        config->getUint32("Log", "TraceIndicationsBufSize", size);
    return size;
}

uint32_t S::getDeliveryAttemptTimeout()
{
    uint32_t timeout = DELIVERY_ATTEMPT_TIMEOUT_VALUE;
    QumoConfigManager* config = QumoConfigManager::getInstance();
    if (config != nullptr)
        config->getUint32(INDICATION_SETTINGS, DELIVERY_ATTEMPT_TIMEOUT_PROPERTY, timeout);
    if (timeout == 0) {
        timeout = DELIVERY_ATTEMPT_TIMEOUT_VALUE;
        log(DELIVER_SOURCE,
            WXNString("Delivery attempt timeout of 0 (zero) is not allowed and is being") +
                " changed to the default value of " + number(DELIVERY_ATTEMPT_TIMEOUT_VALUE) +
                " seconds",
            WexaTraceLog::WEXA_WARNING);
    } else if (timeout > MAX_SECONDS) {
        log(DELIVER_SOURCE,
            "Requested indication initial delivery timeout of " + number(timeout) +
                " is being reduced to " + number(MAX_SECONDS) +
                " because of implementation limits",
            WexaTraceLog::WEXA_WARNING);
        timeout = MAX_SECONDS;
    }
    return timeout;
}

void S::setupDeliveryRetryOptions()
{
    CIMApi::ObjectList instances;
    try {
        // The local server, through the server's own client.
        CIMApi api;
        instances = api.enumerateInstances(INTEROP, CIM_INDICATION_SERVICE, CIMApi::StringList(),
                                           api.getDefaultTimeout(), nullptr, nullptr, nullptr,
                                           WXNSmrPtr<WexaTransactionInfo>());
    } catch (const WexaBaseException& e) {
        log(RETRY_SOURCE, "Exception: " + e.getMessage(), WexaTraceLog::WEXA_ERROR);
        return;
    } catch (...) {
        log(RETRY_SOURCE, "Exception occurred", WexaTraceLog::WEXA_ERROR);
        return;
    }
    if (instances.IsNull() || instances->isEmpty())
        return;
    if (instances->entries() > 1)
        log(RETRY_SOURCE,
            "Found " + number(instances->entries()) + " instances of class " + INTEROP + ":" +
                CIM_INDICATION_SERVICE +
                " but expected only 1. Taking the values from the first non-null instance.",
            WexaTraceLog::WEXA_WARNING);
    WXNValSlistIterator<WXNSmrPtr<IWexaObject> > it(*instances);
    while (it()) {
        const WXNSmrPtr<IWexaObject>& service = it.key();
        if (service.IsNull())
            continue;
        WXNSmrPtr<IWexaValue> attempts = assignedValue(service, DELIVERY_RETRY_ATTEMPTS_PROPERTY);
        if (!attempts.IsNull())
            deliveryRetryAttempts = attempts->getAsUInt16();
        WXNSmrPtr<IWexaValue> interval = assignedValue(service, DELIVERY_RETRY_INTERVAL_PROPERTY);
        if (!interval.IsNull()) {
            // Capped before it is narrowed, so a large value cannot wrap
            // into a short one.
            const uint64_t seconds = interval->getAsUInt64();
            if (seconds > MAX_SECONDS) {
                log(RETRY_SOURCE,
                    "Requested indication retry delivery timeout of " + number(seconds) +
                        " is being reduced to " + number(MAX_SECONDS) +
                        " because of implementation limits",
                    WexaTraceLog::WEXA_WARNING);
                deliveryRetryInterval = MAX_SECONDS;
            } else {
                deliveryRetryInterval = static_cast<uint32_t>(seconds);
            }
        }
        break;
    }
}

}  // namespace cimxmlpa
