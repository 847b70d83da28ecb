// LoginThrottle: bounds password guessing without ever locking an account
// out, and without slowing the rightful user. Every failed password check
// is counted for its account, for its client address, and for the two
// together. Addresses are taken by the network a host holds: an IPv6
// address by its /64, an IPv4-mapped one as its IPv4 address.
// Attempts go on freely until the account from that address, or the
// address over every account it tries, has FreeFailures failures within
// Window (attempts under way counted as failures to come); past that,
// each of the two has one attempt in flight at a time, and a further one
// is refused at once, unchecked, with the seconds after which to try
// again. An attempt that only the attempts under way keep out waits for
// their outcome instead: they may all be right, and a right password is
// never refused for being one of many at once.
// An account has the same budget over every address, for the addresses
// it has failed from (for GuesserMemory after the last failure there, or
// until a success there): guesses spread over many addresses share the
// account's attempts in flight and its delay. An address the account never failed from is not
// held to that budget, so guesses elsewhere never keep the account's user
// out on another address: the user's first attempt there waits only for
// that address's own places.
// Only the answer to a wrong password waits: FirstDelay after the free
// failures of the account or of the address, twice as long for each
// failure after, up to MaxDelay; the attempt keeps its places while it
// waits, so an address is tried at most once per delay, whichever names it
// sprays. An account refused for its address's place alone has the
// address's next turn, kept for it until a second after the Retry-After it
// was told, so that guesses at one account behind an address do not keep
// the address's other accounts out. A right password is answered at
// once. A success forgets the account's failures at its address, not
// those from elsewhere nor the address's over other accounts. An attempt
// whose address is not known (empty) counts for its account alone, and
// has the place of an address of its own.
//
// LoginAttempt is the one way the logins use it: its constructor asks for
// admission, waiting for the attempts under way where they alone keep it
// out; finish counts the outcome, writes a failure to the security log
// with the user name and the client address (a success after failures of
// the account at that address with their count), and waits out the
// failure's delay on the calling worker, holding no lock, so other
// clients' requests go on. Refusals are summed: for each address, one
// line per account (for its first SummedAccounts accounts, the rest in
// one more line) per SummaryInterval, with the count, written by the
// first attempt after the interval ends.
//
// Thread-safety: any thread; the counts are under one mutex, held only to
// read or change them, for an amortised constant time per attempt (no
// scan of a table). Each table keeps at most MaxKeys names, dropping by
// age: first those that failed once, the stalest first, then those that
// failed more; the addresses an account failed from keep at most MaxKeys
// pairs, the stalest going first; attempts under way and sums of refusals
// are bounded by the connections and the tables.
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
    static constexpr std::chrono::seconds SummaryInterval{10};
    static const size_t SummedAccounts = 8;
    static constexpr std::chrono::hours GuesserMemory{1};

    // The refusals of one interval from one address: for one account, or
    // (account empty, others set) for the accounts past SummedAccounts.
    struct Refusals {
        WXNString account;
        WXNString address;
        bool others = false;
        size_t count = 0;
        std::chrono::seconds over{0};
    };

    // What admit decided. An admitted attempt holds its places until
    // release; a refused one holds nothing.
    struct Admission {
        bool admitted = false;
        // When refused: whole seconds, at least one.
        std::chrono::seconds retryAfter{0};
        // The sums whose interval had ended, taken out, to be written.
        std::vector<Refusals> ended;
    };

    explicit LoginThrottle(Clock clock = &std::chrono::steady_clock::now, Sleep sleep = Sleep());

    // The one the server's logins share.
    static LoginThrottle& instance();

    Admission admit(const WXNString& account, const WXNString& address);
    void release(const WXNString& account, const WXNString& address);
    // How long the answer to a wrong password of the account from the
    // address would wait now.
    std::chrono::milliseconds delayFor(const WXNString& account, const WXNString& address);
    // Counts a failure; the delay its answer waits, as delayFor before it.
    std::chrono::milliseconds failed(const WXNString& account, const WXNString& address);
    // Forgets the failures of the account at the address, not those of the
    // account elsewhere nor those of the address; the failures it forgot.
    size_t succeeded(const WXNString& account, const WXNString& address);
    void wait(std::chrono::milliseconds delay) const;
    // The names the failure tables hold: accounts, addresses, both.
    size_t keys();
    // The pairs of account and address held as failed from.
    size_t guessers();
    // The key an address is counted under: its network for IPv6, the
    // IPv4 address of an IPv4-mapped one, else the address itself.
    static std::string bucketOf(const WXNString& address);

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
    };
    typedef std::unordered_map<std::string, size_t> UnderWay;
    // Pairs of account and address by their last failure, oldest first.
    struct Marks {
        typedef std::list<std::pair<std::string, TimePoint>> Ages;
        Ages ages;
        std::unordered_map<std::string, Ages::iterator> names;
    };
    // Whether one of the budgets lets an attempt in: at once, once the
    // attempts under way have their outcome, or not before its delay.
    enum class Place { Free, AfterThoseUnderWay, Taken };
    // The refusals of one address in the interval that began at start.
    struct Sum {
        struct Account {
            std::string key;
            WXNString name;
            size_t count;
        };
        TimePoint start;
        std::vector<Account> accounts;
        size_t others = 0;
    };

    static std::string accountKey(const WXNString& account);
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
    void mark(const std::string& pair, TimePoint now);
    bool marked(const std::string& pair, TimePoint now);
    void unmark(const std::string& pair);
    // Failures of the account or of the address, whichever is more; under
    // the lock.
    size_t failuresOf(const std::string& account, const std::string& bucket, TimePoint now);
    void countRefusal(const std::string& key, const WXNString& account, const std::string& bucket, TimePoint now);
    void takeEnded(TimePoint now, std::vector<Refusals>& ended);
    static void summed(const std::string& address, const Sum& sum, TimePoint now,
                       std::vector<Refusals>& ended);

    Clock _clock;
    Sleep _sleep;
    std::mutex _lock;
    // Told when an attempt gives its places back.
    std::condition_variable _released;
    Table _accounts;
    Table _addresses;
    Table _pairs;
    Marks _guessers;
    UnderWay _pairsUnderWay;
    UnderWay _addressesUnderWay;
    UnderWay _accountsUnderWay;
    // Sums by address, and their addresses in the order their intervals
    // began.
    std::unordered_map<std::string, Sum> _sums;
    std::deque<std::pair<TimePoint, std::string>> _sumOrder;
};

class LoginAttempt {
public:
    // Asks the throttle to admit an attempt of the account from the
    // address; site names the login in the log lines ("Basic
    // authentication", the page site's name). A refused attempt is not to
    // be checked: the caller answers at once, with retryAfter.
    LoginAttempt(const WXNString& account, const WXNString& address, const char* site,
                 LoginThrottle& throttle = LoginThrottle::instance());
    // An attempt left unfinished gives its place back, counting nothing.
    ~LoginAttempt();
    LoginAttempt(const LoginAttempt&) = delete;
    LoginAttempt& operator=(const LoginAttempt&) = delete;

    bool refused() const { return !_admission.admitted; }
    std::chrono::seconds retryAfter() const { return _admission.retryAfter; }

    // Counts the outcome of an admitted attempt; a failure is written to
    // the security log unless the caller writes its own line (logged
    // false), and returns after its delay. Nothing for a refused one.
    void finish(bool succeeded, bool logged = true);
    // The delay the answer to the failure waited.
    std::chrono::milliseconds delay() const { return _delay; }

private:
    WXNString _account;
    WXNString _address;
    const char* _site;
    LoginThrottle& _throttle;
    LoginThrottle::Admission _admission;
    std::chrono::milliseconds _delay;
    bool _finished;
};

#endif
