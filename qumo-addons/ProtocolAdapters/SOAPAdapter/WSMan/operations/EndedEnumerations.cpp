#include "EndedEnumerations.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "AuthenticationHelper.h"

namespace {

typedef std::chrono::steady_clock Clock;

struct Kept {
    EndedEnumerations::Token opener;
    bool expires;
    Clock::time_point deadline;
    unsigned long long order;  // the oldest has the smallest
};

std::mutex lock;
std::map<std::string, Kept>& kept()
{
    static std::map<std::string, Kept>* all = new std::map<std::string, Kept>();
    return *all;
}
unsigned long long nextOrder = 0;

std::string key(const WXNString& context)
{
    return context.isNull() ? std::string() : std::string(context.data(), context.length());
}

// As the handler tells its own sessions' callers apart: the same token, or
// tokens of the same user.
bool sameCaller(const EndedEnumerations::Token& opener, const EndedEnumerations::Token& caller)
{
    if (opener.Get() == caller.Get())
        return true;
    if (opener.IsNull() || caller.IsNull())
        return false;
    WXNString openerName;
    WXNString callerName;
    if (!opener->getAttributeByName(AuthenticationHelper::USER_NAME, openerName) ||
        !caller->getAttributeByName(AuthenticationHelper::USER_NAME, callerName))
        return false;
    return !openerName.isNull() && openerName == callerName;
}

void dropExpired(std::map<std::string, Kept>& all, Clock::time_point now)
{
    for (auto it = all.begin(); it != all.end();) {
        if (it->second.expires && it->second.deadline <= now)
            it = all.erase(it);
        else
            ++it;
    }
}

}  // namespace

void EndedEnumerations::keep(const WXNString& context, const Token& opener, WXNuint32 seconds)
{
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> guard(lock);
    std::map<std::string, Kept>& all = kept();
    dropExpired(all, now);
    while (all.size() >= LIMIT) {
        auto oldest = all.begin();
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (it->second.order < oldest->second.order)
                oldest = it;
        }
        all.erase(oldest);
    }
    all[key(context)] = Kept{opener, seconds != 0, now + std::chrono::seconds(seconds), nextOrder++};
}

bool EndedEnumerations::take(const WXNString& context, const Token& caller)
{
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> guard(lock);
    std::map<std::string, Kept>& all = kept();
    dropExpired(all, now);
    auto found = all.find(key(context));
    if (found == all.end() || !sameCaller(found->second.opener, caller))
        return false;
    all.erase(found);
    return true;
}
