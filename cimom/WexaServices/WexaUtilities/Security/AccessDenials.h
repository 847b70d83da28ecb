// AccessDenials: the authorizations that the security managers refuse to
// an account, summed in the security log as failed logins are
// (SecuritySums.h), so that no account's forbidden calls roll the log
// over, however many. Each refusal is a trace line naming the account,
// the client and the resource; over Interval from the first one on they
// are summed per account across every address, with how many resources
// and the first of them, and per address across every account, a line
// each (`Access denied in 10 s for user "mon1": 40 refusals of 1
// resource (the first: class root/vantor/qumo:QUMO_Repository), from 1
// client`). An empty name is a name of its own ("for no user name"). The
// server's are written when the interval ends, on a thread of its own,
// and what is left at the process's exit.
//
// Only what refuses a request is a refusal: a check that leaves an object
// out of a listing (a class of an enumeration, an instance or associated
// object of a collection), or that the server makes of its own accord
// while it answers (which links a page shows the role, where a login
// lands), refused nothing the client named, and is made under a Listing,
// a trace line that sums nothing.
//
// The client of a refusal is that of the request this thread serves: the
// change origin in force (SecurityChangeLog.h), else the client whose
// request this thread authenticated with the token refused
// (AuthenticationHelper::clientOf); "unknown" when neither knows it.
//
// Thread-safety: any thread; the sums are under one mutex, held only to
// count or take them.
#ifndef QUMO_ACCESS_DENIALS_H
#define QUMO_ACCESS_DENIALS_H

#include <functional>
#include <mutex>
#include <vector>

#include "SecuritySums.h"
#include "WXNString.h"

namespace qumo {
namespace security {
class ISecurityToken;
}
}  // namespace qumo

class AccessDenials {
public:
    typedef std::function<SecuritySums::TimePoint()> Clock;

    explicit AccessDenials(Clock clock = &std::chrono::steady_clock::now);

    // The one the server's security managers share, with its writer.
    static AccessDenials& instance();

    // For its scope, the refusals on this thread leave objects out of a
    // listing: each is a trace line, summed nowhere. Scopes nest.
    class Listing {
    public:
        Listing();
        ~Listing();
        Listing(const Listing&) = delete;
        Listing& operator=(const Listing&) = delete;
    };

    // A refusal to the account, from the address (empty: not known), of
    // the resource (its type and name, as the roles table takes them).
    void refused(const WXNString& account, const WXNString& address, const WXNString& resourceType,
                 const WXNString& resource);
    // A refusal to the account of the token, by the server's security
    // manager, from the client of the request this thread serves.
    static void refusedTo(const WXNString& account, const qumo::security::ISecurityToken& token,
                          const WXNString& resourceType, const WXNString& resource);

    // The summary of the interval, taken out, once it ended (any time with
    // all); empty when there is none.
    SecuritySums::Summary takeSummary(bool all = false);
    // Its lines, as the security log has them.
    static std::vector<WXNString> lines(const SecuritySums::Summary& summary);
    // Told, under the lock, when an interval begins, with its end.
    void watchIntervals(SecuritySums::IntervalWatch watch);

private:
    AccessDenials(const AccessDenials&) = delete;
    AccessDenials& operator=(const AccessDenials&) = delete;

    Clock _clock;
    std::mutex _lock;
    SecuritySums _sums;
};

#endif
