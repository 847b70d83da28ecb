#include "CSubscriberNetworkConnectionMonitor.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "CSubscriber.h"
#include "IndicationsLog.h"
#include "WXNNetException.h"
#include "WXNSleep.h"
#include "WexaBaseException.h"

namespace {

const char ThreadName[] = "CSubscriberNetworkConnectionMonitor";
const char ExecuteSource[] = "CSubscriberNetworkConnectionMonitor::execute";
// Failed waits in a row after which the thread gives up.
const int MaxFailures = 10;
const int32_t FailureSleepMs = 1000;

void trace(const WXNString& text)
{
    indications::serverLog(ExecuteSource, text, WexaTraceLog::WEXA_TRACE);
}

void closeDescriptor(SOCKET& descriptor)
{
    if (descriptor < 0)
        return;
    ::close(descriptor);
    descriptor = -1;
}

}  // namespace

CSubscriberNetworkConnectionMonitor::CSubscriberNetworkConnectionMonitor(
    WXNSmrPtr<ISubscriberManager> subscriberManager, int32_t idleTimeoutMs)
    : WXNThread(ThreadName, false),
      _subscriberManager(subscriberManager),
      _clientSocket(-1),
      _acceptSocket(-1),
      _stopRequested(false),
      _idleTimeoutMs(idleTimeoutMs)
{
    // A pair rather than a loop-back listener: no other process can connect
    // in its place and feed the thread wake-ups.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        const int error = errno;
        throw WXNNetException(WXNString("socketpair: ") + strerror(error), error);
    }
    _acceptSocket = ends[0];
    _clientSocket = ends[1];
    if (start() != 0) {
        _closeChannel();
        throw WexaBaseException("WexaBaseException", ThreadName, ThreadName,
                                "The connection monitor thread could not be started", 1);
    }
}

CSubscriberNetworkConnectionMonitor::~CSubscriberNetworkConnectionMonitor()
{
    // The thread reads this object until it has ended.
    shutdown();
}

void CSubscriberNetworkConnectionMonitor::execute()
{
    indications::serverLog(ExecuteSource, "The Subscription Monitor has been started..",
                           WexaTraceLog::WEXA_INFORMATION);
    try {
        int failures = 0;
        while (!_stopRequested && _pass(failures)) {
        }
    } catch (...) {
        indications::serverLog(
            ExecuteSource,
            "An Unknown exception has occured in the SubscribeNetworkConnectionMonitor thread.",
            WexaTraceLog::WEXA_INFORMATION);
    }
}

bool CSubscriberNetworkConnectionMonitor::_pass(int& failures)
{
    trace("Getting the current list of subscribers.");
    WXNSmrPtr<ISubscriberManager::SubscriberList> subscribers =
        _subscriberManager->getCurrentSubscribers();

    // The wake-up channel first, then one slot per watched subscriber; the
    // list holds the subscribers, and so their descriptors, for the pass.
    std::vector<struct pollfd> watched;
    watched.push_back({_acceptSocket, POLLIN, 0});
    std::vector<size_t> slotOf;
    if (!subscribers.IsNull()) {
        trace("Populating the list of connections for subscribers retrieved.");
        WXNValSlistIterator<WXNSmrPtr<CSubscriber> > it(*subscribers);
        while (it()) {
            size_t slot = 0;
            WXNSmrPtr<CSubscriberNetworkConnection> connection =
                it.key()->getNetworkConnection();
            if (!connection.IsNull()) {
                const SOCKET descriptor = connection->getRawSocket();
                if (descriptor >= 0) {
                    slot = watched.size();
                    watched.push_back({descriptor, POLLIN, 0});
                }
            }
            slotOf.push_back(slot);
        }
    }

    trace("Selecting on the subscription clients.");
    int ready;
    do {
        ready = ::poll(watched.data(), watched.size(), _idleTimeoutMs);
    } while (ready < 0 && errno == EINTR && !_stopRequested);
    if (_stopRequested)
        return false;

    if (ready < 0) {
        indications::serverLog(ExecuteSource, "A select failure occured.",
                               WexaTraceLog::WEXA_ERROR);
        WXNSleep(FailureSleepMs);
        if (++failures < MaxFailures)
            return true;
        indications::serverLog(ExecuteSource, "Terminating monitor thread. This is bad!!!",
                               WexaTraceLog::WEXA_ERROR);
        return false;
    }
    failures = 0;
    if (ready == 0) {
        trace("Returned from select because of a timeout");
        _subscriberManager->checkSubscriberStatus();
        return true;
    }

    if (watched[0].revents != 0) {
        if (!_takeWakeUp()) {
            indications::serverLog(ExecuteSource,
                                   "The wake-up channel failed; the monitor thread ends.",
                                   WexaTraceLog::WEXA_ERROR);
            return false;
        }
        if (_stopRequested)
            return false;
        --ready;
    }
    if (ready == 0 || subscribers.IsNull())
        return true;

    _removeClosed(*subscribers, watched, slotOf);
    return true;
}

void CSubscriberNetworkConnectionMonitor::_removeClosed(
    ISubscriberManager::SubscriberList& subscribers, const std::vector<struct pollfd>& watched,
    const std::vector<size_t>& slotOf)
{
    size_t index = 0;
    WXNValSlistIterator<WXNSmrPtr<CSubscriber> > it(subscribers);
    while (it()) {
        const WXNSmrPtr<CSubscriber>& subscriber = it.key();
        const size_t slot = slotOf[index++];
        if (subscriber->getNetworkConnection().IsNull()) {
            trace("Skipping the subscriber " + subscriber->getSubscriberID()->toString() +
                  ", it is a non-persistent connection.");
            continue;
        }
        if (slot == 0 || watched[slot].revents == 0)
            continue;
        indications::serverLog(ExecuteSource,
                               "Removing the subscriber " +
                                   subscriber->getSubscriberID()->toString() +
                                   ", the connection has been reset or closed.",
                               WexaTraceLog::WEXA_INFORMATION);
        _subscriberManager->removeSubscriber(*subscriber->getSubscriberID(), false, true);
    }
}

bool CSubscriberNetworkConnectionMonitor::_takeWakeUp()
{
    char byte = 0;
    ssize_t got;
    do {
        got = ::recv(_acceptSocket, &byte, 1, 0);
    } while (got < 0 && errno == EINTR);
    // The writing end lives until the thread has ended, so an end of stream
    // or an error means the channel is gone and no wake-up can come again.
    return got == 1;
}

bool CSubscriberNetworkConnectionMonitor::subscriptionChangeOccured()
{
    WXNCriticalSectionGuard guard(_subscriptionChangeCritSect);
    if (_clientSocket < 0)
        return false;
    const char wakeUp = 0;
    ssize_t sent;
    do {
        sent = ::send(_clientSocket, &wakeUp, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    // A full channel already holds wake-ups the thread has yet to read.
    return sent == 1 || (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

bool CSubscriberNetworkConnectionMonitor::shutdown()
{
    {
        WXNCriticalSectionGuard guard(_subscriptionChangeCritSect);
        _stopRequested = true;
        if (_clientSocket >= 0) {
            const char wakeUp = 0;
            // A full channel wakes the thread as well.
            (void)::send(_clientSocket, &wakeUp, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
        }
    }
    const bool ended = wait(-1);
    if (ended) {
        WXNCriticalSectionGuard guard(_subscriptionChangeCritSect);
        _closeChannel();
    }
    return ended;
}

void CSubscriberNetworkConnectionMonitor::_closeChannel()
{
    closeDescriptor(_clientSocket);
    closeDescriptor(_acceptSocket);
}
