#include "AccountSessions.h"

#include <deque>
#include <mutex>
#include <utility>

#include "AuthenticationHelper.h"
#include "CWebSessionManager.h"
#include "LoginThrottle.h"

const size_t AccountSessions::MaxRemembered;

namespace {

struct Changes {
    std::mutex lock;
    AccountSessions::Mark last = 0;
    // The last changes, oldest first, each with the mark it made.
    std::deque<std::pair<AccountSessions::Mark, std::string> > recent;
};

Changes& changes()
{
    // Used by the stores' threads until the process ends.
    static Changes* const all = new Changes();
    return *all;
}

}  // namespace

AccountSessions::Mark AccountSessions::mark()
{
    Changes& c = changes();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.last;
}

bool AccountSessions::unchangedSince(Mark mark, const std::string& accountKey)
{
    Changes& c = changes();
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.last == mark)
        return true;
    // Changes pushed out since the mark are not known one by one.
    if (c.recent.empty() || c.recent.front().first > mark + 1)
        return false;
    for (auto it = c.recent.rbegin(); it != c.recent.rend() && it->first > mark; ++it)
        if (it->second == accountKey)
            return false;
    return true;
}

void AccountSessions::ended(const WXNString& account)
{
    const std::string key = LoginThrottle::accountKey(account);
    {
        Changes& c = changes();
        std::lock_guard<std::mutex> guard(c.lock);
        c.recent.emplace_back(++c.last, key);
        if (c.recent.size() > MaxRemembered)
            c.recent.pop_front();
    }
    AuthenticationHelper::endSessionsOf(key);
    qumo::CWebSessionManager::getInstance()->logOutByUserName(account, WXNString(""));
}
