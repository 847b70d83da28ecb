#include "KeptEnumerations.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "AuthenticationHelper.h"

namespace {

typedef std::chrono::steady_clock Clock;

struct Entry {
    KeptEnumerations::Token opener;
    bool expires;
    Clock::time_point deadline;
    unsigned long long order;  // the oldest has the smallest
    bool lost;                 // its items were given up
    KeptEnumerations::Kept kept;
};

std::mutex lock;
std::map<std::string, Entry>& entries()
{
    static std::map<std::string, Entry>* all = new std::map<std::string, Entry>();
    return *all;
}
unsigned long long nextOrder = 0;
// The items all entries hold.
std::size_t itemsKept = 0;

std::string key(const WXNString& context)
{
    return context.isNull() ? std::string() : std::string(context.data(), context.length());
}

// Forgets the entry; one whose items are given up stays known as lost.
void giveUp(std::map<std::string, Entry>& all, std::map<std::string, Entry>::iterator it, bool keepLost)
{
    itemsKept -= it->second.kept.items();
    if (keepLost && it->second.kept.items() != 0) {
        it->second.kept = KeptEnumerations::Kept();
        it->second.lost = true;
        return;
    }
    all.erase(it);
}

void dropExpired(std::map<std::string, Entry>& all, Clock::time_point now)
{
    for (auto it = all.begin(); it != all.end();) {
        auto next = std::next(it);
        // What its time-out ended is what the handler's session ended too.
        if (it->second.expires && it->second.deadline <= now)
            giveUp(all, it, false);
        it = next;
    }
}

std::map<std::string, Entry>::iterator oldest(std::map<std::string, Entry>& all)
{
    auto found = all.begin();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it->second.order < found->second.order)
            found = it;
    }
    return found;
}

}  // namespace

void KeptEnumerations::keep(const WXNString& context, const Token& opener, WXNuint32 seconds, Kept what)
{
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> guard(lock);
    std::map<std::string, Entry>& all = entries();
    dropExpired(all, now);
    const std::string name = key(context);
    auto existing = all.find(name);
    if (existing != all.end())
        giveUp(all, existing, false);
    bool lost = false;
    if (what.items() > ITEM_LIMIT) {
        // More than may be kept: the client is told when it comes back.
        what = Kept();
        lost = true;
    }
    // Room for the items: the oldest holding some give theirs up and stay
    // known as lost; room for the context: the oldest goes whole.
    while (itemsKept + what.items() > ITEM_LIMIT) {
        auto victim = all.end();
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (it->second.kept.items() != 0 && (victim == all.end() || it->second.order < victim->second.order))
                victim = it;
        }
        giveUp(all, victim, true);
    }
    while (all.size() >= LIMIT)
        giveUp(all, oldest(all), false);
    itemsKept += what.items();
    Entry entry{opener, seconds != 0, now + std::chrono::seconds(seconds), nextOrder++, lost, std::move(what)};
    all[name] = std::move(entry);
}

KeptEnumerations::Taken KeptEnumerations::take(const WXNString& context, const Token& caller, Kept& what)
{
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> guard(lock);
    std::map<std::string, Entry>& all = entries();
    dropExpired(all, now);
    auto found = all.find(key(context));
    if (found == all.end() || !AuthenticationHelper::sameCaller(found->second.opener, caller))
        return NOTHING;
    const bool lost = found->second.lost;
    itemsKept -= found->second.kept.items();
    what = std::move(found->second.kept);
    all.erase(found);
    return lost ? LOST : TAKEN;
}
