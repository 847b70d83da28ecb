#include "SecurityChangeLog.h"

#include <iterator>
#include <vector>

#include "LogText.h"
#include "QumoSecurityHelper.h"
#include "WXNHTTPUtil.h"
#include "WXNLog.h"

const char* const SecurityChangeLog::FileName = "securitychanges.txt";

namespace {

const char Location[] = "SecurityChange";

// The origins open on this thread, the innermost last. They normally end
// in reverse order; one that does not (a provider call's scope replaced by
// the next) is taken out wherever it is.
thread_local std::vector<SecurityChangeLog::Origin*> t_origins;

SecurityChangeLog::Origin* current()
{
    return t_origins.empty() ? nullptr : t_origins.back();
}
thread_local unsigned t_unlogged = 0;

void write(const WXNString& text, uint32_t logs)
{
    // A process that registered no such log (a tool, a test) loses nothing
    // it relies on.
    try {
        WXNLog::log(Location, LogText::withInvisibleEscaped(text), WexaTraceLog::WEXA_INFORMATION,
                    WexaTraceLog::WEXA_DEBUG_LOW, 0, logs);
    } catch (const WXNLog::LogNotInitializedException&) {
    }
}

}  // namespace

SecurityChangeLog::Origin::Origin(const WXNString& address, const WXNString& account)
    : _address(address), _account(account)
{
    // A call made within a request (a page's provider call) is still the
    // request's client's.
    const Origin* outer = current();
    if (outer != nullptr && _address.isNull())
        _address = outer->_address;
    if (outer != nullptr && _account.isNull())
        _account = outer->_account;
    t_origins.push_back(this);
}

SecurityChangeLog::Origin::~Origin()
{
    for (auto it = t_origins.rbegin(); it != t_origins.rend(); ++it)
        if (*it == this) {
            t_origins.erase(std::next(it).base());
            return;
        }
}

void SecurityChangeLog::Origin::actingAs(const WXNString& account)
{
    Origin* origin = current();
    if (origin != nullptr && !account.isNull())
        origin->_account = account;
}

WXNString SecurityChangeLog::quoted(const WXNString& name)
{
    return "\"" + WXNHTTPUtil::forLog(name) + "\"";
}

WXNString SecurityChangeLog::line(const WXNString& what, const WXNString& who)
{
    const Origin* origin = current();
    const WXNString account = !who.isNull() ? who : origin != nullptr ? origin->_account : WXNString();
    if (origin == nullptr && account.isNull())
        return what + ", by the server itself";
    WXNString text = what + ", by " + (account.isNull() ? WXNString("an unknown user") : "user " + quoted(account));
    if (origin == nullptr || origin->_address.isNull())
        return text + " from an unknown client";
    return text + " from client " + WXNHTTPUtil::forLog(origin->_address);
}

SecurityChangeLog::Unlogged::Unlogged()
{
    ++t_unlogged;
}

SecurityChangeLog::Unlogged::~Unlogged()
{
    --t_unlogged;
}

bool SecurityChangeLog::inRequest()
{
    return current() != nullptr && t_unlogged == 0;
}

WXNString SecurityChangeLog::clientAddress()
{
    const Origin* origin = current();
    return origin != nullptr ? origin->_address : WXNString();
}

void SecurityChangeLog::settingChanged(const WXNString& category, const WXNString& name, const WXNString& before,
                                       bool had, const WXNString& after)
{
    if (!inRequest() || (had && before == after))
        return;
    static const char* const Secrets[] = {"password", "passphrase", "secret", "key"};
    const WXNString lower = WXNString::toLowerCase(name);
    bool secret = false;
    for (const char* word : Secrets)
        secret = secret || lower.find(word) >= 0;
    WXNString what = "Setting " + quoted(category + "/" + name);
    if (secret)
        what += " changed";
    else if (had)
        what += " changed from " + quoted(before) + " to " + quoted(after);
    else
        what += " set to " + quoted(after);
    record(what);
}

void SecurityChangeLog::record(const WXNString& what, const WXNString& who, uint32_t leftOut)
{
    const WXNString text = line(what, who);
    if ((leftOut & WXNLog::CIMOMLOG) == 0)
        write(text, WXNLog::CIMOMLOG);
    if (QumoSecurityHelper::isSecurityLoggingEnabled() && (leftOut & WXNLog::SECURITYCHANGELOG) == 0)
        write(text, WXNLog::SECURITYCHANGELOG);
}
