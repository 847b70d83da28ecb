#include "AccessDenials.h"

#include "AuthenticationHelper.h"
#include "LoginThrottle.h"
#include "QumoSecurityHelper.h"
#include "SecurityChangeLog.h"
#include "WXNHTTPUtil.h"

namespace {

// The Listing scopes open on this thread.
thread_local unsigned t_listings = 0;

std::string text(const WXNString& s)
{
    return s.length() == 0 ? std::string() : std::string(s.data(), s.length());
}

WXNString refusals(size_t n)
{
    return SecuritySums::counted(n, "refusal", "refusals");
}

WXNString user(const WXNString& account)
{
    return account.length() == 0 ? WXNString("no user name") : "user \"" + WXNHTTPUtil::forLog(account) + "\"";
}

}  // namespace

AccessDenials::AccessDenials(Clock clock) : _clock(std::move(clock)) {}

AccessDenials::Listing::Listing()
{
    ++t_listings;
}

AccessDenials::Listing::~Listing()
{
    --t_listings;
}

AccessDenials& AccessDenials::instance()
{
    static AccessDenials* const denials = new AccessDenials();
    // Its summaries are the server's security log; the sums outlive it.
    static SecuritySums::Writer writer(
        [](SecuritySums::IntervalWatch watch) { denials->watchIntervals(std::move(watch)); },
        [](bool all) { return lines(denials->takeSummary(all)); });
    return *denials;
}

void AccessDenials::refused(const WXNString& account, const WXNString& address, const WXNString& resourceType,
                            const WXNString& resource)
{
    const WXNString subject = resourceType + " " + resource;
    const WXNString whom = user(account) + " from client " + SecuritySums::shownAddress(text(address)) + ": " +
                           WXNHTTPUtil::forLog(subject);
    if (t_listings > 0) {
        QumoSecurityHelper::log("QUMO", "Left out of a listing for " + whom, WexaTraceLog::WEXA_TRACE,
                                WexaTraceLog::WEXA_DEBUG_LOW);
        return;
    }
    // Summed; one by one only in a trace.
    QumoSecurityHelper::log("QUMO", "Access denied to " + whom, WexaTraceLog::WEXA_TRACE,
                            WexaTraceLog::WEXA_DEBUG_LOW);
    const std::string subjectKey = LoginThrottle::accountKey(subject);
    std::lock_guard<std::mutex> guard(_lock);
    _sums.note(LoginThrottle::accountKey(account), account, LoginThrottle::bucketOf(address), 0, _clock(),
               subjectKey, WXNHTTPUtil::forLog(subject));
}

void AccessDenials::refusedTo(const WXNString& account, const qumo::security::ISecurityToken& token,
                              const WXNString& resourceType, const WXNString& resource)
{
    WXNString address = SecurityChangeLog::clientAddress();
    if (address.isNull())
        address = AuthenticationHelper::clientOf(token);
    instance().refused(account, address, resourceType, resource);
}

SecuritySums::Summary AccessDenials::takeSummary(bool all)
{
    std::lock_guard<std::mutex> guard(_lock);
    return _sums.take(_clock(), all);
}

void AccessDenials::watchIntervals(SecuritySums::IntervalWatch watch)
{
    std::lock_guard<std::mutex> guard(_lock);
    _sums.watch(std::move(watch));
}

std::vector<WXNString> AccessDenials::lines(const SecuritySums::Summary& summary)
{
    std::vector<WXNString> text;
    const WXNString head = "Access denied in " + WXNString::ultoa(static_cast<unsigned long>(summary.over.count())) +
                           " s ";
    for (const SecuritySums::Sum& sum : summary.accounts) {
        if (sum.others > 0 || sum.more) {
            text.push_back(head + "for " + (sum.more ? "more than " : "") +
                           SecuritySums::counted(sum.others, "other user", "other users") + ": " +
                           refusals(sum.counts[0]));
            continue;
        }
        WXNString of = " of " + WXNString(sum.subjectsAtLeast ? "at least " : "") +
                       SecuritySums::counted(sum.subjects, "resource", "resources");
        if (sum.firstSubject.length() > 0)
            of += " (the first: " + sum.firstSubject + ")";
        text.push_back(head + "for " + user(sum.account) + ": " + refusals(sum.counts[0]) + of + ", from " +
                       (sum.spreadAtLeast ? "at least " : "") +
                       SecuritySums::counted(sum.spread, "client", "clients"));
    }
    for (const SecuritySums::Sum& sum : summary.addresses) {
        if (sum.others > 0 || sum.more) {
            text.push_back(head + "from " + (sum.more ? "more than " : "") +
                           SecuritySums::counted(sum.others, "other client", "other clients") + ": " +
                           refusals(sum.counts[0]));
            continue;
        }
        text.push_back(head + "from client " + sum.address + ": " + refusals(sum.counts[0]) + ", for " +
                       (sum.spreadAtLeast ? "at least " : "") + SecuritySums::counted(sum.spread, "user", "users"));
    }
    return text;
}
