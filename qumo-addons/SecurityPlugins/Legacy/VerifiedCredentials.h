// VerifiedCredentials: the passwords proved lately, so that a client that
// sends its credentials with every request pays the deliberately slow
// password hash once in a while instead of every time. An entry is the
// HMAC-SHA-256, under a random key drawn once per process, of the user
// name, the password and the stored hash they were checked against, with
// the time it expires; the password itself is never kept. Because the
// stored hash is part of the entry, a changed password or a removed
// account can never match an old entry; the owner drops them all at every
// change of the accounts as well. Only successes are kept: a wrong
// password always costs the full check.
//
// Thread-safe: one mutex guards the entries; the HMAC is computed outside
// it.
#ifndef QUMO_LEGACY_VERIFIEDCREDENTIALS_H
#define QUMO_LEGACY_VERIFIEDCREDENTIALS_H

#include <stddef.h>

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "CI_JoinableThread.h"
#include "WXNString.h"

class VerifiedCredentials {
public:
    typedef std::chrono::steady_clock Clock;
    typedef std::function<Clock::time_point()> Now;

    static const size_t DEFAULT_CAPACITY = 256;
    static const std::chrono::seconds DEFAULT_LIFETIME;  // 2 minutes

    // now stands for the steady clock in tests.
    explicit VerifiedCredentials(size_t capacity = DEFAULT_CAPACITY,
                                 std::chrono::seconds lifetime = DEFAULT_LIFETIME,
                                 Now now = &Clock::now);
    ~VerifiedCredentials();

    // Whether this name and password were proved against storedHash within
    // the lifetime.
    bool contains(const WXNString& name, const WXNString& password, const WXNString& storedHash);
    // Records a proof; when full, the entry that expires first gives way.
    // Nothing is kept when no random key could be drawn.
    void remember(const WXNString& name, const WXNString& password, const WXNString& storedHash);
    void clear();
    // Makes the key and its keyed state on a thread of their own, so that
    // the first proof does not wait for them; the thread is joined when the
    // result goes. Without a table the result is not valid and the first
    // proof makes them.
    CI_ThreadResult<void> prepareAhead() const;
    // Entries held, expired ones included.
    size_t size() const;

private:
    VerifiedCredentials(const VerifiedCredentials&);
    VerifiedCredentials& operator=(const VerifiedCredentials&);

    typedef std::array<unsigned char, 32> Mac;
    struct Entry {
        Mac mac;
        Clock::time_point expires;
    };

    bool _mac(const WXNString& name, const WXNString& password, const WXNString& storedHash,
              Mac& out) const;

    const size_t _capacity;
    const std::chrono::seconds _lifetime;
    const Now _now;
    mutable std::mutex _lock;
    std::vector<Entry> _entries;
};

#endif
