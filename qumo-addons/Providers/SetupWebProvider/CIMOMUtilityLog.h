// CIMOMUtilityLog: the utility-log page under "/UtilityLog": the capture
// and duplication logs, which this system does not keep, so every request
// for one is answered not found. Static members only; no state.
#ifndef QUMO_CIMOM_UTILITY_LOG_H
#define QUMO_CIMOM_UTILITY_LOG_H

#include "WXNString.h"

class WXNGenericHTTPOStream;
class WXNHTTPRequest;

class CIMOMUtilityLog {
public:
    // False when the path named a log and it was answered; true when it is
    // not one of the logs and nothing was written.
    static bool SwitchDebug(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, bool isPPP, WXNString& path,
                            WXNString& second);
    static void GetUtilityLogFile(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& fileName);

private:
    CIMOMUtilityLog();
};

#endif
