#include "SecurityChangeLog.h"

#include "QumoConfigManager.h"
#include "WXNHTTPUtil.h"
#include "WXNLog.h"

const char* const SecurityChangeLog::FileName = "securitychanges.txt";

namespace {

const char Location[] = "SecurityChange";

thread_local SecurityChangeLog::Origin* t_origin = nullptr;
thread_local unsigned t_unlogged = 0;

void write(const WXNString& text, uint32_t logs)
{
    // A process that registered no such log (a tool, a test) loses nothing
    // it relies on.
    try {
        WXNLog::log(Location, text, WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_LOW, 0, logs);
    } catch (const WXNLog::LogNotInitializedException&) {
    }
}

}  // namespace

SecurityChangeLog::Origin::Origin(const WXNString& address, const WXNString& account)
    : _address(address), _account(account), _outer(t_origin)
{
    // A call made within a request (a page's provider call) is still the
    // request's client's.
    if (_outer != nullptr && _address.isNull())
        _address = _outer->_address;
    if (_outer != nullptr && _account.isNull())
        _account = _outer->_account;
    t_origin = this;
}

SecurityChangeLog::Origin::~Origin()
{
    t_origin = _outer;
}

void SecurityChangeLog::Origin::actingAs(const WXNString& account)
{
    if (t_origin != nullptr && !account.isNull())
        t_origin->_account = account;
}

WXNString SecurityChangeLog::quoted(const WXNString& name)
{
    return "\"" + WXNHTTPUtil::forLog(name) + "\"";
}

WXNString SecurityChangeLog::line(const WXNString& what, const WXNString& who)
{
    const Origin* origin = t_origin;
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
    return t_origin != nullptr && t_unlogged == 0;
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

void SecurityChangeLog::record(const WXNString& what, const WXNString& who)
{
    const WXNString text = line(what, who);
    write(text, WXNLog::CIMOMLOG);
    // A live setting, read as the security log's own lines read it.
    bool enabled = true;
    QumoConfigManager::getInstance()->getBool("Security", "SecurityLoggingEnabled", enabled);
    if (enabled)
        write(text, WXNLog::SECURITYCHANGELOG);
}
