// The client IP filter page of the administration site: the switch and
// the trusted-client list of the IP filtering service; and the question
// both filter pages ask before a change that would keep out the client
// that posts it.
#include "ClientAdmission.h"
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

WXNString radio(const char* value, const char* label, bool checked = false)
{
    return WXNString("<input type=\"radio\"  name=\"IPFilteringOperation\"  value=\"") + value + "\"" +
           (checked ? " checked" : "") + ">" + label;
}

WXNString hidden(const char* name, const WXNString& value)
{
    return WXNString("<input type=\"hidden\" name=\"") + name + "\" value=\"" + escape(value) + "\">";
}

}  // namespace

void QumoConfig::_changeClientFilters(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                      const WXNString& url, const std::function<ClientAdmission::Proposed()>& propose,
                                      const FilterForm& form, const std::function<bool(WXNString& message)>& apply) const
{
    WXNString message;
    const webform::FilterChange change =
        webform::changeClientFilters(url, propose, [&] { return apply(message); });
    if (!change.made) {
        // Asked first: after it the pages cannot undo it for this client.
        adminpage::pageLog("Displaying ip filtering confirmation web page");
        WXNString page = adminpage::pageStart(form.title) + "<font size=\"3\"><b>" + form.title +
                         ":</b></font><br /><br /><p><b>WARNING! " +
                         escape(webform::clientSentence(change.verdict, "If you proceed, this client",
                                                        webform::requestConnection())) +
                         "</b></p><p>" + escape(webform::lockOutUndoneBy()) + "</p><p>Apply this change?</p>" +
                         adminpage::formStart(form.action, token);
        for (const auto& field : form.fields)
            page += hidden(field.first, field.second);
        page += hidden(webform::ConfirmLockOutField, "Yes") +
                "<input type=\"submit\" value=\"Yes\"></form><form method=\"GET\" action=\"" + form.page +
                "\"><input type=\"submit\" value=\"No\"></form>" +
                adminpage::backLink("Back to QUMO Config Page") + "</body></html>";
        sendResponseToBrowser(out, request, page, true);
        return;
    }
    if (!change.keptOut) {
        answerChange(out, request, token, message, form.shown);
        return;
    }
    // This connection's answer is the last this client gets: shown at
    // once, not through a redirect that a new connection would follow.
    message += "<p><b>" + escape(webform::lockedOutNotice()) + "</b></p>";
    (this->*form.shown)(out, request, token, message);
}

void QumoConfig::displayQumoIPFiltering(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                        WXNString rMsg) const
{
    adminpage::pageLog("Displaying ip filtering web page");
    WXNString page = adminpage::pageStart("Client IP Filtering") + "<br /><br />";
    const WXNString notice = webform::clientFilterUnapplied();
    if (!notice.isNull())
        page += WXNString("<p><b>") + notice + "</b></p>";
    const bool on = ClientAdmission::InForce().clientFiltering();
    page += adminpage::formStart("IPFilter", token);
    page += WXNString("<table border=\"0\" cellspacing=\"3\"><tr><td>QUMO IP Filtering Mode:</td><td>") +
            radio("FilteringEnabled", " Enabled", on) + radio("FilteringDisabled", " Disabled", !on) +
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
        if (operation.equalsIgnoreCase("ListTrustedClients")) {
            WXNString text = "QUMO IPFilter: List of trusted clients: <br/>";
            WXNSmrPtr<WXNValSlist<WXNString> > list = IPFiltering::getInstance()->getTrustedClients();
            for (size_t i = 0; !list.IsNull() && i < list->entries(); ++i)
                text += escape(list->at(i)) + "<br/>";
            getHTMLMessage(text, message);
            answerChange(out, request, token, message, &QumoConfig::displayQumoIPFiltering);
            return;
        }
        const bool enable = operation.equalsIgnoreCase("FilteringEnabled");
        const bool disable = operation.equalsIgnoreCase("FilteringDisabled");
        const bool add = operation.equalsIgnoreCase("AddTrustedClient");
        const bool remove = operation.equalsIgnoreCase("DeleteTrustedClient");
        if (!enable && !disable && !add && !remove) {
            getHTMLErrorMessage(FilterError, "Check the parameters", -1, message);
            answerChange(out, request, token, message, &QumoConfig::displayQumoIPFiltering);
            return;
        }
        const auto propose = [&] {
            ClientAdmission::Proposed after = ClientAdmission::Proposed::inForce();
            if (enable || disable)
                after.setClientFiltering(enable);
            else if (add)
                after.trust(address);
            else
                after.distrust(address);
            return after;
        };
        const FilterForm form = {"Client IP Filtering", "IPFilter", "/QumoConfig/IPFilteringPage",
                                 &QumoConfig::displayQumoIPFiltering,
                                 {{"IPFilteringOperation", operation}, {"IPFilter", address}}};
        _changeClientFilters(out, request, token, url, propose, form, [&](WXNString& outcome) {
            try {
                WXNString text;
                if (enable || disable) {
                    // A switch that could not be saved is not reported as made.
                    if (!IPFiltering::getInstance()->enableFiltering(enable)) {
                        getHTMLErrorMessage(FilterError, "The new IP Filtering mode could not be saved", -1, outcome);
                        return false;
                    }
                    text = enable ? "QUMO IPFilter: Enabled IP Filtering" : "QUMO IPFilter: Disabled IP Filtering";
                } else if (add) {
                    IPFiltering::getInstance()->addTrustedClient(address);
                    text = WXNString("QUMO IPFilter: Added trusted client's IP ") + escape(address) +
                           " to QUMO's IP Filter list";
                } else {
                    IPFiltering::getInstance()->deleteTrustedClient(address);
                    text = WXNString("QUMO IPFilter: Removed trusted client's IP ") + escape(address) +
                           " to QUMO's IP Filter list";
                }
                getHTMLMessage(text, outcome);
                return true;
            } catch (const WexaBaseException& e) {
                getHTMLErrorMessage(FilterError, e.getMessage(), e.getCode(), outcome);
                return false;
            }
        });
        return;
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
