#include "com/vantor/pelk/tirsa/oopp/req/RequestRunner.h"

#include <exception>

#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"
#include "com/vantor/pelk/tirsa/oopp/src/OOPPSessionLog.h"

namespace com::vantor::pelk::tirsa::oopp::req {

RequestRunner::RequestRunner(const RequestRef& request, const RequestConnectorRef& connector)
    : req(request), conn(connector)
{
}

RequestRunner::~RequestRunner() = default;

void RequestRunner::run()
{
    try {
        conn->connect(*req);
        req->run();
    } catch (const api::Exception& e) {
        OOPP_LOG(ERROR, "failed running request " << req->getId() << "[" << escaped(req->getProviderId())
                                                  << "]: " << escaped(e.detail()));
        throw;
    } catch (const std::exception& e) {
        OOPP_LOG(ERROR, "failed running request " << req->getId() << "[" << escaped(req->getProviderId())
                                                  << "]: " << escaped(e.what()));
        throw;
    } catch (...) {
        OOPP_LOG(ERROR, "failed running request " << req->getId() << "[" << escaped(req->getProviderId())
                                                  << "]: unknown exception");
        throw;
    }
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
