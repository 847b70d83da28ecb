#include "CClientIndicationManager.h"

#include <sys/random.h>

#include <cstdio>
#include <ctime>
#include <exception>
#include <mutex>
#include <string>

#include "CIMApi.h"
#include "CIMUtil.h"
#include "CWexaIndicationServer.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "IIndicationManager.h"
#include "ISecurityToken.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "NonNativeRegistrationHandler.h"
#include "NotificationWorker.h"
#include "ProviderCallRequestor.h"
#include "WXNCriticalSectionGuard.h"
#include "WXNHTMLText.h"
#include "WXNLog.h"
#include "WXNReaderWriterLockGuard.h"
#include "WexaBaseException.h"

namespace {

const uint32_t TABLE_BUCKETS = 150;
// The longest the start-up waits for the listener to bind.
const int32_t LISTENER_START_WAIT_MS = 15000;

const IWexaIndication::IndicationType KIND_BITS[] = {
    IWexaIndication::IndicationChange,       IWexaIndication::IndicationAddition,
    IWexaIndication::IndicationRemoval,      IWexaIndication::IndicationCreation,
    IWexaIndication::IndicationDestruction,  IWexaIndication::IndicationEnterRelationship,
    IWexaIndication::IndicationLeaveRelationship,
};
const unsigned KNOWN_KINDS = 0x7f;

void logLine(const char* source, const WXNString& message, WexaTraceLog::Severity severity)
{
    try {
        WXNLog::log(source, message, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

void logError(const char* source, const WXNString& message)
{
    logLine(source, message, WexaTraceLog::WEXA_ERROR);
}

void logInformation(const char* source, const WXNString& message)
{
    logLine(source, message, WexaTraceLog::WEXA_INFORMATION);
}

unsigned bitsOf(IWexaIndication::IndicationType type)
{
    return static_cast<unsigned>(type);
}

IWexaIndication::IndicationType lowestKind(IWexaIndication::IndicationType type)
{
    for (IWexaIndication::IndicationType bit : KIND_BITS) {
        if (bitsOf(type) & bitsOf(bit))
            return bit;
    }
    return IWexaIndication::IndicationInvalid;
}

std::string escapeHtml(const WXNString& value)
{
    return WXNHTMLText::escape(value);
}

WXNString makeSecret()
{
    unsigned char bytes[32];
    size_t got = 0;
    while (got < sizeof(bytes)) {
        const ssize_t n = ::getrandom(bytes + got, sizeof(bytes) - got, 0);
        if (n <= 0)
            throw std::runtime_error("the platform's random generator failed");
        got += static_cast<size_t>(n);
    }
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += hex[b >> 4];
        text += hex[b & 0xf];
    }
    return WXNString(text.c_str());
}

// The object embedded in the relationship object's property, or null.
WXNSmrPtr<IWexaObject> relatedObject(const WXNSmrPtr<IWexaObject>& relationship, const char* side)
{
    if (relationship.IsNull())
        return WXNSmrPtr<IWexaObject>();
    WXNSmrPtr<IWexaProperty> property = relationship->getPropertyByName(side);
    if (property.IsNull() || property->getValue().IsNull())
        return WXNSmrPtr<IWexaObject>();
    return property->getValue()->getObject();
}

}  // namespace

// ---- the one manager -------------------------------------------------------

namespace {

CClientIndicationManager* theManager = nullptr;
std::once_flag theManagerOnce;

void _init_client_ind_manager()
{
    theManager = new CClientIndicationManager();
}

}  // namespace

IWexaClientIndicationManager* getClientIndicationManager()
{
    std::call_once(theManagerOnce, _init_client_ind_manager);
    return theManager;
}

// ---- life ------------------------------------------------------------------

CClientIndicationManager::CClientIndicationManager()
    : WXNThread("CClientIndicationManager", true),
      _subscriberTable(hashKeyWXNStringToLower, TABLE_BUCKETS),
      _clientSessionID(static_cast<WXNuint32>(::time(nullptr))),
      _indicationQueue(new IndicationList()),
      _shutdownSemaphore(0),
      _sessionSecret(makeSecret()),
      _threadStarted(false),
      _threadEnded(0)
{
}

CClientIndicationManager::~CClientIndicationManager()
{
    // The thread uses the table, the queue and the locks until it has left
    // its loop.
    if (_threadStarted) {
        _shutdownSemaphore.release(1);
        _threadEnded.wait(-1);
    }
}

bool CClientIndicationManager::initialize(qumo::IQumoServer& server)
{
    WXNSmrPtr<CWexaIndicationServer> listener(new CWexaIndicationServer(server, false));
    {
        WXNCriticalSectionGuard guard(_serverLock);
        _indicationServer = listener;
    }
    listener->start();
    // Registrations must carry a bound port, so they wait for the bind.
    const bool listening = listener->waitUntilSettled(LISTENER_START_WAIT_MS) &&
                           listener->getIndicationServerPort() > 0;
    {
        WXNCriticalSectionGuard guard(_serverLock);
        if (!_threadStarted) {
            _threadStarted = start() == 0;
        }
    }
    return listening;
}

bool CClientIndicationManager::deinitialize()
{
    WXNCriticalSectionGuard guard(_serverLock);
    _indicationServer = WXNSmrPtr<CWexaIndicationServer>();
    return true;
}

int CClientIndicationManager::getIndicationServerPort()
{
    WXNCriticalSectionGuard guard(_serverLock);
    return _indicationServer.IsNull() ? 0 : _indicationServer->getIndicationServerPort();
}

WXNuint32 CClientIndicationManager::getSessionID()
{
    return _clientSessionID;
}

WXNString CClientIndicationManager::getSessionSecret()
{
    return _sessionSecret;
}

void CClientIndicationManager::setLegacyIndicationManager(
    const WXNSmrPtr<IIndicationManager>& manager)
{
    WXNCriticalSectionGuard guard(_serverLock);
    _legacyManager = manager;
}

// ---- subscribing -----------------------------------------------------------

WXNString CClientIndicationManager::_keyOf(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                           bool isClassBased)
{
    if (instanceName.IsNull())
        throw WexaBaseException("CClientIndicationManager", "QUMO", "_keyOf",
                                "no instance path to key the subscription", 1);
    return isClassBased ? instanceName->getClassname() : instanceName->toString();
}

WXNSmrPtr<IWexaInstanceName> CClientIndicationManager::_createCreationIndicationInstanceName()
{
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(
        "ObjectCreationIndicationInstance", WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(
                                                new WXNValSlist<WXNSmrPtr<IWexaProperty> >()),
        WXNSmrPtr<IWexaNameSpacePath>()));
}

WXNSmrPtr<IWexaInstanceName> CClientIndicationManager::_createDestroyIndicatonInstanceName()
{
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(
        "ObjectDestroyIndicationInstance", WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(
                                               new WXNValSlist<WXNSmrPtr<IWexaProperty> >()),
        WXNSmrPtr<IWexaNameSpacePath>()));
}

bool CClientIndicationManager::subscribe(WXNSmrPtr<IWexaInstanceName> instanceName,
                                         WXNSmrPtr<IWexaSubscriber> callBackInterface,
                                         IWexaIndication::IndicationType indicationType,
                                         WXNSmrPtr<IWexaSubscriptionFilter> filterProperties,
                                         bool isClassBased)
{
    const char* source = "CClientIndicationManager::subscribe";
    if (callBackInterface.IsNull()) {
        logError(source, "NULL Callback interface.");
        return false;
    }
    if (bitsOf(indicationType) == 0) {
        logError(source, "invalid indication type.");
        return false;
    }
    WXNSmrPtr<IWexaSubscriptionFilter> changeFilter;
    WXNSmrPtr<IWexaSubscriptionFilter> associationFilter;
    if (lowestKind(indicationType) == IWexaIndication::IndicationChange)
        changeFilter = filterProperties;
    else
        associationFilter = filterProperties;
    if (instanceName.IsNull()) {
        if (indicationType == IWexaIndication::IndicationCreation)
            instanceName = _createCreationIndicationInstanceName();
        else if (indicationType == IWexaIndication::IndicationDestruction)
            instanceName = _createDestroyIndicatonInstanceName();
    }
    if ((bitsOf(indicationType) & KNOWN_KINDS) == 0) {
        logError(source, "indication type unknown.");
        return false;
    }
    return _subscribe(instanceName, indicationType, changeFilter, associationFilter,
                      callBackInterface, isClassBased);
}

bool CClientIndicationManager::unsubscribe(WXNSmrPtr<IWexaInstanceName> instanceName,
                                           WXNSmrPtr<IWexaSubscriber> callBackInterface,
                                           IWexaIndication::IndicationType indicationType,
                                           WXNSmrPtr<IWexaSubscriptionFilter> filterProperties,
                                           bool isClassBased)
{
    const char* source = "CClientIndicationManager::unsubscribe";
    if (callBackInterface.IsNull()) {
        logError(source, "NULL Callback interface.");
        return false;
    }
    if (bitsOf(indicationType) == 0) {
        logError(source, "invalid indication type.");
        return false;
    }
    WXNSmrPtr<IWexaSubscriptionFilter> changeFilter;
    WXNSmrPtr<IWexaSubscriptionFilter> associationFilter;
    if (lowestKind(indicationType) == IWexaIndication::IndicationChange)
        changeFilter = filterProperties;
    else
        associationFilter = filterProperties;
    if (instanceName.IsNull()) {
        if (indicationType == IWexaIndication::IndicationCreation)
            instanceName = _createCreationIndicationInstanceName();
        else if (indicationType == IWexaIndication::IndicationDestruction)
            instanceName = _createDestroyIndicatonInstanceName();
    }
    if ((bitsOf(indicationType) & KNOWN_KINDS) == 0) {
        logError(source, "unknown indication type.");
        return false;
    }
    return _unsubscribe(instanceName, indicationType, changeFilter, associationFilter,
                        callBackInterface, isClassBased);
}

CClientIndicationManager::Entry CClientIndicationManager::_makeEntry(
    const WXNSmrPtr<IWexaInstanceName>& instanceName, IWexaIndication::IndicationType indicationType,
    const WXNSmrPtr<IWexaSubscriber>& callBackInterface,
    const WXNSmrPtr<IWexaSubscriptionFilter>& filterProperties,
    const WXNSmrPtr<IWexaSubscriptionFilter>& associatedClassNamesFilter)
{
    // The association filter belongs to the first association kind asked
    // for, in the order addition, removal, creation, destruction, enter and
    // leave relationship.
    WXNSmrPtr<IWexaSubscriptionFilter> association[6];
    const bool hasAssociationFilter =
        !associatedClassNamesFilter.IsNull() && !associatedClassNamesFilter->getFilterList().IsNull() &&
        associatedClassNamesFilter->getFilterList()->entries() > 0;
    if (hasAssociationFilter) {
        for (int i = 0; i < 6; ++i) {
            if (bitsOf(indicationType) & bitsOf(KIND_BITS[i + 1])) {
                association[i] = associatedClassNamesFilter;
                break;
            }
        }
    }
    return Entry(new CClientSubscriberTableEntry(instanceName, indicationType, callBackInterface,
                                                 filterProperties, association[0], association[1],
                                                 association[2], association[3], association[4],
                                                 association[5]));
}

bool CClientIndicationManager::_addEntry(const WXNString& key, const Entry& entry,
                                         bool& registerNeeded, Entry& diff, const char* source)
{
    try {
        WXNReaderWriterLockGuard guard(_tableLock, WXNLOCKTYPE_WRITER);
        WXNSmrPtr<CClientSubscriberList> list;
        if (!_subscriberTable.find(key, list) || list.IsNull()) {
            list = new CClientSubscriberList();
            _subscriberTable.insert(key, list);
        }
        registerNeeded = list->addSubscriber(entry, diff);
        return true;
    } catch (...) {
        logError(source, "exception occurred in subscribe method.");
    }
    return false;
}

bool CClientIndicationManager::_removeEntry(const WXNString& key, const Entry& entry,
                                            bool& deregisterNeeded, Entry& diff,
                                            const char* source)
{
    try {
        WXNReaderWriterLockGuard guard(_tableLock, WXNLOCKTYPE_WRITER);
        WXNSmrPtr<CClientSubscriberList> list;
        if (!_subscriberTable.find(key, list) || list.IsNull()) {
            logInformation(source, "client trying to unsubscribe an object that is not subscribed.");
            return false;
        }
        const uint64_t before = list->getList().entries();
        deregisterNeeded = list->removeSubscriber(entry, diff);
        const bool removed = list->getList().entries() < before;
        if (list->getList().isEmpty())
            _subscriberTable.remove(key);
        return removed;
    } catch (...) {
        logError(source, "exception occurred in unsubscribe method.");
    }
    return false;
}

bool CClientIndicationManager::_subscribe(WXNSmrPtr<IWexaInstanceName> instanceName,
                                          IWexaIndication::IndicationType indicationType,
                                          WXNSmrPtr<IWexaSubscriptionFilter> filterProperties,
                                          WXNSmrPtr<IWexaSubscriptionFilter> associatedClassNamesFilter,
                                          WXNSmrPtr<IWexaSubscriber> callBackInterface,
                                          bool isClassBased)
{
    const char* source = "CClientIndicationManager::_subscribe";
    NonNativeRegistrationHandler handler(
        instanceName, indicationType,
        !filterProperties.IsNull() ? filterProperties : associatedClassNamesFilter,
        callBackInterface);
    if (handler.registerObserver(true))
        return true;

    WXNString key;
    try {
        key = _keyOf(instanceName, isClassBased);
    } catch (...) {
        logError(source, "exception occurred in subscribe method.");
        return false;
    }
    const Entry entry = _makeEntry(instanceName, indicationType, callBackInterface,
                                   filterProperties, associatedClassNamesFilter);
    bool registerNeeded = false;
    Entry diff;
    if (!_addEntry(key, entry, registerNeeded, diff, source))
        return false;
    if (!registerNeeded || _registerWithServer(true, instanceName, diff, isClassBased))
        return true;
    // The server will send nothing for it: the entry goes again.
    bool ignored = false;
    Entry ignoredDiff;
    _removeEntry(key, entry, ignored, ignoredDiff, source);
    return false;
}

bool CClientIndicationManager::_unsubscribe(WXNSmrPtr<IWexaInstanceName> instanceName,
                                            IWexaIndication::IndicationType indicationType,
                                            WXNSmrPtr<IWexaSubscriptionFilter> filterProperties,
                                            WXNSmrPtr<IWexaSubscriptionFilter> associatedClassNamesFilter,
                                            WXNSmrPtr<IWexaSubscriber> callBackInterface,
                                            bool isClassBased)
{
    const char* source = "CClientIndicationManager::_unsubscribe";
    NonNativeRegistrationHandler handler(
        instanceName, indicationType,
        !filterProperties.IsNull() ? filterProperties : associatedClassNamesFilter,
        callBackInterface);
    if (handler.deregisterObserver(true))
        return true;

    WXNString key;
    try {
        key = _keyOf(instanceName, isClassBased);
    } catch (...) {
        logError(source, "exception occurred in unsubscribe method.");
        return false;
    }
    const Entry entry = _makeEntry(instanceName, indicationType, callBackInterface,
                                   filterProperties, associatedClassNamesFilter);
    bool deregisterNeeded = false;
    Entry diff;
    if (!_removeEntry(key, entry, deregisterNeeded, diff, source))
        return false;
    if (!deregisterNeeded || _registerWithServer(false, instanceName, diff, isClassBased))
        return true;
    // The server still sends what it was asked for: the entry stays.
    bool ignored = false;
    Entry ignoredDiff;
    _addEntry(key, entry, ignored, ignoredDiff, source);
    return false;
}

bool CClientIndicationManager::_registerWithServer(bool registerFlag,
                                                   const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                                   const Entry& diff, bool isClassBased)
{
    const char* source = registerFlag ? "CClientIndicationManager::_subscribe"
                                      : "CClientIndicationManager::_unsubscribe";
    bool hasListener = false;
    {
        WXNCriticalSectionGuard guard(_serverLock);
        hasListener = !_indicationServer.IsNull();
    }
    const int port = getIndicationServerPort();
    if (port == 0 && !hasListener) {
        // Not initialized (the legacy model is off): the server sends
        // nothing back, so there is nobody to register with.
        logInformation(source, "No indication listener: the subscription is kept in process only.");
        return true;
    }
    if (port <= 0) {
        logError(source, "The indication listener has no port: no registration is sent.");
        return false;
    }
    WXNString typeName = diff->getIndicationTypeAsString();
    WXNSmrPtr<IWexaSubscriptionFilter> filter;
    typedef WXNSmrPtr<IWexaSubscriptionFilter> (CClientSubscriberTableEntry::*Getter)() const;
    static const Getter getters[] = {
        &CClientSubscriberTableEntry::getChangeFilter,   &CClientSubscriberTableEntry::getAdditionFilter,
        &CClientSubscriberTableEntry::getRemovalFilter,  &CClientSubscriberTableEntry::getCreationFilter,
        &CClientSubscriberTableEntry::getDestroyFilter,
        &CClientSubscriberTableEntry::getEnterRelationshipFilter,
        &CClientSubscriberTableEntry::getLeaveRelationshipFilter,
    };
    for (int i = 0; i < 7; ++i) {
        if (bitsOf(diff->getIndicationType()) & bitsOf(KIND_BITS[i])) {
            filter = ((*diff).*getters[i])();
            break;
        }
    }
    WXNSmrPtr<IIndicationManager> legacy;
    {
        WXNCriticalSectionGuard guard(_serverLock);
        legacy = _legacyManager;
    }
    // The server's adapters take no registration requests: with a legacy
    // manager of its own, the registration is made with it directly.
    if (!legacy.IsNull()
            ? _registerInProcess(*legacy, registerFlag, instanceName, diff->getIndicationType(),
                                 filter, isClassBased)
            : _sendRegistration(registerFlag, instanceName, typeName, filter, isClassBased))
        return true;
    logError(source, registerFlag ? "CIMAPI exception while registering subscriber."
                                  : "CIMAPI exception while deregistering subscriber.");
    return false;
}

bool CClientIndicationManager::_registerInProcess(IIndicationManager& legacy, bool registerFlag,
                                                  const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                                  IWexaIndication::IndicationType indicationType,
                                                  const WXNSmrPtr<IWexaSubscriptionFilter>& filter,
                                                  bool isClassBased)
{
    // The server's own act, whoever's call led here: the subscriber is the
    // server's, and its exports carry this session's secret.
    struct OwnCall {
        OwnCall() { ProviderCallRequestor::enter(this, ProviderCallRequestor::Token(), true); }
        ~OwnCall() { ProviderCallRequestor::leave(this); }
    };
    try {
        OwnCall own;
        const WXNString host("127.0.0.1");
        WXNSmrPtr<CSubscriberID> id(
            new CSubscriberID(host, WXNString::itoa(getIndicationServerPort(), 10), getSessionID()));
        // A class named alone is looked up in the namespace a request
        // would have named.
        WXNSmrPtr<IWexaInstanceName> path = instanceName;
        if (path->getNameSpacePath().IsNull())
            path = new CWexaInstanceName(
                path->getClassname(), path->getKeyProperties(),
                WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", DEFAULT_NAMESPACE)));
        if (registerFlag)
            return legacy.subscribe(id, path, filter, indicationType, host, WXNString(),
                                    isClassBased);
        legacy.unsubscribe(id, path, filter, indicationType, isClassBased);
        return true;
    } catch (...) {
    }
    return false;
}

bool CClientIndicationManager::_sendRegistration(bool registerFlag,
                                                 const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                                 WXNString& indicationType,
                                                 const WXNSmrPtr<IWexaSubscriptionFilter>& filter,
                                                 bool isClassBased)
{
    try {
        CIMApi api;
        if (registerFlag)
            api.registerNetworkObserver(instanceName, indicationType, filter, getSessionID(),
                                        CIMApi::DefaultTimeout, nullptr, nullptr, "", isClassBased);
        else
            api.deregisterNetworkObserver(instanceName, indicationType, filter, getSessionID(),
                                          CIMApi::DefaultTimeout, nullptr, nullptr, "",
                                          isClassBased);
        return true;
    } catch (...) {
    }
    return false;
}

size_t CClientIndicationManager::countSubscriptions(WXNSmrPtr<IWexaInstanceName> instanceName,
                                                    WXNSmrPtr<IWexaSubscriber> subscriber,
                                                    bool isClassBased) const
{
    if (instanceName.IsNull())
        return 0;
    const WXNString key = _keyOf(instanceName, isClassBased);
    WXNReaderWriterLockGuard guard(_tableLock, WXNLOCKTYPE_READER);
    WXNSmrPtr<CClientSubscriberList> list;
    if (!_subscriberTable.find(key, list) || list.IsNull())
        return 0;
    size_t count = 0;
    WXNValSlistIterator<Entry> it(list->getList());
    while (it()) {
        if (!it.key().IsNull() && it.key()->getCallbackInterface().Get() == subscriber.Get())
            ++count;
    }
    return count;
}

// ---- the page --------------------------------------------------------------

WXNString CClientIndicationManager::_indicationFilterToString(
    const WXNSmrPtr<IWexaSubscriptionFilter>& filter)
{
    if (filter.IsNull())
        return "Filter is NULL";
    WXNSmrPtr<WXNValSlist<WXNString> > items = filter->getFilterList();
    if (items.IsNull())
        return "Item list is NULL";
    WXNString text("");
    WXNValSlistIterator<WXNString> it(*items);
    while (it())
        text += it.key() + " ";
    return text;
}

void CClientIndicationManager::dump(std::ostream& ostr)
{
    try {
        WXNReaderWriterLockGuard guard(_tableLock, WXNLOCKTYPE_READER);
        ostr << "<TABLE BORDER>"
             << "<TR><TH>Instance Name</TH><TH>Subscriber</TH><TH>Filter</TH></TR>";
        WXNValMapIterator<WXNString, WXNSmrPtr<CClientSubscriberList> > keys(_subscriberTable);
        while (keys()) {
            const WXNSmrPtr<CClientSubscriberList> list = keys.value();
            if (list.IsNull())
                continue;
            const std::string key = escapeHtml(keys.key());
            WXNValSlistIterator<Entry> it(list->getList());
            while (it()) {
                const Entry& entry = it.key();
                ostr << "<TR>"
                     << "<TD>" << key << "</TD>"
                     << "<TD>" << escapeHtml(entry->getIndicationTypeAsString()) << "</TD>"
                     << "<TD>" << "Change: " << escapeHtml(_indicationFilterToString(entry->getChangeFilter()))
                     << "<BR>" << "Addition: "
                     << escapeHtml(_indicationFilterToString(entry->getAdditionFilter())) << "<BR>"
                     << "Removal: " << escapeHtml(_indicationFilterToString(entry->getRemovalFilter()))
                     << "</TD>"
                     << "</TR>";
            }
        }
        ostr << "</TABLE>" << std::endl;
    } catch (...) {
        logError("CClientIndicationManager::dump", "exception occurred.");
    }
}

// ---- the queue and delivery --------------------------------------------------

void CClientIndicationManager::postIndication(WXNSmrPtr<IWexaIndication> indication)
{
    queueIndication(indication);
}

bool CClientIndicationManager::queueIndication(const WXNSmrPtr<IWexaIndication>& indication)
{
    const char* source = "CClientIndicationManager::postIndication";
    try {
        WXNCriticalSectionGuard guard(_queueLock);
        if (indication.IsNull()) {
            logError(source, "NULL indication encountered.");
            return false;
        }
        WXNSmrPtr<CWexaIndication> typed;
        ForceCopySmrPtr(typed, indication);
        if (typed.IsNull()) {
            logError(source, "exception while posting indication.");
            return false;
        }
        _indicationQueue->append(typed);
        return true;
    } catch (...) {
        logError(source, "exception while posting indication.");
    }
    return false;
}

void CClientIndicationManager::execute()
{
    for (;;) {
        if (_shutdownSemaphore.wait(CLIENT_INDICATION_MANAGER_WAKEUP_TIME))
            break;
        _processIndications();
    }
    _threadEnded.release(1);
}

void CClientIndicationManager::_processIndications()
{
    const char* source = "CClientIndicationManager::_processIndications";
    WXNSmrPtr<IndicationList> taken;
    try {
        WXNCriticalSectionGuard guard(_queueLock);
        if (!_indicationQueue->isEmpty()) {
            taken = _indicationQueue;
            _indicationQueue = new IndicationList();
        }
    } catch (...) {
        logError(source, "exception while copying indications.");
    }
    if (taken.IsNull())
        return;
    // One failing indication does not take the rest of its batch with it.
    WXNValSlistIterator<WXNSmrPtr<CWexaIndication> > it(*taken);
    while (it()) {
        try {
            _notify(it.key());
        } catch (...) {
            logError(source, "exception while notifying indications.");
        }
    }
}

bool CClientIndicationManager::_notify(const WXNSmrPtr<CWexaIndication>& indication)
{
    const char* source = "CClientIndicationManager::_notify";
    const char* lookup = "CClientIndicationManager::notify";
    WXNSmrPtr<WXNValSlist<Entry> > subscribers;
    try {
        WXNReaderWriterLockGuard guard(_tableLock, WXNLOCKTYPE_READER);
        const IWexaIndication::IndicationIntent intent = indication->getIndicationIntent();
        if (intent != IWexaIndication::IndicationClass) {
            WXNSmrPtr<IWexaObject> watched =
                indication->getIndicationType() == IWexaIndication::IndicationChange
                    ? indication->getObject()
                    : relatedObject(indication->getObject(), "left");
            WXNSmrPtr<CClientSubscriberList> list;
            if (!watched.IsNull() && !watched->getInstanceName().IsNull() &&
                _subscriberTable.find(watched->getInstanceName()->toString(), list) && !list.IsNull())
                subscribers = list->getSubscribersToNotify(indication);
            else
                logInformation(lookup, "InstanceName not found in the table.");
        }
        if (intent != IWexaIndication::IndicationInstance) {
            const WXNSmrPtr<WXNValSlist<WXNString> > classes = indication->getIndicationClassList();
            if (classes.IsNull()) {
                logInformation(lookup, "Class List is null.");
            } else {
                bool anyClass = false;
                WXNValSlistIterator<WXNString> it(*classes);
                while (it()) {
                    WXNSmrPtr<CClientSubscriberList> list;
                    if (!_subscriberTable.find(it.key(), list) || list.IsNull())
                        continue;
                    anyClass = true;
                    WXNSmrPtr<WXNValSlist<Entry> > more = list->getSubscribersToNotify(indication);
                    if (subscribers.IsNull())
                        subscribers = new WXNValSlist<Entry>();
                    WXNValSlistIterator<Entry> m(*more);
                    while (m())
                        subscribers->append(m.key());
                }
                if (!anyClass)
                    logInformation(lookup, "ClassName not found in the table.");
            }
        }
    } catch (...) {
        logError(source, "exception occurred while notifying the clients.");
    }

    if (indication->getIndicationType() == IWexaIndication::IndicationRemoval &&
        indication->getIndicationData() == reinterpret_cast<void*>(1)) {
        try {
            WXNSmrPtr<IWexaObject> destroyed = relatedObject(indication->getObject(), "right");
            if (!destroyed.IsNull() && !destroyed->getInstanceName().IsNull()) {
                WXNReaderWriterLockGuard guard(_tableLock, WXNLOCKTYPE_WRITER);
                _subscriberTable.remove(destroyed->getInstanceName()->toString());
            }
        } catch (...) {
            logError(source, "exception while removing the instanceName from the table.");
        }
    }
    _deliver(subscribers, indication);
    return true;
}

void CClientIndicationManager::_deliver(const WXNSmrPtr<WXNValSlist<Entry> >& subscribers,
                                        const WXNSmrPtr<CWexaIndication>& indication)
{
    if (subscribers.IsNull() || subscribers->isEmpty())
        return;
    if (subscribers->entries() == 1) {
        subscribers->at(0)->notify(indication);
        return;
    }
    try {
        WXNValSlist<WXNSmrPtr<NotificationWorker> > workers;
        WXNValSlistIterator<Entry> it(*subscribers);
        while (it()) {
            WXNSmrPtr<NotificationWorker> worker(new NotificationWorker(it.key(), indication));
            workers.append(worker);
            worker->start();
        }
        WXNValSlistIterator<WXNSmrPtr<NotificationWorker> > w(workers);
        while (w())
            w.key()->wait(-1);
    } catch (...) {
        logError("CClientIndicationManager::_notify",
                 "exception while threading notifications to clients.");
    }
}
