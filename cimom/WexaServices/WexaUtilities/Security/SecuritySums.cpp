#include "SecuritySums.h"

#include <algorithm>

#include "QumoSecurityHelper.h"
#include "WXNHTTPUtil.h"

constexpr std::chrono::seconds SecuritySums::Interval;
const size_t SecuritySums::MaxKeys;
const size_t SecuritySums::Shown;

namespace {

std::string text(const WXNString& s)
{
    return s.length() == 0 ? std::string() : std::string(s.data(), s.length());
}

// Two names in one key; the first's length keeps them apart.
std::string pairKey(const std::string& first, const std::string& second)
{
    return std::to_string(first.size()) + ":" + first + second;
}

}  // namespace

WXNString SecuritySums::shownAddress(const std::string& address)
{
    return address.empty() ? WXNString("unknown") : WXNHTTPUtil::forLog(WXNString(address.data(), address.size()));
}

WXNString SecuritySums::counted(size_t n, const char* one, const char* many)
{
    return WXNString::ultoa(static_cast<unsigned long>(n)) + " " + (n == 1 ? one : many);
}

void SecuritySums::note(const std::string& accountKey, const WXNString& account, const std::string& address,
                        unsigned count, TimePoint now, const std::string& subjectKey, const WXNString& subject)
{
    if (!_open) {
        _open = true;
        _start = now;
        if (_watch)
            _watch(now + Interval);
    }
    const unsigned which = count == 0 ? 0 : 1;
    // A name's shown text is made only when the name enters the table.
    const auto place = [&](Names& names, const std::string& name, const auto& shown, Counted& more) -> Counted* {
        auto found = names.find(name);
        if (found == names.end()) {
            if (names.size() >= MaxKeys) {
                ++more.counts[which];
                return nullptr;
            }
            found = names.emplace(name, Counted()).first;
            found->second.shown = shown();
        }
        ++found->second.counts[which];
        return &found->second;
    };
    // An empty name (a Negotiate exchange names none) is counted as a name
    // of its own.
    Counted* byAccount = place(_accounts, accountKey, [&] { return account; }, _moreAccounts);
    Counted* byAddress = place(_addresses, address, [&] { return shownAddress(address); }, _moreAddresses);
    if (byAccount != nullptr && !subjectKey.empty()) {
        const std::string pair = pairKey(accountKey, subjectKey);
        if (_subjects.count(pair) == 0) {
            if (_subjects.size() >= MaxKeys) {
                _subjectsFull = true;
            } else {
                _subjects.emplace(pair, true);
                if (byAccount->subjects++ == 0)
                    byAccount->firstSubject = subject;
            }
        }
    }
    if (byAccount == nullptr && byAddress == nullptr)
        return;
    const std::string pair = pairKey(address, accountKey);
    if (_pairs.count(pair) != 0)
        return;
    if (_pairs.size() >= MaxKeys) {
        _pairsFull = true;
        return;
    }
    _pairs.emplace(pair, true);
    if (byAccount != nullptr)
        ++byAccount->spread;
    if (byAddress != nullptr)
        ++byAddress->spread;
}

void SecuritySums::summed(Names& names, const Counted& more, bool spreadAtLeast, bool subjectsAtLeast,
                          bool accounts, std::vector<Sum>& into)
{
    std::vector<const Counted*> order;
    order.reserve(names.size());
    for (const auto& name : names)
        order.push_back(&name.second);
    const auto before = [](const Counted* a, const Counted* b) {
        const size_t x = a->counts[0] + a->counts[1];
        const size_t y = b->counts[0] + b->counts[1];
        return x != y ? x > y : text(a->shown) < text(b->shown);
    };
    const bool moreAny = more.counts[0] + more.counts[1] > 0;
    // A rest of one name is that name's line.
    const size_t shown = order.size() <= Shown + 1 && !moreAny ? order.size() : Shown;
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(std::min(shown, order.size())),
                      order.end(), before);
    Sum rest;
    rest.more = moreAny;
    rest.counts[0] = more.counts[0];
    rest.counts[1] = more.counts[1];
    for (size_t i = 0; i < order.size(); ++i) {
        if (i >= shown) {
            ++rest.others;
            rest.counts[0] += order[i]->counts[0];
            rest.counts[1] += order[i]->counts[1];
            continue;
        }
        Sum sum;
        (accounts ? sum.account : sum.address) = order[i]->shown;
        sum.counts[0] = order[i]->counts[0];
        sum.counts[1] = order[i]->counts[1];
        sum.spread = order[i]->spread;
        sum.spreadAtLeast = spreadAtLeast;
        sum.subjects = order[i]->subjects;
        sum.subjectsAtLeast = subjectsAtLeast;
        sum.firstSubject = order[i]->firstSubject;
        into.push_back(sum);
    }
    if (rest.others > 0 || rest.more)
        into.push_back(rest);
}

SecuritySums::Summary SecuritySums::take(TimePoint now, bool all)
{
    Summary summary;
    if (!_open || (!all && now - _start < Interval))
        return summary;
    summary.over = std::chrono::duration_cast<std::chrono::seconds>(now - _start);
    summed(_accounts, _moreAccounts, _pairsFull, _subjectsFull, true, summary.accounts);
    summed(_addresses, _moreAddresses, _pairsFull, false, false, summary.addresses);
    IntervalWatch watch = std::move(_watch);
    *this = SecuritySums();
    _watch = std::move(watch);
    return summary;
}

void SecuritySums::watch(IntervalWatch watch)
{
    _watch = std::move(watch);
    if (_watch && _open)
        _watch(_start + Interval);
}

SecuritySums::Writer::Writer(Watch watch, Lines lines) : _watch(std::move(watch)), _lines(std::move(lines))
{
    _watch([this](TimePoint end) { due(end); });
}

SecuritySums::Writer::~Writer()
{
    _watch(IntervalWatch());
    {
        std::lock_guard<std::mutex> guard(_lock);
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable())
        _thread.join();
    write(true);
}

void SecuritySums::Writer::due(TimePoint end)
{
    std::lock_guard<std::mutex> guard(_lock);
    _end = end;
    _pending = true;
    if (!_running && !_stopping) {
        if (_thread.joinable())
            _thread.join();
        _running = true;
        _thread = CI_JoinableThread([this] { run(); });
    }
    _wake.notify_all();
}

void SecuritySums::Writer::run()
{
    std::unique_lock<std::mutex> guard(_lock);
    while (_pending && !_stopping) {
        const TimePoint end = _end;
        if (_wake.wait_until(guard, end, [this, end] { return _stopping || _end != end; }))
            continue;
        _pending = false;
        guard.unlock();
        write(false);
        guard.lock();
    }
    _running = false;
}

void SecuritySums::Writer::write(bool all)
{
    try {
        for (const WXNString& line : _lines(all))
            QumoSecurityHelper::log("QUMO", line, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
    } catch (...) {
        // A log that cannot be written loses the line, not the server; at
        // the process's exit nothing is left to tell.
    }
}
