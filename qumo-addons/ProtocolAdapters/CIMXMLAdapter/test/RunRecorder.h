// A reply target's stream buffer for tests that keeps every run it is
// handed and the thread that handed it.
#ifndef CIMXMLPA_TEST_RUN_RECORDER_H
#define CIMXMLPA_TEST_RUN_RECORDER_H

#include <sys/syscall.h>
#include <unistd.h>

#include <streambuf>
#include <string>
#include <vector>

namespace cxatest {

// The kernel's id of the calling thread: never that of an ended thread of
// the test.
inline long threadId() { return static_cast<long>(syscall(SYS_gettid)); }

class RunRecorder : public std::streambuf {
public:
    std::vector<std::string> runs;
    std::vector<long> senders;

    std::string bytes() const
    {
        std::string whole;
        for (const std::string& run : runs)
            whole += run;
        return whole;
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        runs.emplace_back(s, static_cast<size_t>(n));
        senders.push_back(threadId());
        return n;
    }
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char one = traits_type::to_char_type(c);
            xsputn(&one, 1);
        }
        return traits_type::not_eof(c);
    }
};

}  // namespace cxatest

#endif
