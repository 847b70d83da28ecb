// WXNEMLog: the one road by which audit records leave the server. log()
// hands a record, unchanged, to the environment context handler's
// LogAuditMessage; what happens to it there is the handler's business.
//
// Thread safety: log() takes no lock and may be called from any thread;
// the context handler must accept concurrent calls.
#ifndef WXNEMLOG_H
#define WXNEMLOG_H

#include <stdint.h>

#include "IWexaInstanceName.h"
#include "WXNCriticalSection.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNEMLog {
public:
    // One audit record.
    class LogData {
    public:
        LogData(uint32_t code, uint32_t severity, const WXNString& text, uint32_t category,
                uint32_t timeStamp);
        LogData(const LogData& other);

        uint32_t Code;
        uint32_t Severity;
        WXNString Text;
        uint32_t Category;
        uint32_t TimeStamp;
    };

    WXNEMLog();
    ~WXNEMLog();

    // Passes the record to the context handler. When no context handler
    // can be loaded the plug-in loader ends the server; an exception of the
    // handler reaches the caller.
    static void log(uint32_t code, uint32_t severity, const WXNString& text, uint32_t category,
                    uint32_t timeStamp);

private:
    // Kept for the layout of the class; records are never queued here.
    static WXNSmrPtr<IWexaInstanceName> _emsa;
    static WXNValSlist<LogData> _logQueue;
    static WXNCriticalSection _critSec;
};

#endif
