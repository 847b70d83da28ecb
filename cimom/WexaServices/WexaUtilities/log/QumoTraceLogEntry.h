// QumoTraceLogEntry: one registered log of WXNLog's table. The table owns
// the entry; the entry owns its destination and the critical section that
// serialises every call into that destination.
#ifndef QUMOTRACELOGENTRY_H
#define QUMOTRACELOGENTRY_H

#include "ILogDestination.h"
#include "WXNCriticalSection.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class QumoTraceLogEntry {
public:
    QumoTraceLogEntry(const WXNString& name, qumo::log::ILogDestination* destination)
        : fileName(name), logInstance(destination), lock(new WXNCriticalSection())
    {
    }

    WXNString fileName;
    WXNSmrPtr<qumo::log::ILogDestination> logInstance;
    WXNSmrPtr<WXNCriticalSection> lock;

private:
    QumoTraceLogEntry(const QumoTraceLogEntry&) = delete;
    QumoTraceLogEntry& operator=(const QumoTraceLogEntry&) = delete;
};

#endif
