#include "LoginThrottle.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstring>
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
constexpr std::chrono::hours LoginThrottle::GuesserMemory;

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

std::string LoginThrottle::pairKey(const std::string& account, const std::string& bucket)
{
    // No address holds a NUL.
    std::string key = bucket;
    key += '\0';
    key += account;
    return key;
}

std::string LoginThrottle::bucketOf(const WXNString& address)
{
    // A host is given a whole /64 and picks its addresses in it at will;
    // a mapped address is the IPv4 peer it stands for.
    const std::string peer = text(address);
    unsigned char bytes[16];
    if (peer.find(':') == std::string::npos || ::inet_pton(AF_INET6, peer.c_str(), bytes) != 1)
        return peer;
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    char shown[INET6_ADDRSTRLEN];
    if (std::memcmp(bytes, mapped, sizeof mapped) == 0)
        return ::inet_ntop(AF_INET, bytes + 12, shown, sizeof shown) != nullptr ? std::string(shown) : peer;
    std::memset(bytes + 8, 0, 8);
    if (::inet_ntop(AF_INET6, bytes, shown, sizeof shown) == nullptr)
        return peer;
    return std::string(shown) + "/64";
}

LoginThrottle::Place LoginThrottle::place(size_t failures, size_t underWay)
{
    // Attempts under way may all fail: they count before their outcome, so
    // that many at once get no more than the free failures checked. Within
    // the free failures they may as well all be right: the next attempt
    // waits for their outcome rather than be refused for them.
    if (underWay == 0 || failures + underWay < FreeFailures)
        return Place::Free;
    return failures < FreeFailures ? Place::AfterThoseUnderWay : Place::Taken;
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

void LoginThrottle::mark(const std::string& pair, TimePoint now)
{
    while (!_guessers.ages.empty() && now - _guessers.ages.front().second >= GuesserMemory) {
        _guessers.names.erase(_guessers.ages.front().first);
        _guessers.ages.pop_front();
    }
    const auto found = _guessers.names.find(pair);
    if (found != _guessers.names.end()) {
        found->second->second = now;
        _guessers.ages.splice(_guessers.ages.end(), _guessers.ages, found->second);
        return;
    }
    if (_guessers.names.size() >= MaxKeys) {
        _guessers.names.erase(_guessers.ages.front().first);
        _guessers.ages.pop_front();
    }
    _guessers.names.emplace(pair, _guessers.ages.insert(_guessers.ages.end(), std::make_pair(pair, now)));
}

bool LoginThrottle::marked(const std::string& pair, TimePoint now)
{
    const auto found = _guessers.names.find(pair);
    if (found == _guessers.names.end())
        return false;
    if (now - found->second->second < GuesserMemory)
        return true;
    _guessers.ages.erase(found->second);
    _guessers.names.erase(found);
    return false;
}

void LoginThrottle::unmark(const std::string& pair)
{
    const auto found = _guessers.names.find(pair);
    if (found == _guessers.names.end())
        return;
    _guessers.ages.erase(found->second);
    _guessers.names.erase(found);
}

size_t LoginThrottle::failuresOf(const std::string& account, const std::string& bucket, TimePoint now)
{
    size_t failures = recent(_accounts, account, now);
    if (!bucket.empty())
        failures = std::max(failures, recent(_addresses, bucket, now));
    return failures;
}

LoginThrottle::Admission LoginThrottle::admit(const WXNString& account, const WXNString& address)
{
    const std::string name = accountKey(account);
    const std::string from = bucketOf(address);
    const std::string pair = pairKey(name, from);
    Admission admission;
    std::unique_lock<std::mutex> guard(_lock);
    for (;;) {
        const TimePoint now = _clock();
        // Before this attempt is counted in a sum of its own.
        takeEnded(now, admission.ended);
        // The places are the address's, the account's at that address and,
        // for an address it failed from, the account's over every address:
        // none is the account's alone, so that guesses from some addresses
        // never keep the account's user out on another.
        const Place pairPlace = place(recent(_pairs, pair, now), underWay(_pairsUnderWay, pair));
        const Place accountPlace = marked(pair, now)
                                       ? place(recent(_accounts, name, now), underWay(_accountsUnderWay, name))
                                       : Place::Free;
        Place fromPlace = Place::Free;
        Failures* fromRecord = nullptr;
        bool reserved = false;
        if (!from.empty()) {
            const size_t fromFailures = recent(_addresses, from, now);
            if (fromFailures > 0)
                fromRecord = &_addresses.names.find(from)->second;
            reserved = fromRecord != nullptr && now < fromRecord->reservedUntil;
            fromPlace = reserved && fromRecord->reservedFor != pair
                            ? Place::Taken
                            : place(fromFailures, underWay(_addressesUnderWay, from));
        }
        const Place worst = std::max({pairPlace, accountPlace, fromPlace});
        if (worst == Place::AfterThoseUnderWay) {
            _released.wait(guard);
            continue;
        }
        if (worst == Place::Taken) {
            // Another account behind the address, refused only for the
            // address's place, has its next turn: the guesses at one account
            // cannot take every turn from it.
            if (pairPlace != Place::Taken && accountPlace != Place::Taken && fromRecord != nullptr && !reserved) {
                fromRecord->reservedFor = pair;
                fromRecord->reservedUntil = now + retryAfter(failuresOf(name, from, now)) + std::chrono::seconds(1);
            }
            admission.retryAfter = retryAfter(failuresOf(name, from, now));
            countRefusal(name, account, from, now);
            return admission;
        }
        if (fromRecord != nullptr && fromRecord->reservedFor == pair)
            fromRecord->reservedUntil = TimePoint();
        break;
    }
    admission.admitted = true;
    ++_pairsUnderWay[pair];
    ++_accountsUnderWay[name];
    if (!from.empty())
        ++_addressesUnderWay[from];
    return admission;
}

void LoginThrottle::release(const WXNString& account, const WXNString& address)
{
    const std::string name = accountKey(account);
    const std::string from = bucketOf(address);
    {
        std::lock_guard<std::mutex> guard(_lock);
        leave(_pairsUnderWay, pairKey(name, from));
        leave(_accountsUnderWay, name);
        if (!from.empty())
            leave(_addressesUnderWay, from);
    }
    _released.notify_all();
}

std::chrono::milliseconds LoginThrottle::delayFor(const WXNString& account, const WXNString& address)
{
    std::lock_guard<std::mutex> guard(_lock);
    return delayAfter(failuresOf(accountKey(account), bucketOf(address), _clock()));
}

std::chrono::milliseconds LoginThrottle::failed(const WXNString& account, const WXNString& address)
{
    const std::string name = accountKey(account);
    const std::string from = bucketOf(address);
    const std::string pair = pairKey(name, from);
    std::lock_guard<std::mutex> guard(_lock);
    const TimePoint now = _clock();
    const std::chrono::milliseconds delay = delayAfter(failuresOf(name, from, now));
    add(_accounts, name, now);
    add(_pairs, pair, now);
    mark(pair, now);
    if (!from.empty())
        add(_addresses, from, now);
    return delay;
}

size_t LoginThrottle::succeeded(const WXNString& account, const WXNString& address)
{
    // The account's failures elsewhere stay: its user's every login would
    // otherwise give the guessers on other addresses their free failures
    // again.
    const std::string pair = pairKey(accountKey(account), bucketOf(address));
    std::lock_guard<std::mutex> guard(_lock);
    unmark(pair);
    const auto found = _pairs.names.find(pair);
    if (found == _pairs.names.end())
        return 0;
    const size_t forgotten = found->second.total;
    drop(_pairs, found);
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

size_t LoginThrottle::guessers()
{
    std::lock_guard<std::mutex> guard(_lock);
    return _guessers.names.size();
}

void LoginThrottle::countRefusal(const std::string& key, const WXNString& account, const std::string& from,
                                 TimePoint now)
{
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
