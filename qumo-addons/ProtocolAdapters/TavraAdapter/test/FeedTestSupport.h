// What the tests of large feeds share: the calling thread on one processor
// (a feed is then written on one thread, as on a server whose processors
// are busy; a server started from it inherits that), the count of a text's
// occurrences, and a feed's text with what differs from answer to answer
// masked.
#ifndef TAVRA_TEST_FEED_TEST_SUPPORT_H
#define TAVRA_TEST_FEED_TEST_SUPPORT_H

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace feedtest {

// The calling thread on the one processor it runs on while this lives.
class OneProcessor {
public:
    OneProcessor()
    {
        pinned = sched_getaffinity(0, sizeof before, &before) == 0;
        const int here = sched_getcpu();
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(here < 0 ? 0 : here, &one);
        pinned = pinned && sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneProcessor()
    {
        if (pinned)
            sched_setaffinity(0, sizeof before, &before);
    }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;
    bool pinned;

private:
    cpu_set_t before;
};

inline std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The entry identifiers and the times of an Atom or JSON feed masked: each
// marker is followed by a text of fixed length.
inline std::string masked(std::string text)
{
    const std::pair<std::string, std::size_t> marks[] = {
        {"urn:uuid:", 36}, {"<atom:updated>", 20}, {"\"updated\" : \"", 20}};
    for (const auto& m : marks) {
        for (std::size_t at = text.find(m.first); at != std::string::npos; at = text.find(m.first, at + 1))
            text.replace(at + m.first.size(), std::min(m.second, text.size() - at - m.first.size()), m.second, '-');
    }
    return text;
}

}  // namespace feedtest

#endif
