// com::vantor::pelk::tirsa::oopp::req::RequestRunner: runs one request to
// its end on the calling thread: a new connection from the connector, then
// the exchange up to the last reply. A failure is logged at ERROR ("failed
// running request <id>[<provider>]: <text>") and passed on; the request is
// never sent again. The runner holds the connector it was given, so a
// session that replaces its connector meanwhile does not touch a running
// request (a pool's connector keeps its lent connection).
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_REQUESTRUNNER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_REQUESTRUNNER_H

#include "com/vantor/pelk/bexl/mt/Runnable.h"
#include "com/vantor/pelk/tirsa/oopp/req/Request.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestConnector.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class RequestRunner : public bexl::mt::Runnable {
public:
    RequestRunner(const RequestRef& request, const RequestConnectorRef& connector);
    ~RequestRunner() override;

    void run() override;

private:
    RequestRef req;
    RequestConnectorRef conn;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
