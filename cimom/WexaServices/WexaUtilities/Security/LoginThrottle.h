// LoginThrottle: slows password guessing without ever locking an account
// out. Every failed password check is counted for its account and for its
// client address; once either has FreeFailures failures within Window,
// each further attempt of that account or from that address (right or
// wrong, so the answer's time tells nothing) waits before it is checked,
// FirstDelay for the first and twice as long for each failure after, up
// to MaxDelay. A success forgets the account's failures, not the
// address's. An attempt whose address is not known (empty) counts for its
// account alone.
//
// LoginAttempt is the one way the logins use it: its constructor waits out
// the delay on the calling worker, holding no lock, so other clients'
// requests go on; finish counts the outcome and writes a failure to the
// security log with the user name and the client address.
//
// Thread-safety: any thread; the counts are under one mutex, held only to
// read or change them. The table keeps at most MaxKeys names and
// addresses, dropping the stalest, so a flood of made-up names cannot
// grow it without bound.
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

    static const unsigned FreeFailures = 5;
    static constexpr std::chrono::seconds Window{60};
    static constexpr std::chrono::milliseconds FirstDelay{250};
    static constexpr std::chrono::milliseconds MaxDelay{4000};
    static const size_t MaxKeys = 10000;

    explicit LoginThrottle(Clock clock = &std::chrono::steady_clock::now);

    // The one the server's logins share.
    static LoginThrottle& instance();

    // How long an attempt for the account from the address waits now.
    std::chrono::milliseconds delayFor(const WXNString& account, const WXNString& address);
    void failed(const WXNString& account, const WXNString& address);
    void succeeded(const WXNString& account);

private:
    typedef std::map<std::string, std::deque<TimePoint>> Failures;

    static std::string accountKey(const WXNString& account);
    // The failures of the key within the window; older ones are dropped.
    size_t recent(Failures& table, const std::string& key, TimePoint now);
    void add(Failures& table, const std::string& key, TimePoint now);

    Clock _clock;
    std::mutex _lock;
    Failures _accounts;
    Failures _addresses;
};

class LoginAttempt {
public:
    // Waits out the delay of the account and address (see LoginThrottle);
    // site names the login in the log lines ("Basic authentication", the
    // page site's path).
    LoginAttempt(const WXNString& account, const WXNString& address, const char* site,
                 LoginThrottle& throttle = LoginThrottle::instance());
    LoginAttempt(const LoginAttempt&) = delete;
    LoginAttempt& operator=(const LoginAttempt&) = delete;

    // Counts the outcome; a failure is written to the security log unless
    // the caller writes its own line (logged false).
    void finish(bool succeeded, bool logged = true);
    std::chrono::milliseconds delay() const { return _delay; }

private:
    WXNString _account;
    WXNString _address;
    const char* _site;
    LoginThrottle& _throttle;
    std::chrono::milliseconds _delay;
    bool _finished;
};

#endif
