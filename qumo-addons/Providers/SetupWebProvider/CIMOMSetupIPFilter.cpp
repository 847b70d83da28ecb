// The client IP filter pages: the trusted client lists and the filter state
// of the storage system, shown in boxes, compared with what was posted,
// and the apply stage, which works out the changes. Where no storage system
// answers for the filter, the pages show and apply the management server's
// own client IP filter, which restricts every request to this server; a
// storage system's filter is shown and its changes are not applied.
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "CIMApi.h"
#include "CIMOMSetup.h"
#include "CIMOMSetupHtmlHelper.h"
#include "CIMOMSetupStorage.h"
#include "CIMOMWebPageTools.h"
#include "CIMUtil.h"
#include "IPFiltering.h"
#include "IWexaObject.h"
#include "QumoConfigManager.h"
#include "WexaBaseException.h"
#include "SetupWebForm.h"
#include "WXNBoundsException.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"
#include "WexaTraceLog.h"

namespace qumo {

namespace {

const char* const CHANGE_PATH = "/qumosetup/changeIPFilterParameters";
const char* const CONFIRM_PATH = "/qumosetup/confirmIPFilterParameters";
const char* const APPLY_PATH = "/qumosetup/applyIPFilterParameters";

void pageLog(const WXNString& text, WexaTraceLog::Severity severity)
{
    WXNLog::log("SetupPage", text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

std::string lowered(const char* data, size_t length)
{
    std::string out(data, length);
    for (char& c : out)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return out;
}

// The index k of a name "<prefix>k" (any case, k in plain decimal, below
// limit), or -1.
long boxIndex(const std::string& lowerName, const std::string& lowerPrefix, long limit)
{
    if (lowerName.size() <= lowerPrefix.size() || lowerName.compare(0, lowerPrefix.size(), lowerPrefix) != 0)
        return -1;
    const std::string digits = lowerName.substr(lowerPrefix.size());
    if (digits.size() > 18 || (digits.size() > 1 && digits[0] == '0'))
        return -1;
    long k = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        k = k * 10 + (c - '0');
    }
    return k < limit ? k : -1;
}

// The page's fields, as every setup page reads them.
struct Fields {
    explicit Fields(const WXNString& url)
    {
        static const WXNString names[] = {"FilteringState", "NumOfLocBoxes", "NumOfDomBoxes",
                                          "UrlLocContent",  "UrlDomContent", "SecurityToken",
                                          "Language",       ""};
        WXNValSlist<WXNString> values;
        CIMOMWebPageTools::ParseParameters(url, names, values, true);
        state = values[0];
        numLoc = values[1];
        numDom = values[2];
        locContent = values[3];
        domContent = values[4];
        language = values[6];
    }
    bool enabled() const { return state.compareTo("Enable", 0) == 0; }

    WXNString state, numLoc, numDom, locContent, domContent, language;
};

// The common start of the three pages; false when access is refused.
bool mayShow(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request, const WXNString& url,
             bool isPPP, const Fields& f)
{
    return CIMOMSetup::CanUserAccess(ostr, request, url, isPPP, webform::sessionToken(request),
                                     f.language);
}

// Said first on each page while the server's own filter is the one set
// and the loaded manager does not apply it.
void unappliedNotice(std::ostringstream& page, const CIMOMSetupHtmlHelper& helper)
{
    const WXNString notice = webform::clientFilterUnapplied();
    if (!notice.isNull() && !CIMOMSetup::_storageKeepsIPFilter())
        page << "  <div align=\"Center\"><b>"
             << helper._tr("ENUM_LANG_IPFILTER_UNAPPLIED", notice) << "</b></div>\n";
}

WXNString formToken(WXNHTTPRequest& request)
{
    return webform::antiForgeryValue(webform::sessionToken(request));
}

void hidden(std::ostringstream& page, const char* name, const WXNString& value)
{
    page << "    <input type=\"hidden\" name=\"" << name << "\" value=\""
         << CIMUtil::xmlEncode(value) << "\">\n";
}

// disabled: boxes that take no input, for filters that are not kept.
void boxTable(std::ostringstream& page, const WXNString& prefix,
              const WXNValSlist<WXNString>& addresses, long boxes, bool disabled = false)
{
    page << "  <table align=\"Center\">\n";
    for (long k = 0; k < boxes; ++k) {
        if (k % CIMOMSetup::rowcount == 0)
            page << "    <tr>\n";
        const WXNString value = static_cast<uint64_t>(k) < addresses.entries()
                                    ? addresses.at(static_cast<uint64_t>(k))
                                    : WXNString();
        page << "      <td><input type=\"text\" name=\"" << prefix << k << "\" value=\""
             << CIMUtil::xmlEncode(value) << "\" size=\"20\" maxlength=\"64\"" << (disabled ? " disabled" : "")
             << "></td>\n";
        if (k % CIMOMSetup::rowcount == CIMOMSetup::rowcount - 1 || k == boxes - 1)
            page << "    </tr>\n";
    }
    page << "  </table>\n";
}

bool contains(const WXNValSlist<WXNString>& list, const WXNString& value)
{
    for (uint64_t i = 0; i < list.entries(); ++i)
        if (list.at(i) == value)
            return true;
    return false;
}

bool sameList(const WXNValSlist<WXNString>& posted, const WXNValSlist<WXNString>& current)
{
    if (posted.entries() != current.entries())
        return false;
    for (uint64_t i = 0; i < current.entries(); ++i)
        if (!contains(posted, current.at(i)))
            return false;
    return true;
}

// The posted values of one table read back from its carried list, in
// index order.
WXNValSlist<WXNString> carriedValues(const WXNString& content, const WXNString& prefix, long count)
{
    std::map<long, WXNString> found;
    const std::string lowerPrefix = lowered(prefix.data(), prefix.length());
    const std::string text = content.isNull() ? std::string() : std::string(content.data(), content.length());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        if (end == start)
            break;
        const std::string piece = text.substr(start, end - start);
        const size_t eq = piece.find('=');
        const std::string name = piece.substr(0, eq);
        const long k = boxIndex(lowered(name.data(), name.size()), lowerPrefix, count);
        // The first piece of a name counts, as _parseIPFilter reads it.
        if (k >= 0 && found.count(k) == 0)
            found[k] = eq == std::string::npos ? WXNString("") : WXNString(piece.substr(eq + 1).c_str());
        start = end + 1;
    }
    WXNValSlist<WXNString> values;
    for (const auto& entry : found)
        if (!entry.second.isNull())
            values.append(entry.second);
    return values;
}

// What the apply page changes to make the filter the posted one, from the
// lists read when it is made.
struct FilterChanges {
    FilterChanges(const WXNValSlist<WXNString>& postedLocal, const WXNValSlist<WXNString>& postedDomain,
                  bool enable)
        : enabled(enable)
    {
        WXNValSlist<WXNString> local;
        WXNValSlist<WXNString> domain;
        CIMOMSetup::_getTrustedClients(local, domain);
        CIMOMSetup::_ipFilterChanges(postedLocal, local, addLocal, removeLocal);
        CIMOMSetup::_ipFilterChanges(postedDomain, domain, addDomain, removeDomain);
    }
    // The server's own filters as the changes leave them, made by the
    // filter's own operations, in the apply's order.
    ClientAdmission::Proposed after() const
    {
        ClientAdmission::Proposed filters = ClientAdmission::Proposed::inForce();
        for (uint64_t i = 0; i < removeLocal.entries(); ++i)
            filters.distrust(removeLocal.at(i));
        for (uint64_t i = 0; i < addLocal.entries(); ++i)
            filters.trust(addLocal.at(i));
        filters.setClientFiltering(enabled);
        return filters;
    }

    WXNValSlist<WXNString> addLocal, removeLocal, addDomain, removeDomain;
    bool enabled;
};

// What the confirmation shows of the posted filter: the message, and
// unless nothing changes the form that posts it to the apply page; the
// form confirms a change that keeps this client out, which the apply
// page makes only so confirmed.
void confirmationBody(std::ostringstream& body, const CIMOMSetupHtmlHelper& helper, const Fields& f,
                      long numLoc, long numDom, const WXNValSlist<WXNString>& postedLocal,
                      const WXNValSlist<WXNString>& postedDomain, const WXNString& carriedLocal,
                      const WXNString& carriedDomain)
{
    const bool currentEnabled = CIMOMSetup::_isFilteringEnabled();
    WXNValSlist<WXNString> local;
    WXNValSlist<WXNString> domain;
    CIMOMSetup::_getTrustedClients(local, domain);
    WXNString message;
    const bool noButton = CIMOMSetup::_buildIPFilterConfirmationMsg(
        postedLocal, local, postedDomain, domain, f.enabled(), currentEnabled, webform::requestConnection().peer,
        CIMOMSetup::_verdictForThisClient(postedLocal, postedDomain), f.language, message);
    const bool locksOut =
        !CIMOMSetup::_storageKeepsIPFilter() &&
        !ClientAdmission::admits(
            webform::verdictForThisClient(FilterChanges(postedLocal, postedDomain, f.enabled()).after()));
    unappliedNotice(body, helper);
    helper.displayMessage(body, message);
    if (noButton)
        return;
    if (locksOut)
        helper.displayMessage(body, CIMUtil::xmlEncode(webform::lockOutUndoneBy()));
    body << "<form method=\"POST\" action=\"" << APPLY_PATH << "\">\n"
         << "  <input type=\"submit\" value=\""
         << helper._tr("ENUM_LANG_APPLY_SETTINGS", "Apply Settings") << "\">\n";
    hidden(body, "FilteringState", f.state);
    hidden(body, "NumOfLocBoxes", WXNString(std::to_string(numLoc).c_str()));
    hidden(body, "UrlLocContent", carriedLocal);
    hidden(body, "NumOfDomBoxes", WXNString(std::to_string(numDom).c_str()));
    hidden(body, "UrlDomContent", carriedDomain);
    if (locksOut)
        hidden(body, webform::ConfirmLockOutField, "Yes");
    helper.hiddenFields(body);
    body << "</form>\n";
}

}  // namespace

long CIMOMSetup::_ipFilterBoxCount(uint64_t addresses)
{
    if (addresses < static_cast<uint64_t>(minboxes))
        return minboxes;
    const uint64_t boxes = (addresses + 5) / rowcount * rowcount;
    return boxes > static_cast<uint64_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(boxes);
}

long CIMOMSetup::_postedBoxCount(const WXNString& text)
{
    if (text.isNull())
        return 0;
    return strtol(text.buffer(), nullptr, 10);
}

void CIMOMSetup::_readPostedBoxes(const WXNString& url, const WXNString& prefix, long count,
                                  WXNValSlist<WXNString>& values, WXNString& carried)
{
    if (count <= 0)
        return;
    // One pass over the fields, whatever the count says: a box that is not
    // posted reads as empty.
    std::map<long, WXNString> found;
    const std::string lowerPrefix = lowered(prefix.data(), prefix.length());
    const int q = url.find('?');
    const std::string fields =
        q < 0 ? std::string() : std::string(url.data() + q + 1, url.length() - static_cast<size_t>(q) - 1);
    size_t start = 0;
    while (q >= 0 && start < fields.size()) {
        size_t end = fields.find('&', start);
        if (end == std::string::npos)
            end = fields.size();
        if (end == start)
            break;
        const std::string item = fields.substr(start, end - start);
        const size_t eq = item.find('=');
        const WXNString name = webform::formDecode(item.substr(0, eq));
        const long k = boxIndex(lowered(name.data(), name.length()), lowerPrefix, count);
        if (k >= 0 && found.count(k) == 0)
            found[k] = eq == std::string::npos ? WXNString("") : webform::formDecode(item.substr(eq + 1));
        start = end + 1;
    }
    for (const auto& entry : found) {
        if (entry.second.isNull())
            continue;
        values.append(entry.second);
        carried += prefix;
        carried += WXNString(std::to_string(entry.first).c_str());
        carried += "=";
        carried += entry.second;
        carried += ipfilterDelim;
    }
}

bool CIMOMSetup::_parseIPFilter(const WXNString& content, WXNString name2find,
                                WXNString& valueResult)
{
    if (!name2find.isNull()) {
        const std::string text =
            content.isNull() ? std::string() : std::string(content.data(), content.length());
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(',', start);
            if (end == std::string::npos)
                end = text.size();
            if (end == start)
                break;
            const std::string piece = text.substr(start, end - start);
            const size_t eq = piece.find('=');
            const WXNString name(piece.substr(0, eq).c_str());
            if (name.compareTo(name2find, 0) == 0) {
                valueResult = eq == std::string::npos ? WXNString("") : WXNString(piece.substr(eq + 1).c_str());
                break;
            }
            start = end + 1;
        }
    }
    return !valueResult.isNull();
}

void CIMOMSetup::_ipFilterChanges(const WXNValSlist<WXNString>& posted,
                                  const WXNValSlist<WXNString>& current,
                                  WXNValSlist<WXNString>& toAdd, WXNValSlist<WXNString>& toRemove)
{
    std::vector<bool> postedPaired(posted.entries(), false);
    std::vector<bool> currentPaired(current.entries(), false);
    for (uint64_t i = posted.entries(); i-- > 0;) {
        for (uint64_t j = current.entries(); j-- > 0;) {
            if (!currentPaired[j] && posted.at(i).compareTo(current.at(j), 0) == 0) {
                currentPaired[j] = true;
                postedPaired[i] = true;
                break;
            }
        }
    }
    for (uint64_t i = 0; i < posted.entries(); ++i)
        if (!postedPaired[i])
            toAdd.append(posted.at(i));
    for (uint64_t j = 0; j < current.entries(); ++j)
        if (!currentPaired[j])
            toRemove.append(current.at(j));
}

bool CIMOMSetup::_storageKeepsIPFilter()
{
    try {
        CIMApi client;
        return !setupstorage::enumerateStorageInstances(client, setupstorage::TrustedClientClass).IsNull();
    } catch (...) {
        return false;
    }
}

void CIMOMSetup::_getTrustedClients(WXNValSlist<WXNString>& tcLocalList,
                                    WXNValSlist<WXNString>& tcDomainList)
{
    tcLocalList.clear();
    tcDomainList.clear();
    try {
        if (!_storageKeepsIPFilter()) {
            // The server's own filter: its trusted clients are this
            // system's; it belongs to no domain.
            WXNSmrPtr<WXNValSlist<WXNString> > own = IPFiltering::getInstance()->getTrustedClients();
            for (uint64_t i = 0; !own.IsNull() && i < own->entries(); ++i)
                tcLocalList.append(own->at(i));
            return;
        }
        CIMApi client;
        CIMApi::ObjectList clients =
            setupstorage::enumerateStorageInstances(client, setupstorage::TrustedClientClass);
        if (clients.IsNull())
            return;
        for (uint64_t i = 0; i < clients->entries(); ++i) {
            const WXNSmrPtr<IWexaObject>& tc = clients->at(i);
            if (setupstorage::propertyBool(tc, "appliesToLocal"))
                tcLocalList.append(setupstorage::propertyText(tc, "ipaddress"));
            else if (setupstorage::propertyBool(tc, "appliesToAll"))
                tcDomainList.append(setupstorage::propertyText(tc, "ipaddress"));
        }
    } catch (...) {
        pageLog("Unable to retrieve WexaSec_TrustedClient objects", WexaTraceLog::WEXA_ERROR);
    }
}

bool CIMOMSetup::_isFilteringEnabled()
{
    try {
        if (!_storageKeepsIPFilter()) {
            bool on = false;
            return QumoConfigManager::getInstance()->getBool(IPFiltering::SETTINGS_IPFILTER_CATEGORY,
                                                             IPFiltering::SETTINGS_IPFILTER_ENABLE_PROPERTY, on) &&
                   on;
        }
        CIMApi client;
        WXNSmrPtr<IWexaObject> filter = setupstorage::firstInstance(
            setupstorage::enumerateStorageInstances(client, setupstorage::IPFilterClass));
        if (filter.IsNull())
            return false;
        return setupstorage::propertyBool(filter, "IsIPFilteringEnabled");
    } catch (...) {
        pageLog("Unable to get the filtering state from WexaSec_IPFilter object",
                WexaTraceLog::WEXA_ERROR);
    }
    return false;
}

WXNString CIMOMSetup::_applyServerIPFilter(const WXNValSlist<WXNString>& add,
                                           const WXNValSlist<WXNString>& remove,
                                           const WXNValSlist<WXNString>& addDomain, bool enable)
{
    IPFiltering* filter = IPFiltering::getInstance();
    WXNString failed;
    // Removals first, so that an address moved between boxes stays listed.
    for (uint64_t i = 0; i < remove.entries() + add.entries(); ++i) {
        const bool removing = i < remove.entries();
        const WXNString& address = removing ? remove.at(i) : add.at(i - remove.entries());
        try {
            if (removing)
                filter->deleteTrustedClient(address);
            else
                filter->addTrustedClient(address);
        } catch (const WexaBaseException& e) {
            failed += WXNString(removing ? "Not removed: " : "Not added: ") + CIMUtil::xmlEncode(address) + " (" +
                      CIMUtil::xmlEncode(e.getMessage()) + "). ";
        }
    }
    if (!addDomain.isEmpty())
        failed += "This server belongs to no domain: filters for all storage systems of a domain are not kept. ";
    if (_isFilteringEnabled() != enable && !filter->enableFiltering(enable))
        failed += "The IP filtering state could not be saved. ";
    pageLog(WXNString("IP filter applied to this server: +") + WXNString(std::to_string(add.entries()).c_str()) +
                " -" + WXNString(std::to_string(remove.entries()).c_str()) + ", filtering " +
                (enable ? "enabled" : "disabled"),
            WexaTraceLog::WEXA_INFORMATION);
    return failed.isNull() ? WXNString(enable ? "IP filtering is enabled with the trusted clients shown."
                                              : "IP filtering is disabled.")
                           : failed;
}

bool CIMOMSetup::_buildIPFilterConfirmationMsg(
    const WXNValSlist<WXNString>& tcLocalPageList, const WXNValSlist<WXNString>& tcLocalCache,
    const WXNValSlist<WXNString>& tcDomainPageList, const WXNValSlist<WXNString>& tcDomainCache,
    bool bFilterEnabledPage, bool bFilterEnabledCache, const WXNString& clientAddress,
    ClientAdmission::Reason verdict, const WXNString& language, WXNString& i18nConfirmationMessage)
{
    static const char* const PREFIX = "ENUM_LANG_IPFILTER_CONFIRM_";
    auto tr = [&](const char* key, const char* english) { return _tr(language, WXNString(PREFIX) + key, english); };
    const bool stateChanges = bFilterEnabledPage != bFilterEnabledCache;
    const bool allEmpty = tcLocalPageList.isEmpty() && tcLocalCache.isEmpty() &&
                          tcDomainPageList.isEmpty() && tcDomainCache.isEmpty();
    if (sameList(tcLocalPageList, tcLocalCache) && sameList(tcDomainPageList, tcDomainCache) &&
        !stateChanges) {
        i18nConfirmationMessage = tr("NOCHANGES", " No changes entered.");
        return true;
    }
    // What the change does, then what the filter, on after it or once
    // enabled, does to this client.
    bool aboutThisClient = bFilterEnabledPage;
    if (allEmpty && bFilterEnabledPage)
        i18nConfirmationMessage = tr("ENABLE_EMPTY",
                                     "WARNING: Enabling IP Filtering with no trusted client keeps out every client "
                                     "that the filter restricts.");
    else if (allEmpty)
        i18nConfirmationMessage = tr("W_DISABLE_EMPTY",
                                     "WARNING: You are about to disable IP Filtering. Any filters added will not "
                                     "restrict access until filtering is enabled.");
    else if (stateChanges && bFilterEnabledPage)
        i18nConfirmationMessage = tr("W_TCENABLE_YES",
                                     "WARNING: You are about to enable IP Filtering which may cut off access from "
                                     "clients.");
    else if (stateChanges)
        i18nConfirmationMessage = tr("W_TCENABLE_NO",
                                     "WARNING: You are about to disable IP Filtering which will allow unrestricted "
                                     "access to all storage systems.");
    else if (bFilterEnabledPage)
        i18nConfirmationMessage = tr("W_TCALTER", "WARNING: You are about to alter the trusted client access list.");
    else {
        i18nConfirmationMessage = tr("W_TCADD_CONTAINS_US",
                                     "WARNING: The trusted client changes will not take effect until IP Filtering "
                                     "is enabled.");
        aboutThisClient = true;
    }
    if (!aboutThisClient)
        return false;
    const WXNString lead = bFilterEnabledPage ? tr("CLIENT_NOW", "If you proceed, this client")
                                              : tr("CLIENT_ONCE_ENABLED", "Once filtering is enabled, this client");
    i18nConfirmationMessage += WXNString(" ") + webform::clientSentence(verdict, lead, clientAddress, WXNString(), tr);
    return false;
}

ClientAdmission::Reason CIMOMSetup::_verdictForThisClient(const WXNValSlist<WXNString>& postedLocal,
                                                          const WXNValSlist<WXNString>& postedDomain)
{
    const ClientAdmission::Connection client = webform::requestConnection();
    // A storage system applies its own filter by its own rules: the lists
    // decide.
    if (_storageKeepsIPFilter())
        return IPFiltering::listsClient(postedLocal, client.peer) || IPFiltering::listsClient(postedDomain, client.peer)
                   ? ClientAdmission::Reason::Trusted
                   : ClientAdmission::Reason::NotTrusted;
    return webform::verdictForThisClient(FilterChanges(postedLocal, postedDomain, true).after());
}

void CIMOMSetup::DisplayIPFilterPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                     const WXNString& url, bool isPPP)
{
    const Fields f(url);
    if (!mayShow(ostr, request, url, isPPP, f))
        return;
    WXNValSlist<WXNString> local;
    WXNValSlist<WXNString> domain;
    _getTrustedClients(local, domain);
    const bool enabled = _isFilteringEnabled();
    const bool ownFilter = !_storageKeepsIPFilter();
    const WXNString token = formToken(request);
    CIMOMSetupHtmlHelper helper(token, f.language);
    const long localBoxes = _ipFilterBoxCount(local.entries());
    const long domainBoxes = _ipFilterBoxCount(domain.entries());
    std::ostringstream body;
    unappliedNotice(body, helper);
    body << "<form method=\"POST\" action=\"" << CONFIRM_PATH << "\">\n";
    helper.displayMessage(body, helper._tr("ENUM_LANG_IPFILTER_W_INTENT",
                                           "Warning, values entered for Filters should be those "
                                           "for clients using static IP Addresses."));
    body << "  <div align=\"Center\"><b>"
         << helper._tr("ENUM_LANG_IPFILTER_SINGLE",
                       "Filters that apply to the connected storage system only")
         << "</b></div>\n";
    boxTable(body, textBoxLocPrefix, local, localBoxes);
    body << "  <div align=\"Center\"><b>"
         << helper._tr("ENUM_LANG_IPFILTER_DOMAIN",
                       "Filters that apply to all storage systems in the domain")
         << "</b></div>\n";
    // The server's own filter has no domain to keep them for.
    if (ownFilter)
        helper.displayMessage(body, helper._tr("ENUM_LANG_IPFILTER_DOMAIN_NOT_KEPT",
                                               "This server belongs to no domain: filters for all storage systems "
                                               "of a domain are not kept, and these boxes take no input."));
    boxTable(body, textBoxDomPrefix, domain, domainBoxes, ownFilter);
    body << "  " << helper._tr("ENUM_LANG_IPFILTER_STATE", "IP Filtering State:") << "\n"
         << "  <input type=\"radio\" name=\"FilteringState\" value=\"Enable\""
         << (enabled ? " checked" : "") << ">" << helper._tr("ENUM_LANG_ENABLE", "Enable") << "\n"
         << "  <input type=\"radio\" name=\"FilteringState\" value=\"Disable\""
         << (enabled ? "" : " checked") << ">" << helper._tr("ENUM_LANG_DISABLE", "Disable")
         << "<br><br>\n"
         << "  <input type=\"submit\" value=\""
         << helper._tr("ENUM_LANG_APPLY_SETTINGS", "Apply Settings") << "\">\n";
    hidden(body, "NumOfLocBoxes", WXNString(std::to_string(localBoxes).c_str()));
    hidden(body, "NumOfDomBoxes", WXNString(std::to_string(domainBoxes).c_str()));
    helper.hiddenFields(body);
    body << "</form>\n";
    _writeHtmlPage(ostr, request.getProtocol(), f.language, token,
                   helper._tr("ENUM_LANG_IPFILTER_CONFIG", "IP Filter Configuration"), body,
                   "/qumosetup");
}

void CIMOMSetup::DisplayIPFilterConfirmationPage(WXNGenericHTTPOStream& ostr,
                                                 WXNHTTPRequest& request, const WXNString& url,
                                                 bool isPPP)
{
    const Fields f(url);
    if (!mayShow(ostr, request, url, isPPP, f))
        return;
    const long numLoc = _postedBoxCount(f.numLoc);
    const long numDom = _postedBoxCount(f.numDom);
    WXNValSlist<WXNString> postedLocal;
    WXNValSlist<WXNString> postedDomain;
    WXNString carriedLocal("");
    WXNString carriedDomain("");
    _readPostedBoxes(url, textBoxLocPrefix, numLoc, postedLocal, carriedLocal);
    _readPostedBoxes(url, textBoxDomPrefix, numDom, postedDomain, carriedDomain);
    const WXNString token = formToken(request);
    CIMOMSetupHtmlHelper helper(token, f.language);
    std::ostringstream body;
    confirmationBody(body, helper, f, numLoc, numDom, postedLocal, postedDomain, carriedLocal, carriedDomain);
    _writeHtmlPage(ostr, request.getProtocol(), f.language, token,
                   helper._tr("ENUM_LANG_IPFILTER_CONFIRMATION",
                              "IP Filter Configuration - Confirmation"),
                   body, CHANGE_PATH);
}

void CIMOMSetup::DisplayIPFilterApplyPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                          const WXNString& url, bool isPPP)
{
    const Fields f(url);
    if (!mayShow(ostr, request, url, isPPP, f))
        return;
    const long numLoc = _postedBoxCount(f.numLoc);
    if (numLoc < 0)
        throw WXNBoundsException("DisplayIPFilterApplyPage", "numoflocboxes > UINT_MAX)", 0);
    const long numDom = _postedBoxCount(f.numDom);
    const WXNValSlist<WXNString> postedLocal = carriedValues(f.locContent, textBoxLocPrefix, numLoc);
    const WXNValSlist<WXNString> postedDomain = carriedValues(f.domContent, textBoxDomPrefix, numDom);
    const WXNString token = formToken(request);
    CIMOMSetupHtmlHelper helper(token, f.language);
    std::ostringstream body;
    // The server's own filter takes the changes, by a POST of this
    // session's form only; no operation of a storage system takes them.
    if (!_storageKeepsIPFilter() && _confirmedPost(request, url)) {
        std::unique_ptr<FilterChanges> changes;
        WXNString outcome;
        const webform::FilterChange change = webform::changeClientFilters(
            url,
            [&] {
                changes.reset(new FilterChanges(postedLocal, postedDomain, f.enabled()));
                return changes->after();
            },
            [&] {
                outcome = _applyServerIPFilter(changes->addLocal, changes->removeLocal, changes->addDomain,
                                               f.enabled());
                return true;
            });
        if (!change.made) {
            // Asked again, whatever page came before: the change would keep
            // this client out.
            pageLog("IP filter change not made: it keeps out the client that posts it, and the request does not "
                    "confirm it",
                    WexaTraceLog::WEXA_INFORMATION);
            confirmationBody(body, helper, f, numLoc, numDom, postedLocal, postedDomain, f.locContent,
                             f.domContent);
            _writeHtmlPage(ostr, request.getProtocol(), f.language, token,
                           helper._tr("ENUM_LANG_IPFILTER_CONFIRMATION", "IP Filter Configuration - Confirmation"),
                           body, CHANGE_PATH);
            return;
        }
        // The answer after a change that keeps this client out is the last
        // it gets: shown on this connection, not through a redirect that a
        // new one would follow.
        if (!change.keptOut)
            _answerByRedirect(webform::sessionToken(request), url);
        unappliedNotice(body, helper);
        helper.displayMessage(body, outcome);
        if (change.keptOut)
            helper.displayMessage(body, CIMUtil::xmlEncode(webform::lockedOutNotice()));
        _writeHtmlPage(ostr, request.getProtocol(), f.language, token,
                       helper._tr("ENUM_LANG_IPFILTER_CONFIG_APPLY", "IP Filter Configuration - Apply"),
                       body, "/qumosetup");
        return;
    }
    const FilterChanges unapplied(postedLocal, postedDomain, f.enabled());
    WXNLog::log("SetupPage",
                WXNString("IP filter changes not applied: local +") +
                    WXNString(std::to_string(unapplied.addLocal.entries()).c_str()) + " -" +
                    WXNString(std::to_string(unapplied.removeLocal.entries()).c_str()) + ", domain +" +
                    WXNString(std::to_string(unapplied.addDomain.entries()).c_str()) + " -" +
                    WXNString(std::to_string(unapplied.removeDomain.entries()).c_str()) + ", filtering " +
                    (f.enabled() ? "enabled" : "disabled"),
                WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    helper.displayMessage(body, "");
    _writeHtmlPage(ostr, request.getProtocol(), f.language, token,
                   helper._tr("ENUM_LANG_IPFILTER_CONFIG_APPLY", "IP Filter Configuration - Apply"),
                   body, "/qumosetup");
}

}  // namespace qumo
