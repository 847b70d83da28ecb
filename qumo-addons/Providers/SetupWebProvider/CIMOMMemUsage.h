// CIMOMMemUsage: the resource-usage page under "/ResourceUsage": a fixed
// list of the server process's performance counters, each with its name,
// unit and value. One instance per process, made once at the first
// request; its own login admits nobody, so only service connections see
// the page.
#ifndef QUMO_CIMOM_MEM_USAGE_H
#define QUMO_CIMOM_MEM_USAGE_H

#include <atomic>

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNGenericHTTPOStream;
class WXNHTTPRequest;

class PerfCounter {
public:
    PerfCounter(const WXNString& displayName, const WXNString& objectName, const WXNString& instanceName,
                const WXNString& counterName, const WXNString& unit);
    WXNString getName() const { return _displayName; }
    WXNString getValue() const { return _value; }
    WXNString getUnit() const { return _unit; }
    // The counters are not sampled: the value stays empty.
    void refresh() {}

private:
    WXNString _objectName;
    WXNString _instanceName;
    WXNString _counterName;
    WXNString _unit;
    WXNString _displayName;
    WXNString _value;
};

class CIMOMMemUsage {
public:
    static CIMOMMemUsage* GetInstance();
    static void ReleaseInstance();
    void displayMemUsage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& target,
                         bool isPPP);

private:
    CIMOMMemUsage();
    ~CIMOMMemUsage();
    CIMOMMemUsage(const CIMOMMemUsage&) = delete;
    CIMOMMemUsage& operator=(const CIMOMMemUsage&) = delete;

    void _refreshCounters();
    void _login(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& target, bool isPPP);
    void _logout(WXNGenericHTTPOStream& out, WXNHTTPRequest& request);
    void _displayCIMOMNotInitialized(WXNGenericHTTPOStream& out, WXNHTTPRequest& request);

    WXNSmrPtr<WXNValSlist<WXNSmrPtr<PerfCounter> > > _perfCounters;
    // One flag for every client; atomic so that threads may use it at once.
    std::atomic<bool> _loggedIN;
    static CIMOMMemUsage* _memUsageInstance;
};

#endif
