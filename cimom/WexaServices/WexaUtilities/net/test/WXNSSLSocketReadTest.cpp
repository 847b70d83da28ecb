// A TLS read on a connection whose peer sends nothing: it ends when the
// receive time-out is over, with the plain socket's time-out code, and
// writes no error line (browsers keep idle connections open).
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>

#include <memory>
#include <string>
#include <thread>

#include "TlsTestCertificates.h"
#include "WXNNetException.h"
#include "WXNSSLSocket.h"
#include "socket_test_support.h"

namespace {

using sockettest::address;

TEST(WXNSSLSocketRead, AnIdlePeersReadTimesOutWithoutAnErrorLine)
{
    sockettest::Recorder& log = *sockettest::logs().server;
    tlstest::Certificates certs;
    ASSERT_TRUE(certs.ok);
    certs.use("a", "a");
    WXNSSLSocket listener(address("127.0.0.1", 0), -1, false, true);
    listener.bind();
    listener.listen(4);
    WXNSSLSocket client(address("127.0.0.1", listener.getSockPort()), 10000, SSL_VER_VERIFY_PEER, true, false);
    std::unique_ptr<WXNSSLSocket> accepted;
    std::thread handshake([&] {
        ASSERT_EQ(0, listener.wait(10000));
        accepted.reset(listener.ptr_acceptssl(300));
        accepted->sslAccept();
    });
    client.connect();
    handshake.join();
    ASSERT_TRUE(accepted);
    // The connection's receive time-out, as the server sets it.
    struct timeval wait = {0, 300000};
    ASSERT_EQ(0, ::setsockopt(accepted->getSocket(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait));
    log.clear();

    char buffer[16];
    int code = 0;
    try {
        accepted->get(buffer, sizeof buffer);
        ADD_FAILURE() << "the read of an idle peer returned";
    } catch (const WXNNetException& e) {
        code = e.GetErrorCode();
    }
    EXPECT_EQ(5, code);  // WXNSocket::wait's time-out code
    bool traced = false;
    for (const sockettest::Recorder::Line& l : log.lines()) {
        EXPECT_NE(qumo::log::ILogDestination::LOGSEV_ERROR, l.severity) << l.text;
        traced |= l.text.find("SSL read ended: The TLS read timed out: the peer sent nothing within the "
                              "socket's time-out.") != std::string::npos;
    }
    EXPECT_TRUE(traced);
    accepted->closesocket();
    client.closesocket();
    listener.closesocket();
}

}  // namespace
