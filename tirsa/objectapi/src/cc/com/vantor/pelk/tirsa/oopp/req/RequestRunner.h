// com::vantor::pelk::tirsa::oopp::req::RequestRunner: runs one request to
// its end on a connector: connect, then the exchange. A failure is logged
// at ERROR with the request's name and provider id and passed on.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_REQUESTRUNNER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_REQUESTRUNNER_H

#include "com/vantor/pelk/tirsa/oopp/req/Request.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestConnector.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class RequestRunner {
public:
    RequestRunner(const RequestRef& request, RequestConnector& connector)
        : request(request), connector(connector)
    {
    }
    void run();

private:
    RequestRef request;
    RequestConnector& connector;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
