// libFuzzer target for the request handler: whatever bytes arrive are read
// as one request and served (dispatch rules, file and listing look-ups,
// JAR variants, conditional headers, redirects); a PUT is stored as an
// authorised upload, so its length and chunked bodies are read too.
#include <ftw.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "HTTPTestStreams.h"
#include "ILogDestination.h"
#include "IQumoServer.h"
#include "ISecurityToken.h"
#include "QumoConfigManager.h"
#include "RequestHandler.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNHTTPUrlProcessor.h"
#include "WXNLog.h"
#include "WexaBaseException.h"

namespace {

class QuietLog : public qumo::log::ILogDestination {
public:
    void log(const char*, Severity, uint32_t, const char*) override {}
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}
};

class Token : public qumo::security::ISecurityToken {
public:
    bool getAttributeByName(WXNString const&, WXNString&) override { return false; }
    WXNString toString() const override { return "fuzz"; }
};

class Server : public qumo::IQumoServer {
public:
    bool checkRequestorAccess(const WXNString&, const WXNString&, const WXNString&,
                              const WXNString&, const SecurityToken&, bool) const override
    {
        return true;
    }
};

class Handler : public RequestHandler {
public:
    explicit Handler(qumo::IQumoServer& server) : RequestHandler(server) {}
    void upload(WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                WXNHTTPResponse& response)
    {
        bool persist = true;
        _processPUT(in, out, request, response, SecurityToken(new Token()), persist);
    }
};

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

std::string makeDirectory()
{
    char pattern[] = "/tmp/fuzz_request_handler_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made == nullptr ? std::string("/tmp") : std::string(made);
}

struct Setup {
    Setup() : content(makeDirectory()), files(makeDirectory()), uploads(makeDirectory())
    {
        WXNLog::Initialize(WXNLog::CIMOMLOG, new QuietLog(), "cimomlog.txt");
        WXNLog::Initialize(WXNLog::SECURITYLOG, new QuietLog(), "securitylog.txt");
        QumoConfigManager* settings = QumoConfigManager::getInstance();
        settings->setBool("Security", "NonCIMRequest_AuthenticationEnabled", false);
        settings->setBool("Security", "CIMRequest_AuthenticationEnabled", false);
        settings->setUint32("QUMO", "MaxUploadSize", 4096);
        write(content + "/index.html", "<p>index</p>");
        write(files + "/a.jar", "jar");
        write(files + "/a.jar.gz", "gz");
        ::mkdir((files + "/sub").c_str(), 0755);
        write(files + "/sub/x&y", "x");
        WXNHTTPUrlProcessor::initialize();
        WXNHTTPUrlProcessor::addToWebContentDirs("fuzz", content.c_str());
        WXNHTTPUrlProcessor::addAlias("/files", files.c_str());
        WXNHTTPUrlProcessor::addAlias("/upload", uploads.c_str());
    }
    static void write(const std::string& path, const char* text)
    {
        FILE* f = ::fopen(path.c_str(), "w");
        if (f != nullptr) {
            ::fputs(text, f);
            ::fclose(f);
        }
    }
    // Uploads do not pile up between runs.
    void clearUploads() const
    {
        ::nftw(uploads.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        ::mkdir(uploads.c_str(), 0700);
    }
    std::string content;
    std::string files;
    std::string uploads;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    static Server server;
    static const std::vector<qumo::PortData> ports{qumo::PortData(
        "Port0", 5988,
        WXNSmrPtr<qumo::PortData::PortSettings>(new qumo::PortData::PortSettings(false, false)),
        qumo::PortData::InterfaceList())};

    wxnhttptest::MemoryIStream in(std::string(reinterpret_cast<const char*>(data), size));
    wxnhttptest::MemoryOStream out;
    WXNHTTPRequest request;
    try {
        if (request.readRequestFrom(in, false) != WXN_HTTP_ERROR_UNKNOWN)
            return 0;
    } catch (...) {
        return 0;
    }
    WXNHTTPResponse response(request.getProtocol(), "200", "OK");
    Handler handler(server);
    try {
        if (request.getMethodEnum() == WXNHTTPRequest::HTTP_PUT) {
            handler.upload(in, out, request, response);
            setup.clearUploads();
        } else {
            bool persist = true;
            bool imported = false;
            handler.process(nullptr, in, out, request, response, persist, imported, ports[0],
                            ports);
        }
    } catch (const WexaBaseException&) {
    }
    return 0;
}
