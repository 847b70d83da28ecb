// Input: the Host header's value (absent when the input starts with a
// zero byte), a line feed, then the request URI. Both go through the URL
// grammar, the schema choice and the address rule; the address must come
// out as a whole host text or the connection's own, never a part of either,
// and the names found must lie inside the path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "HTTPTestStreams.h"
#include "WXNString.h"
#include "WsdlWebProvider.h"

namespace {

class Connection : public wxnhttptest::MemoryOStream {
public:
    void getServerAddressString(WXNString& address, WXNString& port) const override
    {
        address = "192.0.2.7";
        port = "5988";
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string host = input.substr(0, newline == std::string::npos ? input.size() : newline);
    const std::string uri = newline == std::string::npos ? std::string() : input.substr(newline + 1);

    WXNString nameSpace;
    std::vector<WXNString> classes;
    const WXNString request(uri.data(), uri.size());
    if (getUserInput(nameSpace, classes, request)) {
        if (classes.size() != 1 || nameSpace.length() > uri.size() || classes[0].length() > uri.size())
            abort();
        isXsdRequest(request);
    } else if (!classes.empty()) {
        abort();
    }

    const Connection connection;
    const WXNString header(host.data(), host.size());
    const bool absent = !host.empty() && host[0] == '\0';
    const std::string written = documentHost(absent ? nullptr : &header, connection);
    if (written != "192.0.2.7" && written != host)
        abort();
    // What is taken from the client holds nothing that needs escaping.
    if (written == host && written.find_first_of("<>&\"' \t\r\n/@?#%") != std::string::npos)
        abort();
    return 0;
}
