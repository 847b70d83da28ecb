// One input of the Negotiate fuzz target, also run by the unit tests over
// its seeds: each line of the input (carriage returns dropped, at most
// eight) is the text after "Negotiate" in the Authorization field of one
// request on this thread, so that lines continue one exchange; a last
// request with a token the test plug-in refuses ends it, and the session
// an accepted request opened is ended, so that no input leaves an exchange
// or a session to the next. Needs the settings of AuthTestSupport.h
// with Negotiate offered and the test security plug-in.
#ifndef NEGOTIATE_EXCHANGE_H
#define NEGOTIATE_EXCHANGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../test/AuthTestSupport.h"
#include "WXNHTTPException.h"

namespace negotiatefuzz {

const std::size_t MAX_LEGS = 8;
// A token the test plug-in's context refuses at any step.
const char* const END_TOKEN = " end";

// Whether the server's request reader takes the request: one it refuses
// (a field past the reader's bound) never reaches the authentication.
inline bool readable(const std::string& raw)
{
    wxnhttptest::MemoryIStream in(raw);
    WXNHTTPRequest request;
    try {
        request.readRequestFrom(in, true);
    } catch (const WXNHTTPException&) {
        return false;
    }
    return true;
}

// One line per request, the closing one last: "accepted <user>" where the
// request was authenticated (the caller then answers), "refused by the
// reader" where it never reached the authentication, otherwise the status
// line of the answer the helper wrote.
inline std::vector<std::string> exchange(const uint8_t* data, std::size_t size)
{
    std::vector<std::string> legs(1);
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            if (legs.size() == MAX_LEGS)
                break;
            legs.emplace_back();
        } else if (c != '\r') {
            legs.back() += c;
        }
    }
    legs.push_back(END_TOKEN);
    std::vector<std::string> answers;
    for (const std::string& leg : legs) {
        const std::string raw = authtest::get("Authorization: Negotiate" + leg + "\r\n");
        if (!readable(raw)) {
            answers.push_back("refused by the reader");
            continue;
        }
        const authtest::Exchange e = authtest::run(raw);
        const std::string session = authtest::sessionCookie(e.answer);
        if (!session.empty())
            authtest::Helper::endSession(session.c_str());
        answers.push_back(e.result ? "accepted " + e.user : e.written.substr(0, e.written.find("\r\n")));
    }
    return answers;
}

}  // namespace negotiatefuzz

#endif
