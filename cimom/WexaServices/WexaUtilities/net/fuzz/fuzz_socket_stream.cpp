// libFuzzer entry for the socket stream's readers of peer data: the input
// is what a peer sends, handed out in receives whose sizes the first byte
// varies, read as lines or as a chunked body. A WXNNetException is a
// refusal, not a crash.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "../../fuzz/fuzz_log.h"
#include "WXNNetException.h"
#include "WXNSockAddr.h"
#include "WXNSocket.h"
#include "WXNSocketIStream.h"
#include "WXNSocketStreamBuf.h"

namespace {

// A socket whose receives come from the fuzz input; the descriptor behind
// it (one end of a local pair) is never read.
class ScriptedSocket : public WXNSocket {
public:
    ScriptedSocket(SOCKET sock, const WXNSmrPtr<WXNSockAddr>& address)
        : WXNSocket(sock, address, -1)
    {
    }
    void script(const uint8_t* data, size_t size, size_t piece)
    {
        _data = data;
        _left = size;
        _piece = piece;
    }
    int get(char* buffer, size_t size) override
    {
        size_t n = std::min(std::min(size, _left), _piece);
        std::copy(_data, _data + n, buffer);
        _data += n;
        _left -= n;
        return static_cast<int>(n);
    }

private:
    const uint8_t* _data = nullptr;
    size_t _left = 0;
    size_t _piece = 1;
};

ScriptedSocket& scripted()
{
    static ScriptedSocket* sock = [] {
        wxnfuzz::quietServerLog();
        int fds[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
        WXNSmrPtr<WXNSockAddr> address(new WXNSockAddr("127.0.0.1", 0, 0, SOCK_STREAM, 0, false));
        return new ScriptedSocket(fds[0], address);
    }();
    return *sock;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    ScriptedSocket& sock = scripted();
    const uint8_t mode = data[0];
    sock.script(data + 1, size - 1, 1 + (mode >> 1) * 37);
    try {
        WXNSocketIStream in(&sock);
        if ((mode & 1) == 0) {
            WXNSocketStreamBuf* buf = static_cast<WXNSocketStreamBuf*>(in.rdbuf());
            for (int i = 0; i < 64 && in.rdbuf()->sgetc() != EOF; ++i) {
                (void)buf->readLine();
            }
        } else {
            in.readChunkLength();
            std::string body;
            char c;
            while (in.get(c)) {
                body += c;
            }
        }
    } catch (const WXNNetException&) {
    }
    return 0;
}
