// LoginThrottle: bounds password guessing without ever locking an account
// out, and without slowing the rightful user. Every failed password check
// is counted for its account and for its client address. Until either has
// FreeFailures failures within Window (attempts under way counted as
// failures to come), attempts go on freely; past that, the account and the
// address each have one attempt in flight at a time, and a further one is
// refused at once, unchecked, with the seconds after which to try again;
// the address's one place binds only the accounts with failures of their
// own in the window, so that guesses at one account do not keep the other
// accounts behind the same address out.
// Only the answer to a wrong password waits: FirstDelay after the free
// failures, twice as long for each failure after, up to MaxDelay; the
// attempt keeps its place while it waits, so one account or address is
// tried at most once per delay. A right password is answered at once. A
// success forgets the account's failures, not the address's. An attempt
// whose address is not known (empty) counts for its account alone.
//
// LoginAttempt is the one way the logins use it: its constructor asks for
// admission; finish counts the outcome, writes a failure to the security
// log with the user name and the client address, and waits out the
// failure's delay on the calling worker, holding no lock, so other
// clients' requests go on.
//
// Thread-safety: any thread; the counts are under one mutex, held only to
// read or change them. The table keeps at most MaxKeys names and
// addresses, dropping the stalest, so a flood of made-up names cannot
// grow it without bound; attempts under way are bounded by the
// connections.
#ifndef QUMO_LOGIN_THROTTLE_H
#define QUMO_LOGIN_THROTTLE_H

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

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

    // What admit decided. An admitted attempt holds its place until
    // release; a refused one holds nothing.
    struct Admission {
        bool admitted = false;
        // When refused: whole seconds, at least one.
        std::chrono::seconds retryAfter{0};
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
    void succeeded(const WXNString& account);
    void wait(std::chrono::milliseconds delay) const;

private:
    typedef std::map<std::string, std::deque<TimePoint>> Failures;
    typedef std::map<std::string, size_t> UnderWay;

    static std::string accountKey(const WXNString& account);
    static std::chrono::milliseconds delayAfter(size_t failures);
    // The failures of the key within the window; older ones are dropped.
    size_t recent(Failures& table, const std::string& key, TimePoint now);
    void add(Failures& table, const std::string& key, TimePoint now);
    static size_t underWay(const UnderWay& table, const std::string& key);
    static void leave(UnderWay& table, const std::string& key);
    // Failures and attempts under way of the account and of the address,
    // whichever is more; under the lock.
    size_t failuresOf(const std::string& account, const WXNString& address, TimePoint now);

    Clock _clock;
    Sleep _sleep;
    std::mutex _lock;
    Failures _accounts;
    Failures _addresses;
    UnderWay _accountsUnderWay;
    UnderWay _addressesUnderWay;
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
