// Delivery of one matched indication to one listener destination, the
// subscription's OnFatalErrorPolicy on failure, and the table of persistent
// listener connections.
#include <exception>
#include <sstream>

#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "DeliveryInfo.h"
#include "FrontEndPluginManager.h"
#include "PersistentConnection.h"
#include "SMISIndicationManager.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPCodes.h"
#include "WXNHTTPException.h"
#include "WXNNetException.h"
#include "WexaBaseException.h"

namespace qumo {

std::map<WXNString, std::shared_ptr<PersistentConnection> >
    SMISIndicationManager::_persistentConnectionsMap;
WXNCriticalSection SMISIndicationManager::_persistentConnectionMapLock;

namespace {

WXNString pathTextOf(const WXNSmrPtr<IWexaObject>& object)
{
    if (object.IsNull() || object->getInstanceName().IsNull())
        return WXNString();
    return object->getInstanceName()->toString();
}

}  // namespace

SMISIndicationManager::AdapterList SMISIndicationManager::loadedAdapters()
{
    return FrontEndPluginManager::getInstance()->getPluginList();
}

SMISIndicationManager::AdapterPtr SMISIndicationManager::getAdapterForDestination(
    const WXNSmrPtr<IWexaObject>& destination)
{
    AdapterList adapters = protocolAdapters();
    if (adapters.IsNull())
        return AdapterPtr();
    WXNValSlistIterator<AdapterPtr> it(*adapters);
    while (++it) {
        try {
            if (!it.key().IsNull() && it.key()->canDeliverIndication(destination))
                return it.key();
        } catch (...) {
            log("getAdapterForDestination", "Unexpected exception", WexaTraceLog::WEXA_ERROR);
        }
    }
    return AdapterPtr();
}

SMISIndicationManager::Outcome SMISIndicationManager::deliverOnce(
    const WXNSmrPtr<DeliveryInfo>& info, uint32_t attemptsMade, uint32_t& retryInterval)
{
    const char* const op = "deliver";
    Outcome outcome = DELIVERED;
    const WXNString originatingNamespace = info->getOriginatingNamespace();
    const WXNSmrPtr<IWexaObject> indication = info->getIndication();
    const WXNSmrPtr<IWexaObject> destination = info->getDestination();
    const WXNSmrPtr<IWexaObject> subscription = info->getSubscription();
    const PropertyList propertyList = info->getPropertyList();

    WXNString error;
    WXNString name;
    WXNString url;
    try {
        name = getPropertyValueByName(destination, "Name");
        url = getPropertyValueByName(destination, DESTINATION);
        if (url.isNull()) {
            error = "Handler '" + pathTextOf(destination) + "' has NULL destination url";
        } else {
            log(op, "Attempting to deliver indication to: " + maskUrl(url),
                WexaTraceLog::WEXA_TRACE);
        }
        AdapterPtr adapter;
        if (error.isNull()) {
            adapter = getAdapterForDestination(destination);
            if (adapter.IsNull())
                error = "No suitable protocol adapter found for destination";
        }
        if (error.isNull()) {
            const bool sessionBased = getPropertyAsBoolean(destination, "isSessionBased", false);
            const uint16_t persistence = getPropertyAsUint16(destination, PERSISTENCE_TYPE, 2);
            bool delivered;
            uint16_t retryAttempts = 0;
            // Exports go over a connection of their own; a connection a
            // listener left for them is used while it lasts.
            if (persistence != 2 && sessionBased && findConnection(pathTextOf(destination)))
                delivered = _deliverOverPersistentConnection(adapter, originatingNamespace,
                                                             indication, destination,
                                                             propertyList);
            else if (deliveryQueue.load() != nullptr &&
                     adapter->deliveryRetryOptions(retryAttempts, retryInterval))
                delivered = adapter->attemptIndicationDelivery(originatingNamespace, indication,
                                                               destination, propertyList);
            else
                delivered = adapter->deliverIndication(originatingNamespace, indication,
                                                       destination, propertyList);
            if (!delivered && attemptsMade < retryAttempts) {
                outcome = RETRY;
                log(op,
                    "Delivery to destination '" + name + "' failed; attempt " +
                        WXNString::itoa(static_cast<long>(attemptsMade) + 2) + " of " +
                        WXNString::itoa(static_cast<long>(retryAttempts) + 1) + " in " +
                        WXNString::itoa(static_cast<long>(retryInterval)) + " s",
                    WexaTraceLog::WEXA_WARNING);
                return outcome;
            }
            if (!delivered) {
                outcome = FAILED;
                error = "ProtocolAdapter " + adapter->getAdapterName() +
                        " failed to deliver indication. OnFatalErrorPolicy=";
                uint16_t policy = 0;
                WXNSmrPtr<IWexaProperty> policyProperty =
                    subscription.IsNull()
                        ? WXNSmrPtr<IWexaProperty>()
                        : subscription->getPropertyByName(ON_FATAL_ERROR_POLICY, true);
                if (!policyProperty.IsNull() && !policyProperty->getValue().IsNull())
                    policy = policyProperty->getValue()->getAsUInt16();
                const WXNString subscriptionNamespace =
                    IWexaObject::getLocalNameSpace(subscription);
                switch (policy) {
                case 0:
                    error += "<not set>";
                    break;
                case 1:
                    error += "\"Other\"";
                    break;
                case 2:
                    error += "\"Ignore\"";
                    break;
                case 3: {
                    error += "\"Disable\"";
                    CWexaObject* copy = new CWexaObject(*subscription, true);
                    WXNSmrPtr<IWexaObject> disabled(copy);
                    WXNSmrPtr<IWexaValue> four(
                        new CWexaValue(static_cast<unsigned short>(4), CWexaType::uint16));
                    // A subscription that never had a state gets one: else
                    // nothing would be disabled.
                    WXNSmrPtr<IWexaProperty> state =
                        copy->getPropertyByName(SUBSCRIPTION_STATE, true);
                    if (state.IsNull())
                        copy->addProperty(WXNSmrPtr<IWexaProperty>(
                            new CWexaProperty(SUBSCRIPTION_STATE, four, false)));
                    else if (state->getValue().IsNull())
                        state->setValue(four);
                    else
                        copy->setProperty(SUBSCRIPTION_STATE, four, true);
                    PropertyList onlyState(new WXNValSlist<WXNString>);
                    onlyState->append(SUBSCRIPTION_STATE);
                    try {
                        modifyInstanceInProcess(subscriptionNamespace, disabled, onlyState);
                    } catch (const WexaBaseException& e) {
                        error = buildExceptionMessage(e, "CIMApi.modifyInstance");
                    }
                    log(op, "Disabling subscription instance " + pathTextOf(subscription),
                        WexaTraceLog::WEXA_WARNING);
                    break;
                }
                case 4: {
                    error += "\"Remove\"";
                    try {
                        deleteInstanceInProcess(subscriptionNamespace,
                                                subscription->getInstanceName());
                        log(op, "Deleted subscription instance " + pathTextOf(subscription),
                            WexaTraceLog::WEXA_WARNING);
                    } catch (const WexaBaseException& e) {
                        error = buildExceptionMessage(e, "CIMApi.deleteInstance");
                    }
                    int16_t destinationPersistence = 1;
                    WXNSmrPtr<IWexaProperty> persistenceProperty =
                        destination->getPropertyByName(PERSISTENCE_TYPE, true);
                    if (!persistenceProperty.IsNull() && !persistenceProperty->getValue().IsNull())
                        destinationPersistence =
                            static_cast<int16_t>(persistenceProperty->getValue()->getAsInt());
                    if (destinationPersistence == 3) {
                        removeConnection(pathTextOf(destination));
                        try {
                            deleteInstanceInProcess(subscriptionNamespace,
                                                    destination->getInstanceName());
                            log(op, "Deleted destination instance " + pathTextOf(destination),
                                WexaTraceLog::WEXA_WARNING);
                        } catch (const WexaBaseException& e) {
                            error = buildExceptionMessage(e, "CIMApi.deleteInstance");
                        }
                    }
                    break;
                }
                default:
                    break;
                }
            }
        }
    } catch (const WexaBaseException& e) {
        outcome = FAILED;
        error = buildExceptionMessage(e, "ProtocolAdapter.deliverIndication");
    } catch (const std::exception& e) {
        outcome = FAILED;
        // Anything else would end the delivery worker's thread for good.
        error = WXNString("Caught unexpected exception from ProtocolAdapter.deliverIndication: ") +
                e.what();
    } catch (...) {
        outcome = FAILED;
        error = "Caught unknown exception from ProtocolAdapter.deliverIndication";
    }
    if (!error.isNull())
        outcome = FAILED;
    const WXNString summary =
        (error.isNull() ? WXNString("Indication delivery successful") : error) +
        ". destination: " + name +
        ". url: " + (url.isNull() ? WXNString("<unknown>") : maskUrl(url));
    log(op, summary, error.isNull() ? WexaTraceLog::WEXA_TRACE : WexaTraceLog::WEXA_ERROR);
    return outcome;
}

bool SMISIndicationManager::_deliverOverPersistentConnection(
    const AdapterPtr& adapter, const WXNString& originatingNamespace,
    const WXNSmrPtr<IWexaObject>& indication, const WXNSmrPtr<IWexaObject>& destination,
    const PropertyList& propertyList)
{
    const char* const op = "_deliverOverPersistentConnection";
    const WXNString key = pathTextOf(destination);
    std::shared_ptr<PersistentConnection> connection = findConnection(key);
    if (!connection) {
        log(op, "Internal Error: No ostr found for the destination " + key,
            WexaTraceLog::WEXA_ERROR);
        return false;
    }
    // The body first, so that its length is known before the headers.
    std::ostringstream body;
    adapter->encodeIndication(body, originatingNamespace, indication, propertyList);
    const std::string content = body.str();

    bool written = false;
    {
        // One whole request at a time on a connection.
        std::lock_guard<std::mutex> request(connection->writeLock());
        WXNGenericHTTPOStream& out = *connection->getStream();
        const char* const crlf = WXNHTTPCodes::CRLF;
        try {
            out << "POST / HTTP/1.1" << crlf << "Content-Type: application/xml; charset=\"utf-8\""
                << crlf << "CIMExport: MethodRequest" << crlf
                << "CIMExportMethod: ExportIndication" << crlf
                << "Content-Length: " << content.size() << crlf << crlf;
            if (!out.good())
                throw WXNHTTPException("_deliverOverPersistentConnection", "stream not good", 0);
            out << content << "\n";
            out.flush();
            written = out.good();
            if (!written)
                log(op, "stream not good", WexaTraceLog::WEXA_ERROR);
        } catch (const WXNHTTPException& e) {
            log(op, buildExceptionMessage(e, op), WexaTraceLog::WEXA_ERROR);
        } catch (const WXNNetException& e) {
            log(op, buildExceptionMessage(e, op), WexaTraceLog::WEXA_ERROR);
        } catch (...) {
            log(op, "caught unknown exception", WexaTraceLog::WEXA_ERROR);
        }
    }
    // A connection that failed once is dead to the listener: drop it and
    // give its slot back.
    if (!written)
        dropConnection(key, connection);
    return written;
}

std::shared_ptr<PersistentConnection> SMISIndicationManager::findConnection(
    const WXNString& name) const
{
    WXNCriticalSectionGuard guard(_persistentConnectionMapLock);
    auto found = _persistentConnectionsMap.find(name);
    return found == _persistentConnectionsMap.end() ? std::shared_ptr<PersistentConnection>()
                                                    : found->second;
}

void SMISIndicationManager::dropConnection(const WXNString& name,
                                           const std::shared_ptr<PersistentConnection>& c)
{
    std::shared_ptr<PersistentConnection> dropped;
    WXNCriticalSectionGuard guard(_persistentConnectionMapLock);
    auto found = _persistentConnectionsMap.find(name);
    if (found != _persistentConnectionsMap.end() && found->second == c) {
        dropped = found->second;
        _persistentConnectionsMap.erase(found);
    }
}

void SMISIndicationManager::storeConnectionImpl(const WXNString& destinationName,
                                            WXNGenericHTTPOStream* stream)
{
    if (stream == nullptr)
        return;
    std::shared_ptr<PersistentConnection> connection(new PersistentConnection(stream));
    // The newest stream under a name wins: its client is still being
    // answered on it. The earlier one is closed when its last writer lets
    // go, outside the lock.
    std::shared_ptr<PersistentConnection> earlier;
    WXNCriticalSectionGuard guard(_persistentConnectionMapLock);
    std::shared_ptr<PersistentConnection>& slot = _persistentConnectionsMap[destinationName];
    earlier.swap(slot);
    slot = connection;
}

WXNGenericHTTPOStream* SMISIndicationManager::getConnection(const WXNString& destinationName) const
{
    std::shared_ptr<PersistentConnection> connection = findConnection(destinationName);
    return connection ? connection->getStream() : nullptr;
}

void SMISIndicationManager::removeConnection(const WXNString& destinationName)
{
    std::shared_ptr<PersistentConnection> connection;
    WXNCriticalSectionGuard guard(_persistentConnectionMapLock);
    auto found = _persistentConnectionsMap.find(destinationName);
    if (found == _persistentConnectionsMap.end())
        return;
    // Closed when the last writer lets go of it, outside the lock.
    connection = found->second;
    _persistentConnectionsMap.erase(found);
}

WXNString SMISIndicationManager::buildExceptionMessage(const WexaBaseException& e,
                                                       const WXNString& source) const
{
    return "Caught " + e.getType() + " from " + source + ".  Error Code: " +
           WXNString::itoa(e.getCode()) + "; Msg: " + e.getMessage();
}

}  // namespace qumo
