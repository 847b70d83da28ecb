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
const size_t LoginThrottle::MaxKeys;
constexpr std::chrono::seconds LoginThrottle::SummaryInterval;
const size_t LoginThrottle::SummedAccounts;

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

WXNString times(size_t n)
{
    return decimal(static_cast<long long>(n)) + (n == 1 ? " login attempt" : " login attempts");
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

std::string LoginThrottle::pairKey(const std::string& account, const WXNString& address)
{
    // No address holds a NUL.
    std::string key = text(address);
    key += '\0';
    key += account;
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

std::chrono::seconds LoginThrottle::retryAfter(size_t failures)
{
    // Once the attempt under way has had its answer.
    const long long ms = std::max<long long>(delayAfter(failures).count(), 1);
    return std::chrono::seconds((ms + 999) / 1000);
}

void LoginThrottle::drop(Table& table, std::unordered_map<std::string, Failures>::iterator found)
{
    (found->second.repeated ? table.repeated : table.once).erase(found->second.age);
    table.names.erase(found);
}

size_t LoginThrottle::recent(Table& table, const std::string& key, TimePoint now)
{
    const auto found = table.names.find(key);
    if (found == table.names.end())
        return 0;
    std::deque<TimePoint>& times = found->second.times;
    while (!times.empty() && now - times.front() >= Window)
        times.pop_front();
    if (times.empty()) {
        drop(table, found);
        return 0;
    }
    return times.size();
}

void LoginThrottle::add(Table& table, const std::string& key, TimePoint now)
{
    // The names whose last failure has left the window go first, the
    // stalest at the front of each list; then, when still full, the
    // stalest that failed once, so that made-up names that fail once each
    // do not push out the failures of the account under attack.
    for (std::list<std::string>* ages : {&table.once, &table.repeated})
        while (!ages->empty()) {
            const auto stalest = table.names.find(ages->front());
            if (now - stalest->second.times.back() < Window)
                break;
            drop(table, stalest);
        }
    auto found = table.names.find(key);
    if (found == table.names.end()) {
        if (table.names.size() >= MaxKeys) {
            std::list<std::string>& ages = table.once.empty() ? table.repeated : table.once;
            drop(table, table.names.find(ages.front()));
        }
        found = table.names.emplace(key, Failures()).first;
        found->second.age = table.once.insert(table.once.end(), key);
    } else {
        std::list<std::string>& from = found->second.repeated ? table.repeated : table.once;
        table.repeated.splice(table.repeated.end(), from, found->second.age);
        found->second.repeated = true;
    }
    Failures& failures = found->second;
    failures.times.push_back(now);
    ++failures.total;
    // More than the count that reaches the longest delay tells nothing.
    while (failures.times.size() > FreeFailures + 16)
        failures.times.pop_front();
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
    const std::string pair = pairKey(name, address);
    const std::string from = text(address);
    Admission admission;
    std::lock_guard<std::mutex> guard(_lock);
    const TimePoint now = _clock();
    // Before this attempt is counted in a sum of its own.
    takeEnded(now, admission.ended);
    // Attempts under way may all fail: they count before their outcome, so
    // that many connections at once get no more than the free failures.
    // The places are the address's and the account's at that address:
    // none is the account's alone, so that guesses from one address never
    // keep the account's user out on another.
    const size_t pairUnderWay = underWay(_pairsUnderWay, pair);
    const bool pairBusy = pairUnderWay > 0 && recent(_pairs, pair, now) + pairUnderWay >= FreeFailures;
    bool busy = pairBusy;
    Failures* fromRecord = nullptr;
    if (!address.isNull()) {
        const size_t fromUnderWay = underWay(_addressesUnderWay, from);
        const size_t fromFailures = recent(_addresses, from, now);
        if (fromFailures > 0)
            fromRecord = &_addresses.names.find(from)->second;
        const bool reserved = fromRecord != nullptr && now < fromRecord->reservedUntil;
        busy = busy || (fromUnderWay > 0 && fromFailures + fromUnderWay >= FreeFailures) ||
               (reserved && fromRecord->reservedFor != pair);
        // Another account behind the address, refused only for the
        // address's place, has its next turn: the guesses at one account
        // cannot take every turn from it.
        if (busy && !pairBusy && fromRecord != nullptr && !reserved) {
            fromRecord->reservedFor = pair;
            fromRecord->reservedUntil = now + retryAfter(failuresOf(name, address, now)) + std::chrono::seconds(1);
        }
    }
    if (busy) {
        admission.retryAfter = retryAfter(failuresOf(name, address, now));
        countRefusal(name, account, address, now);
        return admission;
    }
    if (fromRecord != nullptr && fromRecord->reservedFor == pair)
        fromRecord->reservedUntil = TimePoint();
    admission.admitted = true;
    ++_pairsUnderWay[pair];
    if (!address.isNull())
        ++_addressesUnderWay[from];
    return admission;
}

void LoginThrottle::release(const WXNString& account, const WXNString& address)
{
    const std::string pair = pairKey(accountKey(account), address);
    std::lock_guard<std::mutex> guard(_lock);
    leave(_pairsUnderWay, pair);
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
    add(_pairs, pairKey(name, address), now);
    if (!address.isNull())
        add(_addresses, text(address), now);
    return delay;
}

size_t LoginThrottle::succeeded(const WXNString& account, const WXNString& address)
{
    const std::string name = accountKey(account);
    std::lock_guard<std::mutex> guard(_lock);
    size_t forgotten = 0;
    const auto found = _accounts.names.find(name);
    if (found != _accounts.names.end()) {
        forgotten = found->second.total;
        drop(_accounts, found);
    }
    const auto pair = _pairs.names.find(pairKey(name, address));
    if (pair != _pairs.names.end())
        drop(_pairs, pair);
    return forgotten;
}

void LoginThrottle::wait(std::chrono::milliseconds delay) const
{
    _sleep(delay);
}

size_t LoginThrottle::keys()
{
    std::lock_guard<std::mutex> guard(_lock);
    return _accounts.names.size() + _addresses.names.size() + _pairs.names.size();
}

void LoginThrottle::countRefusal(const std::string& key, const WXNString& account, const WXNString& address,
                                 TimePoint now)
{
    const std::string from = text(address);
    auto found = _sums.find(from);
    if (found == _sums.end()) {
        // Addresses with refusals have failures in the table: bounded with it.
        found = _sums.emplace(from, Sum()).first;
        found->second.start = now;
        _sumOrder.emplace_back(now, from);
    }
    Sum& sum = found->second;
    for (Sum::Account& counted : sum.accounts)
        if (counted.key == key) {
            ++counted.count;
            return;
        }
    if (sum.accounts.size() < SummedAccounts)
        sum.accounts.push_back(Sum::Account{key, account, 1});
    else
        ++sum.others;
}

void LoginThrottle::summed(const std::string& address, const Sum& sum, TimePoint now, std::vector<Refusals>& ended)
{
    Refusals line;
    line.address = WXNString(address.data(), address.size());
    line.over = std::chrono::duration_cast<std::chrono::seconds>(now - sum.start);
    for (const Sum::Account& counted : sum.accounts) {
        line.account = counted.name;
        line.count = counted.count;
        ended.push_back(line);
    }
    if (sum.others > 0) {
        line.account = WXNString();
        line.others = true;
        line.count = sum.others;
        ended.push_back(line);
    }
}

void LoginThrottle::takeEnded(TimePoint now, std::vector<Refusals>& ended)
{
    while (!_sumOrder.empty() && now - _sumOrder.front().first >= SummaryInterval) {
        const auto found = _sums.find(_sumOrder.front().second);
        summed(found->first, found->second, now, ended);
        _sums.erase(found);
        _sumOrder.pop_front();
    }
}

LoginAttempt::LoginAttempt(const WXNString& account, const WXNString& address, const char* site,
                           LoginThrottle& throttle)
    : _account(account), _address(address), _site(site), _throttle(throttle),
      _admission(throttle.admit(account, address)), _delay(0), _finished(false)
{
    // A flood of refusals is what a guesser sends: summed, so that it
    // cannot roll the earlier lines out of the log.
    for (const LoginThrottle::Refusals& r : _admission.ended)
        QumoSecurityHelper::log(Location,
                                times(r.count) +
                                    (r.others ? WXNString(" for other users")
                                              : " for user \"" + WXNHTTPUtil::forLog(r.account) + "\"") +
                                    " from client " + shownAddress(r.address) + " refused unchecked in " +
                                    decimal(r.over.count()) + " s after repeated failures",
                                WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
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
        const size_t failures = _throttle.succeeded(_account, _address);
        _throttle.release(_account, _address);
        if (failures > 0)
            QumoSecurityHelper::log(Location,
                                    WXNString(_site) + ": login succeeded. User \"" + WXNHTTPUtil::forLog(_account) +
                                        "\" from client " + shownAddress(_address) + " after " +
                                        decimal(static_cast<long long>(failures)) +
                                        (failures == 1 ? " failed login" : " failed logins"),
                                    WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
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
        // Only this request's worker waits, keeping its places, so that the
        // address is tried no faster than this.
        _throttle.wait(_delay);
    }
    _throttle.release(_account, _address);
}
