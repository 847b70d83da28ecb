// qumo::CIMOMSetup: the storage-system setup pages under "/qumosetup":
// the dispatcher with the main page and the network change, the access
// check, login, logout and language pages, the page shell and the port
// settings. Static members only; nothing creates an instance.
//
// Every page takes the connection's output stream, the request, the URL
// text (the path, "?" and the decoded query or form fields) and whether the
// connection came over a point-to-point interface, and writes exactly one
// response. Pages run on the request's worker thread and keep no state
// between requests except the login failure count.
#ifndef QUMO_CIMOM_SETUP_H
#define QUMO_CIMOM_SETUP_H

#include <atomic>
#include <cstdint>
#include <sstream>
#include <vector>

#include "ClientAdmission.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CertificateInfo;
class CIMApi;
class CIMOMI18N;
class IWexaValue;
class IWexaObject;
class WXNGenericHTTPOStream;
class WXNHTTPRequest;

namespace qumo {

class CIMOMSetup {
public:
    // The setup site's single entry.
    static void DisplaySetupPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                 const WXNString& url, bool isPPP);
    static void DisplayCIMOMNotInitialized(bool defaultLanguage, WXNGenericHTTPOStream& ostr,
                                           WXNHTTPRequest& request, const WXNString& language,
                                           CIMOMI18N& table);
    // The module's version text, "(unknown version)" when there is none.
    static WXNString _getVersion();

    // True when the request may go on; a refusal of the bare setup root
    // answers with the login page, any other refusal writes nothing.
    static bool CanUserAccess(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                              const WXNString& url, bool isPPP, const WXNString& securityToken,
                              const WXNString& language);
    static void DisplayLogout(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                              const WXNString& url, bool isPPP);
    static void DisplayLanguageSelectionPage(WXNGenericHTTPOStream& ostr,
                                             WXNHTTPRequest& request, const WXNString& url,
                                             bool isPPP);
    // The script that moves a page out of frames and a plain-HTTP page to
    // HTTPS on the active secure port.
    static void _writeSecureAddressScript(std::ostream& buffer, const WXNHTTPRequest& request,
                                          bool compact);

    static CIMOMI18N& getStringTable();
    // The English text when the language is empty, else the key's text.
    static WXNString _tr(const WXNString& language, const WXNString& key,
                         const WXNString& english);

    static void _htmlHeader(std::ostringstream& buffer, const WXNString& language,
                            const WXNString& header);
    static void _htmlFooter(std::ostringstream& buffer, const WXNString& language,
                            const WXNString& securityToken, const WXNString& backLink);
    static void _writeHtmlPage(WXNGenericHTTPOStream& ostr, const WXNString& protocol,
                               const WXNString& language, const WXNString& securityToken,
                               const WXNString& header, std::ostringstream& body,
                               const WXNString& backLink);
    static void _returnErrorString(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                   const WXNString& pageHeader, const WXNString& errorHeader,
                                   const WXNString& errorText, const WXNString& language,
                                   CIMOMI18N& table, bool defaultLanguage);
    static WXNString _buildStatusPage(const WXNString& title, const WXNString& status,
                                      const WXNString& returnPage,
                                      const WXNString& securityToken,
                                      const WXNString& language, CIMOMI18N& table,
                                      bool defaultLanguage);
    static void DisplayHelpLink(std::ostream& buffer, const WXNString& language,
                                CIMOMI18N& table, bool defaultLanguage);
    // Sends the page as one "200 OK" response (no-cache, its length,
    // framing refused); with closeConnection on HTTP/1.1 also
    // "Connection: close". After _answerByRedirect the page is kept and
    // the answer is the redirect to it.
    static void _sendPage(WXNGenericHTTPOStream& ostr, const WXNString& protocol,
                          const std::string& page, bool closeConnection = false);

    static void _incrementFailureCount();
    static int _getFailureCount();

    // What a confirmation says before its "Yes" of what follows a restart:
    // a supervisor starts the server again, or nothing does.
    static WXNString _restartOutcome(const WXNString& language);
    // The secure port the server listens on; the stored active one when it
    // listens on none.
    static WXNString _securePortInForce();

    // The active and the other port pair ("<non-secure>/<secure>"); false,
    // with the reason in errorString, when a setting cannot be read.
    // The ports the server listens on, as "<plain>/<secure>" (the first of
    // each kind in Port_settings.xml); empty when it has neither.
    static WXNString _getPortsInForce();
    static bool _getCurrentNetworkPortSettings(WXNString& activePortPair,
                                               WXNString& inActivePortPair,
                                               WXNString& errorString);
    // A dotted IPv4 address other than the broadcast address.
    static bool _isValidIPAddress(WXNString ipaddress);
    static bool _isValidHostName(WXNString hostname);

    // Storage-system queries that this system cannot answer: each reports
    // that nothing is there.
    static bool _getLocalObjects(WXNSmrPtr<IWexaObject>& networkAdmin,
                                 WXNSmrPtr<IWexaObject>& storageSubsystem);
    static bool _getLocalAttachedServer(WXNSmrPtr<IWexaObject>& server);
    static bool _createPSMRAIDGroup(WXNSmrPtr<IWexaObject> storageSubsystem, bool* created,
                                    WXNString& message, const WXNString& language,
                                    CIMOMI18N& table, bool defaultLanguage);
    static bool _createPSMLUN(WXNSmrPtr<IWexaObject> raidGroup, const WXNString& raidType,
                              WXNString& message, const WXNString& language, CIMOMI18N& table,
                              bool defaultLanguage);
    static bool _doesPSMExist(WXNSmrPtr<IWexaObject> storageSubsystem);
    static bool _getPSMRAIDGroup(WXNSmrPtr<IWexaObject> storageSubsystem,
                                 WXNSmrPtr<IWexaObject>& raidGroup);
    static bool _update(WXNSmrPtr<IWexaObject>& object, WXNString& message);
    // Adds no user, and says so (_noAgentText).
    static WXNString _setPrivilegedUser(const WXNString& user, const WXNString& language,
                                        CIMOMI18N& table, bool defaultLanguage);
    // That this system runs no storage-system agent to give a privileged user.
    static WXNString _noAgentText(const WXNString& language, CIMOMI18N& table, bool defaultLanguage);
    static bool _getDisk(int index, WXNSmrPtr<IWexaObject> storageSubsystem,
                         WXNSmrPtr<IWexaObject>& disk);
    static void DisplaySetServicePasswordPage(WXNGenericHTTPOStream& ostr,
                                              WXNHTTPRequest& request, const WXNString& url,
                                              bool isPPP);
    static void ApplyServicePasswordPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                         const WXNString& url, bool isPPP);

    // ---- storage-system setup pages -------------------------------------
    // Client IP filter: change, confirmation and apply pages.
    static void DisplayIPFilterPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                    const WXNString& url, bool isPPP);
    static void DisplayIPFilterConfirmationPage(WXNGenericHTTPOStream& ostr,
                                                WXNHTTPRequest& request, const WXNString& url,
                                                bool isPPP);
    static void DisplayIPFilterApplyPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                         const WXNString& url, bool isPPP);
    static void _getTrustedClients(WXNValSlist<WXNString>& tcLocalList,
                                   WXNValSlist<WXNString>& tcDomainList);
    static bool _isFilteringEnabled();
    // Whether a storage system answers for the client IP filter; otherwise
    // the pages work on the server's own.
    static bool _storageKeepsIPFilter();
    // Applies the changes to the server's own filter; what was done, or
    // what failed.
    static WXNString _applyServerIPFilter(const WXNValSlist<WXNString>& add,
                                          const WXNValSlist<WXNString>& remove,
                                          const WXNValSlist<WXNString>& addDomain, bool enable);
    // The confirmation of a posted filter: what it changes and what then
    // happens to the client that posts it (verdict: what the filter, on,
    // does to that client). True when the apply button is to be left out.
    static bool _buildIPFilterConfirmationMsg(
        const WXNValSlist<WXNString>& tcLocalPageList, const WXNValSlist<WXNString>& tcLocalCache,
        const WXNValSlist<WXNString>& tcDomainPageList,
        const WXNValSlist<WXNString>& tcDomainCache, bool bFilterEnabledPage,
        bool bFilterEnabledCache, const WXNString& clientAddress, ClientAdmission::Reason verdict,
        const WXNString& language, WXNString& i18nConfirmationMessage);
    // What the filter, on with the posted lists, does to the client of this
    // request: the server's own filter by the loaded manager's rule (the
    // domain's list is not kept), a storage system's by its lists alone.
    static ClientAdmission::Reason _verdictForThisClient(const WXNValSlist<WXNString>& postedLocal,
                                                         const WXNValSlist<WXNString>& postedDomain);
    // True when the value found is not empty; valueResult keeps what it
    // held when nothing matches.
    static bool _parseIPFilter(const WXNString& content, WXNString name2find,
                               WXNString& valueResult);
    // The boxes a table of that many addresses shows.
    static long _ipFilterBoxCount(uint64_t addresses);
    // A posted box count: its leading decimal number, 0 when there is none.
    static long _postedBoxCount(const WXNString& text);
    // The non-empty boxes prefix0 .. prefix(count-1) of the fields, in
    // index order, and their carried list.
    static void _readPostedBoxes(const WXNString& url, const WXNString& prefix, long count,
                                 WXNValSlist<WXNString>& values, WXNString& carried);
    // The apply stage's computation for one scope: what is to be added and
    // removed to make the current list the posted one.
    static void _ipFilterChanges(const WXNValSlist<WXNString>& posted,
                                 const WXNValSlist<WXNString>& current,
                                 WXNValSlist<WXNString>& toAdd, WXNValSlist<WXNString>& toRemove);

    // Directory entries and the domain node identity.
    static WXNString generateUniqueID();
    static WXNSmrPtr<IWexaObject> _buildDirectoryEntry(
        WXNString& systemID, WXNString& systemName, WXNString& providerInfo,
        WXNString& localNodeIP, WXNString& localNodeName, WXNString& localPort,
        WXNString& localSecurePort, WXNString& peerIP, WXNString& peerName, WXNString& peerPort,
        WXNString& peerSecurePort);
    // The entry as the write service's "entriesToAdd".
    static WXNSmrPtr<IWexaValue> _entriesToAdd(const WXNSmrPtr<IWexaObject>& entry);
    static bool modifyLocalDirectory(WXNSmrPtr<IWexaValue> dirEntryObjectsToAdd,
                                     CIMApi& cimApiObject, bool addOnlyIfSystemExists,
                                     WXNString domainID);
    static bool modifyDirectory(WXNString localNodeIP, WXNString localPort,
                                WXNString localSecurePort, WXNString peerNodeIP,
                                WXNString peerPort, WXNString peerSecurePort);
    static bool _resetDirectorySystemID();
    static void DisplayResetSystemIDPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                         const WXNString& url, bool isPPP);
    static WXNString _resetSecurity(WXNString language, CIMOMI18N& strTable,
                                    bool defaultLanguage, const WXNString& digest);
    static WXNString _destroyDirectory(WXNString language, CIMOMI18N& strTable,
                                       bool defaultLanguage, const WXNString& digest, bool flag);
    // What the confirmations of both resets say before their "Yes": the
    // account files that _destroyDirectory deletes, by name.
    static WXNString _accountFilesDeleted(const WXNString& language);

    // Reset-all and restart.
    static void DisplayResetAllPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                    const WXNString& url, bool isPPP);
    static void DisplayRestartCIMOMPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                        const WXNString& url, bool isPPP);
    static WXNString _resetAll(WXNString language, CIMOMI18N& strTable, bool defaultLanguage,
                               const WXNString& digest);

    // The first account and the single-system domain.
    static void DisplaySecuritySettingsPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                            const WXNString& url, bool isPPP);
    static void ApplySecuritySettingsPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                          const WXNString& url, bool isPPP);
    static WXNString _createNewAccount(const WXNString& userName, const WXNString& password,
                                       const WXNString& confirmation, WXNString language,
                                       CIMOMI18N& strTable, bool defaultLanguage);
    static WXNString _createSingleSystemDomain(WXNString language, CIMOMI18N& strTable,
                                               bool defaultLanguage);

    // True for a POST whose form carries the session's anti-forgery value:
    // only such a request may act.
    static bool _confirmedPost(WXNHTTPRequest& request, const WXNString& url);
    // A changing form's action begins: the page it sends is kept as the
    // session's outcome and reached by a redirect to the form's own page
    // (the main page for the root paths), in the request's language, so
    // that a reload of the answer posts nothing again.
    static void _answerByRedirect(const WXNString& session, const WXNString& url);
    // For a GET that names the session's kept outcome ("Outcome"): sends
    // that page and answers true; false otherwise.
    static bool _showKeptOutcome(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                 const WXNString& url);
    // The event line "'<action>' called by '<user>' from client '<address>'"
    // of a setup action, naming the session's user.
    static void _logSetupEvent(WXNGenericHTTPOStream& ostr, const WXNString& sessionToken,
                               const char* action);

    // ---- certificate pages; also reached from the administration site.
    static void _manageCertificatesPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                        const WXNString& url, bool isPPP);
    static void _qeManageCertificatesPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                          const WXNString& url, bool isPPP);
    static void _selfSignedCertPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                    const WXNString& url, bool isPPP);
    static void _generateCsrPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                 const WXNString& url, bool isPPP);
    static void _submitCertifcatePage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                      const WXNString& url, bool isPPP);
    static void _importCAfile(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                              const WXNString& url, bool isPPP);
    // The session token (from its cookie) and the language of the request.
    static bool _canUserAccess(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                               const WXNString& url, bool isPPP, WXNString& securityToken,
                               WXNString& language);
    // Names separated by ";", each trimmed, up to the first empty piece.
    static std::vector<WXNString> _parseCommonNameList(const WXNString& commonNames);
    // "0x" and hexadecimal digits, or a signed 32-bit decimal; throws
    // UtilityException 16536 for an invalid hexadecimal number.
    static void _setSerialNumber(CertificateInfo& description, const WXNString& serialNumber);
    // One audit record to the event log and the security log.
    static void _auditLog(const WXNString& eventName, const WXNString& message,
                          const WXNString& securityToken, bool success,
                          WXNGenericHTTPOStream& ostr);

    // ---- storage provider settings, privileged user, PSM LUN.
    static void DisplaySetAutomanagePage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                         const WXNString& url, bool isPPP);
    static void DisplayChangeUpdateParametersPage(WXNGenericHTTPOStream& ostr,
                                                  WXNHTTPRequest& request, const WXNString& url,
                                                  bool isPPP);
    static void DisplayInvalidUpdateParamsError(WXNGenericHTTPOStream& ostr,
                                                WXNHTTPRequest& request, bool& defaultLanguage,
                                                CIMOMI18N& table, WXNString& language,
                                                WXNString& securityToken);
    static void DisplayPrivilegedUserPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                          const WXNString& url, bool isPPP);
    static void ApplyPrivilegedUserPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                        const WXNString& url, bool isPPP);
    static void DisplayCreatePSMPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                     const WXNString& url, bool isPPP);
    static void ApplyCreatePSMPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                   const WXNString& url, bool isPPP);
    static WXNString _createPSM(const WXNString& raidType, const bool useDisk[10], bool& success,
                                WXNString language, CIMOMI18N& table, bool defaultLanguage);
    static bool _doesPSMRAIDGroupExist(WXNSmrPtr<IWexaObject> subsystem);
    // The binding is given up after this many polls (10 s apart).
    static const int maxPSMPolls = 30;

    // ---- storage-processor network pages (no request reaches them).
    static void VerifyNetworkSettings(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                      const WXNString& url, bool isPPP);
    static void ApplyNetworkSettingsPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                         const WXNString& url, bool isPPP,
                                         const WXNSmrPtr<IWexaObject>& subsystem);
    static bool _setPorts(WXNString& portPair, WXNString& errorString);
    static WXNString _getPeerIP();
    static bool _isSingleSPArray(const WXNSmrPtr<IWexaObject>& subsystem);
    static bool _isNetworkEnabled();
    static bool _getCurrentSPNetworkSettings(WXNString& ipAddress, WXNString& hostName,
                                             WXNString& subnetMask, WXNString& gateway);
    // Where these pages find the network administration and storage
    // subsystem objects: _getLocalObjects, unless a caller that holds
    // such objects in process puts its own source here.
    typedef bool (*LocalObjectsSource)(WXNSmrPtr<IWexaObject>& networkAdmin,
                                       WXNSmrPtr<IWexaObject>& storageSubsystem);
    static LocalObjectsSource localObjectsSource;

    // Shared by the setup pages.
    static const WXNString DEFAULT_NAMESPACE;
    static const WXNString ipfilterDelim;
    static const WXNString textBoxLocPrefix;
    static const WXNString textBoxDomPrefix;
    static const int minboxes = 20;
    static const int rowcount = 5;

private:
    CIMOMSetup() = delete;

    static std::atomic<int> _loginFailureCount;
};

}  // namespace qumo

#endif
