#include "com/vantor/pelk/tirsa/oopp/req/RequestConnector.h"

#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"

namespace com::vantor::pelk::tirsa::oopp::req {

RequestConnector::~RequestConnector() = default;

PoolRequestConnector::PoolRequestConnector(const ipc::tcp::TcpConnector& c) : RequestConnector(c) {}

PoolRequestConnector::~PoolRequestConnector() = default;

void PoolRequestConnector::open() {}

void PoolRequestConnector::close()
{
    used.store(false);
}

void PoolRequestConnector::connect(Request& request)
{
    request.setStream(stream);
}

void PoolRequestConnector::privileged_open()
{
    connector.open();
}

void PoolRequestConnector::privileged_close()
{
    connector.close();
}

void PoolRequestConnector::privileged_connect()
{
    stream = connector.connect();
    OOPP_LOG(TRACE, "connected underlying connector");
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
