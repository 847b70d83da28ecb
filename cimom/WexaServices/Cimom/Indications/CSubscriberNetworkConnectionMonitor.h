// CSubscriberNetworkConnectionMonitor: the thread that watches the
// connections of the legacy manager's persistent subscribers. A connection
// that turns readable is taken as closed or reset by the client, and its
// subscriber is removed; a wait that passes the idle time without anything
// happening makes the manager check the age of its subscribers.
//
// The manager wakes the thread through a private channel (a connected
// socket pair, so nobody else can write on it) after it added or removed
// subscribers, and the thread rebuilds its watch set from the manager's
// current subscribers. The wait has no limit on descriptor numbers.
//
// The legacy manager makes one monitor and calls shutdown before it lets go
// of it (the destructor shuts down a monitor that is still running).
// subscriptionChangeOccured and shutdown may be called from any thread but
// the monitor's own; the monitor calls the manager without holding a lock.
#ifndef CSUBSCRIBER_NETWORK_CONNECTION_MONITOR_H
#define CSUBSCRIBER_NETWORK_CONNECTION_MONITOR_H

#include <poll.h>
#include <stdint.h>

#include <atomic>
#include <vector>

#include "ISubscriberManager.h"
#include "WXNCriticalSection.h"
#include "WXNSmrPtr.h"
#include "WXNThread.h"

typedef int SOCKET;

class CSubscriberNetworkConnectionMonitor : public WXNThread {
public:
    // 4500 seconds.
    static const int32_t DefaultIdleTimeoutMs = 4500 * 1000;

    // Makes the wake-up channel and starts the thread; a failure of either
    // throws (WXNNetException for the channel) and no monitor exists.
    // idleTimeoutMs: how long a wait lasts before the status check.
    explicit CSubscriberNetworkConnectionMonitor(WXNSmrPtr<ISubscriberManager> subscriberManager,
                                                 int32_t idleTimeoutMs = DefaultIdleTimeoutMs);
    ~CSubscriberNetworkConnectionMonitor() override;

    void execute() override;

    // Wakes the thread so that it reloads the subscribers; false when the
    // wake-up could not be written (after shutdown, for one).
    bool subscriptionChangeOccured();
    // Stops the thread, waits for it and then closes the channel; true once
    // the thread has ended. Later calls only answer.
    bool shutdown();

private:
    CSubscriberNetworkConnectionMonitor(const CSubscriberNetworkConnectionMonitor&) = delete;
    CSubscriberNetworkConnectionMonitor& operator=(const CSubscriberNetworkConnectionMonitor&) =
        delete;

    // One wait over the subscribers of the moment; false ends the thread.
    bool _pass(int& failures);
    // Removes the persistent subscribers whose connections turned readable;
    // slotOf gives each subscriber's entry in watched (0: not watched).
    void _removeClosed(ISubscriberManager::SubscriberList& subscribers,
                       const std::vector<struct pollfd>& watched,
                       const std::vector<size_t>& slotOf);
    // Reads one wake-up byte; false when the channel is closed or broken.
    bool _takeWakeUp();
    void _closeChannel();

    WXNSmrPtr<ISubscriberManager> _subscriberManager;
    // Writing end of the wake-up channel; written under the lock.
    SOCKET _clientSocket;
    // Reading end, read by the thread only; closed after the thread ended.
    SOCKET _acceptSocket;
    WXNCriticalSection _subscriptionChangeCritSect;
    std::atomic<bool> _stopRequested;
    const int32_t _idleTimeoutMs;
};

#endif
