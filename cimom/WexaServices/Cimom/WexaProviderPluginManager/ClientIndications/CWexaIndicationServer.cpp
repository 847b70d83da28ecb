#include "CWexaIndicationServer.h"

#include <mutex>
#include <vector>

#include "CWexaIndicationRequestProcessorFactory.h"
#include "PortData.h"
#include "WXNHTTPServer.h"
#include "WXNLog.h"
#include "WXNPort.h"

namespace {

const char* const SOURCE = "ClientIndications!CWexaIndicationServer";

// The HTTP server holds references to the port entry and the port list for
// its life, which is the process's.
std::mutex portLock;
qumo::PortData* portRecord = nullptr;
std::vector<qumo::PortData>* portList = nullptr;

void log(const WXNString& message, WexaTraceLog::Severity severity)
{
    try {
        WXNLog::log(SOURCE, message, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

}  // namespace

const char* const CWexaIndicationServer::PORT_ID = "WexaIndicationServerPort";

CWexaIndicationServer::CWexaIndicationServer(qumo::IQumoServer& server, bool isSecure)
    : WXNThread("CWexaIndicationServer", false),
      _portNumber(-1),
      _isSecure(isSecure),
      _qumoServer(server),
      _settled(0)
{
}

CWexaIndicationServer::~CWexaIndicationServer() {}

int CWexaIndicationServer::getIndicationServerPort() const
{
    return _portNumber.load();
}

bool CWexaIndicationServer::waitUntilSettled(int32_t timeoutMs)
{
    if (!_settled.wait(timeoutMs))
        return false;
    // Later waiters are let through as well.
    _settled.release(1);
    return true;
}

void CWexaIndicationServer::execute()
{
    CWexaIndicationRequestProcessorFactory factory;
    const WXNString host("127.0.0.1");
    qumo::PortData* record = nullptr;
    std::vector<qumo::PortData>* list = nullptr;
    {
        std::lock_guard<std::mutex> guard(portLock);
        if (portRecord == nullptr) {
            portList = new std::vector<qumo::PortData>();
            portRecord = new qumo::PortData(
                PORT_ID, 0,
                WXNSmrPtr<qumo::PortData::PortSettings>(
                    new qumo::PortData::PortSettings(_isSecure, false)),
                qumo::PortData::InterfaceList());
        }
        portList->push_back(*portRecord);
        record = portRecord;
        list = portList;
    }
    WXNHTTPServer server(_qumoServer, host, *record, *list, factory);
    // Registrations must carry the bound port, so the bind is always
    // awaited, whatever StartWebServersEarly says.
    if (server.start() != 0 || !server.waitForNetworkToStart(_waitForNetworkToStartTimeout)) {
        log("The network failed to start.", WexaTraceLog::WEXA_ERROR);
        server.stop();
        _settled.release(1);
        return;
    }
    _portNumber = server.getSocketPort();
    log("Started HTTP Server on port " + WXNString::itoa(_portNumber.load(), 10),
        WexaTraceLog::WEXA_TRACE);
    server.setWebServerEvent();
    _settled.release(1);
    WXNPort::blockForever();
}
