// LoginThrottle: bounds password guessing without ever locking an account
// out, and without slowing the rightful user. Addresses are taken by the
// network a host holds: an IPv6 address by its /64 (a zone left out), an
// IPv4-mapped one as its IPv4 address.
//
// Each attempt is held to budgets by its standing:
// - Device: it carries a device token (LoginDeviceToken.h) that this
//   server gave the account; held to that token's budget alone, so that
//   guessers, even on its own address, cannot spend it.
// - Familiar: it comes from an address the account logged in from with
//   success within FamiliarMemory (the last MaxFamiliar of them); held to
//   the budget of the account at that address alone, so that a typo there
//   costs that address's short delay only.
// - Unfamiliar, every other one, from any address: held to the account's
//   budget over all of them, to the address's over every account it tries,
//   and to the server's.
// A budget is free until FreeFailures failures within Window (attempts
// under way counted as failures to come); past that it has one attempt in
// flight at a time, and a further one is refused at once, unchecked, with
// the seconds after which to try again. The server's budget counts every
// failure, of any standing: an unfamiliar attempt is let in only while the
// failures of the last second and the unfamiliar attempts under way are
// fewer than the server's bound (ServerFailuresPerSecond unless the
// setting BoundSetting of category "Security" gives another), however many
// addresses and names ask.
//
// The server's bound is shared over sources in turns (ServerTurns.h): an
// address's host (IPv4 address, IPv6 /64) in its network (/24, /48) under
// its holder (/16, /32), the networks of one holder sharing one turn; each
// source ranks by its last turn, or, before its first, by the moment it
// was first seen, so that newcomers age as the rest do, and the failure
// of an unfamiliar check puts its host, network and holder back for
// ServerTurns::Deferral, so that sources whose checks keep failing rank
// behind those whose checks have not. An attempt that the server's bound
// alone keeps out waits for its turn, at most MaxTurnWait, or is refused
// at once, marked busy: the server's bound, not the account's nor the
// address's. The ranks are held for 65,536 sources at each level, the
// least recently seen that no waiting attempt holds making room, in tables
// of at most 2,359,296 bytes each (SourceRanks::Bytes).
//
// Only the answer to a wrong password waits: FirstDelay after the free
// failures of its budget (an unfamiliar one: of the account or of the
// address, whichever has more), twice as long for each failure after, up
// to MaxDelay; the attempt keeps its places while it waits. An account
// refused for its address's place alone has the address's next turn, kept
// for it until a second after the Retry-After it was told. A right
// password is answered at once. A success forgets the failures of its own
// budget only (a familiar address's, a token's; never the account's over
// unfamiliar addresses, whose guessers would get free failures again), and
// makes its address familiar. An attempt whose address is not known
// (empty) is never familiar and has the place of an address of its own.
//
// Bounds: the failure tables keep at most MaxKeys names each, dropping by
// age (first those whose failures left the window, then those that failed
// once); a name not held while a dropped one may still have had failures
// in the window is taken to have spent its free failures, never handed a
// free check. The accounts with familiar addresses or tokens are at most
// MaxKeys, each with at most MaxFamiliar addresses and MaxDevices tokens;
// one that finds no room, while every record it would push out still has
// failures in the window or attempts under way, is unfamiliar.
//
// LoginAttempt is the one way the logins use it: its constructor asks for
// admission, waiting for the attempts under way where they alone keep it
// out; finish counts the outcome (a success after failures of the account
// at that address is a security-log line with their count), and waits out
// the failure's delay on the calling worker, holding no lock, so other
// clients' requests go on.
//
// Failures are logged one by one only as trace lines, so that no number
// of them rolls the security log over: the failures checked and the
// attempts refused unchecked are summed (SecuritySums.h) over
// SummaryInterval, from its first failure on, per account across every
// address and per address across every account, and the sum is a line
// each, with the counts and how many addresses (accounts) they came from
// (tried): the SummedNames with the most, the rest in one line each. An
// empty name (Basic credentials of none, a Negotiate exchange) is a name
// of its own ("for no user name"). The server's throttle writes them
// when the interval ends, on a thread of its own, and what is left at the
// process's exit. A summary's tables hold at most MaxKeys names each;
// what finds no room is counted in the rest.
//
// Thread-safety: any thread; the counts are under one mutex, held only to
// read or change them, for an amortised constant time per attempt (no
// scan of a table).
#ifndef QUMO_LOGIN_THROTTLE_H
#define QUMO_LOGIN_THROTTLE_H

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AccountSessions.h"
#include "SecuritySums.h"
#include "ServerTurns.h"
#include "WXNString.h"

class LoginThrottle {
public:
    typedef std::chrono::steady_clock::time_point TimePoint;
    typedef std::function<TimePoint()> Clock;
    typedef std::function<void(std::chrono::milliseconds)> Sleep;

    static const unsigned FreeFailures = 5;
    static constexpr std::chrono::seconds Window{60};
    static constexpr std::chrono::milliseconds FirstDelay{250};
    static constexpr std::chrono::milliseconds MaxDelay{4000};
    static const size_t MaxKeys = 10000;
    static constexpr std::chrono::seconds SummaryInterval = SecuritySums::Interval;
    static const size_t SummedNames = SecuritySums::Shown;
    static const size_t ServerFailuresPerSecond = 10;
    static const size_t MaxFamiliar = 8;
    static const size_t MaxTurnWaiters = ServerTurns::MaxWaiters;
    static constexpr std::chrono::seconds MaxTurnWait{2};
    // The name of the setting of the server's bound.
    static const char BoundSetting[];  // "UnfamiliarLoginsPerSecond"
    static const size_t MaxDevices = 16;
    static constexpr std::chrono::hours FamiliarMemory{24 * 30};

    enum class Standing { Unfamiliar, Familiar, Device };

    // The failures of one interval: counts[0] those checked, counts[1]
    // those refused unchecked.
    typedef SecuritySums::Sum Sum;
    typedef SecuritySums::Summary Summary;

    // What admit decided. An admitted attempt holds its places until
    // release; a refused one holds nothing.
    struct Admission {
        bool admitted = false;
        // When refused: whole seconds, at least one.
        std::chrono::seconds retryAfter{0};
        // Refused for the server's bound alone.
        bool busy = false;
        Standing standing = Standing::Unfamiliar;
        // The account's name as given, for the summaries.
        WXNString name;
        // The keys its places are under.
        std::string account;
        std::string bucket;
        std::string device;
        // Its sources in the server's turns.
        ServerTurns::Sources sources;
    };

    // serverFailures: the server's bound a second; turnWait: the longest
    // wait for a turn of it (another than MaxTurnWait for tests).
    explicit LoginThrottle(Clock clock = &std::chrono::steady_clock::now, Sleep sleep = Sleep(),
                           size_t serverFailures = ServerFailuresPerSecond,
                           std::chrono::milliseconds turnWait = MaxTurnWait);

    // The one the server's logins share, bound by the setting.
    static LoginThrottle& instance();
    size_t serverBound() const { return _server.bound(); }

    // device: the nonce of a device token proven for the account, or empty.
    Admission admit(const WXNString& account, const WXNString& address, const std::string& device = std::string());
    void release(const Admission& admission);
    // Counts a failure of an admitted attempt; the delay its answer waits.
    std::chrono::milliseconds failed(const Admission& admission);
    // Forgets the failures of the attempt's own budget, and makes its
    // address familiar to the account; the failures of the account at
    // that address it forgot.
    size_t succeeded(const Admission& admission);

    // As the above for an attempt taken as admitted now, holding no place.
    std::chrono::milliseconds failed(const WXNString& account, const WXNString& address,
                                     const std::string& device = std::string());
    size_t succeeded(const WXNString& account, const WXNString& address, const std::string& device = std::string());
    // How long the answer to a wrong password would wait now.
    std::chrono::milliseconds delayFor(const WXNString& account, const WXNString& address,
                                       const std::string& device = std::string());
    Standing standingOf(const WXNString& account, const WXNString& address,
                        const std::string& device = std::string());

    // A failure that passes no budget (a scheme refused unchecked, a
    // Negotiate exchange that failed), counted in the summary only.
    void noteFailure(const WXNString& account, const WXNString& address, bool checked);
    // The summary of the interval, taken out, once it ended (any time
    // with all); empty when there is none.
    Summary takeSummary(bool all = false);
    // Its lines, as the security log has them.
    static std::vector<WXNString> lines(const Summary& summary);
    // Told, under the throttle's lock, when an interval begins, with its
    // end; null for none. The server's throttle has its writer here.
    typedef SecuritySums::IntervalWatch IntervalWatch;
    void watchIntervals(IntervalWatch watch);

    void wait(std::chrono::milliseconds delay) const;
    // The names the failure tables hold: accounts, addresses, both.
    size_t keys();
    // The accounts with familiar addresses or tokens.
    size_t known();
    // The key an address is counted under: its network for IPv6, the
    // IPv4 address of an IPv4-mapped one, else the address itself.
    static std::string bucketOf(const WXNString& address);
    // The key an account is counted under: "Admin" and "admin" are one
    // target for a guesser.
    static std::string accountKey(const WXNString& account);
    // The attempts waiting for a turn of the server's bound now.
    size_t waitingForTurns();
    // The sources whose ranks in those turns are held, at the level.
    size_t turnSources(ServerTurns::Level level);

private:
    // The failures of one name within the window, oldest first; age is its
    // place in the age list of its table.
    struct Failures {
        std::deque<TimePoint> times;
        size_t total = 0;
        bool repeated = false;
        std::list<std::string>::iterator age;
        // An address's next turn, kept until then for the account (at the
        // address) that was refused for the address's place.
        std::string reservedFor;
        TimePoint reservedUntil;
    };
    // Names by their last failure, oldest first, in two lists: those that
    // failed once go before those that failed more.
    struct Table {
        std::unordered_map<std::string, Failures> names;
        std::list<std::string> once;
        std::list<std::string> repeated;
        // Until then a name not held may have been dropped with failures
        // in the window.
        TimePoint uncertainUntil;
    };
    typedef std::unordered_map<std::string, size_t> UnderWay;
    // A budget of its own: a familiar address's or a token's.
    struct Own {
        std::string key;
        TimePoint lastUsed;
        TimePoint lastSuccess;
        std::deque<TimePoint> times;
        size_t underWay = 0;
    };
    // An account that logged in here, by its last use.
    struct Known {
        std::vector<Own> addresses;
        std::vector<Own> devices;
        std::list<std::string>::iterator age;
    };
    // Whether one of the budgets lets an attempt in: at once, once the
    // attempts under way have their outcome, or not before its delay.
    enum class Place { Free, AfterThoseUnderWay, Taken };

    static std::string pairKey(const std::string& account, const std::string& bucket);
    static Place place(size_t failures, size_t underWay);
    static std::chrono::milliseconds delayAfter(size_t failures);
    static std::chrono::seconds retryAfter(size_t failures);
    // The failures of the name within the window; older ones are dropped.
    size_t recent(Table& table, const std::string& key, TimePoint now);
    void add(Table& table, const std::string& key, TimePoint now);
    static void drop(Table& table, std::unordered_map<std::string, Failures>::iterator found);
    static size_t underWay(const UnderWay& table, const std::string& key);
    static void leave(UnderWay& table, const std::string& key);
    static size_t recent(Own& own, TimePoint now);
    static bool busy(Own& own, TimePoint now);
    // The budget of its own an attempt of that standing is held to; null
    // for an unfamiliar one. Made for a proven token when there is room.
    Own* own(const std::string& account, const std::string& bucket, const std::string& device, TimePoint now,
             Standing& standing);
    Own* find(const std::string& account, const std::string& key, bool device);
    Known* knownFor(const std::string& account, TimePoint now, bool make);
    // An address made familiar, or its success noted.
    void familiar(const std::string& account, const std::string& bucket, TimePoint now);
    // An attempt's name and the keys of its places, nothing decided.
    static Admission keysOf(const WXNString& account, const WXNString& address, const std::string& device);
    // An attempt as admit would take it now, holding no place.
    Admission takenNow(const WXNString& account, const WXNString& address, const std::string& device);
    // Failures of the account or of the address, whichever is more; under
    // the lock.
    size_t failuresOf(const std::string& account, const std::string& bucket, TimePoint now);
    std::chrono::milliseconds countFailure(const Admission& admission, TimePoint now);
    size_t countSuccess(const std::string& account, const std::string& bucket, const std::string& device,
                        Standing standing, TimePoint now);
    // Counts an outcome in the interval's sums; under the lock.
    void note(const std::string& key, const WXNString& account, const std::string& bucket, bool checked,
              TimePoint now);

    Clock _clock;
    Sleep _sleep;
    std::mutex _lock;
    // Told when an attempt gives its places back.
    std::condition_variable _released;
    Table _accounts;
    Table _addresses;
    // The account at an address, of any standing: what a success tells.
    Table _pairs;
    UnderWay _addressesUnderWay;
    UnderWay _accountsUnderWay;
    std::unordered_map<std::string, Known> _known;
    std::list<std::string> _knownAges;
    // The server's bound: under the lock, its waiters told by _released.
    ServerTurns _server;
    SecuritySums _sums;
};

class LoginAttempt {
public:
    // Asks the throttle to admit an attempt of the account from the
    // address; site names the login in the log lines ("Basic
    // authentication", the page site's name); device, the nonce of a
    // device token proven for the account, or empty. A refused attempt is
    // not to be checked: the caller answers at once, with retryAfter.
    LoginAttempt(const WXNString& account, const WXNString& address, const char* site,
                 LoginThrottle& throttle = LoginThrottle::instance(), const std::string& device = std::string());
    // An attempt left unfinished gives its place back, counting nothing.
    ~LoginAttempt();
    LoginAttempt(const LoginAttempt&) = delete;
    LoginAttempt& operator=(const LoginAttempt&) = delete;

    bool refused() const { return !_admission.admitted; }
    // Refused for the server's bound alone: the service is busy.
    bool busy() const { return _admission.busy; }
    std::chrono::seconds retryAfter() const { return _admission.retryAfter; }
    LoginThrottle::Standing standing() const { return _admission.standing; }
    // Where the accounts' changes stood as the attempt began, before its
    // check: the session a login opens holds the mark (AccountSessions.h).
    AccountSessions::Mark since() const { return _since; }

    // Counts the outcome of an admitted attempt, and returns after a
    // failure's delay; a failure is a trace line unless the caller writes
    // its own (logged false). Nothing for a refused one.
    void finish(bool succeeded, bool logged = true);
    // The delay the answer to the failure waited.
    std::chrono::milliseconds delay() const { return _delay; }

private:
    AccountSessions::Mark _since;
    WXNString _account;
    WXNString _address;
    const char* _site;
    LoginThrottle& _throttle;
    LoginThrottle::Admission _admission;
    std::chrono::milliseconds _delay;
    bool _finished;
};

#endif
