// What the request-authentication tests share: the settings that load the
// test security plug-in (AuthTestSecurityPlugin.cpp), the calls it
// recorded, the server log captured as "source|severity|text", and one
// request run through AuthenticationHelper over in-memory streams.
#ifndef AUTH_TEST_SUPPORT_H
#define AUTH_TEST_SUPPORT_H

#include <cstdlib>
#include <string>
#include <vector>

#include "../../net/test/HTTPTestStreams.h"
#include "AuthenticationHelper.h"
#include "QumoConfigManager.h"
#include "SecurityTestLog.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNLog.h"
#include "WXNNetUtil.h"
#include "dv_si_module.h"

namespace authtest {

typedef std::vector<std::string> Lines;
typedef AuthenticationHelper::TokenPtr TokenPtr;

inline std::string str(const WXNString& s)
{
    return std::string(s.isNull() ? "" : s.data(), s.length());
}

// Reaches the protected test hook of the helper.
struct Helper : AuthenticationHelper {
    using AuthenticationHelper::setSessionLifetimeTicks;
    using AuthenticationHelper::sessionCount;
    using AuthenticationHelper::endSession;
};

// Points the security settings at the test plug-in; schemes null leaves
// "HTTPChallengeMechanism" unset. Before the security settings are built.
inline sectest::RecordingLog* configure(const char* schemes,
                                        const char* plugin = "testauthsecurityplugin")
{
    QumoConfigManager& store = *QumoConfigManager::getInstance();
    store.setString("Security", "PluginName", plugin);
    store.setString("Security", "HTTPRealmIdentifier", "qumotest");
    store.setBool("Security", "SecurityLoggingEnabled", false);
    if (schemes != nullptr)
        store.setString("Security", "HTTPChallengeMechanism", schemes);
    sectest::RecordingLog* log = new sectest::RecordingLog();
    WXNLog::Initialize(WXNLog::CIMOMLOG, log, "cimomlog.txt");
    return log;
}

inline std::string realm()
{
    return "qumotest.smis@" + str(WXNNetUtil::getLocalHostName());
}

// An entry of the test plug-in; aborts without it.
inline void* pluginEntry(const char* name)
{
    dv_lhandle_t handle = nullptr;
    if (dv_si_library_nload("testauthsecurityplugin", nullptr, &handle) != 0)
        std::abort();
    void* entry = reinterpret_cast<void*>(dv_si_lib_entry(handle, name));
    if (entry == nullptr)
        std::abort();
    return entry;
}

// Whether the plug-in's authenticator says it reads the client's host.
inline void setPluginReadsHost(bool reads)
{
    typedef void (*Set)(int);
    reinterpret_cast<Set>(pluginEntry("atp_set_reads_host"))(reads ? 1 : 0);
}

// The plug-in's calls since the last take.
inline Lines takeCalls()
{
    typedef size_t (*Take)(char*, size_t);
    Take take = reinterpret_cast<Take>(pluginEntry("atp_take_calls"));
    std::string buffer(1 << 16, '\0');
    buffer.resize(take(&buffer[0], buffer.size()));
    Lines lines;
    size_t start = 0;
    for (size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(buffer.substr(start, end - start));
    return lines;
}

class SecureMemoryOStream : public wxnhttptest::MemoryOStream {
public:
    bool isSecure() const override { return true; }
};

// One request through authenticateRequest.
struct Exchange {
    bool result = false;
    std::string user;     // from the token; empty without one
    std::string written;  // what the helper wrote itself
    std::string answer;   // the caller's response written afterwards ("" unless result)
    std::string unread;   // what is left of the request on its stream
    TokenPtr token;
};

struct Options {
    bool cim = true;
    bool secure = false;
    bool ownResponse = true;  // false: the overload without a response
};

inline std::string userOf(const TokenPtr& token)
{
    WXNString user;
    if (token.IsNull() || !token->getAttributeByName("qumo::security::userName", user))
        return "";
    return str(user);
}

inline Exchange run(const std::string& raw, const Options& options = Options())
{
    wxnhttptest::MemoryIStream in(raw);
    WXNHTTPRequest request;
    request.readRequestFrom(in, true);
    wxnhttptest::MemoryOStream plain;
    SecureMemoryOStream secure;
    wxnhttptest::MemoryOStream& out = options.secure ? secure : plain;
    WXNHTTPResponse response(request.getProtocol(), "200", "OK");
    Exchange e;
    if (options.ownResponse)
        e.result = AuthenticationHelper::authenticateRequest(request, response, options.cim, in,
                                                             out, e.token);
    else
        e.result = AuthenticationHelper::authenticateRequest(request, in, out, e.token);
    out.flush();
    e.written = out.text();
    e.user = userOf(e.token);
    if (e.result && options.ownResponse) {
        wxnhttptest::MemoryOStream answer;
        answer.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
        response.setContentLength(0);
        response.writeResponseTo(answer);
        answer.flush();
        e.answer = answer.text();
    }
    e.unread = in.rest();
    return e;
}

inline std::string get(const std::string& headers, const std::string& protocol = "HTTP/1.1")
{
    return "GET /x " + protocol + "\r\nHost: h\r\n" + headers + "\r\n";
}

// The value of the first "Set-Cookie" field of the cookie up to its first
// ";", or "".
inline std::string sessionCookie(const std::string& answer, const std::string& name = "QumoSecurity")
{
    const std::string field = "Set-Cookie: " + name + "=";
    const size_t at = answer.find(field);
    if (at == std::string::npos)
        return "";
    const size_t start = at + field.size();
    return answer.substr(start, answer.find_first_of(";\r", start) - start);
}

// The field that gives a client the device token value.
inline std::string deviceField(const std::string& value)
{
    return "\r\nSet-Cookie: QumoDevice=" + value + "; path=/; Max-Age=2592000; HttpOnly; SameSite=Strict";
}

inline bool anyContains(const Lines& lines, const std::string& text)
{
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace authtest

#endif
