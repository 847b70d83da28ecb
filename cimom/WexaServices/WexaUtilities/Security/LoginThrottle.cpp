#include "LoginThrottle.h"

#include <algorithm>
#include <cctype>
#include <thread>

#include "QumoSecurityHelper.h"
#include "WXNHTTPUtil.h"

constexpr std::chrono::seconds LoginThrottle::Window;
constexpr std::chrono::milliseconds LoginThrottle::FirstDelay;
constexpr std::chrono::milliseconds LoginThrottle::MaxDelay;

namespace {

const char Location[] = "QUMO";

WXNString shownAddress(const WXNString& address)
{
    return address.isNull() ? WXNString("unknown") : WXNHTTPUtil::forLog(address);
}

std::string text(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

}  // namespace

LoginThrottle::LoginThrottle(Clock clock) : _clock(std::move(clock)) {}

LoginThrottle& LoginThrottle::instance()
{
    static LoginThrottle* const throttle = new LoginThrottle();
    return *throttle;
}

std::string LoginThrottle::accountKey(const WXNString& account)
{
    // "Admin" and "admin" are one target for a guesser.
    std::string key = text(account);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

size_t LoginThrottle::recent(Failures& table, const std::string& key, TimePoint now)
{
    const Failures::iterator found = table.find(key);
    if (found == table.end())
        return 0;
    std::deque<TimePoint>& times = found->second;
    while (!times.empty() && now - times.front() >= Window)
        times.pop_front();
    if (times.empty()) {
        table.erase(found);
        return 0;
    }
    return times.size();
}

void LoginThrottle::add(Failures& table, const std::string& key, TimePoint now)
{
    if (table.size() >= MaxKeys && table.find(key) == table.end()) {
        // The key whose last failure is the oldest goes.
        Failures::iterator stalest = table.begin();
        for (Failures::iterator it = table.begin(); it != table.end(); ++it)
            if (it->second.empty() || it->second.back() < stalest->second.back())
                stalest = it;
        table.erase(stalest);
    }
    std::deque<TimePoint>& times = table[key];
    times.push_back(now);
    // More than the count that reaches the longest delay tells nothing.
    while (times.size() > FreeFailures + 16)
        times.pop_front();
}

std::chrono::milliseconds LoginThrottle::delayFor(const WXNString& account, const WXNString& address)
{
    size_t failures = 0;
    {
        std::lock_guard<std::mutex> guard(_lock);
        const TimePoint now = _clock();
        failures = recent(_accounts, accountKey(account), now);
        if (!address.isNull())
            failures = std::max(failures, recent(_addresses, text(address), now));
    }
    if (failures < FreeFailures)
        return std::chrono::milliseconds(0);
    std::chrono::milliseconds delay = FirstDelay;
    for (size_t i = FreeFailures; i < failures && delay < MaxDelay; ++i)
        delay *= 2;
    return std::min(delay, MaxDelay);
}

void LoginThrottle::failed(const WXNString& account, const WXNString& address)
{
    std::lock_guard<std::mutex> guard(_lock);
    const TimePoint now = _clock();
    add(_accounts, accountKey(account), now);
    if (!address.isNull())
        add(_addresses, text(address), now);
}

void LoginThrottle::succeeded(const WXNString& account)
{
    std::lock_guard<std::mutex> guard(_lock);
    _accounts.erase(accountKey(account));
}

LoginAttempt::LoginAttempt(const WXNString& account, const WXNString& address, const char* site,
                           LoginThrottle& throttle)
    : _account(account), _address(address), _site(site), _throttle(throttle),
      _delay(throttle.delayFor(account, address)), _finished(false)
{
    if (_delay.count() == 0)
        return;
    QumoSecurityHelper::log(Location,
                            WXNString(_site) + ": login attempt for user \"" +
                                WXNHTTPUtil::forLog(_account) + "\" from client " +
                                shownAddress(_address) + " delayed by " +
                                WXNString::ultoa(static_cast<unsigned long>(_delay.count())) +
                                " ms after repeated failures",
                            WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
    // Only this request's worker waits; nothing is locked meanwhile.
    std::this_thread::sleep_for(_delay);
}

void LoginAttempt::finish(bool succeeded, bool logged)
{
    if (_finished)
        return;
    _finished = true;
    if (succeeded) {
        _throttle.succeeded(_account);
        return;
    }
    _throttle.failed(_account, _address);
    if (!logged)
        return;
    QumoSecurityHelper::log(Location,
                            WXNString(_site) + ": login failed. User \"" +
                                WXNHTTPUtil::forLog(_account) + "\" from client " +
                                shownAddress(_address),
                            WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
}
