// The storage-processor network pages (verify and apply) and their
// lookups: the peer's address, the single-processor check, the host's
// addresses and the processor's current network settings.
#include "CIMOMSetup.h"

#include <stdlib.h>

#include "CIMApi.h"
#include "CIMOMI18N.h"
#include "CIMOMSetupHtmlHelper.h"
#include "CIMOMSetupRequest.h"
#include "CIMOMWebPageTools.h"
#include "CIMUtil.h"
#include "CWexaActualParameter.h"
#include "CWexaValue.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "QumoConfigManager.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"
#include "WXNNetUtil.h"
#include "WexaTraceLog.h"

namespace qumo {

CIMOMSetup::LocalObjectsSource CIMOMSetup::localObjectsSource = &CIMOMSetup::_getLocalObjects;

namespace {

const char* const PORTS_SOURCE = "qumo::CIMOMSetup::_setPorts";

enum Field { F_IP, F_HOST, F_SUBNET, F_GATEWAY, F_PEER, F_PORTS, F_TOKEN, F_LANGUAGE, F_CONTINUE };

const WXNString NETWORK_FIELDS[] = {"IPAddress", "HostName", "SubnetMask", "Gateway",
                                    "PeerIP",    "Ports",    "SecurityToken", "Language",
                                    "Continue",  ""};

struct Network : CIMOMSetupRequest {
    Network(WXNGenericHTTPOStream& o, WXNHTTPRequest& r, const WXNString& u)
        : CIMOMSetupRequest(o, r, u, NETWORK_FIELDS)
    {
        fields[F_HOST].trim(" \t\n");
    }
    // A label whose English form ends in ": <B>": the key's text then the
    // same ending.
    WXNString label(const char* key, const char* english) const
    {
        return defaultLanguage ? WXNString(english) : table.getLanguageString(language, key) + ": <B>";
    }
    WXNString value(Field f) const { return CIMUtil::xmlEncode(fields[f]); }
};

void valueLines(std::ostringstream& page, const Network& n)
{
    static const struct {
        const char* key;
        const char* label;
        Field field;
    } lines[] = {{"ENUM_LANG_IPADDRESS", "IP Address: <B>", F_IP},
                 {"ENUM_LANG_PEERIP", "Peer IP Address: <B>", F_PEER},
                 {"ENUM_LANG_HOSTNAME", "Hostname: <B>", F_HOST},
                 {"ENUM_LANG_SUBNETMASK", "Subnet mask: <B>", F_SUBNET},
                 {"ENUM_LANG_GATEWAY", "Gateway: <B>", F_GATEWAY}};
    for (const auto& l : lines)
        page << n.label(l.key, l.label) << n.value(l.field) << "</B><BR>\n";
    if (!n.fields[F_PORTS].isNull())
        page << n.label("ENUM_LANG_MANAGEMENT_PORTS", "Management ports: <B>") << n.value(F_PORTS)
             << "</B><BR>\n";
}

void hidden(std::ostringstream& page, const char* name, const WXNString& value)
{
    page << "<input type=\"hidden\" name=\"" << name << "\" value=\"" << CIMUtil::xmlEncode(value)
         << "\">\n";
}

void splitPorts(const WXNString& pair, WXNString& nonSecure, WXNString& secure)
{
    const int slash = pair.find('/');
    nonSecure = slash < 0 ? pair : pair.left(static_cast<size_t>(slash));
    secure = slash < 0 ? WXNString() : pair.substr(static_cast<size_t>(slash) + 1);
}

uint32_t portNumber(const WXNString& text)
{
    return static_cast<uint32_t>(atoi(text.isNull() ? "" : text.buffer()));
}

WXNString stringProperty(const WXNSmrPtr<IWexaObject>& object, const char* name)
{
    WXNSmrPtr<IWexaProperty> property = object->getPropertyByName(name);
    if (property.IsNull() || property->getValue().IsNull())
        return WXNString();
    return property->getValue()->getAsString();
}

}  // namespace

bool CIMOMSetup::_setPorts(WXNString& portPair, WXNString& errorString)
{
    if (portPair.isNull())
        return true;
    WXNString active;
    WXNString inactive;
    WXNString ignored;
    if (_getCurrentNetworkPortSettings(active, inactive, ignored) &&
        active.compareTo(portPair, 0) == 0) {
        errorString = "There is no change in Network port settings !";
        return true;
    }
    WXNString nonSecure;
    WXNString secure;
    splitPorts(portPair, nonSecure, secure);
    QumoConfigManager* config = QumoConfigManager::getInstance();
    auto fail = [&](const char* line, const char* text) {
        WXNLog::log(PORTS_SOURCE, line, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                    WXNLog::CIMOMLOG);
        errorString = text;
        return false;
    };
    if (!config->setUint32("NetworkPort", "ActiveSecurePort", portNumber(secure)))
        return fail("Could not set the current Active SecurePort ",
                    "The Active Secure Port could not be set in the Network Port settings.");
    if (!config->setUint32("NetworkPort", "ActiveNonSecurePort", portNumber(nonSecure)))
        return fail("Could not set the current Active Non SecurePort ",
                    "The Active Non Secure Port could not be set in the Network Port settings.");
    if (!config->save("NetworkPort"))
        return fail("The Network port settings could not be persisted.",
                    "The Network port settings configuration could not be saved.");
    errorString = "The Network port settings were saved successfully!";
    return true;
}

WXNString CIMOMSetup::_getPeerIP()
{
    try {
        CIMApi client;
        CIMApi::ObjectList list = client.enumerateInstances(
            DEFAULT_NAMESPACE, "WexaDir_LocalSystemInfo", CIMApi::StringList(),
            client.getDefaultTimeout(), nullptr, nullptr, nullptr, WXNSmrPtr<WexaTransactionInfo>());
        if (list.IsNull() || list->entries() == 0 || list->at(0).IsNull())
            return WXNString();
        return stringProperty(list->at(0), "peerNodeIP");
    } catch (...) {
        return WXNString();
    }
}

bool CIMOMSetup::_isSingleSPArray(const WXNSmrPtr<IWexaObject>& subsystem)
{
    return subsystem->getPropertyByName("IsNonHA")->getValue()->getAsBool();
}

bool CIMOMSetup::_isNetworkEnabled()
{
    WXNNetUtil::StringListPtr addresses = WXNNetUtil::getLocalOffArrayHostIPs(0, false);
    return !addresses.IsNull() && addresses->entries() > 0;
}

bool CIMOMSetup::_getCurrentSPNetworkSettings(WXNString& ipAddress, WXNString& hostName,
                                              WXNString& subnetMask, WXNString& gateway)
{
    WXNSmrPtr<IWexaObject> networkAdmin;
    WXNSmrPtr<IWexaObject> subsystem;
    if (!localObjectsSource(networkAdmin, subsystem) || networkAdmin.IsNull())
        return false;
    if (_isNetworkEnabled()) {
        ipAddress = stringProperty(networkAdmin, "NetAdminIP");
        subnetMask = stringProperty(networkAdmin, "NetAdminSubnetMask");
        gateway = stringProperty(networkAdmin, "NetAdminGateway");
    }
    hostName = stringProperty(networkAdmin, "NetAdminNetworkName");
    return true;
}

void CIMOMSetup::VerifyNetworkSettings(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                       const WXNString& url, bool)
{
    Network n(ostr, request, url);
    std::ostringstream page;
    page << "<HTML>\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<BODY>\n"
         << n.text("ENUM_LANG_SP_NETWORK_CONFIG", "System Network Configuration") << "\n"
         << "<hr width=\"100%\" size=\"2\"><br>\n";
    DisplayHelpLink(page, n.language, n.table, n.defaultLanguage);
    if (n.defaultLanguage)
        page << "<B>WARNING:</B>  This node is in a domain.  Changing the IP address of a node "
                "that is presently in a domain can result in problems.  Please remove the node "
                "before changing its IP address and then re-add it to the domain.  <BR><P>";
    else
        page << "<B>" << n.text("ENUM_LANG_WARNING", "") << ":</B>  "
             << n.text("ENUM_LANG_NODE_IN_DOMAIN", "") << "<BR><P>";
    page << "\n"
         << n.text("ENUM_LANG_NEW_NET_SETTINGS", "The new network settings will be:<BR><br>") << "\n";
    valueLines(page, n);
    page << "<form method=\"POST\" action=\"/qumosetup\">\n"
         << n.text("ENUM_LANG_CHANGE_NET_SETTINGS", "<br>Are you sure you wish to continue?<br>")
         << "\n<input type=\"radio\" name=\"Continue\" value=\"Yes\">"
         << n.text("ENUM_LANG_YES", "Yes")
         << "\n<input type=\"radio\" name=\"Continue\" value=\"No\" checked>"
         << n.text("ENUM_LANG_NO", "No") << "\n";
    static const struct {
        const char* name;
        Field field;
    } carried[] = {{"IPAddress", F_IP},   {"HostName", F_HOST}, {"SubnetMask", F_SUBNET},
                   {"Gateway", F_GATEWAY}, {"PeerIP", F_PEER}, {"Ports", F_PORTS}};
    for (const auto& c : carried)
        if (c.field != F_PORTS || !n.fields[F_PORTS].isNull())
            hidden(page, c.name, n.fields[c.field]);
    CIMOMSetupHtmlHelper(n.formValue, n.language).hiddenFields(page);
    page << "<input type=\"submit\" value=\"" << n.text("ENUM_LANG_SUBMIT", "Submit") << "\">\n"
         << "</form>\n</BODY>\n</HTML>\n";
    _sendPage(ostr, request.getProtocol(), page.str());
}

void CIMOMSetup::ApplyNetworkSettingsPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                          const WXNString& url, bool,
                                          const WXNSmrPtr<IWexaObject>& subsystem)
{
    Network n(ostr, request, url);
    const WXNString title =
        n.text("ENUM_LANG_SP_NETWORK_CONFIG", "Storage Processor Network Configuration");
    if (!_isValidIPAddress(n.fields[F_IP]) || !_isValidIPAddress(n.fields[F_SUBNET]) ||
        !_isValidIPAddress(n.fields[F_GATEWAY]) ||
        (!_isSingleSPArray(subsystem) && !_isValidIPAddress(n.fields[F_PEER]))) {
        const WXNString status = _buildStatusPage(
            title,
            n.text("ENUM_LANG_TYPE_VALID_ADDRESS",
                   "Please type in valid addresses in the input fields IPAddress, SubnetMask and "
                   "Gateway"),
            "/qumosetup", n.formValue, n.language, n.table, n.defaultLanguage);
        _sendPage(ostr, request.getProtocol(), std::string(status.buffer(), status.length()));
        return;
    }
    if (n.fields[F_PEER].compareTo(n.fields[F_IP], 0) == 0) {
        _returnErrorString(ostr, request, title,
                           n.text("ENUM_LANG_IP_AND_PEER_IP", "IP Address and Peer IP Address"),
                           n.defaultLanguage
                               ? WXNString("<br>The IP Address and Peer IP Address cannot be identical.")
                               : "<br>" + n.text("ENUM_LANG_IP_IDENTICAL", ""),
                           n.language, n.table, n.defaultLanguage);
        return;
    }
    WXNString nonSecure;
    WXNString secure;
    splitPorts(n.fields[F_PORTS], nonSecure, secure);
    modifyDirectory(n.fields[F_IP], nonSecure, secure, n.fields[F_PEER], nonSecure, secure);

    CIMApi::ParameterList in(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());
    static const struct {
        const char* name;
        Field field;
    } parameters[] = {{"IP", F_IP}, {"NetworkName", F_HOST}, {"subnet", F_SUBNET}, {"Gateway", F_GATEWAY}};
    for (const auto& p : parameters)
        in->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter(
            p.name, WXNSmrPtr<IWexaValue>(new CWexaValue(n.fields[p.field])))));

    WXNSmrPtr<IWexaObject> networkAdmin;
    WXNSmrPtr<IWexaObject> ignored;
    if (!localObjectsSource(networkAdmin, ignored) || networkAdmin.IsNull()) {
        const std::string body(
            (n.text("ENUM_LANG_NO_ADMIN_OBJECT",
                    "Internal error occurred - could not get network admin object!") + "\n")
                .buffer());
        _sendPage(ostr, request.getProtocol(), body);
        return;
    }
    WXNString portPair = n.fields[F_PORTS];
    WXNString portError;
    if (!_setPorts(portPair, portError)) {
        _returnErrorString(ostr, request, title,
                           n.text("ENUM_LANG_PORT_NOT_CHANGED",
                                  "The network port configuration could not be changed"),
                           portError, n.language, n.table, n.defaultLanguage);
        return;
    }
    WXNString user;
    WXNString uniqueId;
    CIMOMWebPageTools::GetUsernameAndUniqueIdFromToken(webform::sessionToken(request), user, uniqueId);
    // The network administration object answers the method itself: the
    // storage system's object, or whatever stands in for it in process.
    CIMApi::ParameterList out(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());
    WXNSmrPtr<IWexaValue> result = networkAdmin->executeMethod("SetNetAdminAllParameters", in, out);
    WXNSmrPtr<IWexaObject> answer = result->getObject();
    const WXNString why = answer->getPropertyByName("why")->getValue()->getAsString();
    const bool success = answer->getPropertyByName("success")->getValue()->getAsBool();

    std::ostringstream page;
    page << "<HTML>\n<META HTTP-EQUIV=\"Pragma\" CONTENT=\"no-cache\"><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\n<BODY>\n"
         << title << "\n<hr width=\"100%\" size=\"2\"><br>\n";
    DisplayHelpLink(page, n.language, n.table, n.defaultLanguage);
    page << (n.defaultLanguage ? WXNString("Result of changing network configuration: ")
                               : n.text("ENUM_LANG_CHANGE_NETWORK_CONFIG", "") + ": ")
         << "<B>" << CIMUtil::xmlEncode(why) << "</B><BR><P>\n";
    if (success) {
        page << n.text("ENUM_LANG_SP_REBOOT",
                       "The storage processor is rebooting now.  The new network settings will be:<BR>")
             << "\n";
        valueLines(page, n);
        page << n.text("ENUM_LANG_REBOOT_WAIT",
                       "<BR><EM>Please allow several minutes for the storage processor to reboot.</EM><BR>")
             << "\n";
    } else {
        page << n.text("ENUM_LANG_TYPE_VALID_HOSTNAME",
                       "Please type in a valid hostname in the HostName input field <BR><P>")
             << "\n";
    }
    _htmlFooter(page, n.language, n.formValue, "/qumosetup");
    _sendPage(ostr, request.getProtocol(), page.str());
}

}  // namespace qumo
