// What the tests of the REST adapter's request spine share: a handler
// context that counts requests in and out, a small class repository behind
// the process-wide provider manager, and one request read from raw HTTP text
// the way the server reads it, parsed, mapped or run through the adapter
// over in-memory streams.
#ifndef TAVRA_SPINE_TEST_SUPPORT_H
#define TAVRA_SPINE_TEST_SUPPORT_H

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "../../../../cimom/WexaServices/Cimom/WXNQL/test/CQLTestClasses.h"
#include "CWexaType.h"
#include "CimOverTavraHttpRequest.h"
#include "HTTPAdapterInputData.h"
#include "OperationTestSupport.h"
#include "QumoConfigManager.h"
#include "TavraException.h"
#include "TavraHttpRequest.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"

namespace spinetest {

inline std::string text(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

// The server log (optest::recordServerLog) and the security log that
// authentication writes to, registered on first use; the log table owns
// them.
inline void recordLogs()
{
    static optest::RecordingLog* const security = [] {
        optest::RecordingLog* created = new optest::RecordingLog();
        WXNLog::Initialize(WXNLog::SECURITYLOG, created, "securitylog.txt");
        return created;
    }();
    security->take();
    optest::recordServerLog();
}

// Counts the requests in progress, and the most that ever were.
class CountingContext : public optest::FakeContext {
public:
    int registered = 0;
    int deregistered = 0;
    int maxInProgress = 0;

    void registerRequest() override
    {
        ++registered;
        maxInProgress = std::max(maxInProgress, registered - deregistered);
    }
    void deRegisterRequest() override { ++deregistered; }
};

inline WXNSmrPtr<IWexaType> stringType()
{
    return CWexaType::string;
}

inline WXNSmrPtr<IWexaType> referenceTo(const char* className)
{
    return WXNSmrPtr<IWexaType>(new CWexaType(className, false, true, false, false, false));
}

// The classes the mapping asks about, in "root/test": Sys with string keys,
// Link with two reference keys and Sys's keys beside them.
inline cqltest::Repository* testRepository()
{
    cqltest::Repository* repository = new cqltest::Repository();
    repository->add("root/test", "Sys")
        .property("CreationClassName", stringType())
        .property("Name", stringType());
    repository->add("root/test", "Link")
        .property("Antecedent", referenceTo("Sys"))
        .property("Dependent", referenceTo("Sys"))
        .property("Name", stringType());
    return repository;
}

// While it lives, testRepository() serves the process-wide manager.
class Classes {
public:
    Classes() : _installed(testRepository()) {}

private:
    cqltest::InstalledRepository _installed;
};

// One request head (and body) over in-memory streams, read as the HTTP
// server reads it; data() is the adapter input record on it.
class RawRequest {
public:
    explicit RawRequest(const std::string& raw, bool persist = false)
        : in(raw), persistConnection(persist), response("HTTP/1.1", "200", "OK")
    {
        recordLogs();
        request.readRequestFrom(in, true);
        input.reset(new qumo::pa::common::HTTPAdapterInputData(
            request, response, in, out, WXNSmrPtr<qumo::security::ISecurityToken>(),
            persistConnection, imported, context));
    }
    qumo::pa::common::HTTPAdapterInputData& data() { return *input; }

    CountingContext context;
    wxnhttptest::MemoryIStream in;
    wxnhttptest::MemoryOStream out;
    bool persistConnection;
    bool imported = false;
    WXNHTTPRequest request;
    WXNHTTPResponse response;
    std::unique_ptr<qumo::pa::common::HTTPAdapterInputData> input;
};

// A request text: method, target, extra header lines (each ending in CR LF)
// and a body sent with its Content-Length.
inline std::string httpText(const std::string& method, const std::string& target,
                            const std::string& headers = "", const std::string& body = "")
{
    std::string head = method + " " + target + " HTTP/1.1\r\nHost: localhost\r\n" + headers;
    if (!body.empty())
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return head + "\r\n" + body;
}

// "where|message" of the request error that fn raised, "" when none,
// "http:where|message" for the decoder's and body reader's, "other:..." for
// any other server exception.
inline std::string failureOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const tavra::TavraException& e) {
        return text(e.getWhere()) + "|" + e.what();
    } catch (const WXNHTTPException& e) {
        return "http:" + text(e.getWhere()) + "|" + text(e.getMessage());
    } catch (const WexaBaseException& e) {
        return "other:" + text(e.getWhere()) + "|" + text(e.getMessage());
    }
    return std::string();
}

}  // namespace spinetest

#endif
