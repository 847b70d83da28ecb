// SecuritySums: outcomes that the security log sums over an interval
// instead of naming them one by one, so that no number of them rolls the
// log over: the failed logins (LoginThrottle.h) and the refused
// authorizations (AccessDenials.h). From the first outcome on, for
// Interval, each is counted under its account across every address and
// under its address across every account, in one of two counts. An
// account's sum also says from how many addresses it came and, where the
// outcomes are of something (a resource refused), of how many and the
// first; an address's says for how many accounts. A summary holds the
// Shown names with the most of each kind, and one sum for the rest. Each
// table holds at most MaxKeys names: what finds no room is counted in the
// rest, never dropped, and a spread past the room is told as "at least".
//
// Writer writes a source's summaries to the security log as their
// intervals end, on a thread of its own that runs while an interval is
// open, and what is left when it is destroyed (at the process's exit).
//
// Thread-safety: SecuritySums has none of its own; its owner locks it.
// A Writer's source is called from the writer's thread and from the
// thread that destroys it.
#ifndef QUMO_SECURITY_SUMS_H
#define QUMO_SECURITY_SUMS_H

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "CI_JoinableThread.h"
#include "WXNString.h"

class SecuritySums {
public:
    typedef std::chrono::steady_clock::time_point TimePoint;

    static constexpr std::chrono::seconds Interval{10};
    static const size_t MaxKeys = 10000;
    static const size_t Shown = 8;

    // The outcomes of one account (address empty) or one address (account
    // empty), or of the rest of them (others: how many).
    struct Sum {
        WXNString account;
        WXNString address;
        size_t others = 0;
        // Of the rest: the names that found no room are not counted in
        // others.
        bool more = false;
        size_t counts[2] = {0, 0};
        // The addresses (accounts) they came from (were for); more than
        // that where spreadAtLeast.
        size_t spread = 0;
        bool spreadAtLeast = false;
        // An account's: what its outcomes were of, how many (more where
        // subjectsAtLeast) and the first, as given.
        size_t subjects = 0;
        bool subjectsAtLeast = false;
        WXNString firstSubject;
    };
    struct Summary {
        std::chrono::seconds over{0};
        // The most first; the rest last.
        std::vector<Sum> accounts;
        std::vector<Sum> addresses;
        bool empty() const { return accounts.empty() && addresses.empty(); }
    };
    // Told, under the owner's lock, when an interval begins, with its end;
    // null for none.
    typedef std::function<void(TimePoint)> IntervalWatch;

    // Counts an outcome (count 0 or 1) of the account (accountKey its key,
    // account the name as given) at the address (its key; empty when not
    // known); subjectKey, when not empty, names what it was of, shown as
    // subject.
    void note(const std::string& accountKey, const WXNString& account, const std::string& address, unsigned count,
              TimePoint now, const std::string& subjectKey = std::string(), const WXNString& subject = WXNString());
    // The summary of the interval, taken out, once it ended (any time with
    // all); empty when there is none.
    Summary take(TimePoint now, bool all);
    void watch(IntervalWatch watch);

    // An address key as the sums show it: "unknown" for none.
    static WXNString shownAddress(const std::string& address);
    // n and the noun: "1 client", "2 clients".
    static WXNString counted(size_t n, const char* one, const char* many);

    class Writer {
    public:
        typedef std::function<void(IntervalWatch)> Watch;
        typedef std::function<std::vector<WXNString>(bool all)> Lines;
        // watch hands the source the writer's watch (null at the end);
        // lines takes the source's summary out (any time with all) as its
        // lines.
        Writer(Watch watch, Lines lines);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

    private:
        // Under the source's lock.
        void due(TimePoint end);
        void run();
        void write(bool all);

        Watch _watch;
        Lines _lines;
        std::mutex _lock;
        std::condition_variable _wake;
        CI_JoinableThread _thread;
        TimePoint _end;
        bool _pending = false;
        bool _running = false;
        bool _stopping = false;
    };

private:
    // The outcomes of one name in the interval.
    struct Counted {
        WXNString shown;
        size_t counts[2] = {0, 0};
        size_t spread = 0;
        size_t subjects = 0;
        WXNString firstSubject;
    };
    typedef std::unordered_map<std::string, Counted> Names;

    static void summed(Names& names, const Counted& more, bool spreadAtLeast, bool subjectsAtLeast, bool accounts,
                       std::vector<Sum>& into);

    bool _open = false;
    TimePoint _start;
    Names _accounts;
    Names _addresses;
    // Account and address met together, for the spreads; account and
    // subject, for the subjects.
    std::unordered_map<std::string, bool> _pairs;
    bool _pairsFull = false;
    std::unordered_map<std::string, bool> _subjects;
    bool _subjectsFull = false;
    // What found no room.
    Counted _moreAccounts;
    Counted _moreAddresses;
    IntervalWatch _watch;
};

#endif
