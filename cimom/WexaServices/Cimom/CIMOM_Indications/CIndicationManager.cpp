#include "CIndicationManager.h"

#include <time.h>

#include <string>

#include "CCIMOMAdditionIndicationFilter.h"
#include "CCIMOMAssociationIndicationFilter.h"
#include "CCIMOMClass.h"
#include "CCIMOMClassManager.h"
#include "CCIMOMCreationIndicationFilter.h"
#include "CCIMOMDeletedFilterRecord.h"
#include "CCIMOMDestructionIndicationFilter.h"
#include "CCIMOMEnterAssociationIndicationFilter.h"
#include "CCIMOMEnterRelationshipIndicationFilter.h"
#include "CCIMOMFilterSubscriberMap.h"
#include "CCIMOMLeaveAssociationIndicationFilter.h"
#include "CCIMOMLeaveRelationshipIndicationFilter.h"
#include "CCIMOMRemoveIndicationFilter.h"
#include "CIMOMException.h"
#include "CIMOMTransaction.h"
#include "CIMUtil.h"
#include "CIndicationNotifier.h"
#include "CWexaDebugTools.h"
#include "CWexaObject.h"
#include "CWexaSubscriptionFilter.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IQumoServer.h"
#include "IWexaClientIndicationManager.h"
#include "IWexaObject.h"
#include "IWexaType.h"
#include "QumoConfigManager.h"
#include "WXNCIMStatus.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTMLText.h"
#include "WXNLog.h"
#include "WXNReaderWriterLockGuard.h"
#include "WXNSocket.h"
#include "WexaProviderInfo.h"

namespace {

const char kSource[] = "CIndicationManager";
const char kCatchAll[] = "WexaCimom_CatchAll";
const char kChannelSource[] = "CSubscriberNetworkConnectionMonitor::registerNotificationChannel";

typedef IWexaIndication::IndicationType Type;

void serverLog(const WXNString& source, const WXNString& text, WexaTraceLog::Severity severity)
{
    WXNLog::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

void cimLog(const WXNString& text, WexaTraceLog::Severity severity)
{
    CIMUtil::Log(kSource, text, severity, WXNLog::CIMOMLOG);
}

// The seven types whose counts and filters a table entry keeps.
const Type kTrackedTypes[] = {
    IWexaIndication::IndicationChange,      IWexaIndication::IndicationAddition,
    IWexaIndication::IndicationRemoval,     IWexaIndication::IndicationCreation,
    IWexaIndication::IndicationDestruction, IWexaIndication::IndicationEnterRelationship,
    IWexaIndication::IndicationLeaveRelationship,
};

unsigned int countOf(const CWexaIndicationFilterProcessor& p, int slot)
{
    switch (slot) {
    case 0: return p.getChangeSubscriptionReferenceCount();
    case 1: return p.getAdditionSubscriptionReferenceCount();
    case 2: return p.getRemovalSubscriptionReferenceCount();
    case 3: return p.getCreationSubscriptionReferenceCount();
    case 4: return p.getDestroySubscriptionReferenceCount();
    case 5: return p.getEnterRelationshipReferenceCount();
    default: return p.getLeaveRelationshipReferenceCount();
    }
}

WXNSmrPtr<IWexaSubscriptionFilter> filterOf(const CWexaIndicationFilterProcessor& p, int slot)
{
    switch (slot) {
    case 0: return p.getChangeFilter();
    case 1: return p.getAdditionFilter();
    case 2: return p.getRemovalFilter();
    case 3: return p.getCreationFilter();
    case 4: return p.getDestroyFilter();
    case 5: return p.getEnterRelationshipFilter();
    default: return p.getLeaveRelationshipFilter();
    }
}

struct Counts {
    unsigned int value[7];
    explicit Counts(const CWexaIndicationFilterProcessor& p)
    {
        for (int i = 0; i < 7; ++i)
            value[i] = countOf(p, i);
    }
};

// The types whose count went from 0 to more (rising) or down to 0.
Type changedTypes(const Counts& before, const Counts& after, bool rising)
{
    int32_t mask = 0;
    for (int i = 0; i < 7; ++i) {
        const bool changed = rising ? before.value[i] == 0 && after.value[i] != 0
                                    : before.value[i] != 0 && after.value[i] == 0;
        if (changed)
            mask |= kTrackedTypes[i];
    }
    return static_cast<Type>(mask);
}

bool isReference(const WXNSmrPtr<IWexaValue>& value)
{
    // A null value raises WXNSmrPtr's null-pointer exception, as a missing
    // association end must.
    WXNSmrPtr<IWexaType> type = value->getType();
    return !type.IsNull() && type->isReference();
}

// Every value written into the status page is escaped: keys, host names
// and filter texts come from clients.
std::string escapeHtml(const WXNString& text)
{
    return WXNHTMLText::escape(text);
}

// A key as the status page shows it: a blank before every fiftieth
// character, so that long paths can wrap.
std::string wrappedKey(const WXNString& key)
{
    std::string out;
    const size_t length = key.isNull() ? 0 : key.length();
    for (size_t i = 0; i < length; ++i) {
        if (i % 50 == 0)
            out += ' ';
        out += escapeHtml(WXNString(std::string(1, key.data()[i]).c_str()));
    }
    return out;
}

CLegacySubscriber::Token ownerOf(const WXNSmrPtr<CSubscriber>& subscriber)
{
    const CLegacySubscriber* legacy = dynamic_cast<const CLegacySubscriber*>(subscriber.Get());
    return legacy == nullptr ? CLegacySubscriber::Token() : legacy->getOwner();
}

// Whether the identity is this process's own loop-back indication listener,
// whose exports must carry its secret.
bool isOwnListener(const CSubscriberID& id)
{
    if (!id.getHostName().equalsIgnoreCase("127.0.0.1"))
        return false;
    IWexaClientIndicationManager* client = getClientIndicationManager();
    if (client == nullptr)
        return false;
    const int port = client->getIndicationServerPort();
    return port > 0 && id.getPortNumber() == WXNString::itoa(port, 10) &&
           id.getSessionID() == client->getSessionID();
}

// The manager's lock for a scope, releasable early.
class ReadLock : public WXNReaderWriterLockGuard {
public:
    explicit ReadLock(WXNReaderWriterLock& lock)
        : WXNReaderWriterLockGuard(lock, WXNLOCKTYPE_READER)
    {
    }
    void release() { releaseLock(); }
};

class WriteLock : public WXNReaderWriterLockGuard {
public:
    explicit WriteLock(WXNReaderWriterLock& lock)
        : WXNReaderWriterLockGuard(lock, WXNLOCKTYPE_WRITER)
    {
    }
    void release() { releaseLock(); }
};

// The class manager's lock, released exactly once.
class ClassLock {
public:
    ClassLock(CCIMOMClassManager& manager, bool write) : _manager(manager), _write(write)
    {
        if (_write)
            _manager.lockForWrite();
        else
            _manager.lockForRead();
        _held = true;
    }
    ~ClassLock() { release(); }
    void release()
    {
        if (!_held)
            return;
        _held = false;
        if (_write)
            _manager.unLockForWrite();
        else
            _manager.unLockForRead();
    }

private:
    CCIMOMClassManager& _manager;
    bool _write;
    bool _held = false;
};

CCIMOMClassManager& classManager()
{
    CCIMOMClassManager* manager = CCIMOMClassManager::getInstance();
    if (manager == nullptr)
        throw CIMOMException(kSource, "The legacy class tree is not initialized.", CIM_ERR_FAILED);
    return *manager;
}

}  // namespace

// ---- deleted-subscriber records ---------------------------------------------

CIndicationManager::CDeletedSubscriberRecord::CDeletedSubscriberRecord(
    WXNSmrPtr<CSubscriber> subscriber)
    : _subscriber(subscriber),
      _subscriberInstanceNameList(new WXNValSlist<WXNSmrPtr<CSubscriberList> >())
{
}

void CIndicationManager::CDeletedSubscriberRecord::addTableEntry(
    WXNSmrPtr<IWexaInstanceName> instanceName, WXNSmrPtr<CSubscriberTableEntry> entry)
{
    WXNSmrPtr<CSubscriberList> list(new CSubscriberList(instanceName));
    list->addEntry(entry);
    _subscriberInstanceNameList->append(list);
}

// ---- life --------------------------------------------------------------------

CIndicationManager::CIndicationManager(qumo::IQumoServer& server)
    : _qumoServer(server),
      _transactionTimeout(600),
      _subscriberTable(hashKeyWXNStringToLower, 150),
      _serverSessionID(0),
      _sendTimeout(120000),
      _indicationsEnabled(false)
{
    _serverSessionID = static_cast<WXNuint32>(::time(nullptr));
    // Both self-pointers own this through their own counts; the destructor
    // clears them, so that sharers that outlive the manager hold null.
    _smartThis = WXNSmrPtr<ISubscriberManager>(this);
    _iWexaSubscriberPtr = WXNSmrPtr<IWexaSubscriber>(this);
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings != nullptr)
        settings->getSint32("QUMO", "CimTransactionTimeout", _transactionTimeout);
}

CIndicationManager::~CIndicationManager()
{
    stop();
    _connectionMonitor = WXNSmrPtr<CSubscriberNetworkConnectionMonitor>();
    _indicationNotifer = WXNSmrPtr<CIndicationNotifier>();
    _smartThis.Set(nullptr);
    _iWexaSubscriberPtr.Set(nullptr);
}

void CIndicationManager::start()
{
    WXNSmrPtr<CSubscriberNetworkConnectionMonitor> monitor(
        new CSubscriberNetworkConnectionMonitor(_smartThis));
    try {
        _indicationNotifer = new CIndicationNotifier(_smartThis);
    } catch (...) {
        monitor->shutdown();
        throw;
    }
    // Its thread may already remove subscribers, which reads the pointer
    // under the lock.
    WriteLock lock(_indicationManagerLock);
    _connectionMonitor = monitor;
}

void CIndicationManager::stop()
{
    // The pointers stay: other threads may still read them.
    try {
        if (!_connectionMonitor.IsNull())
            _connectionMonitor->shutdown();
    } catch (...) {
    }
    try {
        if (!_indicationNotifer.IsNull())
            _indicationNotifer->shutdown();
    } catch (...) {
    }
}

bool CIndicationManager::_subscribersChanged()
{
    return _connectionMonitor.IsNull() || _connectionMonitor->subscriptionChangeOccured();
}

void CIndicationManager::initialize(WXNSmrPtr<CIndicationManager>) {}

void CIndicationManager::enableIndications()
{
    _indicationsEnabled = true;
}

void CIndicationManager::disableIndications()
{
    _indicationsEnabled = false;
}

bool CIndicationManager::getIndicationsEnabled() const
{
    return _indicationsEnabled;
}

WXNSmrPtr<CIndicationNotifier> CIndicationManager::getIndicationNotifier() const
{
    return _indicationNotifer;
}

WXNSmrPtr<IWexaSubscriber> CIndicationManager::getSmartSubscriber()
{
    return _iWexaSubscriberPtr;
}

// ---- subscriber registry -----------------------------------------------------

bool CIndicationManager::addSubscriber(WXNSmrPtr<CSubscriber> subscriber)
{
    bool kept = false;
    WriteLock lock(_indicationManagerLock);
    try {
        _subscribers.append(subscriber);
        kept = true;
        if (!_subscribersChanged()) {
            // The monitor would never watch its connection.
            _subscribers.removeLast();
            kept = false;
        }
    } catch (...) {
        WXNString id = subscriber.IsNull() || subscriber->getSubscriberID().IsNull()
                           ? WXNString()
                           : subscriber->getSubscriberID()->toString();
        serverLog("CIndicationManager::addSubscriber",
                  "An unknown exception occured while adding the subscriber '" + id + "'",
                  WexaTraceLog::WEXA_ERROR);
    }
    return kept;
}

const WXNSmrPtr<CSubscriber> CIndicationManager::findSubscriber(CSubscriberID const& subscriberID,
                                                                bool exactMatch) const
{
    WXNValSlistIterator<WXNSmrPtr<CSubscriber> > it(_subscribers);
    while (it()) {
        WXNSmrPtr<CSubscriber> subscriber = it.key();
        if (subscriber.IsNull()) {
            cimLog("NULL subscriber entry in list", WexaTraceLog::WEXA_ERROR);
            continue;
        }
        const CSubscriberID& id = *subscriber->getSubscriberID();
        if (exactMatch ? id == subscriberID : id != subscriberID)
            return subscriber;
    }
    return WXNSmrPtr<CSubscriber>();
}

void CIndicationManager::removeSubscriber(CSubscriberID const& subscriberID, bool informMonitor,
                                          bool cleanupDeleted)
{
    {
        WriteLock lock(_indicationManagerLock);
        try {
            WXNSmrPtr<CSubscriber> removed;
            for (uint64_t i = 0; i < _subscribers.entries(); ++i) {
                WXNSmrPtr<CSubscriber> subscriber = _subscribers.at(i);
                if (subscriber.IsNull() || !(*subscriber->getSubscriberID() == subscriberID))
                    continue;
                if (informMonitor)
                    _subscribersChanged();
                removed = subscriber;
                _subscribers.removeAt(i);
                break;
            }
            if (!removed.IsNull())
                _deleteSubscriber(removed);
        } catch (...) {
            serverLog("CIndicationManager::removeSubscriber",
                      "An unknown exception occured while removing the subscriber '" +
                          subscriberID.toString() + "'",
                      WexaTraceLog::WEXA_ERROR);
        }
    }
    if (cleanupDeleted)
        _cleanupDeletedSubscribers();
}

void CIndicationManager::removeAllSubscribers(bool informMonitor, bool cleanupDeleted)
{
    {
        WriteLock lock(_indicationManagerLock);
        for (uint64_t i = _subscribers.entries(); i > 0; --i) {
            WXNSmrPtr<CSubscriber> subscriber;
            try {
                subscriber = _subscribers.at(i - 1);
                if (informMonitor)
                    _subscribersChanged();
                _subscribers.removeAt(i - 1);
            } catch (...) {
                WXNString id = subscriber.IsNull() ? WXNString()
                                                   : subscriber->getSubscriberID()->toString();
                serverLog("CIndicationManager::removeSubscriber",
                          "An unknown exception occured while removing the subscriber '" + id + "'",
                          WexaTraceLog::WEXA_ERROR);
            }
            if (!subscriber.IsNull())
                _deleteSubscriber(subscriber);
        }
    }
    if (cleanupDeleted)
        _cleanupDeletedSubscribers();
}

void CIndicationManager::_deleteSubscriber(WXNSmrPtr<CSubscriber> subscriber)
{
    WXNString id;
    bool classLockTaken = false;
    CCIMOMClassManager* manager = nullptr;
    try {
        WXNSmrPtr<CSubscriberID> identity = subscriber->getSubscriberID();
        id = identity->toString();
        WXNSmrPtr<CDeletedSubscriberRecord> record(new CDeletedSubscriberRecord(subscriber));
        WXNValSlist<WXNString> emptied;
        bool found = false;
        {
            WXNValMapIterator<WXNString, WXNSmrPtr<CSubscriberList> > it(_subscriberTable);
            while (it()) {
                WXNSmrPtr<CSubscriberList> list = it.value();
                if (list.IsNull())
                    continue;
                CSubscriberList::EntryList entries(list->getList());
                WXNValSlistIterator<WXNSmrPtr<CSubscriberTableEntry> > e(entries);
                while (e()) {
                    WXNSmrPtr<CSubscriberTableEntry> entry = e.key();
                    if (entry.IsNull() || !(*entry->getSubscriber()->getSubscriberID() == *identity))
                        continue;
                    record->addTableEntry(list->getInstanceName(), entry);
                    list->getList().removeObject(entry);
                    if (list->isEmpty())
                        emptied.append(it.key());
                    found = true;
                    break;
                }
            }
        }
        WXNValSlistIterator<WXNString> k(emptied);
        while (k()) {
            WXNSmrPtr<CSubscriberList> list;
            if (_subscriberTable.find(k.key(), list) && (list.IsNull() || list->isEmpty()))
                _subscriberTable.remove(k.key());
        }
        if (found)
            _addDeletedSubscriber(record);

        manager = CCIMOMClassManager::getInstance();
        if (manager == nullptr)
            return;
        manager->lockForWrite();
        classLockTaken = true;
        WXNSmrPtr<CCIMOMClass> root = manager->lookup(WXNString(kCatchAll));
        WXNSmrPtr<DeletedFilterList> filters(new DeletedFilterList());
        root->removeSubscriber(*identity, filters);
        _addDeletedFilters(filters);
        classLockTaken = false;
        manager->unLockForWrite();
    } catch (...) {
        if (classLockTaken) {
            serverLog("CIndicationManager::_deleteSubscriber",
                      "An Unknown exception occured remove the subscriber " + id,
                      WexaTraceLog::WEXA_ERROR);
            manager->unLockForWrite();
        } else {
            serverLog("CIndicationManager::_deleteSubscriber (CCIMOMClass.removeSubscriber)",
                      "An Unknown exception occured remove the subscriber " + id,
                      WexaTraceLog::WEXA_ERROR);
        }
    }
}

void CIndicationManager::_addDeletedSubscriber(WXNSmrPtr<CDeletedSubscriberRecord> record)
{
    try {
        ReadLock lock(_indicationManagerLock);
        if (_deletedSubscribersList.IsNull())
            _deletedSubscribersList = new DeletedSubscriberList();
        _deletedSubscribersList->append(record);
    } catch (...) {
    }
}

void CIndicationManager::_addDeletedFilters(WXNSmrPtr<DeletedFilterList> records)
{
    try {
        ReadLock lock(_indicationManagerLock);
        if (_deletedFiltersList.IsNull())
            _deletedFiltersList = new DeletedFilterList();
        if (!records.IsNull())
            _deletedFiltersList->append(*records);
    } catch (...) {
    }
}

void CIndicationManager::_getDeletedSubscribersList(WXNSmrPtr<DeletedSubscriberList>& subscribers,
                                                    WXNSmrPtr<DeletedFilterList>& filters)
{
    try {
        WriteLock lock(_indicationManagerLock);
        subscribers = _deletedSubscribersList;
        _deletedSubscribersList = new DeletedSubscriberList();
        filters = _deletedFiltersList;
        _deletedFiltersList = new DeletedFilterList();
    } catch (...) {
    }
}

void CIndicationManager::_cleanupDeletedSubscribers()
{
    WXNSmrPtr<DeletedSubscriberList> subscribers;
    WXNSmrPtr<DeletedFilterList> filters;
    _getDeletedSubscribersList(subscribers, filters);
    if (!subscribers.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<CDeletedSubscriberRecord> > it(*subscribers);
        while (it())
            _deleteSubscriberFromProviders(it.key());
    }
    if (!filters.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<CCIMOMDeletedFilterRecord> > it(*filters);
        while (it())
            _deleteFilterFromProviders(it.key());
    }
}

size_t CIndicationManager::_pendingDeletedSubscribers()
{
    ReadLock lock(_indicationManagerLock);
    return _deletedSubscribersList.IsNull() ? 0 : _deletedSubscribersList->entries();
}

size_t CIndicationManager::_pendingDeletedFilters()
{
    ReadLock lock(_indicationManagerLock);
    return _deletedFiltersList.IsNull() ? 0 : _deletedFiltersList->entries();
}

void CIndicationManager::_checkOwner(const CSubscriber& subscriber, const Token& caller,
                                     const char* where)
{
    if (CLegacySubscriber::isOwnedBy(subscriber, caller))
        return;
    throw CIMOMException(where, "The subscriber '" + subscriber.getSubscriberID()->toString() +
                                    "' belongs to another caller.",
                         CIM_ERR_ACCESS_DENIED);
}

WXNSmrPtr<CSubscriber> CIndicationManager::_subscriberFor(
    const WXNSmrPtr<CSubscriberID>& subscriberID, const WXNString& localHostName,
    const WXNString& localPortNumber, const Token& caller)
{
    WXNSmrPtr<CSubscriber> subscriber = findSubscriber(*subscriberID, true);
    if (!subscriber.IsNull()) {
        _checkOwner(*subscriber, caller, kSource);
        return subscriber;
    }
    const WXNString secret = caller.IsNull() && isOwnListener(*subscriberID)
                                 ? getClientIndicationManager()->getSessionSecret()
                                 : WXNString();
    subscriber = new CLegacySubscriber(subscriberID, localHostName, localPortNumber,
                                       WXNSmrPtr<CSubscriberNetworkConnection>(), caller, secret);
    if (!addSubscriber(subscriber))
        throw CIMOMException(kSource,
                             "The subscriber '" + subscriberID->toString() + "' could not be added.",
                             CIM_ERR_FAILED);
    return subscriber;
}

// ---- instance form -----------------------------------------------------------

bool CIndicationManager::subscribe(WXNSmrPtr<CSubscriberID> subscriberID,
                                   WXNSmrPtr<IWexaInstanceName> instanceName,
                                   WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                   IWexaIndication::IndicationType indicationType,
                                   WXNString const& localHostName,
                                   WXNString const& localPortNumber, bool const& classBased)
{
    cimLog("'" + subscriberID->toString() + "' subscribed to '" +
               CWexaDebugTools::indicationTypeToString(indicationType) + "' on '" +
               instanceName->toString() + "' (" + CWexaDebugTools::indicationFilterToString(filter) +
               ")",
           WexaTraceLog::WEXA_TRACE);
    const Token caller = CLegacySubscriber::currentCaller();
    WXNSmrPtr<IWexaSubscriptionFilter> difference(new CWexaSubscriptionFilter());
    const WXNString key = classBased ? instanceName->getClassname() : instanceName->toString();
    Type rising = IWexaIndication::IndicationInvalid;
    Token token;
    {
        WriteLock lock(_indicationManagerLock);
        WXNSmrPtr<CSubscriber> subscriber =
            _subscriberFor(subscriberID, localHostName, localPortNumber, caller);
        token = ownerOf(subscriber);
        WXNSmrPtr<CSubscriberList> list;
        WXNSmrPtr<CSubscriberTableEntry> entry;
        if (_subscriberTable.find(key, list) && !list.IsNull()) {
            entry = list->lookup(*subscriberID);
        } else {
            list = new CSubscriberList(instanceName);
            _subscriberTable.insert(key, list);
        }
        if (entry.IsNull()) {
            entry = new CSubscriberTableEntry(subscriber, classBased);
            list->addEntry(entry);
        }
        CWexaIndicationFilterProcessor& processor = entry->getIndicationFilterProcessor();
        const Counts before(processor);
        unsigned int newCount = 0;
        processor.subscribe(indicationType, filter, difference, &newCount);
        rising = changedTypes(before, Counts(processor), true);
    }
    try {
        // Every type whose count left 0 is registered, not only the one the
        // processor reported last.
        if (!filter.IsNull()) {
            if (!difference->isEmpty())
                _subscribeToProvider(instanceName, indicationType, difference, classBased, token);
        } else if (rising != IWexaIndication::IndicationInvalid) {
            _subscribeToProvider(instanceName, rising, filter, classBased, token);
        }
    } catch (...) {
        // The client is told of the failure: nothing of it stays recorded,
        // and what some providers took before it is withdrawn.
        {
            WriteLock lock(_indicationManagerLock);
            WXNSmrPtr<CSubscriberList> list;
            if (_subscriberTable.find(key, list) && !list.IsNull()) {
                WXNSmrPtr<CSubscriberTableEntry> entry = list->lookup(*subscriberID);
                if (!entry.IsNull()) {
                    CWexaIndicationFilterProcessor& processor = entry->getIndicationFilterProcessor();
                    unsigned int count = 0;
                    processor.unsubscribe(indicationType, filter,
                                          WXNSmrPtr<IWexaSubscriptionFilter>(new CWexaSubscriptionFilter()),
                                          &count);
                    if (!processor.willTriggerNotification())
                        list->removeEntry(*entry->getSubscriber());
                    if (list->isEmpty())
                        _subscriberTable.remove(key);
                }
            }
        }
        if (classBased) {
            try {
                if (!filter.IsNull())
                    _unsubscribeFromProvider(instanceName, indicationType, difference, classBased,
                                             token);
                else
                    _unsubscribeFromProvider(instanceName, rising, filter, classBased, token);
            } catch (...) {
            }
        }
        throw;
    }
    return true;
}

bool CIndicationManager::unsubscribe(WXNSmrPtr<CSubscriberID> subscriberID,
                                     WXNSmrPtr<IWexaInstanceName> instanceName,
                                     WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                     IWexaIndication::IndicationType indicationType,
                                     bool const& classBased)
{
    cimLog("'" + subscriberID->toString() + "' unsubscribed from '" +
               CWexaDebugTools::indicationTypeToString(indicationType) + "' on '" +
               instanceName->toString() + "' (" + CWexaDebugTools::indicationFilterToString(filter) +
               ")",
           WexaTraceLog::WEXA_TRACE);
    const Token caller = CLegacySubscriber::currentCaller();
    WXNSmrPtr<IWexaSubscriptionFilter> difference(new CWexaSubscriptionFilter());
    Type falling = IWexaIndication::IndicationInvalid;
    Token token;
    {
        WriteLock lock(_indicationManagerLock);
        const WXNString key = classBased ? instanceName->getClassname() : instanceName->toString();
        WXNSmrPtr<CSubscriberList> list;
        if (!_subscriberTable.find(key, list) || list.IsNull())
            return false;
        WXNSmrPtr<CSubscriberTableEntry> entry = list->lookup(*subscriberID);
        if (entry.IsNull())
            return false;
        _checkOwner(*entry->getSubscriber(), caller, kSource);
        token = ownerOf(entry->getSubscriber());
        CWexaIndicationFilterProcessor& processor = entry->getIndicationFilterProcessor();
        const Counts before(processor);
        unsigned int newCount = 1;
        processor.unsubscribe(indicationType, filter, difference, &newCount);
        falling = changedTypes(before, Counts(processor), false);
        if (!processor.willTriggerNotification()) {
            list->removeEntry(*entry->getSubscriber());
            if (list->isEmpty())
                _subscriberTable.remove(key);
        }
    }
    if (!filter.IsNull()) {
        if (!difference->isEmpty())
            _unsubscribeFromProvider(instanceName, indicationType, difference, classBased, token);
    } else if (falling != IWexaIndication::IndicationInvalid) {
        _unsubscribeFromProvider(instanceName, falling, filter, classBased, token);
    }
    return true;
}

// ---- value form ----------------------------------------------------------------

bool CIndicationManager::subscribe(WXNSmrPtr<CSubscriberID> subscriberID,
                                   WXNSmrPtr<IWexaValue>& source, WXNSmrPtr<IWexaValue>& left,
                                   WXNSmrPtr<IWexaValue>& right,
                                   IWexaIndication::IndicationType indicationType,
                                   WXNString const& localHostName, WXNString const& localPortNumber)
{
    const Token caller = CLegacySubscriber::currentCaller();
    WXNSmrPtr<IWexaValue> localSource = source;
    WXNSmrPtr<CSubscriber> subscriber;
    bool result = false;
    Token token;
    {
        WriteLock lock(_indicationManagerLock);
        subscriber = _subscriberFor(subscriberID, localHostName, localPortNumber, caller);
        token = ownerOf(subscriber);
        result = _subscribeUnSubscribe(subscriber, localSource, left, right, indicationType, true);
    }
    if (result) {
        try {
            _subscribeToProvider(localSource, left, right, indicationType, token);
        } catch (...) {
            WXNSmrPtr<IWexaValue> again = source;
            try {
                WriteLock lock(_indicationManagerLock);
                _subscribeUnSubscribe(subscriber, again, left, right, indicationType, false);
            } catch (...) {
            }
            throw;
        }
    }
    return result;
}

bool CIndicationManager::unsubscribe(WXNSmrPtr<CSubscriberID> subscriberID,
                                     WXNSmrPtr<IWexaValue>& source, WXNSmrPtr<IWexaValue>& left,
                                     WXNSmrPtr<IWexaValue>& right,
                                     IWexaIndication::IndicationType indicationType)
{
    const Token caller = CLegacySubscriber::currentCaller();
    WXNSmrPtr<IWexaValue> localSource = source;
    bool result = false;
    Token token;
    {
        WriteLock lock(_indicationManagerLock);
        WXNSmrPtr<CSubscriber> subscriber = findSubscriber(*subscriberID, true);
        if (subscriber.IsNull())
            return false;
        _checkOwner(*subscriber, caller, kSource);
        token = ownerOf(subscriber);
        result = _subscribeUnSubscribe(subscriber, localSource, left, right, indicationType, false);
    }
    if (result)
        _unsubscribeFromProvider(localSource, left, right, indicationType, token);
    return result;
}

bool CIndicationManager::_subscribeUnSubscribe(WXNSmrPtr<CSubscriber> subscriber,
                                               WXNSmrPtr<IWexaValue>& source,
                                               WXNSmrPtr<IWexaValue>& left,
                                               WXNSmrPtr<IWexaValue>& right,
                                               IWexaIndication::IndicationType indicationType,
                                               bool subscribing)
{
    CCIMOMClassManager& manager = classManager();
    ClassLock lock(manager, true);
    WXNSmrPtr<CCIMOMClass> node =
        source.IsNull() ? manager.lookup(WXNString(kCatchAll)) : manager.lookup(source);
    if (node.IsNull())
        _throwClassNotFoundException(source);

    WXNSmrPtr<CCIMOMIndicationFilter> filter;
    switch (indicationType) {
    case IWexaIndication::IndicationDestruction:
        filter = new CCIMOMDestructionIndicationFilter();
        break;
    case IWexaIndication::IndicationCreation:
        filter = new CCIMOMCreationIndicationFilter();
        break;
    case IWexaIndication::IndicationAddition:
    case IWexaIndication::IndicationRemoval:
    case IWexaIndication::IndicationEnterRelationship:
    case IWexaIndication::IndicationLeaveRelationship:
        if (isReference(left))
            source = left;
        // fall through
    case IWexaIndication::IndicationEnterAssociation:
    case IWexaIndication::IndicationLeaveAssociation: {
        WXNSmrPtr<CCIMOMClass> leftNode;
        WXNSmrPtr<CCIMOMClass> rightNode;
        WXNString leftKey;
        WXNString rightKey;
        if (!left.IsNull()) {
            leftNode = manager.lookup(left);
            if (leftNode.IsNull())
                _throwClassNotFoundException(left);
            if (isReference(left))
                leftKey = left->getReference()->toKeyString();
        }
        if (!right.IsNull()) {
            rightNode = manager.lookup(right);
            if (rightNode.IsNull())
                _throwClassNotFoundException(right);
            if (isReference(right))
                rightKey = right->getReference()->toKeyString();
        }
        switch (indicationType) {
        case IWexaIndication::IndicationAddition:
            filter = new CCIMOMAdditionIndicationFilter(leftNode, leftKey, rightNode, rightKey);
            break;
        case IWexaIndication::IndicationRemoval:
            filter = new CCIMOMRemoveIndicationFilter(leftNode, leftKey, rightNode, rightKey);
            break;
        case IWexaIndication::IndicationEnterRelationship:
            filter = new CCIMOMEnterRelationshipIndicationFilter(leftNode, leftKey, rightNode,
                                                                 rightKey);
            break;
        case IWexaIndication::IndicationLeaveRelationship:
            filter = new CCIMOMLeaveRelationshipIndicationFilter(leftNode, leftKey, rightNode,
                                                                 rightKey);
            break;
        case IWexaIndication::IndicationEnterAssociation:
            filter = new CCIMOMEnterAssociationIndicationFilter(leftNode, leftKey, rightNode,
                                                                rightKey);
            break;
        default:
            filter = new CCIMOMLeaveAssociationIndicationFilter(leftNode, leftKey, rightNode,
                                                                rightKey);
            break;
        }
        break;
    }
    default:
        break;
    }
    // A kind without a filter (change indications among them) cannot be
    // matched in the class tree: recording it would only break the routing
    // of every other subscription of the node.
    if (filter.IsNull())
        return false;
    if (subscribing) {
        node->subscribe(filter, subscriber, source);
        return true;
    }
    return node->unsubscribe(filter, subscriber, source);
}

void CIndicationManager::_throwClassNotFoundException(WXNSmrPtr<IWexaValue> value)
{
    WXNString name(kCatchAll);
    if (!value.IsNull())
        name = isReference(value) ? value->getReference()->getClassname() : value->getAsString();
    throw CIMOMException(kSource, "The Class " + name + " is not a recognized class.",
                         CIM_ERR_INVALID_CLASS);
}

// ---- provider observers ----------------------------------------------------------

void CIndicationManager::_callProviders(bool registering, WXNSmrPtr<IWexaInstanceName> instanceName,
                                        IWexaIndication::IndicationType indicationType,
                                        WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                        bool classBased, const Token& token)
{
    const WXNString method(registering ? "registerObserver" : "deregisterObserver");
    const std::vector<qumo::IProvider*> providers = _providersOf(instanceName);
    bool registered = false;
    for (size_t i = 0; i < providers.size() && (!registered || classBased); ++i) {
        qumo::IProvider* provider = providers[i];
        // The subscriber's own authority, so that the provider authorizes
        // the observer against what it watches.
        CIMOMTransaction transaction(*provider, token, instanceName->getClassname(), method,
                                     _transactionTimeout);
        WXNSmrPtr<IWexaValue> result;
        if (registering) {
            result = provider->registerObserver(instanceName, _iWexaSubscriberPtr, indicationType,
                                                filter, transaction.getTransaction());
        } else {
            try {
                result = provider->deregisterObserver(instanceName, _iWexaSubscriberPtr,
                                                      indicationType, filter,
                                                      transaction.getTransaction());
            } catch (...) {
            }
        }
        transaction.release();
        if (!result.IsNull() && !result->getType().IsNull() &&
            result->getType()->getName().equalsIgnoreCase("boolean"))
            registered = result->getAsBool() || registered;
    }
}

std::vector<qumo::IProvider*> CIndicationManager::_providersOf(
    const WXNSmrPtr<IWexaInstanceName>& instanceName)
{
    std::vector<qumo::IProvider*> out;
    qumo::IQumoServer::ProviderList providers = _qumoServer.getProviders(instanceName);
    if (providers.IsNull())
        return out;
    WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*providers);
    while (it()) {
        WXNSmrPtr<WexaProviderInfo> info = it.key();
        qumo::IProvider* provider = info.IsNull() ? nullptr : info->getProvider();
        if (provider != nullptr)
            out.push_back(provider);
    }
    return out;
}

void CIndicationManager::_subscribeToProvider(WXNSmrPtr<IWexaInstanceName> instanceName,
                                              IWexaIndication::IndicationType indicationType,
                                              WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                              bool classBased, const Token& token)
{
    _callProviders(true, instanceName, indicationType, filter, classBased, token);
}

void CIndicationManager::_unsubscribeFromProvider(WXNSmrPtr<IWexaInstanceName> instanceName,
                                                  IWexaIndication::IndicationType indicationType,
                                                  WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                                  bool classBased, const Token& token)
{
    _callProviders(false, instanceName, indicationType, filter, classBased, token);
}

void CIndicationManager::_valueFormProviders(bool registering, WXNSmrPtr<IWexaValue>& source,
                                             WXNSmrPtr<IWexaValue>& left,
                                             WXNSmrPtr<IWexaValue>& right,
                                             IWexaIndication::IndicationType indicationType,
                                             const Token& token)
{
    WXNSmrPtr<IWexaSubscriptionFilter> filter;
    switch (indicationType) {
    case IWexaIndication::IndicationAddition:
    case IWexaIndication::IndicationRemoval:
    case IWexaIndication::IndicationEnterRelationship:
    case IWexaIndication::IndicationLeaveRelationship:
        if (!right.IsNull()) {
            filter = new CWexaSubscriptionFilter();
            filter->addFilter(isReference(right) ? right->getReference()->getClassname()
                                                 : right->getAsString());
        }
        if (!left.IsNull() && isReference(left))
            _callProviders(registering, left->getReference(), indicationType, filter, false, token);
        break;
    case IWexaIndication::IndicationCreation:
    case IWexaIndication::IndicationDestruction:
        // A class named by text has no instance whose providers could be
        // asked: such a subscription is kept in the class tree only.
        if (!source.IsNull() && isReference(source)) {
            filter = new CWexaSubscriptionFilter();
            filter->addFilter(source->getReference()->getClassname());
            _callProviders(registering, source->getReference(), indicationType, filter, false,
                           token);
        }
        break;
    default:
        break;
    }
}

void CIndicationManager::_subscribeToProvider(WXNSmrPtr<IWexaValue>& source,
                                              WXNSmrPtr<IWexaValue>& left,
                                              WXNSmrPtr<IWexaValue>& right,
                                              IWexaIndication::IndicationType indicationType,
                                              const Token& token)
{
    _valueFormProviders(true, source, left, right, indicationType, token);
}

void CIndicationManager::_unsubscribeFromProvider(WXNSmrPtr<IWexaValue>& source,
                                                  WXNSmrPtr<IWexaValue>& left,
                                                  WXNSmrPtr<IWexaValue>& right,
                                                  IWexaIndication::IndicationType indicationType,
                                                  const Token& token)
{
    _valueFormProviders(false, source, left, right, indicationType, token);
}

void CIndicationManager::_deleteSubscriberFromProviders(WXNSmrPtr<CDeletedSubscriberRecord> record)
{
    const Token token = ownerOf(record->getSubscriber());
    WXNValSlist<WXNSmrPtr<CSubscriberList> > lists(*record->getSubscriberList());
    WXNValSlistIterator<WXNSmrPtr<CSubscriberList> > it(lists);
    while (it()) {
        WXNSmrPtr<CSubscriberList> list = it.key();
        WXNSmrPtr<IWexaInstanceName> path = list->getInstanceName();
        WXNSmrPtr<CSubscriberTableEntry> entry = list->getList().at(0);
        const CWexaIndicationFilterProcessor& processor = entry->getIndicationFilterProcessor();
        for (int slot = 0; slot < 7; ++slot) {
            const Type type = kTrackedTypes[slot];
            if (countOf(processor, slot) != 0) {
                try {
                    _unsubscribeFromProvider(path, type, WXNSmrPtr<IWexaSubscriptionFilter>(),
                                             entry->isClassBased(), token);
                } catch (...) {
                    cimLog("An unknown exception occured unsubscribing a NULL filter on the object " +
                               path->toString() + ".",
                           WexaTraceLog::WEXA_ERROR);
                }
            }
            WXNSmrPtr<IWexaSubscriptionFilter> filter = filterOf(processor, slot);
            if (!filter.IsNull()) {
                try {
                    _unsubscribeFromProvider(path, type, filter, entry->isClassBased(), token);
                } catch (...) {
                    cimLog("An unknown exception occured unsubscribing a filter on the object " +
                               path->toString() + ".",
                           WexaTraceLog::WEXA_ERROR);
                }
            }
        }
    }
}

void CIndicationManager::_deleteFilterFromProviders(WXNSmrPtr<CCIMOMDeletedFilterRecord> record)
{
    WXNSmrPtr<IWexaInstanceName> path = record->getInstanceName();
    if (path.IsNull())
        return;
    WXNSmrPtr<CCIMOMIndicationFilter> filter = record->getFilter()->getIndicationFilter();
    const int32_t kind = filter->getFilterType();
    WXNSmrPtr<IWexaValue> right;
    switch (kind) {
    case CCIMOMIndicationFilter::FilterAddAssociation:
    case CCIMOMIndicationFilter::FilterRemoveAssociation:
    case CCIMOMIndicationFilter::FilterEnterRelationship:
    case CCIMOMIndicationFilter::FilterLeaveRelationship: {
        CCIMOMAssociationIndicationFilter& association =
            dynamic_cast<CCIMOMAssociationIndicationFilter&>(*filter);
        right = new CWexaValue(association.getClassTwo()->getClassName());
        break;
    }
    case CCIMOMIndicationFilter::FilterCreate:
    case CCIMOMIndicationFilter::FilterDestroy:
        break;
    default:
        return;
    }
    WXNSmrPtr<IWexaValue> source(new CWexaValue(path));
    WXNSmrPtr<IWexaValue> left = source;
    // Withdrawing needs no authority of the subscriber that went away.
    _unsubscribeFromProvider(source, left, right, static_cast<Type>(kind), Token());
}

WXNSmrPtr<IWexaObject> CIndicationManager::_getInstanceFromProvider(
    WXNString const& nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName)
{
    const WXNString className = instanceName->getClassname();
    try {
        qumo::IProvider* provider = _qumoServer._selectProvider(nameSpace, className);
        CIMOMTransaction transaction(*provider, WXNString(), className, "getInstance", WXNString(),
                                     WXNString(), _transactionTimeout);
        WXNSmrPtr<IWexaObject> result =
            provider->getInstance(nameSpace, instanceName, transaction.getTransaction());
        transaction.release();
        if (result.IsNull())
            return result;
        return WXNSmrPtr<IWexaObject>(new CWexaObject(*result, true));
    } catch (CIMOMException&) {
        serverLog("CIndicationManager::_getInstanceFromProvider",
                  "Unable to get the provider for the specified className." + className,
                  WexaTraceLog::WEXA_ERROR);
    }
    return WXNSmrPtr<IWexaObject>();
}

WXNSmrPtr<IWexaObject> CIndicationManager::_getInstanceFromProvider(
    WXNSmrPtr<IWexaInstanceName> instanceName)
{
    return _getInstanceFromProvider(WXNString("root/vantor/qumo"), instanceName);
}

// ---- routing -------------------------------------------------------------------

bool CIndicationManager::notify(WXNSmrPtr<IWexaIndication> indication)
{
    if (!_indicationsEnabled)
        return false;
    cimLog("Legacy Indication received: " + CWexaDebugTools::indicationToString(indication),
           WexaTraceLog::WEXA_TRACE);
    ReadLock lock(_indicationManagerLock);
    WXNString pathText;
    try {
        const Type type = indication->getIndicationType();
        if (type != IWexaIndication::IndicationChange) {
            CCIMOMClassManager* manager = CCIMOMClassManager::getInstance();
            if (manager != nullptr) {
                // A node's notify may drop instance entries of its tables, so
                // the tree is written, not only read.
                ClassLock classLock(*manager, true);
                try {
                    const WXNString className = indication->getObject()->getClassName();
                    WXNSmrPtr<CCIMOMClass> node;
                    if (!className.isNull())
                        node = manager->lookup(className);
                    if (node.IsNull())
                        node = manager->lookup(WXNString(kCatchAll));
                    node->notify(indication);
                } catch (...) {
                }
            }
            if (type == IWexaIndication::IndicationDestruction) {
                pathText = indication->getObject()->getInstanceName()->toString();
                // The table changes: under the write lock, never the read lock.
                lock.release();
                WriteLock write(_indicationManagerLock);
                _subscriberTable.remove(pathText);
            }
            return false;
        }

        bool notifyResultInstance = false;
        bool notifyResultClass = false;
        WXNSmrPtr<IWexaObject> object = indication->getObject();
        WXNSmrPtr<IWexaInstanceName> path = object->getInstanceName();
        const IWexaIndication::IndicationIntent intent = indication->getIndicationIntent();
        if (intent != IWexaIndication::IndicationClass) {
            pathText = path->toString();
            WXNSmrPtr<CSubscriberList> list;
            if (_subscriberTable.find(pathText, list) && !list.IsNull())
                notifyResultInstance = list->notify(indication);
        }
        if (intent != IWexaIndication::IndicationInstance) {
            CCIMOMClassManager* manager = CCIMOMClassManager::getInstance();
            WXNSmrPtr<WXNValSlist<WXNString> > classes(new WXNValSlist<WXNString>());
            if (manager != nullptr) {
                ClassLock classLock(*manager, false);
                try {
                    WXNSmrPtr<CCIMOMClass> node = manager->lookup(object->getClassName());
                    while (!node.IsNull()) {
                        WXNSmrPtr<CCIMOMClass> base = node->getBaseClass();
                        classes->append(base.IsNull() ? WXNString("*") : node->getClassName());
                        node = base;
                    }
                } catch (...) {
                }
            }
            indication->setIndicationClassList(classes);
            WXNValSlistIterator<WXNString> it(*classes);
            while (it()) {
                WXNSmrPtr<CSubscriberList> list;
                if (_subscriberTable.find(it.key(), list) && !list.IsNull())
                    notifyResultClass = list->notify(indication);
            }
        }
        return notifyResultInstance || notifyResultClass;
    } catch (...) {
        try {
            if (pathText.isNull())
                pathText = indication->getObject()->getInstanceName()->toString();
        } catch (...) {
        }
        serverLog("CIndicationManager::notify",
                  "An unknown exception occured while notifying subscribers for the object '" +
                      pathText + "'",
                  WexaTraceLog::WEXA_ERROR);
    }
    return false;
}

// ---- notification channels and liveness ------------------------------------------

void CIndicationManager::registerNotificationChannel(
    WXNSmrPtr<CSubscriberID> subscriberID, WXNString const& localHostName,
    WXNString const& localPortNumber, WXNSmrPtr<CSubscriberNetworkConnection> connection, int)
{
    const char* source = "CIndicationManager::registerNotificationChannel";
    serverLog(kChannelSource,
              "Received a RegisterNotificationChannel request for subscriber " +
                  subscriberID->toString(),
              WexaTraceLog::WEXA_INFORMATION);
    const Token caller = CLegacySubscriber::currentCaller();
    WriteLock lock(_indicationManagerLock);
    {
        // Another caller's record is neither replaced nor touched.
        WXNSmrPtr<CSubscriber> previous = findSubscriber(*subscriberID, true);
        if (!previous.IsNull())
            _checkOwner(*previous, caller, source);
    }
    try {
        WXNSmrPtr<CSubscriber> previous = findSubscriber(*subscriberID, true);
        if (!previous.IsNull()) {
            serverLog(kChannelSource,
                      "Removing a previous subscribre record for subscriber " +
                          previous->getSubscriberID()->toString(),
                      WexaTraceLog::WEXA_INFORMATION);
            removeSubscriber(*previous->getSubscriberID(), true, false);
        }
        WXNSmrPtr<CSubscriber> subscriber(new CLegacySubscriber(
            subscriberID, localHostName, localPortNumber, connection, caller, WXNString()));
        if (!addSubscriber(subscriber))
            throw CIMOMException(source, "The subscriber could not be added.", CIM_ERR_FAILED);
        WXNSmrPtr<WXNGenericHTTPOStream> ostr = connection->getOutputStream();
        if (WXNSocket* socket = ostr->getSocket())
            socket->setSndTimeout(_sendTimeout);
        CWexaValue session(static_cast<unsigned int>(_serverSessionID), CWexaType::uint32);
        const WXNString typeName = session.getType()->getName();
        *ostr << "<RETURNVALUE TYPE=\"" << typeName.data() << "\">" << '\n';
        CIMUtil::StreamValue(*ostr, session, true, false);
        *ostr << "</RETURNVALUE></IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>";
        ostr->reset();
    } catch (...) {
        serverLog(source,
                  "An unknown exception occured while adding a client's persistent connection, "
                  "removing the subscriber.",
                  WexaTraceLog::WEXA_ERROR);
        try {
            removeSubscriber(*subscriberID, true, false);
        } catch (...) {
            serverLog(source, "An unknown exception occured while removing a subscriber.",
                      WexaTraceLog::WEXA_ERROR);
        }
        lock.release();
        _cleanupDeletedSubscribers();
        throw;
    }
    lock.release();
    _cleanupDeletedSubscribers();
}

void CIndicationManager::heartBeat(WXNSmrPtr<CSubscriberID>& subscriberID)
{
    try {
        const Token caller = CLegacySubscriber::currentCaller();
        ReadLock lock(_indicationManagerLock);
        WXNSmrPtr<CSubscriber> subscriber = findSubscriber(*subscriberID, true);
        // Only the caller that registered it keeps it alive.
        if (!subscriber.IsNull() && CLegacySubscriber::isOwnedBy(*subscriber, caller))
            subscriber->updateTimeStamp();
    } catch (...) {
    }
}

void CIndicationManager::checkSubscriberStatus()
{
    {
        WXNValSlist<CSubscriberID> outOfDate;
        WriteLock lock(_indicationManagerLock);
        try {
            WXNValSlistIterator<WXNSmrPtr<CSubscriber> > it(_subscribers);
            while (it()) {
                WXNSmrPtr<CSubscriber> subscriber = it.key();
                if (subscriber.IsNull()) {
                    cimLog("NULL subscriber entry in list", WexaTraceLog::WEXA_ERROR);
                    continue;
                }
                if (subscriber->isOutOfDate())
                    outOfDate.append(*subscriber->getSubscriberID());
            }
            WXNValSlistIterator<CSubscriberID> ids(outOfDate);
            while (ids())
                removeSubscriber(ids.key(), true, false);
        } catch (...) {
        }
    }
    _cleanupDeletedSubscribers();
}

WXNSmrPtr<CIndicationManager::SubscriberList> CIndicationManager::getCurrentSubscribers()
{
    try {
        ReadLock lock(_indicationManagerLock);
        if (_subscribers.isEmpty())
            return WXNSmrPtr<SubscriberList>();
        return WXNSmrPtr<SubscriberList>(new SubscriberList(_subscribers));
    } catch (...) {
        serverLog("CIndicationManager::getCurrentSubscribers",
                  "An unknown exception occured while retrieving the list of subscribers.",
                  WexaTraceLog::WEXA_ERROR);
    }
    return WXNSmrPtr<SubscriberList>();
}

// ---- status page -------------------------------------------------------------------

void CIndicationManager::dump(std::ostream& ostr)
{
    ReadLock lock(_indicationManagerLock);
    try {
        ostr << "<TABLE BORDER>"
             << "<TR><TH>Instance Name</TH><TH>Subscriber</TH><TH>Filter</TH></TR>";
        WXNValMapIterator<WXNString, WXNSmrPtr<CSubscriberList> > it(_subscriberTable);
        while (it()) {
            WXNSmrPtr<CSubscriberList> list = it.value();
            if (list.IsNull())
                continue;
            WXNValSlistIterator<WXNSmrPtr<CSubscriberTableEntry> > e(list->getList());
            while (e()) {
                WXNSmrPtr<CSubscriberTableEntry> entry = e.key();
                WXNSmrPtr<CSubscriberID> id = entry->getSubscriber()->getSubscriberID();
                ostr << "<TR><TD>" << wrappedKey(it.key()) << "</TD>";
                ostr << "<TD>" << escapeHtml(id->getHostName()) << ":"
                     << escapeHtml(id->getPortNumber()) << " (" << id->getSessionID()
                     << ") </TD>";
                const CWexaIndicationFilterProcessor& p = entry->getIndicationFilterProcessor();
                static const char* const labels[] = {"Change: ", "Addition: ", "Removal: ",
                                                     "EnterRelationship: ", "LeaveRelationship: "};
                static const int slots[] = {0, 1, 2, 5, 6};
                ostr << "<TD>";
                for (int i = 0; i < 5; ++i) {
                    ostr << labels[i]
                         << escapeHtml(CWexaDebugTools::indicationFilterToString(filterOf(p, slots[i])))
                         << " R: " << countOf(p, slots[i]);
                    if (i < 4)
                        ostr << "<BR>";
                }
                ostr << "</TD>" << "</TR>";
            }
        }
        ostr << "</TABLE>";
    } catch (...) {
        serverLog("CIndicationManager::dump",
                  "An unknown exception occured while dumping the subscriber info.",
                  WexaTraceLog::WEXA_ERROR);
    }
    CCIMOMClassManager* manager = CCIMOMClassManager::getInstance();
    if (manager != nullptr)
        manager->dump(ostr);
}
