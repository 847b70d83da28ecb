// The local system's directory entry, its rewrite through the directory's
// write service, the new domain node identifier and its reset page, and
// the destruction of the directory with the security account files.
#include <iostream>
#include <cstring>

#include "CGUIDHelper.h"
#include "CIMApi.h"
#include "CIMOMDirectoryHelper.h"
#include "CIMOMI18N.h"
#include "CIMOMSetup.h"
#include "CIMOMSetupHtmlHelper.h"
#include "CIMOMSetupStorage.h"
#include "CIMOMWebPageTools.h"
#include "CWexaActualParameter.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "QumoConfigManager.h"
#include "SetupWebForm.h"
#include "WXNConversions.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"
#include "WXNSleep.h"
#include "WexaTraceLog.h"

namespace qumo {

namespace {

void serverLog(const char* source, const WXNString& text)
{
    WXNLog::log(source, text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

WXNString segment(const WXNString& ip, const WXNString& name, const WXNString& port,
                  const WXNString& securePort)
{
    return "ipAddress=" + ip + ",name=" + name + ",port=" + port + ",securePort=" + securePort +
           ";";
}

WXNSmrPtr<IWexaProperty> stringProperty(const char* name, const WXNString& value)
{
    return WXNSmrPtr<IWexaProperty>(
        new CWexaProperty(name, WXNSmrPtr<IWexaValue>(new CWexaValue(value)), false));
}

// The account files the resets delete, under the CommonDir setting.
void accountFilesInUse(WXNString& local, WXNString& global)
{
    WXNString common;
    QumoConfigManager::getInstance()->getString("QUMO", "CommonDir", common);
    QumoConfigManager::cvtToAbsolutePath(common);
    CIMOMDirectoryHelper::accountFiles(common, local, global);
}

}  // namespace

WXNString CIMOMSetup::generateUniqueID()
{
    return CGUIDHelper::GenerateGUID();
}

WXNSmrPtr<IWexaObject> CIMOMSetup::_buildDirectoryEntry(
    WXNString& systemID, WXNString& systemName, WXNString& providerInfo, WXNString& localNodeIP,
    WXNString& localNodeName, WXNString& localPort, WXNString& localSecurePort, WXNString& peerIP,
    WXNString& peerName, WXNString& peerPort, WXNString& peerSecurePort)
{
    WXNString nodeInfo = segment(localNodeIP, localNodeName, localPort, localSecurePort);
    if (!peerIP.isNull())
        nodeInfo += segment(peerIP, peerName, peerPort, peerSecurePort);
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > properties(
        new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    properties->append(stringProperty("systemID", systemID));
    properties->append(stringProperty("systemName", systemName));
    properties->append(stringProperty("providerInfo", providerInfo));
    properties->append(stringProperty("versionStamp", CGUIDHelper::GenerateGUID()));
    properties->append(stringProperty("nodeInfo", nodeInfo));
    properties->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
        "reserved", WXNSmrPtr<IWexaValue>(new CWexaValue(0u, CWexaType::uint32)), false)));
    return WXNSmrPtr<IWexaObject>(new CWexaObject(setupstorage::NameSpace,
                                                  setupstorage::DirectoryEntryClass, systemID,
                                                  properties));
}

WXNSmrPtr<IWexaValue> CIMOMSetup::_entriesToAdd(const WXNSmrPtr<IWexaObject>& entry)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > list(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    list->append(WXNSmrPtr<IWexaValue>(new CWexaValue(entry)));
    return WXNConversions::convertToWexaValue(list, "IWexaObject", false);
}

bool CIMOMSetup::modifyLocalDirectory(WXNSmrPtr<IWexaValue> dirEntryObjectsToAdd,
                                      CIMApi& cimApiObject, bool addOnlyIfSystemExists,
                                      WXNString domainID)
{
    static const char* const SOURCE = "CIMOM::modifyLocalDirectory";
    WXNSmrPtr<IWexaObject> service = setupstorage::firstInstance(
        setupstorage::enumerateStorageInstances(cimApiObject, setupstorage::WriteServiceClass));
    if (service.IsNull())
        return false;
    CIMApi::ParameterList in(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());
    in->append(WXNSmrPtr<IWexaActualParameter>(
        new CWexaActualParameter(setupstorage::EntriesToAddParam, dirEntryObjectsToAdd)));
    in->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter(
        setupstorage::AddOnlyIfSystemExistsParam,
        WXNSmrPtr<IWexaValue>(new CWexaValue(addOnlyIfSystemExists, CWexaType::boolean)))));
    in->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter(
        setupstorage::DomainIDParam, WXNSmrPtr<IWexaValue>(new CWexaValue(domainID)))));
    CIMApi::ParameterList out(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());
    WXNSmrPtr<IWexaValue> result = cimApiObject.executeMethod(
        setupstorage::NameSpace, service->getInstanceName(),
        setupstorage::ModifyLocalDirectoryMethod, in, out, CIMApi::DefaultTimeout, nullptr,
        nullptr, nullptr, true, WXNSmrPtr<IWexaTransaction>(), false, false, false, true);
    if (result.IsNull() || result->getType().IsNull() || result->getType()->isAtomic() ||
        result->getObject().IsNull()) {
        serverLog(SOURCE, "Local directory modification failed.");
        return false;
    }
    WXNSmrPtr<IWexaObject> answer = result->getObject();
    if (setupstorage::propertyBool(answer, "success"))
        return true;
    const WXNString why = setupstorage::propertyText(answer, "why");
    const WXNString where = setupstorage::propertyText(answer, "where");
    serverLog(SOURCE, "error returned by Directory - " + where + "::" + why);
    return false;
}

bool CIMOMSetup::modifyDirectory(WXNString localNodeIP, WXNString localPort,
                                 WXNString localSecurePort, WXNString peerNodeIP,
                                 WXNString peerPort, WXNString peerSecurePort)
{
    (void)localNodeIP;  // the entry keeps the address the directory reports
    CIMApi client;
    CIMApi::ObjectList systems;
    CIMApi::ObjectList domains;
    try {
        systems = setupstorage::enumerateStorageInstances(client, setupstorage::LocalSystemInfoClass);
        domains = setupstorage::enumerateStorageInstances(client, setupstorage::DomainInfoClass);
    } catch (...) {
        return false;
    }
    WXNString domainID("");
    WXNSmrPtr<IWexaObject> domain = setupstorage::firstInstance(domains);
    if (!domain.IsNull())
        domainID = setupstorage::propertyText(domain, "domainID");
    WXNSmrPtr<IWexaObject> system = setupstorage::firstInstance(systems);
    if (system.IsNull())
        return false;
    WXNString systemName, providerInfo, systemID, localNodeName, reportedIP, peerNodeName;
    try {
        systemName = setupstorage::propertyText(system, "systemName");
        providerInfo = setupstorage::propertyText(system, "providerInfo");
        systemID = setupstorage::propertyText(system, "systemID");
        localNodeName = setupstorage::propertyText(system, "localNodeName");
        reportedIP = setupstorage::propertyText(system, "localNodeIP");
        peerNodeName = setupstorage::propertyText(system, "peerNodeName");
    } catch (...) {
        serverLog("DirectoryProvider", "Unable to get the properties of WexaDir_LocalSystemInfo object");
        return false;
    }
    WXNSmrPtr<IWexaObject> entry = _buildDirectoryEntry(
        systemID, systemName, providerInfo, reportedIP, localNodeName, localPort, localSecurePort,
        peerNodeIP, peerNodeName, peerPort, peerSecurePort);
    return modifyLocalDirectory(_entriesToAdd(entry), client, true, domainID);
}

bool CIMOMSetup::_resetDirectorySystemID()
{
    CIMApi client;
    CIMApi::ObjectList systems;
    try {
        systems = setupstorage::enumerateStorageInstances(client, setupstorage::LocalSystemInfoClass);
    } catch (...) {
        std::cout << "unable to get the LocalSystemInfo object." << std::endl;
        return false;
    }
    WXNSmrPtr<IWexaObject> system = setupstorage::firstInstance(systems);
    if (system.IsNull())
        return false;
    WXNSmrPtr<IWexaObject> entry;
    try {
        WXNString systemID = generateUniqueID();
        WXNString v[10];
        static const char* const names[10] = {"systemName",   "providerInfo",  "localNodeName",
                                              "localNodeIP",  "localPort",     "localSecurePort",
                                              "peerNodeIP",   "peerNodeName",  "peerPort",
                                              "peerSecurePort"};
        for (int i = 0; i < 10; ++i)
            v[i] = setupstorage::propertyText(system, names[i]);
        entry = _buildDirectoryEntry(systemID, v[0], v[1], v[3], v[2], v[4], v[5], v[6], v[7],
                                     v[8], v[9]);
    } catch (...) {
        std::cout << "Unable to get the properties of WexaDir_LocalSystemInfo object" << std::endl;
        return false;
    }
    return modifyLocalDirectory(_entriesToAdd(entry), client, false, "");
}

WXNString CIMOMSetup::_destroyDirectory(WXNString language, CIMOMI18N& strTable,
                                        bool defaultLanguage, const WXNString& digest, bool)
{
    WXNString result("");
    WXNSmrPtr<IWexaValue> destroyed = CIMOMDirectoryHelper::destroyLocalDirectory();
    if (!destroyed.IsNull()) {
        WXNSmrPtr<IWexaObject> answer = destroyed->getObject();
        if (setupstorage::propertyBool(answer, "Success") && CIMOMDirectoryHelper::isPeerExsit()) {
            WXNSmrPtr<IWexaValue> peer = CIMOMDirectoryHelper::destroyPeerDirectory(digest);
            if (!peer.IsNull())
                result = setupstorage::propertyText(peer->getObject(), "why");
        }
    } else {
        result = defaultLanguage ? WXNString("Could not get directory provider!")
                                 : strTable.getLanguageString(language, "ENUM_LANG_NO_DIRECTORY_PROVIDER");
    }
    auto text = [&](const char* key, const char* english) {
        return defaultLanguage ? WXNString(english) : strTable.getLanguageString(language, key);
    };
    try {
        WXNSleep(5000);
        WXNString local, global;
        accountFilesInUse(local, global);
        // The page names each file and what became of it.
        for (const CIMOMDirectoryHelper::Removal& r : CIMOMDirectoryHelper::removeAccountFiles({local, global})) {
            WXNString line;
            if (!r.existed)
                line = text("ENUM_LANG_ACCOUNT_FILE_ABSENT", "There was no file to remove at") + " " +
                       webform::escape(r.file) + ".";
            else if (r.error == 0)
                line = text("ENUM_LANG_ACCOUNT_FILE_REMOVED", "Removed") + " " + webform::escape(r.file) + ".";
            else {
                serverLog("qumo::CIMOMSetup::_destroyDirectory",
                          "Could not remove " + r.file + ": " + strerror(r.error));
                line = text("ENUM_LANG_ACCOUNT_FILE_NOT_REMOVED", "Could not remove") + " " +
                       webform::escape(r.file) + ": " + strerror(r.error) + ".";
            }
            result += WXNString(result.isNull() ? "" : " ") + line;
        }
    } catch (...) {
        serverLog("qumo::CIMOMSetup::_destroyDirectory", "Exception handled removing files");
    }
    return result;
}

WXNString CIMOMSetup::_accountFilesDeleted(const WXNString& language)
{
    WXNString local, global;
    accountFilesInUse(local, global);
    return _tr(language, "ENUM_LANG_ACCOUNT_FILES_DELETED",
               "If you choose \"Yes\", the storage system's security account files are deleted:") +
           " " + webform::escape(local) + " " + _tr(language, "ENUM_LANG_AND", "and") + " " + webform::escape(global) +
           ".";
}

WXNString CIMOMSetup::_resetSecurity(WXNString language, CIMOMI18N& strTable,
                                     bool defaultLanguage, const WXNString& digest)
{
    try {
        return _destroyDirectory(language, strTable, defaultLanguage, digest, true);
    } catch (...) {
        return defaultLanguage
                   ? WXNString("Could not reset security - internal error occurred.")
                   : strTable.getLanguageString(language, "ENUM_LANG_RESET_SECURITY_FAILED");
    }
}

void CIMOMSetup::DisplayResetSystemIDPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                          const WXNString& url, bool isPPP)
{
    static const WXNString names[] = {"restart", "SecurityToken", "Language", ""};
    WXNValSlist<WXNString> fields;
    CIMOMWebPageTools::ParseParameters(url, names, fields, true);
    const WXNString answer = fields[0];
    const WXNString language = fields[2];
    const bool defaultLanguage = language.isNull();
    const WXNString session = webform::sessionToken(request);
    if (!CanUserAccess(ostr, request, url, isPPP, session, language))
        return;
    CIMOMI18N& table = getStringTable();
    const WXNString token = webform::antiForgeryValue(session);
    CIMOMSetupHtmlHelper helper(token, language);
    const WXNString title = helper._tr("ENUM_LANG_RESET_DOMAIN_ID_BUTTON", "Reset Domain Node ID");
    std::ostringstream page;
    page << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
         << "<html>\n"
         << "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
         << "<head><title>" << title << "</title></head>\n"
         << "<body>\n";
    // Only a confirmed POST resets; a "Yes" in a link asks first.
    const bool yes = answer.compareTo("Yes", 0) == 0;
    if (answer.isNull() || (yes && !_confirmedPost(request, url))) {
        page << "<form method=\"POST\">\n"
             << "Reset Domain Node ID\n"
             << "<hr width=\"100%\" size=\"2\"><br>\n";
        DisplayHelpLink(page, language, table, defaultLanguage);
        page << helper._tr("ENUM_LANG_PROMPT_RESET_DOMAIN_ID",
                           "Do you really want to reset the Domain Node ID?")
             << "<br><br>\n"
             << "<input type=\"radio\" name=\"restart\" value=\"Yes\">"
             << helper._tr("ENUM_LANG_YES", "Yes") << "\n"
             << "<input type=\"radio\" name=\"restart\" value=\"No\" checked>"
             << helper._tr("ENUM_LANG_NO", "No") << "<br><br>\n"
             << _accountFilesDeleted(language) << " "
             << helper._tr("ENUM_LANG_RESET_ID_DIRECTORY",
                           "No directory data is reset, as no directory provider serves this system. The "
                           "Domain Node ID for the local system is changed only where a storage-system "
                           "directory service answers; none comes with this server.  This should only be "
                           "necessary to fix a misconfigured system.")
             << "<br><br>\n"
             << "<div align=\"Center\"><input type=\"submit\" value=\""
             << helper._tr("ENUM_LANG_SUBMIT", "Submit") << "\"></div>\n";
        helper.hiddenFields(page);
        page << "</form>\n"
             << "</body>\n"
             << "</html>\n";
    } else if (!yes) {
        page << "<form method=\"POST\" action=\"/qumosetup\">\n"
             << title << "\n"
             << "<hr width=\"100%\" size=\"2\"><br>\n";
        DisplayHelpLink(page, language, table, defaultLanguage);
        page << helper._tr("ENUM_LANG_RESET_ID_NOT_RESET", "The Domain Node ID was not reset.")
             << "<br>\n"
             << "</form>\n";
        _htmlFooter(page, language, token, "/qumosetup");
    } else {
        _answerByRedirect(session, url);
        DisplayHelpLink(page, language, table, defaultLanguage);
        page << "<div align=\"Center\">"
             << helper._tr("ENUM_LANG_DESTROY_DIRECTORY", "Result of destroying the directory")
             << ": " << _resetSecurity(language, table, defaultLanguage, session) << "</div>\n";
        if (_resetDirectorySystemID()) {
            page << "<div align=\"Center\">"
                 << helper._tr("ENUM_LANG_DOMAIN_ID_RESET",
                               "The Domain Node ID has been reset successfully.")
                 << "</div>\n<div align=\"Center\">"
                 << helper._tr("ENUM_LANG_INIT_SECURITY",
                               "Please initialize security for the storage system at this point.")
                 << "</div>\n";
        } else {
            page << "<div align=\"Center\">"
                 << helper._tr("ENUM_LANG_RESET_ID_FAILED", "Resetting the Domain Node ID failed.")
                 << "</div>\n";
        }
        _htmlFooter(page, language, token, "/qumosetup");
    }
    _sendPage(ostr, request.getProtocol(), page.str());
}

}  // namespace qumo
