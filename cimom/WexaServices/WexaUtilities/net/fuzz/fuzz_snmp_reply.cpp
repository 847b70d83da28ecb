// libFuzzer entry for the SNMP client's reading of a reply: a socket that
// answers every request with the input runs each reader and the address
// walk. The integer 0xFFFEFDFC (02 04 FF FE FD FC) in the input stands for
// the request id of the request it answers, so inputs can reach the value
// decoders. Every failure must come back as a result code.
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "../../fuzz/fuzz_log.h"
#include "QumoConfigManager.h"
#include "WXNSNMP.h"
#include "WXNSockAddr.h"
#include "WXNSocket.h"

namespace {

const unsigned char MAGIC_ID[] = {0x02, 0x04, 0xff, 0xfe, 0xfd, 0xfc};

// Answers from memory; sends nothing.
class ReplaySocket : public WXNSocket {
public:
    ReplaySocket(SOCKET fd, const std::string& reply)
        : WXNSocket(fd, WXNSmrPtr<WXNSockAddr>(new WXNSockAddr("127.0.0.1", 161, 2, 2, 0, false)),
                    -1),
          _reply(reply)
    {
    }
    int putto(const char* buffer, size_t size, const WXNSockAddr&) override
    {
        _request.assign(buffer, size);
        return static_cast<int>(size);
    }
    int wait(int) override { return 0; }
    int get(char* buffer, size_t size) override
    {
        std::string reply = _reply;
        const size_t at = reply.find(std::string(reinterpret_cast<const char*>(MAGIC_ID), 6));
        if (at != std::string::npos)
            reply.replace(at + 2, 4, requestId());
        const size_t n = reply.size() < size ? reply.size() : size;
        std::memcpy(buffer, reply.data(), n);
        return static_cast<int>(n);
    }

private:
    // The request id of the last request as four big-endian bytes: the
    // request is message header (4), version (3), community, PDU header (4).
    std::string requestId() const
    {
        const size_t community = 7 + 2 + static_cast<unsigned char>(_request[8]);
        const size_t id = community + 4;
        const size_t len = static_cast<unsigned char>(_request[id + 1]);
        std::string out(4 - len, (_request[id + 2] & 0x80) ? '\xff' : '\0');
        out.append(_request, id + 2, len);
        return out;
    }

    std::string _reply;
    std::string _request;
};

const uint32_t SYS_DESCR[] = {1, 3, 6, 1, 2, 1, 1, 1, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SOCKET fd = [] {
        wxnfuzz::quietServerLog();
        QumoConfigManager::getInstance()->setString("QUMO", "SNMPCommunity", "public");
        return ::socket(AF_INET, SOCK_DGRAM, 0);
    }();

    const std::string reply(reinterpret_cast<const char*>(data), size);
    WXNSmrPtr<WXNSocket> socket(new ReplaySocket(fd, reply));
    WXNString text;
    int32_t number = 0;
    uint32_t unsignedNumber = 0;
    WXNSNMP::getOctetStringVar("127.0.0.1", socket, SYS_DESCR, 9, text, false);
    WXNSNMP::getIntegerVar("127.0.0.1", socket, SYS_DESCR, 9, number, true);
    WXNSNMP::getUnsignedIntegerVar("127.0.0.1", socket, SYS_DESCR, 9, unsignedNumber, false);
    WXNSNMP::getTimeticksVar("127.0.0.1", socket, SYS_DESCR, 9, number, false);
    WXNValSlist<uint32_t> addresses;
    WXNSNMP::getIPList("127.0.0.1", socket, addresses);
    return 0;
}
