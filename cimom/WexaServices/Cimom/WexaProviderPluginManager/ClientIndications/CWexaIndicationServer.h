// CWexaIndicationServer: the client indication manager's loop-back
// listener: a thread that runs a one-port HTTP server on 127.0.0.1 at a
// port the system chooses, whose only handler is the ExportIndication
// request processor, and records the port it bound.
//
// Created by the manager's initialize; the thread binds, records the port,
// releases the waiters of waitUntilSettled and then serves for the life of
// the process (the HTTP server lives on its stack). The port is written
// once by that thread and read by any thread. The port entry is internal:
// it is not one of the server's advertised listening addresses.
#ifndef CWEXA_INDICATION_SERVER_H
#define CWEXA_INDICATION_SERVER_H

#include <atomic>

#include "WXNSemaphore.h"
#include "WXNThread.h"

namespace qumo {
class IQumoServer;
}

class CWexaIndicationServer : public WXNThread {
public:
    // The port entry's identifier.
    static const char* const PORT_ID;

    CWexaIndicationServer(qumo::IQumoServer& server, bool isSecure);
    ~CWexaIndicationServer() override;

    void execute() override;

    // The bound port; -1 before it is known and after a failed start.
    int getIndicationServerPort() const;
    // Waits until the port is known or the start failed; false on time-out.
    bool waitUntilSettled(int32_t timeoutMs);

private:
    CWexaIndicationServer(const CWexaIndicationServer&) = delete;
    CWexaIndicationServer& operator=(const CWexaIndicationServer&) = delete;

    static const unsigned int _waitForNetworkToStartTimeout = 10000;

    std::atomic<int> _portNumber;
    bool _isSecure;
    qumo::IQumoServer& _qumoServer;
    WXNSemaphore _settled;
};

#endif
