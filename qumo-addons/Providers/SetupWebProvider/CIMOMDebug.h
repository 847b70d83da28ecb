// qumo::CIMOMDebug: the support pages under "/QumoDebug": their login and
// menu, the server log and its switches, stop, terminate and the resets,
// the query page, the subscription, counter and domain-node pages and the
// account files with their digests hidden. The log page and the stop are
// also used by the administration site.
//
// Static members only. Every page writes one complete answer itself. The
// web session comes from its cookie alone; the token argument is that
// session's token, and changes are taken by POST with the session's
// anti-forgery value only.
#ifndef QUMO_CIMOM_DEBUG_H
#define QUMO_CIMOM_DEBUG_H

#include "WXNString.h"

class WXNGenericHTTPOStream;
class WXNHTTPRequest;

namespace qumo {

class CIMOMDebug {
public:
    // The support dispatch. A page, or the file a file row names (to those
    // who may see the menu; not found when there is none), is written and
    // the answer is false; nothing is written for a path without a page.
    // file is not used.
    static bool SwitchDebug(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, bool isPPP, WXNString& path,
                            WXNString& file);
    // Login, or the session check; false when the request goes no further
    // (the login page or nothing written).
    static bool CanUserAccess(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& path,
                              bool isPPP, WXNString& securityToken);
    static void Logout(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& path, bool isPPP,
                       const WXNString& securityToken);
    static void DebugMenu(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& securityToken);
    static void DisplayCIMOMNotInitialized(WXNGenericHTTPOStream& out, WXNHTTPRequest& request);

    // ---- logs and log switches ----
    // The file as an escaped text page titled title, with a link back to
    // backLink; 304 on an equal If-Modified-Since; not found for a file
    // that cannot be read or an empty path.
    // <directory>/<fileName> for the directory setting (category, key),
    // made absolute; empty when the setting is missing or empty.
    static WXNString LogFilePath(const char* category, const char* key, const char* fileName);
    static void GetCIMOMLogFile(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& filePath,
                                const WXNString& securityToken, const WXNString& backLink,
                                const WXNString& title);
    static void PlaceMarkerInLog(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                 const WXNString& securityToken);
    static void PlaceMarkerInLog(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                 const WXNString& securityToken, const WXNString& backLink);
    static void DeleteLogFile(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& securityToken);
    static void PlaceMarkerInIndicationsLog(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                            const WXNString& securityToken);
    static void ClearIndicationsLogFile(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                        const WXNString& securityToken);
    static void RequestLoggingOn(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                 const WXNString& securityToken);
    static void RequestLoggingOff(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                  const WXNString& securityToken);
    static void ToggleLogIndication(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, bool on,
                                    const WXNString& securityToken);
    // Writes "cimomlog.xml" in the working directory with the severity.
    static void SetLoggingParameters(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& severity,
                                     const WXNString& securityToken, const WXNString& backLink);

    // ---- server control and resets ----
    // Answer, then the orderly shutdown with exit code 0; does not return.
    static void StopCIMOM(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& securityToken);
    // Answer, then the process exit with code 0; does not return.
    static void TerminateCIMOM(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                               const WXNString& securityToken);
    static void ResetConfigFiles(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                 const WXNString& securityToken);
    static void ClearDirectoryFiles(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                    const WXNString& securityToken);

    // ---- subscriptions, counters, domain nodes and the query page ----
    static void QueryDatabase(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& path,
                              const WXNString& securityToken);
    static void GetCIMOMNotificationSubscriptions(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                  const WXNString& securityToken);
    static void GetClientNotificationSubscriptions(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                   const WXNString& securityToken);
    static void GetProviderNotificationSubscriptions(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                     const WXNString& securityToken);
    static void GetAllDomainNodes(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                  const WXNString& securityToken);
    static void DisplayMonitoredPerfCountersXML(WXNGenericHTTPOStream& out, WXNHTTPRequest& request);
    static void DisplayMonitoredPerfCounters(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                             const WXNString& refresh);

    // ---- account files ----
    static void DisplayLocalSecurityFile(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                         const WXNString& securityToken);
    static void DisplayGlobalSecurityFile(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                          const WXNString& securityToken);

private:
    CIMOMDebug();
    CIMOMDebug(const CIMOMDebug&);
    static void _displaySecurityFile(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                     const WXNString& securityToken, const WXNString& file);
    static WXNString _deleteDirectoryFiles();
    // The stop page's text; the shutdown after it was written.
    static WXNString _stopText();
    // Ends the server in order with the exit code once the request has been
    // answered.
    static void _shutdown(WXNGenericHTTPOStream& out, int code);
    // The directory, reset and stop texts as one answer, then the stop.
    static void _resetAll(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& securityToken);
};

}  // namespace qumo

#endif
