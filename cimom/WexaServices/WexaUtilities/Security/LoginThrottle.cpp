#include "LoginThrottle.h"

#include <algorithm>
#include <cctype>
#include <thread>

#include "QumoSecurityHelper.h"
#include "WXNHTTPUtil.h"

const unsigned LoginThrottle::FreeFailures;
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

WXNString decimal(long long n)
{
    return WXNString::ultoa(static_cast<unsigned long>(n));
}

}  // namespace

LoginThrottle::LoginThrottle(Clock clock, Sleep sleep) : _clock(std::move(clock)), _sleep(std::move(sleep))
{
    if (!_sleep)
        _sleep = [](std::chrono::milliseconds delay) { std::this_thread::sleep_for(delay); };
}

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

std::chrono::milliseconds LoginThrottle::delayAfter(size_t failures)
{
    if (failures < FreeFailures)
        return std::chrono::milliseconds(0);
    std::chrono::milliseconds delay = FirstDelay;
    for (size_t i = FreeFailures; i < failures && delay < MaxDelay; ++i)
        delay *= 2;
    return std::min(delay, MaxDelay);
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

size_t LoginThrottle::underWay(const UnderWay& table, const std::string& key)
{
    const UnderWay::const_iterator found = table.find(key);
    return found == table.end() ? 0 : found->second;
}

void LoginThrottle::leave(UnderWay& table, const std::string& key)
{
    const UnderWay::iterator found = table.find(key);
    if (found != table.end() && --found->second == 0)
        table.erase(found);
}

size_t LoginThrottle::failuresOf(const std::string& account, const WXNString& address, TimePoint now)
{
    size_t failures = recent(_accounts, account, now);
    if (!address.isNull())
        failures = std::max(failures, recent(_addresses, text(address), now));
    return failures;
}

LoginThrottle::Admission LoginThrottle::admit(const WXNString& account, const WXNString& address)
{
    const std::string name = accountKey(account);
    const std::string from = text(address);
    std::lock_guard<std::mutex> guard(_lock);
    const TimePoint now = _clock();
    // Attempts under way may all fail: they count before their outcome, so
    // that many connections at once get no more than the free failures.
    const size_t nameFailures = recent(_accounts, name, now);
    const size_t nameUnderWay = underWay(_accountsUnderWay, name);
    bool busy = nameUnderWay > 0 && nameFailures + nameUnderWay >= FreeFailures;
    size_t failures = nameFailures;
    if (!address.isNull()) {
        const size_t fromFailures = recent(_addresses, from, now);
        const size_t fromUnderWay = underWay(_addressesUnderWay, from);
        // The address's place is for the accounts that failed before: one
        // with no failures of its own, say another administrator behind
        // the same address, is not kept out by the guesses at others.
        busy = busy || (nameFailures > 0 && fromUnderWay > 0 && fromFailures + fromUnderWay >= FreeFailures);
        failures = std::max(failures, fromFailures);
    }
    Admission admission;
    if (busy) {
        // Once the attempt under way has had its answer.
        const long long ms = std::max<long long>(delayAfter(failures).count(), 1);
        admission.retryAfter = std::chrono::seconds((ms + 999) / 1000);
        return admission;
    }
    admission.admitted = true;
    ++_accountsUnderWay[name];
    if (!address.isNull())
        ++_addressesUnderWay[from];
    return admission;
}

void LoginThrottle::release(const WXNString& account, const WXNString& address)
{
    std::lock_guard<std::mutex> guard(_lock);
    leave(_accountsUnderWay, accountKey(account));
    if (!address.isNull())
        leave(_addressesUnderWay, text(address));
}

std::chrono::milliseconds LoginThrottle::delayFor(const WXNString& account, const WXNString& address)
{
    std::lock_guard<std::mutex> guard(_lock);
    return delayAfter(failuresOf(accountKey(account), address, _clock()));
}

std::chrono::milliseconds LoginThrottle::failed(const WXNString& account, const WXNString& address)
{
    const std::string name = accountKey(account);
    std::lock_guard<std::mutex> guard(_lock);
    const TimePoint now = _clock();
    const std::chrono::milliseconds delay = delayAfter(failuresOf(name, address, now));
    add(_accounts, name, now);
    if (!address.isNull())
        add(_addresses, text(address), now);
    return delay;
}

void LoginThrottle::succeeded(const WXNString& account)
{
    std::lock_guard<std::mutex> guard(_lock);
    _accounts.erase(accountKey(account));
}

void LoginThrottle::wait(std::chrono::milliseconds delay) const
{
    _sleep(delay);
}

LoginAttempt::LoginAttempt(const WXNString& account, const WXNString& address, const char* site,
                           LoginThrottle& throttle)
    : _account(account), _address(address), _site(site), _throttle(throttle),
      _admission(throttle.admit(account, address)), _delay(0), _finished(false)
{
    if (_admission.admitted)
        return;
    // A flood of these is what a guesser sends: details only when asked.
    QumoSecurityHelper::log(Location,
                            WXNString(_site) + ": login attempt for user \"" + WXNHTTPUtil::forLog(_account) +
                                "\" from client " + shownAddress(_address) +
                                " refused unchecked while another is under way after repeated failures",
                            WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH);
}

LoginAttempt::~LoginAttempt()
{
    if (_admission.admitted && !_finished)
        _throttle.release(_account, _address);
}

void LoginAttempt::finish(bool succeeded, bool logged)
{
    if (_finished || !_admission.admitted)
        return;
    _finished = true;
    if (succeeded) {
        _throttle.succeeded(_account);
        _throttle.release(_account, _address);
        return;
    }
    _delay = _throttle.failed(_account, _address);
    if (logged)
        QumoSecurityHelper::log(Location,
                                WXNString(_site) + ": login failed. User \"" + WXNHTTPUtil::forLog(_account) +
                                    "\" from client " + shownAddress(_address),
                                WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
    if (_delay.count() > 0) {
        QumoSecurityHelper::log(Location,
                                WXNString(_site) + ": login attempt for user \"" + WXNHTTPUtil::forLog(_account) +
                                    "\" from client " + shownAddress(_address) + " delayed by " +
                                    decimal(_delay.count()) + " ms after repeated failures",
                                WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        // Only this request's worker waits, keeping its place, so that the
        // account and the address are tried no faster than this.
        _throttle.wait(_delay);
    }
    _throttle.release(_account, _address);
}
