#include "LoginThrottle.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "WXNHTTPUtil.h"

const unsigned LoginThrottle::FreeFailures;
constexpr std::chrono::seconds LoginThrottle::Window;
constexpr std::chrono::milliseconds LoginThrottle::FirstDelay;
constexpr std::chrono::milliseconds LoginThrottle::MaxDelay;
const size_t LoginThrottle::MaxKeys;
constexpr std::chrono::seconds LoginThrottle::SummaryInterval;
const size_t LoginThrottle::SummedNames;
const size_t LoginThrottle::ServerFailuresPerSecond;
const size_t LoginThrottle::MaxFamiliar;
const size_t LoginThrottle::MaxTurnWaiters;
constexpr std::chrono::seconds LoginThrottle::MaxTurnWait;
const char LoginThrottle::BoundSetting[] = "UnfamiliarLoginsPerSecond";
const size_t LoginThrottle::MaxDevices;
constexpr std::chrono::hours LoginThrottle::FamiliarMemory;

namespace {

const char Location[] = "QUMO";
const std::chrono::seconds ServerWindow(1);

WXNString shownAddress(const WXNString& address)
{
    return address.isNull() ? WXNString("unknown") : WXNHTTPUtil::forLog(address);
}

std::string text(const WXNString& s)
{
    return s.length() == 0 ? std::string() : std::string(s.data(), s.length());
}

WXNString decimal(long long n)
{
    return WXNString::ultoa(static_cast<unsigned long>(n));
}

}  // namespace

LoginThrottle::LoginThrottle(Clock clock, Sleep sleep, size_t serverFailures, std::chrono::milliseconds turnWait)
    : _clock(std::move(clock)), _sleep(std::move(sleep)),
      _server(serverFailures, turnWait, [this] { _released.notify_all(); })
{
    if (!_sleep)
        _sleep = [](std::chrono::milliseconds delay) { std::this_thread::sleep_for(delay); };
}

namespace {

// The server's bound as set; a bound of none would leave a spray checked
// as fast as the server hashes.
size_t configuredBound()
{
    uint32_t bound = static_cast<uint32_t>(LoginThrottle::ServerFailuresPerSecond);
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings == nullptr || !settings->getUint32("Security", LoginThrottle::BoundSetting, bound))
        return LoginThrottle::ServerFailuresPerSecond;
    if (bound == 0) {
        QumoSecurityHelper::log(Location,
                                WXNString("The setting ") + LoginThrottle::BoundSetting +
                                    " is 0, which would check every guess: 1 is taken",
                                WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        return 1;
    }
    return bound;
}

}  // namespace

LoginThrottle& LoginThrottle::instance()
{
    static LoginThrottle* const throttle =
        new LoginThrottle(&std::chrono::steady_clock::now, Sleep(), configuredBound());
    // Its summaries are the server's security log; the throttle outlives it.
    static SecuritySums::Writer writer([](IntervalWatch watch) { throttle->watchIntervals(std::move(watch)); },
                                       [](bool all) { return lines(throttle->takeSummary(all)); });
    return *throttle;
}

std::string LoginThrottle::accountKey(const WXNString& account)
{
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
    // a mapped address is the IPv4 peer it stands for; the zone names only
    // the interface it came in on.
    const std::string peer = text(address);
    if (peer.find(':') == std::string::npos)
        return peer;
    const std::string bare = peer.substr(0, peer.find('%'));
    unsigned char bytes[16];
    if (::inet_pton(AF_INET6, bare.c_str(), bytes) != 1)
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
        return now < table.uncertainUntil ? FreeFailures : 0;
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
        // A name not held counts as failed before, so that what is pushed
        // out gets no free failures back.
        const size_t before = recent(table, key, now);
        if (table.names.size() >= MaxKeys) {
            std::list<std::string>& ages = table.once.empty() ? table.repeated : table.once;
            const auto stalest = table.names.find(ages.front());
            table.uncertainUntil = std::max(table.uncertainUntil, stalest->second.times.back() + Window);
            drop(table, stalest);
        }
        found = table.names.emplace(key, Failures()).first;
        found->second.age = table.once.insert(table.once.end(), key);
        if (before > 0) {
            table.repeated.splice(table.repeated.end(), table.once, found->second.age);
            found->second.repeated = true;
            found->second.times.assign(before, now);
        }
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

size_t LoginThrottle::recent(Own& own, TimePoint now)
{
    while (!own.times.empty() && now - own.times.front() >= Window)
        own.times.pop_front();
    return own.times.size();
}

bool LoginThrottle::busy(Own& own, TimePoint now)
{
    return own.underWay > 0 || recent(own, now) > 0;
}

namespace {

template <class Own>
Own* findIn(std::vector<Own>& list, const std::string& key)
{
    for (Own& own : list)
        if (own.key == key)
            return &own;
    return nullptr;
}

}  // namespace

LoginThrottle::Known* LoginThrottle::knownFor(const std::string& account, TimePoint now, bool make)
{
    const auto found = _known.find(account);
    if (found != _known.end()) {
        _knownAges.splice(_knownAges.end(), _knownAges, found->second.age);
        return &found->second;
    }
    if (!make)
        return nullptr;
    if (_known.size() >= MaxKeys) {
        // The stalest goes only with nothing of it in the window.
        const auto stalest = _known.find(_knownAges.front());
        for (std::vector<Own>* list : {&stalest->second.addresses, &stalest->second.devices})
            for (Own& own : *list)
                if (busy(own, now))
                    return nullptr;
        _known.erase(stalest);
        _knownAges.pop_front();
    }
    Known& made = _known[account];
    made.age = _knownAges.insert(_knownAges.end(), account);
    return &made;
}

namespace {

// A place in list for key: a new one, or the stalest whose budget is idle.
template <class Own, class Busy>
Own* makeIn(std::vector<Own>& list, size_t most, const std::string& key, std::chrono::steady_clock::time_point now,
            Busy busy)
{
    Own* slot = nullptr;
    if (list.size() < most) {
        list.emplace_back();
        slot = &list.back();
    } else {
        for (Own& own : list)
            if (!busy(own) && (slot == nullptr || own.lastUsed < slot->lastUsed))
                slot = &own;
        if (slot == nullptr)
            return nullptr;
        *slot = Own();
    }
    slot->key = key;
    slot->lastUsed = now;
    return slot;
}

}  // namespace

LoginThrottle::Own* LoginThrottle::own(const std::string& account, const std::string& bucket,
                                       const std::string& device, TimePoint now, Standing& standing)
{
    standing = Standing::Unfamiliar;
    const auto isBusy = [now](Own& o) { return busy(o, now); };
    if (!device.empty()) {
        // The caller proved the token: its budget is made where there is room.
        Known* known = knownFor(account, now, true);
        Own* token = known == nullptr ? nullptr : findIn(known->devices, device);
        if (known != nullptr && token == nullptr)
            token = makeIn(known->devices, MaxDevices, device, now, isBusy);
        if (token != nullptr) {
            token->lastUsed = now;
            standing = Standing::Device;
            return token;
        }
    }
    if (bucket.empty())
        return nullptr;
    Known* known = knownFor(account, now, false);
    Own* address = known == nullptr ? nullptr : findIn(known->addresses, bucket);
    if (address == nullptr || now - address->lastSuccess >= FamiliarMemory)
        return nullptr;
    address->lastUsed = now;
    standing = Standing::Familiar;
    return address;
}

LoginThrottle::Own* LoginThrottle::find(const std::string& account, const std::string& key, bool device)
{
    const auto found = _known.find(account);
    if (found == _known.end())
        return nullptr;
    return findIn(device ? found->second.devices : found->second.addresses, key);
}

void LoginThrottle::familiar(const std::string& account, const std::string& bucket, TimePoint now)
{
    if (bucket.empty())
        return;
    Known* known = knownFor(account, now, true);
    if (known == nullptr)
        return;
    Own* address = findIn(known->addresses, bucket);
    if (address == nullptr)
        address = makeIn(known->addresses, MaxFamiliar, bucket, now, [now](Own& o) { return busy(o, now); });
    if (address == nullptr)
        return;
    address->lastUsed = now;
    address->lastSuccess = now;
}

size_t LoginThrottle::failuresOf(const std::string& account, const std::string& bucket, TimePoint now)
{
    size_t failures = recent(_accounts, account, now);
    if (!bucket.empty())
        failures = std::max(failures, recent(_addresses, bucket, now));
    return failures;
}

LoginThrottle::Admission LoginThrottle::keysOf(const WXNString& account, const WXNString& address,
                                               const std::string& device)
{
    Admission admission;
    admission.name = account;
    admission.account = accountKey(account);
    admission.bucket = bucketOf(address);
    admission.device = device;
    admission.sources = ServerTurns::sourcesOf(address);
    return admission;
}

size_t LoginThrottle::waitingForTurns()
{
    std::lock_guard<std::mutex> guard(_lock);
    return _server.waiting();
}

size_t LoginThrottle::turnSources(ServerTurns::Level level)
{
    std::lock_guard<std::mutex> guard(_lock);
    return _server.sources(level);
}

LoginThrottle::Admission LoginThrottle::admit(const WXNString& account, const WXNString& address,
                                              const std::string& device)
{
    Admission admission = keysOf(account, address, device);
    const std::string& name = admission.account;
    const std::string& from = admission.bucket;
    // Its place among those waiting for a turn of the server's bound,
    // once it has one.
    ServerTurns::Ask turn(admission.sources);
    std::unique_lock<std::mutex> guard(_lock);
    const auto leave = [&] { _server.leave(turn); };
    for (;;) {
        const TimePoint now = _clock();
        Own* budget = own(name, from, device, now, admission.standing);
        if (budget != nullptr) {
            leave();
            const size_t failures = recent(*budget, now);
            const Place ownPlace = place(failures, budget->underWay);
            if (ownPlace == Place::AfterThoseUnderWay) {
                _released.wait(guard);
                continue;
            }
            if (ownPlace == Place::Taken) {
                admission.retryAfter = retryAfter(failures);
                note(name, account, from, false, now);
                return admission;
            }
            ++budget->underWay;
            admission.admitted = true;
            return admission;
        }
        // The account's places over every unfamiliar address and the
        // address's over every account.
        const Place accountPlace = place(recent(_accounts, name, now), underWay(_accountsUnderWay, name));
        Place fromPlace = Place::Free;
        Failures* fromRecord = nullptr;
        bool reserved = false;
        if (!from.empty()) {
            const size_t fromFailures = recent(_addresses, from, now);
            if (fromFailures > 0 && _addresses.names.count(from) != 0)
                fromRecord = &_addresses.names.find(from)->second;
            reserved = fromRecord != nullptr && now < fromRecord->reservedUntil;
            fromPlace = reserved && fromRecord->reservedFor != name
                            ? Place::Taken
                            : place(fromFailures, underWay(_addressesUnderWay, from));
        }
        const Place held = std::max(accountPlace, fromPlace);
        if (held == Place::Taken) {
            leave();
            const std::chrono::seconds wait = retryAfter(failuresOf(name, from, now));
            // Another account behind the address, refused only for the
            // address's place, has its next turn: the guesses at one account
            // cannot take every turn from it.
            if (accountPlace != Place::Taken && fromRecord != nullptr && !reserved) {
                fromRecord->reservedFor = name;
                fromRecord->reservedUntil = now + wait + std::chrono::seconds(1);
            }
            admission.retryAfter = wait;
            note(name, account, from, false, now);
            return admission;
        }
        if (held == Place::AfterThoseUnderWay) {
            // They may all be right: their outcome is waited for, out of
            // the line for the server's turns.
            leave();
            _released.wait(guard);
            continue;
        }
        // The server's bound alone may keep it out: its turn among the
        // sources.
        TimePoint wake;
        const ServerTurns::Answer answer = _server.ask(turn, now, wake);
        if (answer == ServerTurns::Answer::Busy) {
            admission.busy = true;
            admission.retryAfter = std::chrono::duration_cast<std::chrono::seconds>(ServerWindow);
            note(name, account, from, false, now);
            return admission;
        }
        if (answer == ServerTurns::Answer::In) {
            if (fromRecord != nullptr && fromRecord->reservedFor == name)
                fromRecord->reservedUntil = TimePoint();
            break;
        }
        _released.wait_for(guard, std::max(wake - now, TimePoint::duration(std::chrono::milliseconds(1))));
    }
    admission.admitted = true;
    ++_accountsUnderWay[name];
    if (!from.empty())
        ++_addressesUnderWay[from];
    return admission;
}

void LoginThrottle::release(const Admission& admission)
{
    if (!admission.admitted)
        return;
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (admission.standing != Standing::Unfamiliar) {
            // Held while under way: neither it nor its account is pushed out.
            const bool device = admission.standing == Standing::Device;
            Own* budget = find(admission.account, device ? admission.device : admission.bucket, device);
            if (budget != nullptr && budget->underWay > 0)
                --budget->underWay;
        } else {
            leave(_accountsUnderWay, admission.account);
            if (!admission.bucket.empty())
                leave(_addressesUnderWay, admission.bucket);
            _server.ended();
        }
    }
    _released.notify_all();
}

std::chrono::milliseconds LoginThrottle::countFailure(const Admission& admission, TimePoint now)
{
    const std::string& account = admission.account;
    const std::string& bucket = admission.bucket;
    const std::string& device = admission.device;
    const Standing standing = admission.standing;
    std::chrono::milliseconds delay(0);
    Own* budget = standing == Standing::Unfamiliar
                      ? nullptr
                      : find(account, standing == Standing::Device ? device : bucket, standing == Standing::Device);
    if (budget != nullptr) {
        delay = delayAfter(recent(*budget, now));
        budget->times.push_back(now);
        while (budget->times.size() > FreeFailures + 16)
            budget->times.pop_front();
    } else {
        delay = delayAfter(failuresOf(account, bucket, now));
        add(_accounts, account, now);
        if (!bucket.empty())
            add(_addresses, bucket, now);
    }
    add(_pairs, pairKey(account, bucket), now);
    // Only an unfamiliar check had a turn of the server's bound.
    if (budget == nullptr)
        _server.failed(admission.sources, now);
    else
        _server.failed(now);
    return delay;
}

size_t LoginThrottle::countSuccess(const std::string& account, const std::string& bucket, const std::string& device,
                                   Standing standing, TimePoint now)
{
    // The account's failures over unfamiliar addresses stay: its user's
    // every login would otherwise give the guessers their free failures
    // again.
    if (standing != Standing::Unfamiliar) {
        Own* budget = find(account, standing == Standing::Device ? device : bucket, standing == Standing::Device);
        if (budget != nullptr)
            budget->times.clear();
    }
    familiar(account, bucket, now);
    const auto found = _pairs.names.find(pairKey(account, bucket));
    if (found == _pairs.names.end())
        return 0;
    const size_t forgotten = found->second.total;
    drop(_pairs, found);
    return forgotten;
}

std::chrono::milliseconds LoginThrottle::failed(const Admission& admission)
{
    std::lock_guard<std::mutex> guard(_lock);
    const TimePoint now = _clock();
    note(admission.account, admission.name, admission.bucket, true, now);
    return countFailure(admission, now);
}

size_t LoginThrottle::succeeded(const Admission& admission)
{
    std::lock_guard<std::mutex> guard(_lock);
    return countSuccess(admission.account, admission.bucket, admission.device, admission.standing, _clock());
}

LoginThrottle::Admission LoginThrottle::takenNow(const WXNString& account, const WXNString& address,
                                                 const std::string& device)
{
    Admission admission = keysOf(account, address, device);
    std::lock_guard<std::mutex> guard(_lock);
    own(admission.account, admission.bucket, device, _clock(), admission.standing);
    return admission;
}

std::chrono::milliseconds LoginThrottle::failed(const WXNString& account, const WXNString& address,
                                                const std::string& device)
{
    return failed(takenNow(account, address, device));
}

size_t LoginThrottle::succeeded(const WXNString& account, const WXNString& address, const std::string& device)
{
    return succeeded(takenNow(account, address, device));
}

std::chrono::milliseconds LoginThrottle::delayFor(const WXNString& account, const WXNString& address,
                                                  const std::string& device)
{
    const Admission keys = keysOf(account, address, device);
    std::lock_guard<std::mutex> guard(_lock);
    const TimePoint now = _clock();
    Standing standing;
    Own* budget = own(keys.account, keys.bucket, device, now, standing);
    return delayAfter(budget != nullptr ? recent(*budget, now) : failuresOf(keys.account, keys.bucket, now));
}

LoginThrottle::Standing LoginThrottle::standingOf(const WXNString& account, const WXNString& address,
                                                  const std::string& device)
{
    return takenNow(account, address, device).standing;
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

size_t LoginThrottle::known()
{
    std::lock_guard<std::mutex> guard(_lock);
    return _known.size();
}

void LoginThrottle::note(const std::string& key, const WXNString& account, const std::string& bucket, bool checked,
                         TimePoint now)
{
    _sums.note(key, account, bucket, checked ? 0 : 1, now);
}

LoginThrottle::Summary LoginThrottle::takeSummary(bool all)
{
    std::lock_guard<std::mutex> guard(_lock);
    return _sums.take(_clock(), all);
}

namespace {

WXNString outcomes(const LoginThrottle::Sum& sum)
{
    return decimal(static_cast<long long>(sum.counts[0])) + " refused after checking, " +
           decimal(static_cast<long long>(sum.counts[1])) + " refused unchecked";
}

}  // namespace

std::vector<WXNString> LoginThrottle::lines(const Summary& summary)
{
    std::vector<WXNString> text;
    const WXNString head = "Failed logins in " + decimal(summary.over.count()) + " s ";
    for (const Sum& sum : summary.accounts) {
        if (sum.others > 0 || sum.more) {
            text.push_back(head + "for " + (sum.more ? "more than " : "") +
                           SecuritySums::counted(sum.others, "other user", "other users") + ": " + outcomes(sum));
            continue;
        }
        const WXNString who =
            sum.account.length() == 0 ? WXNString("no user name") : "user \"" + WXNHTTPUtil::forLog(sum.account) + "\"";
        text.push_back(head + "for " + who + ": " + outcomes(sum) + ", from " + (sum.spreadAtLeast ? "at least " : "") +
                       SecuritySums::counted(sum.spread, "client", "clients"));
    }
    for (const Sum& sum : summary.addresses) {
        if (sum.others > 0 || sum.more) {
            text.push_back(head + "from " + (sum.more ? "more than " : "") +
                           SecuritySums::counted(sum.others, "other client", "other clients") + ": " + outcomes(sum));
            continue;
        }
        text.push_back(head + "from client " + sum.address + ": " + outcomes(sum) + ", for " +
                       (sum.spreadAtLeast ? "at least " : "") + SecuritySums::counted(sum.spread, "user", "users"));
    }
    return text;
}

void LoginThrottle::noteFailure(const WXNString& account, const WXNString& address, bool checked)
{
    const Admission keys = keysOf(account, address, std::string());
    std::lock_guard<std::mutex> guard(_lock);
    note(keys.account, keys.name, keys.bucket, checked, _clock());
}

void LoginThrottle::watchIntervals(IntervalWatch watch)
{
    std::lock_guard<std::mutex> guard(_lock);
    _sums.watch(std::move(watch));
}

LoginAttempt::LoginAttempt(const WXNString& account, const WXNString& address, const char* site,
                           LoginThrottle& throttle, const std::string& device)
    : _since(AccountSessions::mark()), _account(account), _address(address), _site(site), _throttle(throttle),
      _admission(throttle.admit(account, address, device)), _delay(0), _finished(false)
{
}

LoginAttempt::~LoginAttempt()
{
    if (_admission.admitted && !_finished)
        _throttle.release(_admission);
}

void LoginAttempt::finish(bool succeeded, bool logged)
{
    if (_finished || !_admission.admitted)
        return;
    _finished = true;
    if (succeeded) {
        const size_t failures = _throttle.succeeded(_admission);
        _throttle.release(_admission);
        if (failures > 0)
            QumoSecurityHelper::log(Location,
                                    WXNString(_site) + ": login succeeded. User \"" + WXNHTTPUtil::forLog(_account) +
                                        "\" from client " + shownAddress(_address) + " after " +
                                        decimal(static_cast<long long>(failures)) +
                                        (failures == 1 ? " failed login" : " failed logins"),
                                    WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        return;
    }
    // Summed; one by one only in a trace.
    _delay = _throttle.failed(_admission);
    if (logged)
        QumoSecurityHelper::log(Location,
                                WXNString(_site) + ": login failed. User \"" + WXNHTTPUtil::forLog(_account) +
                                    "\" from client " + shownAddress(_address),
                                WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_LOW);
    if (_delay.count() > 0) {
        QumoSecurityHelper::log(Location,
                                WXNString(_site) + ": login attempt for user \"" + WXNHTTPUtil::forLog(_account) +
                                    "\" from client " + shownAddress(_address) + " delayed by " +
                                    decimal(_delay.count()) + " ms after repeated failures",
                                WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_LOW);
        // Only this request's worker waits, keeping its places, so that the
        // address is tried no faster than this.
        _throttle.wait(_delay);
    }
    _throttle.release(_admission);
}
