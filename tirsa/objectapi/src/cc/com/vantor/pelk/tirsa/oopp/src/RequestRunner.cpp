#include "com/vantor/pelk/tirsa/oopp/req/RequestRunner.h"

#include <exception>

#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"

namespace com::vantor::pelk::tirsa::oopp::req {

void RequestRunner::run()
{
    try {
        connector.connect(*request);
        request->run();
    } catch (const std::exception& e) {
        OOPP_LOG(ERROR, request->getId() << "[" << request->getProviderId() << "]: " << e.what());
        throw;
    } catch (...) {
        OOPP_LOG(ERROR, request->getId() << "[" << request->getProviderId() << "]: unknown exception");
        throw;
    }
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
