// The echo server of the HTTP tests (HTTPTestServer.h) on a secure
// loop-back port: its TLS identity and trusted store are those the
// "Security" settings name when a connection is accepted. port stays -1
// when it did not start; the destructor stops it and waits (bounded) for
// its connections to end.
#ifndef HTTPS_TEST_SERVER_H
#define HTTPS_TEST_SERVER_H

#include "HTTPTestServer.h"

namespace wxnhttptest {

class SecureServer : public TestServer {
public:
    SecureServer() : TestServer("127.0.0.1", true) {}
};

}  // namespace wxnhttptest

#endif
