// The echo server of the HTTP tests (HTTPTestServer.h) on a secure
// loop-back port: its TLS identity and trusted store are those the
// "Security" settings name when a connection is accepted. port stays -1
// when it did not start; the destructor stops it and waits (bounded) for
// its connections to end.
#ifndef HTTPS_TEST_SERVER_H
#define HTTPS_TEST_SERVER_H

#include <unistd.h>

#include <string>
#include <vector>

#include "HTTPTestServer.h"
#include "PortData.h"
#include "WXNHTTPServer.h"
#include "WXNHTTPServerListener.h"

namespace wxnhttptest {

class SecureServer {
public:
    SecureServer()
        : portData("Port0", 0,
                   WXNSmrPtr<qumo::PortData::PortSettings>(
                       new qumo::PortData::PortSettings(true, false)),
                   qumo::PortData::InterfaceList()),
          portList(1, portData),
          server(filter, "127.0.0.1", portData, portList, factory)
    {
        if (server.start() == 0 && server.waitForNetworkToStart(10000)) {
            port = server.getSocketPort();
            server.setWebServerEvent();
        }
    }
    ~SecureServer()
    {
        server.stop();
        for (int i = 0; i < 500 && WXNHTTPServerListener::getConnectionCount() > 0; ++i)
            ::usleep(10000);
    }
    SecureServer(const SecureServer&) = delete;
    SecureServer& operator=(const SecureServer&) = delete;

    FilterServer filter;
    EchoFactory factory;
    qumo::PortData portData;
    std::vector<qumo::PortData> portList;
    WXNHTTPServer server;
    int port = -1;
};

}  // namespace wxnhttptest

#endif
