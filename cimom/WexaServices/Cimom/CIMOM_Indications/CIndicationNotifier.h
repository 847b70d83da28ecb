// CIndicationNotifier: the delivery thread of the legacy indication model.
// Once a second it takes the indication manager's subscribers, empties each
// one's queue and sends every indication: as a CIM-XML export request
// posted to the subscriber's listener ("/indication"), whose answer is
// judged, or pushed down the notification channel the subscriber
// registered. A send that fails removes the subscriber from the manager
// (except an export to a loop-back listener); the indications after it go
// back to the subscriber's queue when it stays, and the next subscriber is
// served.
//
// It also keeps the legacy indication log "LegacyIndicationsLog.txt" in
// the log directory: the start line, optionally each delivery, and the
// markers placed from the setup pages. The log is shared by every notifier
// of the process and guarded by one lock.
//
// The owner calls shutdown, which signals the thread and waits for it; the
// destructor does the same, so the thread never outlives the object.
// shutdown, the static log operations and getIndicationsLogFileName may be
// called from any thread.
#ifndef CINDICATION_NOTIFIER_H
#define CINDICATION_NOTIFIER_H

#include <atomic>
#include <fstream>
#include <istream>
#include <mutex>
#include <ostream>
#include <thread>

#include "CSubscriber.h"
#include "CSubscriberNetworkConnection.h"
#include "ISubscriberManager.h"
#include "IWexaIndication.h"
#include "WXNSemaphore.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNThread.h"
#include "WXNValSlist.h"

class CIndicationNotifier : public WXNThread {
public:
    typedef WXNValSlist<WXNSmrPtr<IWexaIndication> > IndicationList;

    // Starts the thread (its first pass after one second) and opens the
    // shared log, writing its start line.
    explicit CIndicationNotifier(WXNSmrPtr<ISubscriberManager> subscriberManager);
    // Stops the thread, then closes the shared log (for every notifier).
    ~CIndicationNotifier() override;

    // The delivery loop; run by the thread only.
    void execute() override;
    // Asks the thread to stop and waits until it has: a pass in progress
    // stops before its next send, and what it did not send goes back to
    // the subscribers' queues. Later calls return at once.
    void shutdown();

    // Whether each delivery is written to the log; off at start.
    static void logIndications(bool on);
    static bool isLoggingIndications();
    static void placeMarker();
    // Empties the log file when the log is open.
    static void clearIndicationsLog();
    // "LegacyIndicationsLog.txt" in the absolute "LogDir" of category "Log"
    // (default "."); the setting is read on every call.
    static WXNString getIndicationsLogFileName();

private:
    CIndicationNotifier(const CIndicationNotifier&) = delete;
    CIndicationNotifier& operator=(const CIndicationNotifier&) = delete;

    void _runPass();
    void _fireindications(WXNSmrPtr<CSubscriber>& subscriber,
                          WXNSmrPtr<IndicationList>& indications);
    // Each returns whether the indication went out; removed tells whether
    // the failure removed the subscriber from the manager.
    bool _fire(WXNSmrPtr<CSubscriber>& subscriber, WXNSmrPtr<IWexaIndication>& indication,
               bool& removed);
    bool _fireNonPersistent(WXNSmrPtr<CSubscriber>& subscriber,
                            WXNSmrPtr<IWexaIndication>& indication, bool& removed);
    bool _firePersistent(WXNSmrPtr<CSubscriber>& subscriber, WXNSmrPtr<IWexaIndication>& indication,
                         WXNSmrPtr<CSubscriberNetworkConnection>& connection, bool& removed);
    void _firePersistentHTTPHeader(std::basic_ostream<char, std::char_traits<char> >* ostr);
    void _fireXMLHeader(std::basic_ostream<char, std::char_traits<char> >* ostr,
                        WXNSmrPtr<IWexaIndication>& indication, bool persistent);
    void _fireXML(std::basic_ostream<char, std::char_traits<char> >* ostr,
                  WXNSmrPtr<IWexaIndication>& indication, WXNString& localHostName,
                  WXNString& localPortNumber, bool persistent);
    // Ends the message; an HTTP stream is completed as well.
    void _fireXMLTrailer(std::basic_ostream<char, std::char_traits<char> >* ostr,
                         WXNSmrPtr<IWexaIndication>& indication, bool persistent);
    // Reads and judges the listener's answer: true when it accepted the
    // export (a 2xx status and a RETURNVALUE of 0). A head that cannot be
    // read throws.
    bool _handleFireResponse(std::basic_istream<char, std::char_traits<char> >* istr,
                             WXNString& hostName, WXNString& portNumber);
    void _logIndication(WXNString& hostName, WXNString& portNumber,
                        WXNSmrPtr<IWexaIndication>& indication);
    void _logNotDelivered(WXNString& hostName, WXNString& portNumber,
                          WXNSmrPtr<IWexaIndication>& indication);
    // Puts the indications from index on back at the head of the queue.
    static void _requeue(WXNSmrPtr<CSubscriber>& subscriber, IndicationList& indications,
                         uint64_t from);
    static void _writeLogLine(const WXNString& line, const char* source);
    static WXNString _getCurrentTime();

    // The shared log, its switch and the lock of both, one set per process.
    static std::ofstream* _indicationsLog;
    static std::atomic<bool> _logIndications;
    static std::recursive_mutex _logAccessLock;

    WXNSmrPtr<ISubscriberManager> _subscriberManager;
    WXNSemaphore _shutdownSemaphore;
    std::atomic<bool> _shutdownRequested;
    std::atomic<std::thread::id> _threadId;
    std::mutex _shutdownLock;
    bool _joined;
};

#endif
