// CClientIndicationManager: the process's one client indication manager
// (getClientIndicationManager). In-process code subscribes to changes,
// associations, creation and destruction of instances or classes; the
// manager keeps the subscriptions in a table keyed by instance path text or
// class name, registers with the server what the table's earlier
// subscriptions of a key do not cover (with this process's session number,
// the loop-back listener's port and the per-session secret), queues the
// indications the listener receives, and on its own thread hands each one
// to the subscriptions whose filters want it. A subscription whose filter
// names a class path goes straight to the class's bridge providers.
//
// Created once by getClientIndicationManager and never freed; initialize
// starts the listener and the manager thread. The table is guarded by a
// reader/writer lock and the queue by a critical section, never held
// together nor while calling subscribers, providers or the server. Every
// operation may be called from any thread.
#ifndef CCLIENT_INDICATION_MANAGER_H
#define CCLIENT_INDICATION_MANAGER_H

#include <cstdint>

#include "CClientSubscriberList.h"
#include "CClientSubscriberTableEntry.h"
#include "CWexaIndication.h"
#include "IWexaClientIndicationManager.h"
#include "WXNCriticalSection.h"
#include "WXNReaderWriterLock.h"
#include "WXNScalarTypes.h"
#include "WXNSemaphore.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNThread.h"
#include "WXNValMap.h"
#include "WXNValSlist.h"

class CWexaIndicationServer;
class IIndicationManager;

class CClientIndicationManager : public WXNThread, public IWexaClientIndicationManager {
public:
    // The manager thread's polling period, in milliseconds.
    static const int32_t CLIENT_INDICATION_MANAGER_WAKEUP_TIME = 2000;

    CClientIndicationManager();
    // Stops the manager thread (if it runs) before the table goes.
    ~CClientIndicationManager() override;

    // Starts the loop-back listener, waits until it listens (or failed),
    // then starts the manager thread. False when the listener has no port.
    bool initialize(qumo::IQumoServer& server) override;
    // Drops the listener; the manager thread keeps running.
    bool deinitialize() override;
    // False for a null subscriber, a type with none of the bits 1 to 64, a
    // subscription that cannot be keyed (null path), or when the table or
    // the registration with the server failed; nothing is then left in the
    // table. A failed bridge-provider registration throws WexaBaseException.
    bool subscribe(WXNSmrPtr<IWexaInstanceName> instanceName,
                   WXNSmrPtr<IWexaSubscriber> callBackInterface,
                   IWexaIndication::IndicationType indicationType,
                   WXNSmrPtr<IWexaSubscriptionFilter> filterProperties,
                   bool isClassBased) override;
    // False as for subscribe, and when no equal subscription was found.
    bool unsubscribe(WXNSmrPtr<IWexaInstanceName> instanceName,
                     WXNSmrPtr<IWexaSubscriber> callBackInterface,
                     IWexaIndication::IndicationType indicationType,
                     WXNSmrPtr<IWexaSubscriptionFilter> filterProperties,
                     bool isClassBased) override;
    WXNuint32 getSessionID() override;
    // Queues a CWexaIndication for the manager thread.
    void postIndication(WXNSmrPtr<IWexaIndication> indication) override;
    // The subscription table as an HTML table, every value escaped.
    void dump(std::ostream& ostr) override;
    // The listener's port; 0 without a listener, -1 before it listens.
    int getIndicationServerPort() override;
    WXNString getSessionSecret() override;
    // The legacy indication manager of this process's own server, or null:
    // while one is set, registrations are made with it in process.
    void setLegacyIndicationManager(const WXNSmrPtr<IIndicationManager>& manager);

    // postIndication that tells whether the indication was queued.
    bool queueIndication(const WXNSmrPtr<IWexaIndication>& indication);
    // Entries of this subscriber under the key of the path.
    size_t countSubscriptions(WXNSmrPtr<IWexaInstanceName> instanceName,
                              WXNSmrPtr<IWexaSubscriber> subscriber, bool isClassBased) const;

    // The manager thread: every period, takes the queue and delivers it.
    void execute() override;

protected:
    // Takes the whole queue and delivers each indication in order.
    void _processIndications();
    // Selects, cleans up after a destroyed object and delivers; true.
    bool _notify(const WXNSmrPtr<CWexaIndication>& indication);
    // Sends one registration request (register or deregister) to the
    // server; false when it failed. Overridden by tests.
    virtual bool _sendRegistration(bool registerFlag, const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                   WXNString& indicationType,
                                   const WXNSmrPtr<IWexaSubscriptionFilter>& filter,
                                   bool isClassBased);

private:
    CClientIndicationManager(const CClientIndicationManager&) = delete;
    CClientIndicationManager& operator=(const CClientIndicationManager&) = delete;

    typedef WXNSmrPtr<CClientSubscriberTableEntry> Entry;
    typedef WXNValSlist<WXNSmrPtr<CWexaIndication> > IndicationList;

    bool _subscribe(WXNSmrPtr<IWexaInstanceName> instanceName,
                    IWexaIndication::IndicationType indicationType,
                    WXNSmrPtr<IWexaSubscriptionFilter> filterProperties,
                    WXNSmrPtr<IWexaSubscriptionFilter> associatedClassNamesFilter,
                    WXNSmrPtr<IWexaSubscriber> callBackInterface, bool isClassBased);
    bool _unsubscribe(WXNSmrPtr<IWexaInstanceName> instanceName,
                      IWexaIndication::IndicationType indicationType,
                      WXNSmrPtr<IWexaSubscriptionFilter> filterProperties,
                      WXNSmrPtr<IWexaSubscriptionFilter> associatedClassNamesFilter,
                      WXNSmrPtr<IWexaSubscriber> callBackInterface, bool isClassBased);
    static Entry _makeEntry(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                            IWexaIndication::IndicationType indicationType,
                            const WXNSmrPtr<IWexaSubscriber>& callBackInterface,
                            const WXNSmrPtr<IWexaSubscriptionFilter>& filterProperties,
                            const WXNSmrPtr<IWexaSubscriptionFilter>& associatedClassNamesFilter);
    static WXNString _keyOf(const WXNSmrPtr<IWexaInstanceName>& instanceName, bool isClassBased);
    // Table changes under the write lock; false when they failed.
    bool _addEntry(const WXNString& key, const Entry& entry, bool& registerNeeded, Entry& diff,
                   const char* source);
    bool _removeEntry(const WXNString& key, const Entry& entry, bool& deregisterNeeded, Entry& diff,
                      const char* source);
    // Algorithm of the registration with the server; false when it failed.
    bool _registerWithServer(bool registerFlag, const WXNSmrPtr<IWexaInstanceName>& instanceName,
                             const Entry& diff, bool isClassBased);
    // Registers (or withdraws) with the server's own legacy manager as the
    // loop-back listener of this session; false when it failed.
    bool _registerInProcess(IIndicationManager& legacy, bool registerFlag,
                            const WXNSmrPtr<IWexaInstanceName>& instanceName,
                            IWexaIndication::IndicationType indicationType,
                            const WXNSmrPtr<IWexaSubscriptionFilter>& filter, bool isClassBased);
    static WXNString _indicationFilterToString(const WXNSmrPtr<IWexaSubscriptionFilter>& filter);
    static WXNSmrPtr<IWexaInstanceName> _createCreationIndicationInstanceName();
    static WXNSmrPtr<IWexaInstanceName> _createDestroyIndicatonInstanceName();
    static void _deliver(const WXNSmrPtr<WXNValSlist<Entry> >& subscribers,
                         const WXNSmrPtr<CWexaIndication>& indication);

    WXNValMap<WXNString, WXNSmrPtr<CClientSubscriberList> > _subscriberTable;
    WXNuint32 _clientSessionID;
    WXNSmrPtr<IndicationList> _indicationQueue;
    mutable WXNReaderWriterLock _tableLock;
    WXNCriticalSection _queueLock;
    WXNSemaphore _shutdownSemaphore;
    WXNSmrPtr<CWexaIndicationServer> _indicationServer;
    // Guards _indicationServer, which initialize and deinitialize replace.
    mutable WXNCriticalSection _serverLock;
    WXNString _sessionSecret;
    // Guarded by _serverLock.
    WXNSmrPtr<IIndicationManager> _legacyManager;
    bool _threadStarted;
    // Released by the manager thread when it leaves its loop.
    WXNSemaphore _threadEnded;
};

#endif
