// The client IP filter page of the administration site: the switch and
// the trusted-client list of the IP filtering service.
#include "IPFiltering.h"
#include "QumoConfig.h"
#include "QumoConfigPageFrame.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WexaBaseException.h"

namespace qumo {

namespace {

using webform::escape;

const char* const FilterError = "QUMO IPFilter Error: ";

WXNString radio(const char* value, const char* label)
{
    return WXNString("<input type=\"radio\"  name=\"IPFilteringOperation\"  value=\"") + value + "\">" + label;
}

}  // namespace

void QumoConfig::displayQumoIPFiltering(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                        WXNString rMsg) const
{
    adminpage::pageLog("Displaying ip filtering web page");
    WXNString page = adminpage::pageStart("Client IP Filtering") + "<br /><br />";
    const WXNString notice = webform::clientFilterUnapplied();
    if (!notice.isNull())
        page += WXNString("<p><b>") + notice + "</b></p>";
    page += adminpage::formStart("IPFilter", token);
    page += WXNString("<table border=\"0\" cellspacing=\"3\"><tr><td>QUMO IP Filtering Mode:</td><td>") +
            radio("FilteringEnabled", " Enabled") + radio("FilteringDisabled", " Disabled") +
            "<br/></td></tr><br/><br/><tr><td>Trusted client's IP: </td><td><input type=\"text\" name=\"IPFilter\" "
            "value=\"\">" +
            radio("AddTrustedClient", " Add") + radio("DeleteTrustedClient", " Delete") +
            radio("ListTrustedClients", " List") + "<br/><br/></td></tr>";
    page += WXNString("</table><br/><br/><input type=\"submit\" value=\"Execute\"></form><br/><br/>") + rMsg +
            adminpage::backLink("Back to QUMO Config Page") + "</body></html>";
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::filterIP(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                          WXNString& url) const
{
    const WXNString names[] = {"IPFilter", "IPFilteringOperation", "SecurityToken", WXNString()};
    const WXNValSlist<WXNString> f = adminpage::fieldsOf(url, names);
    const WXNString& address = f.at(0);
    const WXNString& operation = f.at(1);
    WXNString message;
    try {
        WXNString text;
        if (operation.equalsIgnoreCase("FilteringEnabled") || operation.equalsIgnoreCase("FilteringDisabled")) {
            const bool enable = operation.equalsIgnoreCase("FilteringEnabled");
            // A switch that could not be saved is not reported as made.
            if (!IPFiltering::getInstance()->enableFiltering(enable)) {
                getHTMLErrorMessage(FilterError, "The new IP Filtering mode could not be saved", -1, message);
                answerChange(out, request, token, message, &QumoConfig::displayQumoIPFiltering);
                return;
            }
            text = enable ? "QUMO IPFilter: Enabled IP Filtering" : "QUMO IPFilter: Disabled IP Filtering";
        } else if (operation.equalsIgnoreCase("AddTrustedClient")) {
            IPFiltering::getInstance()->addTrustedClient(address);
            text = WXNString("QUMO IPFilter: Added trusted client's IP ") + escape(address) +
                   " to QUMO's IP Filter list";
        } else if (operation.equalsIgnoreCase("DeleteTrustedClient")) {
            IPFiltering::getInstance()->deleteTrustedClient(address);
            text = WXNString("QUMO IPFilter: Removed trusted client's IP ") + escape(address) +
                   " to QUMO's IP Filter list";
        } else if (operation.equalsIgnoreCase("ListTrustedClients")) {
            text = "QUMO IPFilter: List of trusted clients: <br/>";
            WXNSmrPtr<WXNValSlist<WXNString> > list = IPFiltering::getInstance()->getTrustedClients();
            for (size_t i = 0; !list.IsNull() && i < list->entries(); ++i)
                text += escape(list->at(i)) + "<br/>";
        } else {
            getHTMLErrorMessage(FilterError, "Check the parameters", -1, message);
            answerChange(out, request, token, message, &QumoConfig::displayQumoIPFiltering);
            return;
        }
        getHTMLMessage(text, message);
    } catch (const WexaBaseException& e) {
        message = WXNString("");
        getHTMLErrorMessage(FilterError, e.getMessage(), e.getCode(), message);
    } catch (...) {
        message = WXNString("");
        getHTMLErrorMessage(FilterError, "Unknown error", message);
    }
    answerChange(out, request, token, message, &QumoConfig::displayQumoIPFiltering);
}

void QumoConfig::NormalizeIPv6Address(WXNString& sIPAddr) const
{
    sIPAddr.toUpper();
    const int gap = sIPAddr.find("::");
    if (gap < 0)
        return;
    int colons = 0;
    for (size_t i = 0; i < sIPAddr.length(); ++i)
        colons += sIPAddr.data()[i] == ':' ? 1 : 0;
    // A dotted IPv4 tail stands for two groups.
    const int missing = (sIPAddr.find('.') >= 0 ? 7 : 8) - colons;
    const WXNString rest = sIPAddr.right(static_cast<size_t>(gap));  // from the gap's second colon
    WXNString result = gap == 0 ? WXNString("0") : sIPAddr.left(static_cast<size_t>(gap));
    for (int i = 0; i < missing; ++i)
        result += ":0";
    result += rest;
    // A gap at the end still needs its last group.
    if (sIPAddr.endsWith("::"))
        result += "0";
    sIPAddr = result;
}

}  // namespace qumo
