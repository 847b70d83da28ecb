// What the web-session tests share: a settable clock in place of the wall
// clock, and a security token that names its user.
#ifndef WEB_SESSION_TEST_SUPPORT_H
#define WEB_SESSION_TEST_SUPPORT_H

#include <atomic>
#include <string>

#include "CWebSession.h"
#include "ISecurityToken.h"

namespace websessiontest {

// Reaches the protected clock hook of the sessions.
struct Clock : qumo::CWebSession {
    using qumo::CWebSession::setClock;
};

inline std::atomic<uint32_t>& nowValue()
{
    static std::atomic<uint32_t> value(1000000);
    return value;
}

inline uint32_t testNow()
{
    return nowValue().load();
}

// Replaces the wall clock while it lives; advance() moves time on.
class ManualClock {
public:
    ManualClock() { Clock::setClock(&testNow); }
    ~ManualClock() { Clock::setClock(nullptr); }
    void advance(uint32_t seconds) { nowValue() += seconds; }
};

class NamedToken : public qumo::security::ISecurityToken {
public:
    explicit NamedToken(const std::string& name) : _name(name) {}
    bool getAttributeByName(WXNString const&, WXNString&) override { return false; }
    WXNString toString() const override { return WXNString(_name.c_str()); }

private:
    std::string _name;
};

inline std::string str(const WXNString& s)
{
    return std::string(s.isNull() ? "" : s.data(), s.length());
}

}  // namespace websessiontest

#endif
